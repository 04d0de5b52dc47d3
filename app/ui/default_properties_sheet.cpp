/*
 * Builds the sheet that edits the starting properties of new windows, as tabs within tabs. The
 * outer sheet's constructor gives each tab a callback, and the tab runs it on initialization to
 * fill an inner sheet. Schematic, SPICE and global style pages share one working copy held by the
 * outer sheet, which reaches the defaults only after an accepted OK, while the 3D and Monte Carlo
 * font and colour pages are given entries of the preferences themselves. The tab positions live in
 * file-level variables, so they outlast the sheet, which is built anew for each run.
 */
#include "app/ui/default_properties_sheet.h"

#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <functional>

#include "analysis/ui/limits_window.h"
#include "app/derived_color_styles.h"
#include "app/preferences.h"
#include "app/schematic_style_preferences.h"
#include "app/settings_file.h"
#include "app/ui/color_font_page.h"
#include "app/ui/font_page.h"
#include "app/ui/model_color_page.h"
#include "app/ui/plot_color_defaults_page.h"
#include "app/ui/plot_output_defaults_pages.h"
#include "app/ui/scales_formats_page.h"
#include "app/ui/spice_dialect_page.h"
#include "app/ui/tool_bar_pages.h"
#include "core/state_registry.h"
#include "editor/ui/graphic_object_dialogs.h"
#include "editor/circuit_properties.h"
#include "perf/ui/histogram_properties_sheet.h"
#include "perf/ui/surface_properties_sheet.h"
#include "platform/control_ids.h"

namespace qv {
namespace {

PointValue g_defaultsPosition{-1, -1};
int g_lastOuterTab = 0;
int g_lastSchematicTab = 0;
int g_lastTextTab = 0;
// The inner tabs of the plot kinds' tabs (2D, 3D, performance, FFT).
int g_lastPlotTabs[4] = {0, 0, 0, 0};
int g_lastMonteCarloTab = 0;
int g_lastModelTab = 0;
int g_lastGlobalsTab = 0;
// Registers the reset during static initialization. A newly added remembered tab must also be set
// back in this lambda, or it keeps its value through a state reset.
const bool g_registered = RegisterStateReset([] {
  g_defaultsPosition = PointValue{-1, -1};
  g_lastOuterTab = g_lastSchematicTab = g_lastTextTab = g_lastMonteCarloTab = g_lastModelTab = g_lastGlobalsTab = 0;
  for (int& tab : g_lastPlotTabs) tab = 0;
});

// A tab of the outer sheet: an empty page that makes its own sheet of pages when it is
// first shown; OK and Cancel reach the inner pages through the base page.
class DefaultsTabPage : public CPropertyPage2 {
 public:
  // addPages is stored and runs later, so whatever it captures, and the int behind lastTab, must
  // still exist when the page is initialized.
  DefaultsTabPage(std::string caption, int* lastTab, std::function<void(CPropertySheet2&)> addPages)
      : CPropertyPage2(17227, std::move(caption)), lastTab_(lastTab), addPages_(std::move(addPages)) {
    // Installed now because OnInitDialog adds the inner sheet through layout(), which would be
    // null without it.
    new QVBoxLayout(this);
  }
  void OnInitDialog() override {
    CPropertyPage2::OnInitDialog();
    auto* inner = new CPropertySheet2(Caption(), nullptr, nullptr, lastTab_);
    addPages_(*inner);
    // The mark is set before CreateInPage, so it is already in place if creating the sheet
    // initializes its pages.
    for (int i = 0; i < inner->PageCount(); ++i) inner->Page(i)->isDefaultsPage = 1;
    inner->CreateInPage(this);
    layout()->addWidget(inner);
    // A remembered index beyond the pages is ignored: with three pages, 1 and 2 are restored,
    // while 3 leaves the sheet on its own starting page.
    if (*lastTab_ > 0 && *lastTab_ < inner->PageCount()) inner->SetActivePage(*lastTab_);
  }

 private:
  int* lastTab_;
  std::function<void(CPropertySheet2&)> addPages_;
};

// The schematic view defaults: the bold grid interval ("User Grids", 1 to 500).
class DefaultViewPage : public CPropertyPage2 {
 public:
  explicit DefaultViewPage(int& grid) : CPropertyPage2(17228, "View"), grid_(grid) {
    auto* column = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel("User Grids", this));
    edit_ = new QLineEdit(this);
    // Wider than the grid's range on purpose of typing only: 700 can be entered here, and OnOK
    // passes it through ClampUserGrid.
    edit_->setValidator(new QIntValidator(-9999, 9999, edit_));
    edit_->setMaximumWidth(80);
    SetControlId(edit_, kDefaultUserGridEdit);
    row->addWidget(edit_);
    row->addStretch();
    column->addLayout(row);
    column->addStretch();
    // textEdited comes from the user's typing and not from setText, so filling the field in
    // OnInitDialog does not mark the page modified.
    connect(edit_, &QLineEdit::textEdited, this, [this] { SetModified(); });
  }
  void OnInitDialog() override {
    CPropertyPage2::OnInitDialog();
    found_ = grid_;
    edit_->setText(QString::number(grid_));
  }
  void OnOK() override {
    // Empty or unfinished text such as "-" converts to 0 and is clamped like any other number; the
    // field then shows the value really stored.
    grid_ = ClampUserGrid(edit_->text().toInt());
    edit_->setText(QString::number(grid_));
  }
  void OnCancel() override { grid_ = found_; }

 private:
  // Bound to the outer sheet's userGrid, not to the live default, so the sheet must outlive this
  // page.
  int& grid_;
  int found_ = 0;
  QLineEdit* edit_ = nullptr;
};

// Keeps the order of the classes. The rows carry pointers to fonts and colours, not copies, so the
// styles behind them must outlive the rows.
std::vector<ColorFontRow> RowsOf(const std::vector<ColorClass>& classes) {
  std::vector<ColorFontRow> rows;
  for (const ColorClass& c : classes) rows.push_back(ColorFontRow{c.name, c.font, c.colour, c.wideColour});
  return rows;
}

CPropertyPage2* SchematicColourPage(SchematicStyles& styles) {
  auto* page = new CColorFontPage(17220, "Color/Font");
  page->RebuildRows(RowsOf(SchematicColorClasses(styles)), 0);
  return page;
}

// The rows point into the caller's styles; a null font marks a row that has only a colour.
CPropertyPage2* TextColourPage(SchematicStyles& styles) {
  auto* page = new CColorFontPage(17220, "Color/Font");
  page->RebuildRows({ColorFontRow{"Text", &styles.textPageFont},
                     ColorFontRow{"Comment", nullptr, nullptr, &styles.commentColor},
                     ColorFontRow{"Text Background", nullptr, nullptr, &styles.textBackgroundColor}},
                    0);
  return page;
}

// The "Tool Bar" page of a window kind: the bar new windows of the kind take.
constexpr int kWindowKindSchematicBar = 1, kWindowKindTextBar = 2, kWindowKindModelBar = 4,
              kWindowKindMonteCarloBar = 6;
// Takes the constants above as well as the kinds 5, 7, 12 and 13 that plotTab passes on.
CPropertyPage2* DefaultToolBarPage(int kind) {
  auto* page = new CWindowToolBarPage;
  page->SetDefaultsKind(kind, "Tool Bar");
  return page;
}

// A font page over one display style entry of the preferences (the 3D and Monte Carlo
// windows' text).
constexpr int kMonteCarloFontEntry = 30, k3DFontEntry = 38;
CPropertyPage2* DisplayStyleFontPage(int entry) {
  auto* page = new CFontPage(15686, "Font", false);
  page->SetFont(&Preferences().displayStyles[static_cast<std::size_t>(entry)]);
  return page;
}

// The Color pages of the 3D and Monte Carlo tabs: the display styles that hold the
// colours of new windows, in the order of those windows' own Color pages.
template <std::size_t N>
std::vector<ColorEntry> DisplayStyleColors(const int (&styles)[N], const std::array<const char*, N>& names) {
  // Names and styles are paired by index, and both share N, so arrays of different lengths do not
  // compile.
  std::vector<ColorEntry> entries;
  for (std::size_t i = 0; i < N; ++i)
    entries.push_back(FontColorEntry(names[i], Preferences().displayStyles[static_cast<std::size_t>(styles[i])]));
  return entries;
}
CPropertyPage2* SurfaceColorDefaultsPage() {
  // The order must follow k3DColorStyles: swapping two names would label the wrong colours without
  // any error.
  static const std::array<const char*, 9> kNames = {"Text Color", "Grid Color", "Isolines Color", "X Axis Plane Color",
                                                    "Y Axis Plane Color", "Z Axis Plane Color", "Window Background Color",
                                                    "Select Color", "Select Box Color"};
  return MakeSurfaceColorDefaultsPage(DisplayStyleColors(k3DColorStyles, kNames), Preferences().patchColoring);
}
CPropertyPage2* HistogramColorDefaultsPage() {
  static const std::array<const char*, 8> kNames = {"Font Color", "Grid Color", "Bar Front Color", "Bar Top/Side Color",
                                                    "Graph Background Color", "Window Background Color", "Select Color",
                                                    "Select Box Color"};
  return MakeHistogramColorDefaultsPage(DisplayStyleColors(kHistogramColorStyles, kNames));
}

}  // namespace

// Both members start as copies of the current defaults, so pages bound to them leave the live
// values alone until OKAllPages.
CPreferencesDefaultSheet::CPreferencesDefaultSheet(QWidget* parent)
    : CPropertySheet2("Default Properties For New Circuits", &g_defaultsPosition, parent, &g_lastOuterTab),
      edited(SchematicStyleDefaults()),
      userGrid(DefaultUserGrid()) {
  (void)g_registered;
  AddPage(new DefaultsTabPage("Schematics", &g_lastSchematicTab, [this](CPropertySheet2& inner) {
    inner.AddPage(SchematicColourPage(edited));
    inner.AddPage(new DefaultViewPage(userGrid));
    inner.AddPage(DefaultToolBarPage(kWindowKindSchematicBar));
  }));
  AddPage(new DefaultsTabPage("SPICE Files", &g_lastTextTab,
                              [this](CPropertySheet2& inner) {
                                inner.AddPage(TextColourPage(edited));
                                inner.AddPage(DefaultToolBarPage(kWindowKindTextBar));
                              }));
  // The inner lambda captures kind by value because it runs long after plotTab has returned.
  auto plotTab = [this](const char* caption, int kind, int* lastTab) {
    AddPage(new DefaultsTabPage(caption, lastTab, [kind](CPropertySheet2& inner) {
      // Kind 5 gets scales, colours, tool bar, FFT and numeric output; kind 7 font, scales,
      // surface colours and tool bar; kind 12 only the three common pages; kind 13 those and FFT.
      // Tabs are remembered by index, so reordering pages changes what a stored index means.
      if (kind == 7) inner.AddPage(DisplayStyleFontPage(k3DFontEntry));
      inner.AddPage(NewScalesAndFormatsDefaultsPage(kind));
      if (kind != 7) inner.AddPage(new PlotColorDefaultsPage(kind));
      else inner.AddPage(SurfaceColorDefaultsPage());
      inner.AddPage(DefaultToolBarPage(kind));
      if (kind == 5 || kind == 13) inner.AddPage(new FftDefaultsPage(kind));
      if (kind == 5) inner.AddPage(new NumericOutputDefaultsPage);
    }));
  };
  plotTab("Analysis Plots", 5, &g_lastPlotTabs[0]);
  plotTab("3D Plots", 7, &g_lastPlotTabs[1]);
  AddPage(new DefaultsTabPage("Monte Carlo Histograms", &g_lastMonteCarloTab, [](CPropertySheet2& inner) {
    inner.AddPage(DisplayStyleFontPage(kMonteCarloFontEntry));
    inner.AddPage(HistogramColorDefaultsPage());
    inner.AddPage(DefaultToolBarPage(kWindowKindMonteCarloBar));
  }));
  plotTab("Performance Plots", 12, &g_lastPlotTabs[2]);
  plotTab("FFT", 13, &g_lastPlotTabs[3]);
  AddPage(new DefaultsTabPage("Model", &g_lastModelTab, [](CPropertySheet2& inner) {
    inner.AddPage(new CMDLColorPage);
    inner.AddPage(DefaultToolBarPage(kWindowKindModelBar));
  }));
  AddPage(new DefaultsTabPage("Globals", &g_lastGlobalsTab, [this](CPropertySheet2& inner) {
    inner.AddPage(new CObjPropPage(edited));
    inner.AddPage(new SpiceDialectDefaultsPage);
  }));
}

void CPreferencesDefaultSheet::OnInitDialog() {
  CPropertySheet2::OnInitDialog();
  // Wide enough to show all nine tabs at once (the outer tab widget is found first: the
  // inner sheets are made later, inside its pages).
  if (auto* tabs = findChild<QTabWidget*>())
    resize(std::max(width(), tabs->tabBar()->sizeHint().width() + 2 * tabs->x() + 24), height());
  if (QPushButton* apply = Button(kIdApply)) apply->hide();
  if (Preferences().statusBar) PromptBar().AttachToSheet(this);
}

// The base call comes first: it lets pages such as DefaultViewPage write their fields into the
// working copies and sets the result tested next.
void CPreferencesDefaultSheet::OKAllPages() {
  CPropertySheet2::OKAllPages();
  if (result() != kIdOk) return;
  // Both defaults are assigned before the store call, which takes no arguments and so cannot see
  // the sheet's copies.
  SchematicStyleDefaults() = edited;
  DefaultUserGrid() = userGrid;
  StoreSchematicDefaultsInPreferences();
  // New plot windows take the plot kinds' defaults from here on.
  PublishPreferences();
}

void RunDefaultPropertiesSheet(QWidget* parent) {
  CloseLimitsWindow();
  {
    CPreferencesDefaultSheet sheet(parent);
    // Checked once the pages are added, since the count is unknown before, and ahead of DoModal.
    // With nine tabs, 0 to 8 stay, while -1 or 9 becomes 0.
    g_lastOuterTab = g_lastOuterTab >= 0 && g_lastOuterTab < sheet.PageCount() ? g_lastOuterTab : 0;
    sheet.DoModal();
  }
  // Outside the block, so the sheet is already destroyed when the settings are written.
  SaveSettings();
}

}  // namespace qv
