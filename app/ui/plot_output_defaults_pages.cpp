/*
 * Holds two settings pages that work the same way: OnInitDialog reads the stored preferences and
 * passes them to Show, which fills the controls, and OnOK writes the controls back. In between,
 * user edits and the Default button touch only the controls and call SetModified. The numeric
 * output page ties seven boxes to seven stored integers purely by index, while the FFT page picks
 * one of two stored records by its kind.
 */
#include "app/ui/plot_output_defaults_pages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/preferences.h"
#include "platform/control_ids.h"
#include "plot/ui/plot_output_pages.h"

namespace qv {
namespace {

// Appends a left-aligned button row and then a stretch, so it has to be the last thing added to
// the page's layout. The page is the context object of the connection, which ends the connection
// when the page is destroyed.
void AddDefaultButton(CPropertyPage2* page, QVBoxLayout* layout, std::function<void()> clicked) {
  auto* row = new QHBoxLayout;
  auto* button = new QPushButton("Default", page);
  // Inside a dialog Qt makes push buttons auto-default, and Enter could then press this one and
  // replace the user's entries.
  button->setAutoDefault(false);
  SetControlId(button, kButtonDefault);
  QObject::connect(button, &QPushButton::clicked, page, std::move(clicked));
  row->addWidget(button);
  row->addStretch();
  layout->addLayout(row);
  layout->addStretch();
}

// The order here is the contract with box_, with the names and ids in the constructor and with
// Show: index 2 is the zero parameters everywhere. The pointers lead into the live preferences, so
// writing through them changes the stored values.
std::array<int*, 7> NumericOutputValues() {
  PreferenceState& p = Preferences();
  return {&p.numOutWrite,  &p.numOutModels, &p.numOutZeroModels,     &p.numOutUndefinedModels,
          &p.numOutLimits, &p.numOutValues, &p.numOutOperatingPoint};
}

}  // namespace

// ---- Numeric Output

NumericOutputDefaultsPage::NumericOutputDefaultsPage() : CPropertyPage2(294, "Numeric Output") {
  auto* layout = new QVBoxLayout(this);
  const char* names[] = {"Include Numeric Output", "Include Model Parameters", "Include Zero Parameters",
                         "Include Undefined Parameters", "Include Analysis Limits", "Include Waveform Values",
                         "Include Operating Point Values"};
  // Must stay parallel to names above and to NumericOutputValues.
  const int ids[] = {kControlIncludeOutput, kControlIncludeModels, kControlIncludeZero, kControlIncludeUndefined,
                     kControlIncludeLimits, kControlIncludeValues, kControlIncludeOperatingPoint};
  for (int i = 0; i < 7; ++i) {
    box_[i] = new QCheckBox(names[i], this);
    SetControlId(box_[i], ids[i]);
    // The zero and undefined parameters belong under the model parameters.
    if (i == 2 || i == 3) box_[i]->setContentsMargins(20, 0, 0, 0);
    layout->addWidget(box_[i]);
    // clicked comes from the user only, not from setChecked, so filling the boxes in Show doesn't
    // mark the page as modified.
    connect(box_[i], &QCheckBox::clicked, this, [this] {
      Enable();
      SetModified();
    });
  }
  AddDefaultButton(this, layout, [this] {
    const int allOn[7] = {1, 1, 1, 1, 1, 1, 1};
    Show(allOn);
    SetModified();
  });
}

void NumericOutputDefaultsPage::Show(const int (&values)[7]) {
  for (int i = 0; i < 7; ++i) box_[i]->setChecked(values[i] != 0);
  // setChecked emits no clicked, so the dependent boxes have to be brought into line here.
  Enable();
}

// Box 0 governs all others, and box 1 also governs 2 and 3. With output on and models off, 1, 4, 5
// and 6 are enabled while 2 and 3 are grey. Greyed boxes keep their check marks, and OnOK stores
// those marks too.
void NumericOutputDefaultsPage::Enable() {
  const bool output = box_[0]->isChecked(), models = output && box_[1]->isChecked();
  for (int i : {1, 4, 5, 6}) box_[i]->setEnabled(output);
  box_[2]->setEnabled(models);
  box_[3]->setEnabled(models);
}

void NumericOutputDefaultsPage::OnInitDialog() {
  CPropertyPage2::OnInitDialog();
  int values[7];
  const std::array<int*, 7> stored = NumericOutputValues();
  for (int i = 0; i < 7; ++i) values[i] = *stored[static_cast<std::size_t>(i)];
  Show(values);
}

void NumericOutputDefaultsPage::OnOK() {
  const std::array<int*, 7> stored = NumericOutputValues();
  for (int i = 0; i < 7; ++i) *stored[static_cast<std::size_t>(i)] = box_[i]->isChecked() ? 1 : 0;
}

// ---- FFT

FftDefaultsPage::FftDefaultsPage(int kind) : CPropertyPage2(308, "FFT"), kind_(kind) {
  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  end_ = new QLineEdit(this);
  start_ = new QLineEdit(this);
  SetControlId(end_, kControlFftEnd);
  SetControlId(start_, kControlFftStart);
  // Left empty, each analysis keeps its own range (TMAX..TMIN, FMAX..0).
  end_->setPlaceholderText("Analysis range");
  start_->setPlaceholderText("Analysis range");
  points_ = new QComboBox(this);
  points_->setEditable(true);
  SetControlId(points_, kControlFftPoints);
  // Offers the powers of two from 1024 to 1048576, eleven entries; as the box is editable, other
  // texts can be entered as well.
  for (int n = 1024; n <= 1048576; n *= 2) points_->addItem(QString::number(n));
  dc_ = new QCheckBox("Include DC Harmonic", this);
  SetControlId(dc_, kControlFftDc);
  harmonics_ = new QLineEdit(this);
  SetControlId(harmonics_, kControlFftHarmonics);
  grid->addWidget(new QLabel("Upper Limit", this), 0, 0);
  grid->addWidget(end_, 0, 1);
  grid->addWidget(new QLabel("Lower Limit", this), 1, 0);
  grid->addWidget(start_, 1, 1);
  grid->addWidget(new QLabel("Number of Points", this), 2, 0);
  grid->addWidget(points_, 2, 1);
  grid->addWidget(dc_, 3, 0, 1, 2);
  auto* harmonicsRow = new QHBoxLayout;
  harmonicsRow->addWidget(new QLabel("AutoScale First", this));
  harmonicsRow->addWidget(harmonics_);
  harmonicsRow->addWidget(new QLabel("Harmonics", this));
  grid->addLayout(harmonicsRow, 4, 0, 1, 2);
  layout->addLayout(grid);
  AddDefaultButton(this, layout, [this] {
    // A default-constructed record carries the program's own values; the stored one stays as it is
    // until OnOK.
    Show(PlotFftPreferences{});
    SetModified();
  });
  // textEdited reports typing but not setText, so Show can fill these fields without marking the
  // page as modified.
  for (QLineEdit* edit : {end_, start_, harmonics_}) connect(edit, &QLineEdit::textEdited, this, [this] { SetModified(); });
  // Covers both picking an entry from the list and typing into the box.
  connect(points_, &QComboBox::currentTextChanged, this, [this] { SetModified(); });
  connect(dc_, &QCheckBox::clicked, this, [this] { SetModified(); });
}

// Kind 13 selects the FFT window record, and every other kind the one for analysis windows.
// OnInitDialog and OnOK both go through here, so a page writes back to the record it read.
PlotFftPreferences& FftDefaultsPage::Target() const {
  return kind_ == 13 ? Preferences().fftOfFftWindow : Preferences().fft2D;
}

void FftDefaultsPage::Show(const PlotFftPreferences& values) {
  end_->setText(QString::fromStdString(values.maxText));
  start_->setText(QString::fromStdString(values.minText));
  // Sets the text directly, so a stored value that isn't among the list entries still appears;
  // this works only on an editable combo box.
  points_->setEditText(QString::fromStdString(values.pointsText));
  dc_->setChecked(values.includeDcHarmonic != 0);
  harmonics_->setText(QString::fromStdString(values.harmonicsText));
}

void FftDefaultsPage::OnInitDialog() {
  CPropertyPage2::OnInitDialog();
  Show(Target());
}

// The texts are kept as typed, without surrounding blanks; the run evaluates them.
void FftDefaultsPage::OnOK() {
  PlotFftPreferences& f = Target();
  // A field holding nothing but blanks is stored as an empty text, the same as one left empty.
  f.maxText = end_->text().trimmed().toStdString();
  f.minText = start_->text().trimmed().toStdString();
  f.pointsText = points_->currentText().trimmed().toStdString();
  f.harmonicsText = harmonics_->text().trimmed().toStdString();
  f.includeDcHarmonic = dc_->isChecked() ? 1 : 0;
}

}  // namespace qv
