/*
 * Lets the user edit the default colours and line widths of one kind of plot window. The page
 * works on its own copies of the preferences, and each list row holds pointers to the fields of
 * those copies that it edits. Selecting a row loads its values into the controls, and a choice in
 * a control is written through the pointers at once. The preferences themselves change only in
 * OnOK. A shared flag, filling_, keeps updates made by the code from being taken for choices by
 * the user.
 */
#include "app/ui/plot_color_defaults_page.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/color_chooser.h"
#include "platform/control_ids.h"

namespace qv {

// Only builds and connects the controls. The object list stays empty until OnInitDialog, so the
// handlers check for a current row before they index rows_.
PlotColorDefaultsPage::PlotColorDefaultsPage(int kind) : CPropertyPage2(15682, "Colors and Lines"), kind_(kind) {
  auto* layout = new QHBoxLayout(this);
  auto* left = new QVBoxLayout;
  left->addWidget(new QLabel("Objects", this));
  list_ = new QListWidget(this);
  SetControlId(list_, kPlotColorObjectList);
  left->addWidget(list_);
  auto* widthRow = new QHBoxLayout;
  widthRow->addWidget(new QLabel("Width", this));
  width_ = new QComboBox(this);
  SetControlId(width_, kPlotColorWidthCombo);
  for (int w = 1; w <= 7; ++w) width_->addItem(QString::number(w));
  widthRow->addWidget(width_);
  widthRow->addStretch();
  left->addLayout(widthRow);
  auto* defaults = new QPushButton("Default", this);
  defaults->setAutoDefault(false);
  SetControlId(defaults, kCommandLoadDefaults);
  auto* defaultRow = new QHBoxLayout;
  defaultRow->addWidget(defaults);
  defaultRow->addStretch();
  left->addLayout(defaultRow);
  layout->addLayout(left);
  auto* right = new QVBoxLayout;
  auto* mainBox = new QGroupBox("Color", this);
  auto* mainLayout = new QVBoxLayout(mainBox);
  main_ = new ColorChooser(19800, false, mainBox);
  main_->setObjectName("MainColor");
  mainLayout->addWidget(main_);
  auto* secondBox = new QGroupBox("Background / Curve Text", this);
  auto* secondLayout = new QVBoxLayout(secondBox);
  second_ = new ColorChooser(19865, false, secondBox);
  second_->setObjectName("SecondColor");
  secondLayout->addWidget(second_);
  right->addWidget(mainBox);
  right->addWidget(secondBox);
  right->addStretch();
  layout->addLayout(right);
  main_->changed = [this](int colour) { Chosen(false, colour); };
  second_->changed = [this](int colour) { Chosen(true, colour); };
  connect(list_, &QListWidget::currentRowChanged, this, [this] { ShowRow(); });
  // activated comes only from a user's choice, not from setCurrentIndex. Item 0 is width 1, hence
  // index + 1.
  connect(width_, &QComboBox::activated, this, [this](int index) {
    if (filling_ || list_->currentRow() < 0) return;
    Row& row = rows_[static_cast<std::size_t>(list_->currentRow())];
    if (row.width) *row.width = static_cast<std::uint8_t>(index + 1);
    if (row.wideWidth) *row.wideWidth = index + 1;
    SetModified();
  });
  // Resets the copies in place, so the pointers in rows_ stay good and ShowRow can display the new
  // values. Cursor colours are reset only for kind 5, the one kind that lists them.
  connect(defaults, &QPushButton::clicked, this, [this] {
    RestorePlotWindowColors(window_);
    if (kind_ == 5) cursors_ = CursorColorSet{};
    ShowRow();
    SetModified();
  });
}

// Any kind other than 12 and 13 edits the analysis window's record.
PlotWindowPreferences& PlotColorDefaultsPage::Target() const {
  PreferenceState& p = Preferences();
  return kind_ == 12 ? p.performance : kind_ == 13 ? p.fftWindow : p.plot2D;
}

// The rows point into window_ and cursors_, so they must not outlive or be moved away from this
// page object. Window colours are bytes and use the plain pointers; curve fields are ints and use
// the wide ones. A null pointer means the row lacks that setting.
void PlotColorDefaultsPage::BuildRows() {
  PlotWindowPreferences& w = window_;
  rows_ = {
      Row{"General Text", &w.text.colour},
      Row{"Grid", &w.grid.colour, nullptr, nullptr, nullptr, &w.gridWeight},
      Row{"Graph Background", &w.graphBackground.colour},
      Row{"Baseline Color", &w.baseline},
      Row{"Window Background", &w.windowBackground.colour},
      Row{"Select", &w.select.colour},
      Row{"Select Box", &w.selectBox.colour},
      Row{"Tracker", &w.track.colour, nullptr, &w.trackBackground},
  };
  if (kind_ == 5) {
    rows_.push_back(Row{"Select Color Primary", &cursors_.primary});
    rows_.push_back(Row{"Select Color Secondary", &cursors_.secondary});
    rows_.push_back(Row{"Data Point Labels", &cursors_.labels.colour, nullptr, &cursors_.labelBackground});
  }
  for (int i = 0; i < kPlotWaveformCount; ++i) {
    CurveStyle& curve = w.waveforms[static_cast<std::size_t>(i)];
    Row row{"Curve " + std::to_string(i + 1)};
    row.wideColour = &curve.lineColor;
    row.wideSecond = &curve.textColor;
    row.wideWidth = &curve.lineWidth;
    rows_.push_back(row);
  }
}

void PlotColorDefaultsPage::OnInitDialog() {
  CPropertyPage2::OnInitDialog();
  window_ = Target();
  cursors_ = Preferences().cursors;
  BuildRows();
  // Clearing the list can signal a row change while the rows shown do not yet match rows_; the
  // flag makes ShowRow ignore it.
  filling_ = true;
  list_->clear();
  for (const Row& row : rows_) list_->addItem(QString::fromStdString(row.name));
  filling_ = false;
  list_->setCurrentRow(0);
  ShowRow();
}

void PlotColorDefaultsPage::ShowRow() {
  if (filling_ || list_->currentRow() < 0) return;
  const Row& row = rows_[static_cast<std::size_t>(list_->currentRow())];
  filling_ = true;
  // Each row has exactly one of the two colour pointers set, so the wide one can be read without a
  // check when the plain one is null.
  main_->SetValue(row.colour ? *row.colour : *row.wideColour);
  const bool hasSecond = row.second || row.wideSecond;
  second_->setEnabled(hasSecond);
  if (hasSecond) second_->SetValue(row.second ? *row.second : *row.wideSecond);
  const bool hasWidth = row.width || row.wideWidth;
  width_->setEnabled(hasWidth);
  // Widths 1 to 7 map to items 0 to 6. A stored 0 shows as 1 and a stored 12 as 7, but the stored
  // value stays as it is until the user picks a width.
  if (hasWidth) width_->setCurrentIndex(std::clamp((row.width ? *row.width : *row.wideWidth) - 1, 0, 6));
  filling_ = false;
}

// Handles both choosers, with second telling them apart. Whichever pointer the row has for that
// colour receives it; if it has neither, nothing is stored.
void PlotColorDefaultsPage::Chosen(bool second, int colour) {
  if (filling_ || list_->currentRow() < 0) return;
  Row& row = rows_[static_cast<std::size_t>(list_->currentRow())];
  std::uint8_t* narrow = second ? row.second : row.colour;
  int* wide = second ? row.wideSecond : row.wideColour;
  if (narrow) *narrow = static_cast<std::uint8_t>(colour);
  if (wide) *wide = colour;
  SetModified();
}

void PlotColorDefaultsPage::OnOK() {
  PlotWindowPreferences& target = Target();
  // Only the colours belong to this page: the scales page edits the same record.
  for (FontSpec PlotWindowPreferences::*font :
       {&PlotWindowPreferences::text, &PlotWindowPreferences::grid, &PlotWindowPreferences::graphBackground,
        &PlotWindowPreferences::windowBackground, &PlotWindowPreferences::select, &PlotWindowPreferences::selectBox,
        &PlotWindowPreferences::track})
    (target.*font).colour = (window_.*font).colour;
  // These fields are copied one by one to leave the rest of the record alone, such as gridPattern,
  // which no row here edits. The waveforms go over whole.
  target.baseline = window_.baseline;
  target.trackBackground = window_.trackBackground;
  target.gridWeight = window_.gridWeight;
  target.waveforms = window_.waveforms;
  if (kind_ == 5) {
    CursorColorSet& cursors = Preferences().cursors;
    cursors.primary = cursors_.primary;
    cursors.secondary = cursors_.secondary;
    // Only the colour of the label font is taken, so its other font settings keep their current
    // values in the preferences.
    cursors.labels.colour = cursors_.labels.colour;
    cursors.labelBackground = cursors_.labelBackground;
  }
}

}  // namespace qv
