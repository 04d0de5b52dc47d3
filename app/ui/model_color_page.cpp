/*
 * Fills the general colour and font page with six entries of the preferences' display styles,
 * those of the model plot. The rows are built from the preferences when the dialog opens and again
 * after the defaults are restored, while the selected row is remembered across openings in a
 * file-level variable.
 */
#include "app/ui/model_color_page.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/preferences.h"
#include "core/state_registry.h"
#include "platform/control_ids.h"

namespace qv {
namespace {

constexpr int kDefaultButton = 1348;
// The model plot's entries of the display style table.
constexpr int kWindowBackground = 49, kCurve = 50, kDataPoints = 51, kGrid = 52, kGraphBackground = 53, kScale = 54;

// The list row selected last, for the next opening.
int g_modelColorRow = 0;
// The initializer registers the reset at program start; the constant exists only to make that call
// happen.
const bool g_registered = RegisterStateReset([] { g_modelColorRow = 0; });

std::vector<ColorFontRow> ModelRows() {
  auto& styles = Preferences().displayStyles;
  // Each row receives an address inside the preferences' styles, not a copy, so the rows depend on
  // that storage staying in place.
  auto colourOf = [&](int entry) { return &styles[static_cast<std::size_t>(entry)].colour; };
  return {ColorFontRow{"Grid", nullptr, colourOf(kGrid)},
          ColorFontRow{"Graph Background", nullptr, colourOf(kGraphBackground)},
          ColorFontRow{"Window Background", nullptr, colourOf(kWindowBackground)},
          ColorFontRow{"Curve", nullptr, colourOf(kCurve)},
          ColorFontRow{"Data Points", nullptr, colourOf(kDataPoints)},
          ColorFontRow{"Scale", &styles[kScale]}};
}

}  // namespace

CMDLColorPage::CMDLColorPage() : CColorFontPage(17220, "Color/Font") {
  (void)g_registered;
  auto* row = new QHBoxLayout;
  auto* restore = new QPushButton("Default", this);
  SetControlId(restore, kDefaultButton);
  row->addStretch();
  row->addWidget(restore);
  static_cast<QVBoxLayout*>(layout())->addLayout(row);
  connect(restore, &QPushButton::clicked, this, [this] { OnCommand(kDefaultButton); });
}

void CMDLColorPage::OnInitDialog() {
  RebuildRows(ModelRows(), g_modelColorRow);
  CColorFontPage::OnInitDialog();
}

void CMDLColorPage::OnOK() {
  CColorFontPage::OnOK();
  // A negative index means that no row is selected and is stored as 0, so the next opening starts
  // on a valid row.
  g_modelColorRow = SelectedRow() < 0 ? 0 : SelectedRow();
}

void CMDLColorPage::OnCommand(int id) {
  if (id != kDefaultButton) return CColorFontPage::OnCommand(id);
  // The restore is given the two ends of the block, 49 and 54, so the plot's entries must stay
  // contiguous in the style table.
  RestoreDisplayStyleColors(kWindowBackground, kScale);
  RebuildRows(ModelRows(), SelectedRow());
  SetModified();
}

}  // namespace qv
