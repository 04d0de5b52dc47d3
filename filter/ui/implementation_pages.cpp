// The Implementation pages: the active one lists the stages with their circuits and holds
// the opamp, scaling and odd-stage choices; the passive one the ladder form, the impedance
// scale and the source and load resistance. Both hold the part value choices.
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <cstring>
#include <functional>

#include "core/number_eval.h"
#include "core/paths.h"
#include "core/report_message.h"
#include "filter/band_transforms.h"
#include "filter/opamp_model_list.h"
#include "filter/stage_writers.h"
#include "filter/ui/filter_sheet.h"
#include "platform/dialog2.h"
#include "platform/control_ids.h"
#include "platform/dialog_controls.h"
#include "platform/file_prompts.h"

namespace qv {
namespace {

// Puts the label in column 0 and the edit in column 1 of the given row. The parent owns both
// widgets, so callers keep only a plain pointer.
QLineEdit* AddEdit(QGridLayout* grid, QWidget* parent, int row, const char* label, int id) {
  auto* edit = new QLineEdit(parent);
  SetControlId(edit, id);
  auto* text = new QLabel(label, parent);
  text->setBuddy(edit);
  grid->addWidget(text, row, 0);
  grid->addWidget(edit, row, 1);
  return edit;
}

QComboBox* AddCombo(QGridLayout* grid, QWidget* parent, int row, const char* label, int id, QStringList items) {
  auto* combo = new QComboBox(parent);
  SetControlId(combo, id);
  combo->addItems(items);
  auto* text = new QLabel(label, parent);
  text->setBuddy(combo);
  grid->addWidget(text, row, 0);
  grid->addWidget(combo, row, 1);
  return combo;
}

// Takes three ids in a row: id for the Exact box, id + 1 for the file name and id + 2 for Browse.
// With 16297 these are 16297, 16298 and 16299, so the next group can start at 16300. ShowSelector
// and ConnectSelector find the label and button by the same offsets.
QCheckBox* AddExact(QGridLayout* grid, QWidget* parent, int row, const char* group, int id) {
  auto* box = new QGroupBox(group, parent);
  auto* layout = new QGridLayout(box);
  auto* exact = new QCheckBox("Exact", box);
  SetControlId(exact, id);
  layout->addWidget(exact, 0, 0);
  auto* file = new QLabel(box);
  SetControlId(file, id + 1);
  layout->addWidget(file, 0, 1);
  auto* browse = new QPushButton("Browse...", box);
  SetControlId(browse, id + 2);
  layout->addWidget(browse, 0, 2);
  layout->setColumnStretch(1, 1);
  grid->addWidget(box, row, 0, 1, 2);
  return exact;
}

// Shows only what follows the last slash or backslash, so "parts/e24.txt" reads "e24.txt"; a path
// without either is shown whole. The file name is greyed while Exact is on, but the selector keeps
// its path.
void ShowSelector(QWidget* page, QCheckBox* box, const PartValueSelector& s) {
  box->setChecked(s.exact != 0);
  const std::string& path = s.filePath;
  const std::size_t slash = path.find_last_of("/\\");
  SetDlgItemText(page, ControlId(box) + 1, slash == std::string::npos ? path : path.substr(slash + 1));
  if (QWidget* file = FindControl(page, ControlId(box) + 1)) file->setEnabled(!s.exact);
}

// The part value file dialog, from the selector's file (else the program's folder, where
// the standard series are): a chosen file clears Exact and gives the values; without any
// file Exact stays on.
void BrowseValues(QWidget* page, QCheckBox* box, PartValueSelector& s) {
  // Starts as the selector's present file, and whatever non-empty text is left in it after the
  // prompt counts as the choice.
  std::string chosen = s.filePath;
  PromptFileName(s.filterStringId, true, page, s.filePath.empty() ? ProgramDirectory() : std::string(), chosen, {},
                 "Open " + s.kindName);
  if (!chosen.empty()) {
    s.exact = 0;
    s.filePath = chosen;
    s.LoadValues();
  }
  // ExactClicked may already have cleared the flag before asking for a file. Setting it again here
  // keeps the rule that a selector without a file is exact, and ShowSelector then puts the check
  // mark back.
  if (s.filePath.empty()) s.exact = 1;
  ShowSelector(page, box, s);
}

// Clearing Exact takes the values of the selector's file, or asks for one.
void ExactClicked(QWidget* page, QCheckBox* box, PartValueSelector& s) {
  s.exact = box->isChecked() ? 1 : 0;
  // BrowseValues shows the selector itself, hence the early return. Once a file is known, clearing
  // Exact again loads that file without asking.
  if (!s.exact && s.filePath.empty()) return BrowseValues(page, box, s);
  if (!s.exact) s.LoadValues();
  ShowSelector(page, box, s);
}

// The Exact box and Browse button of a selector; each change goes through the page's
// Changed (its controls read, the design recalculated when the circuit is shown).
void ConnectSelector(QWidget* page, CFilterSheet& sheet, int exactId, PartValueSelector CFilterDesigner::*member,
                     const std::function<void()>& changed) {
  // The controls are looked up by id, so AddExact must have run for this page first. The member
  // pointer lets one function serve each kind of part, and the selector is fetched from the
  // designer at the time of the click.
  auto* box = FindControlAs<QCheckBox>(page, exactId);
  // The clicked signal comes from the user only, not from setChecked, so ShowSelector can set the
  // box without starting this handler again.
  QObject::connect(box, &QCheckBox::clicked, page, [page, &sheet, box, member, changed] {
    ExactClicked(page, box, sheet.Designer().*member);
    changed();
  });
  QObject::connect(FindControlAs<QPushButton>(page, exactId + 2), &QPushButton::clicked, page,
                   [page, &sheet, box, member, changed] {
                     BrowseValues(page, box, sheet.Designer().*member);
                     changed();
                   });
}

}  // namespace

// ---- Active ----

FilterActivePage::FilterActivePage(CFilterSheet& sheet) : CPropertyPage2(16450, "Implementation"), sheet_(sheet) {
  auto* grid = new QGridLayout(this);
  caption_ = new QLabel(this);
  SetControlId(caption_, 16454);
  caption_->setAlignment(Qt::AlignCenter);
  grid->addWidget(caption_, 0, 0, 1, 2);
  // The numbers are the columns of circuit, gain, F0, Q0 and FN; column 0 is the stage. They must
  // stay in step with the order of the headers.
  stageList = new FilterStageList(sheet_, 1, 2, 3, 4, 5, {"Stage", "Circuit", "Gain", "F0", "Q0", "FN"});
  SetControlId(stageList, 16455);
  stageList->setMinimumWidth(480);
  grid->addWidget(stageList, 1, 0, 1, 2);
  sameCircuit_ = new QCheckBox("Same Circuit for Each Stage", this);
  SetControlId(sameCircuit_, 16289);
  grid->addWidget(sameCircuit_, 2, 0, 1, 2);
  scale_ = AddEdit(grid, this, 3, "Impedance Scale Factor", 16290);
  QStringList opamps;
  for (const std::string& name : OpampModelNames()) opamps << QString::fromStdString(name);
  opamp_ = AddCombo(grid, this, 4, "Opamp Model to Use", 16291, opamps);
  // A model that is not in the list can be typed, and ShowValues relies on this to show a stored
  // name that has no entry.
  opamp_->setEditable(true);
  oddLow_ = AddCombo(grid, this, 5, "Odd Low Pass Stage", 16294, {"LODD1", "LODD2", "LODD3"});
  oddHigh_ = AddCombo(grid, this, 6, "Odd High Pass Stage", 16295, {"HODD1", "HODD2", "HODD3"});
  gainAdjust_ = AddCombo(grid, this, 7, "Gain Adjust Stage", 16296, {"NULL", "GADJ"});
  resistorExact_ = AddExact(grid, this, 8, "Resistor Values", 16297);
  capacitorExact_ = AddExact(grid, this, 9, "Capacitor Values", 16300);

  connect(sameCircuit_, &QCheckBox::clicked, this, [this] {
    CFilterDesigner& d = sheet_.Designer();
    // Stage 0 gives its circuit to the others. The copy is made here because spec.sameCircuit
    // still has its old value until Changed reads the box. Clearing the box leaves the stages with
    // the circuits they have.
    if (sameCircuit_->isChecked()) {
      FilterRequirements& s = d.spec;
      for (int i = 1; i < stageList->rowCount(); ++i)
        s.stageCircuit[s.filterType][s.response][i] = s.stageCircuit[s.filterType][s.response][0];
      FillStageList();
    }
    Changed();
  });
  connect(scale_, &QLineEdit::editingFinished, this, [this] {
    // editingFinished also comes when the focus just leaves the edit. The modified flag limits the
    // work to typed changes, and clearing it keeps the next focus change from counting again.
    if (scale_->isModified()) Changed();
    scale_->setModified(false);
  });
  // activated is sent for the user's choices only, so ShowValues can set the indexes without
  // causing a recalculation.
  for (QComboBox* combo : {opamp_, oddLow_, oddHigh_, gainAdjust_})
    connect(combo, &QComboBox::activated, this, [this] { Changed(); });
  ConnectSelector(this, sheet_, 16297, &CFilterDesigner::resistorValues, [this] { Changed(); });
  ConnectSelector(this, sheet_, 16300, &CFilterDesigner::capacitorValues, [this] { Changed(); });
}

// The list is filled before ValidateCircuits, which goes by the list's row count. The odd-stage
// choices are enabled for their own filter type only, so with a type that is neither low pass nor
// high pass both are disabled.
void FilterActivePage::OnInitDialog() {
  CPropertyPage2::OnInitDialog();
  ShowValues();
  FillStageList();
  const int type = sheet_.Designer().spec.filterType;
  oddLow_->setEnabled(type == kFilterLowPass);
  oddHigh_->setEnabled(type == kFilterHighPass);
  ValidateCircuits();
}

void FilterActivePage::OnOK() { ReadControls(); }

void FilterActivePage::ShowValues() {
  CFilterDesigner& d = sheet_.Designer();
  ShowSelector(this, resistorExact_, d.resistorValues);
  ShowSelector(this, capacitorExact_, d.capacitorValues);
  // Sixteen significant digits keep the text short for decimal input: 0.1 shows as 0.1, where
  // seventeen would give 0.10000000000000001.
  scale_->setText(QString::fromStdString(FormatToString("%.16g", d.spec.impedanceScale)));
  // A stored index outside the combo's entries goes to the nearest one, so 7 shows the third odd
  // stage. ReadControls later writes the shown index back to the design.
  oddLow_->setCurrentIndex(std::clamp(d.spec.oddLowPassStage, 0, 2));
  oddHigh_->setCurrentIndex(std::clamp(d.spec.oddHighPassStage, 0, 2));
  gainAdjust_->setCurrentIndex(std::clamp(d.spec.gainAdjustStage, 0, 1));
  sameCircuit_->setChecked(d.spec.sameCircuit != 0);
  // The default goes into the design itself, not just into the combo.
  if (d.spec.opampModel.empty()) d.spec.opampModel = "$IDEAL";
  // The match is by prefix, so a name that ReadControls cut to 49 characters still finds its
  // longer entry. A name without a match is shown as edited text.
  const int found = opamp_->findText(QString::fromStdString(d.spec.opampModel), Qt::MatchStartsWith);
  if (found >= 0) opamp_->setCurrentIndex(found);
  else opamp_->setEditText(QString::fromStdString(d.spec.opampModel));
}

void FilterActivePage::ReadControls() {
  FilterRequirements& s = sheet_.Designer().spec;
  s.impedanceScale = EvaluateNumberTextOrZero(scale_->text().toStdString().c_str());
  s.sameCircuit = sameCircuit_->isChecked() ? 1 : 0;
  s.opampModel = opamp_->currentText().left(49).toStdString();
  s.oddLowPassStage = oddLow_->currentIndex();
  s.oddHighPassStage = oddHigh_->currentIndex();
  s.gainAdjustStage = gainAdjust_->currentIndex();
}

// The controls are read first because the calculation works from the spec. Without a shown circuit
// the design is not recalculated here, but the list is refilled either way, which also spreads
// stage 0's circuit when the stages share one.
void FilterActivePage::Changed() {
  ReadControls();
  if (sheet_.Designer().showCircuit) sheet_.Recalculate(true);
  FillStageList();
}

void FilterActivePage::FillStageList() {
  CFilterDesigner& d = sheet_.Designer();
  caption_->setText(QString::fromStdString(sheet_.typeCaption));
  FilterRequirements& s = d.spec;
  // The stage count may have grown since the circuit was chosen, so the sharing is renewed at each
  // fill. With three stages, slots 1 and 2 take the circuit of slot 0; kStageSlots bounds the
  // index.
  if (s.sameCircuit)
    for (int i = 1; i < GetStageCount(d) && i < kStageSlots; ++i)
      s.stageCircuit[s.filterType][s.response][i] = s.stageCircuit[s.filterType][s.response][0];
  stageList->Fill();
}

bool FilterActivePage::CircuitAvailable(int circuit) const {
  const CFilterDesigner& d = sheet_.Designer();
  // Elliptic and inverse Chebyshev responses have finite transmission zeros, so their stages are
  // looked up among the circuits for zeros. A missing code, or one that starts with an asterisk,
  // means the circuit cannot be used.
  const int zeros = d.spec.response == kResponseElliptic || d.spec.response == kResponseInverseChebyshev;
  const char* code = d.GetStageCircuitCode(zeros, circuit, d.spec.filterType);
  return code && code[0] != '*';
}

// With a shared circuit, a choice made in any row goes to every row. Row 0 has to be among them,
// since FillStageList copies from it and would otherwise undo the choice. Unlike Changed, this
// recalculates even when the circuit is not shown.
void FilterActivePage::ChooseCircuit(int row, int circuit) {
  FilterRequirements& s = sheet_.Designer().spec;
  const int rows = stageList->rowCount();
  for (int i = 0; i < rows; ++i)
    if (i == row || s.sameCircuit) s.stageCircuit[s.filterType][s.response][i] = circuit;
  sheet_.Recalculate(true);
  ReadControls();
  FillStageList();
}

// Replaces circuits that the current type and response cannot use with the first one they can. If
// circuits 0 and 1 are unavailable and 2 is available, a stage set to 1 becomes 2. When none is
// available the replacement is 3.
void FilterActivePage::ValidateCircuits() {
  FilterRequirements& s = sheet_.Designer().spec;
  int first = 3;
  for (int c = 0; c < kFilterCircuitCount; ++c)
    if (CircuitAvailable(c)) {
      first = c;
      break;
    }
  for (int i = 0; i < stageList->rowCount(); ++i) {
    int& c = s.stageCircuit[s.filterType][s.response][i];
    // The range is tested first, so CircuitAvailable is asked only about valid indexes.
    if (c < 0 || c >= kFilterCircuitCount || !CircuitAvailable(c)) c = first;
  }
  stageList->Fill();
}

// ---- Passive ----

FilterPassivePage::FilterPassivePage(CFilterSheet& sheet) : CPropertyPage2(16451, "Implementation"), sheet_(sheet) {
  auto* grid = new QGridLayout(this);
  auto* circuit = new QGroupBox("Circuit", this);
  auto* circuitLayout = new QGridLayout(circuit);
  // Both buttons share the group box as parent, which makes them exclude each other.
  standard_ = new QRadioButton("Standard", circuit);
  dual_ = new QRadioButton("Dual", circuit);
  SetControlId(standard_, 16307);
  SetControlId(dual_, 16308);
  circuitLayout->addWidget(standard_, 0, 0);
  circuitLayout->addWidget(dual_, 0, 1);
  grid->addWidget(circuit, 0, 0, 1, 2);
  scale_ = AddEdit(grid, this, 1, "Impedance Scale Factor", 16290);
  sourceLoad_ = AddEdit(grid, this, 2, "Source/Load Resistor", 16306);
  AddExact(grid, this, 3, "Resistor Values", 16297);
  AddExact(grid, this, 4, "Capacitor Values", 16300);
  AddExact(grid, this, 5, "Inductor Values", 16303);
  for (QRadioButton* b : {standard_, dual_}) connect(b, &QRadioButton::clicked, this, [this] { Changed(); });
  for (QLineEdit* e : {scale_, sourceLoad_})
    connect(e, &QLineEdit::editingFinished, this, [this, e] {
      if (e->isModified()) Changed();
      e->setModified(false);
    });
  // These look the controls up by id, so they come after the AddExact calls above. The resistor
  // and capacitor ids are the same as on the active page, and the search starts from this page.
  ConnectSelector(this, sheet_, 16297, &CFilterDesigner::resistorValues, [this] { Changed(); });
  ConnectSelector(this, sheet_, 16300, &CFilterDesigner::capacitorValues, [this] { Changed(); });
  ConnectSelector(this, sheet_, 16303, &CFilterDesigner::inductorValues, [this] { Changed(); });
}

void FilterPassivePage::OnInitDialog() {
  CPropertyPage2::OnInitDialog();
  ShowValues();
}

void FilterPassivePage::OnOK() { ReadControls(); }

void FilterPassivePage::ShowValues() {
  CFilterDesigner& d = sheet_.Designer();
  ShowSelector(this, FindControlAs<QCheckBox>(this, 16297), d.resistorValues);
  ShowSelector(this, FindControlAs<QCheckBox>(this, 16300), d.capacitorValues);
  ShowSelector(this, FindControlAs<QCheckBox>(this, 16303), d.inductorValues);
  scale_->setText(QString::fromStdString(FormatToString("%.16g", d.spec.impedanceScale)));
  sourceLoad_->setText(QString::fromStdString(FormatToString("%.16g", d.spec.sourceLoadResistor)));
  (d.spec.passiveCircuit == 0 ? standard_ : dual_)->setChecked(true);
}

void FilterPassivePage::ReadControls() {
  FilterRequirements& s = sheet_.Designer().spec;
  s.impedanceScale = EvaluateNumberTextOrZero(scale_->text().toStdString().c_str());
  // 0 is Standard and 1 is Dual. ShowValues shows any nonzero value as Dual, so it comes back from
  // here as 1.
  s.passiveCircuit = standard_->isChecked() ? 0 : 1;
  s.sourceLoadResistor = EvaluateNumberTextOrZero(sourceLoad_->text().toStdString().c_str());
}

// There is no stage list to refill, so without a shown circuit the new values just wait in the
// spec for the next calculation.
void FilterPassivePage::Changed() {
  ReadControls();
  if (sheet_.Designer().showCircuit) sheet_.Recalculate(true);
}

}  // namespace qv
