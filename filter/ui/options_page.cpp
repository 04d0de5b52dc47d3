// The Options page: the curves of the Bode window, the live circuit, where and as what
// the design is saved, and the macro's name.
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <utility>

#include "filter/auto_macro_name.h"
#include "filter/ui/filter_sheet.h"
#include "platform/control_ids.h"
#include "platform/dialog_controls.h"

namespace qv {
namespace {

// Ties a check box to the designer's int flag, so ShowValues and ReadControls can go through the
// tables instead of naming each box.
struct Box {
  int id;
  const char* text;
  int CFilterDesigner::*field;
};

// The last entry is shown and read with the others, but the constructor skips it in its loop and
// creates it in the Circuit group.
const Box kPlotBoxes[] = {{16309, "Gain", &CFilterDesigner::plotGain},
                          {16310, "Phase", &CFilterDesigner::plotPhase},
                          {16311, "Group Delay", &CFilterDesigner::plotGroupDelay},
                          {16312, "Separate Plots", &CFilterDesigner::separatePlots},
                          {16457, "Auto Scale", &CFilterDesigner::autoScale},
                          {16456, "Show", &CFilterDesigner::showCircuit}};
// The order matters: the constructor takes the first two entries for the Text group by index. Auto
// is created in the Create group with a handler of its own.
const Box kTextBoxes[] = {{16316, "Show Title", &CFilterDesigner::saveTitleText},
                          {16317, "Show Polynomial", &CFilterDesigner::savePolynomialText},
                          {16321, "Auto", &CFilterDesigner::autoMacroName}};

// T is a widget constructed from a text and a parent, such as QCheckBox or QRadioButton. The id
// set here is what the other methods find it by.
template <class T>
T* Add(QGridLayout* grid, QWidget* parent, int row, int column, int id, const char* text) {
  auto* w = new T(text, parent);
  SetControlId(w, id);
  grid->addWidget(w, row, column);
  return w;
}

}  // namespace

FilterOptionsPage::FilterOptionsPage(CFilterSheet& sheet) : CPropertyPage2(16452, "Options"), sheet_(sheet) {
  auto* grid = new QGridLayout(this);
  auto* plot = new QGroupBox("Plot", this);
  auto* plotGrid = new QGridLayout(plot);
  int row = 0;
  for (const Box& b : kPlotBoxes) {
    if (b.id == 16456) continue;
    auto* box = Add<QCheckBox>(plotGrid, plot, row++, 0, b.id, b.text);
    connect(box, &QCheckBox::clicked, this, [this] { ApplyOptions(); });
  }
  auto* points = new QLineEdit(plot);
  SetControlId(points, 16313);
  // The loop leaves row one past the last box: five boxes take rows 0 to 4, so the edit goes into
  // row 5.
  plotGrid->addWidget(new QLabel("Number of Data Points", plot), row, 0);
  plotGrid->addWidget(points, row, 1);
  connect(points, &QLineEdit::editingFinished, this, [this, points] {
    if (points->isModified()) ApplyOptions();
    points->setModified(false);
  });
  grid->addWidget(plot, 0, 0, 2, 1);

  auto* circuit = new QGroupBox("Circuit", this);
  auto* circuitGrid = new QGridLayout(circuit);
  connect(Add<QCheckBox>(circuitGrid, circuit, 0, 0, 16456, "Show"), &QCheckBox::clicked, this,
          [this] { ApplyOptions(); });
  grid->addWidget(circuit, 0, 1);

  auto* saveTo = new QGroupBox("Save To", this);
  auto* saveGrid = new QGridLayout(saveTo);
  // These two have no handler; the choice enters the design the next time ReadControls runs.
  Add<QRadioButton>(saveGrid, saveTo, 0, 0, 16314, "New Circuit");
  Add<QRadioButton>(saveGrid, saveTo, 1, 0, 16315, "Current Circuit");
  grid->addWidget(saveTo, 1, 1);

  auto* text = new QGroupBox("Text", this);
  auto* textGrid = new QGridLayout(text);
  for (int i = 0; i < 2; ++i) {
    auto* box = Add<QCheckBox>(textGrid, text, i, 0, kTextBoxes[i].id, kTextBoxes[i].text);
    // The title and polynomial texts do not affect the curves, so this neither sets replotNeeded
    // nor recalculates unless the circuit is shown.
    connect(box, &QCheckBox::clicked, this, [this] {
      ReadControls();
      if (sheet_.Designer().showCircuit) sheet_.Recalculate(true);
    });
  }
  grid->addWidget(text, 2, 0);

  auto* create = new QGroupBox("Create", this);
  auto* createGrid = new QGridLayout(create);
  auto* asCircuit = Add<QRadioButton>(createGrid, create, 0, 0, 16318, "Circuit");
  auto* asMacro = Add<QRadioButton>(createGrid, create, 0, 1, 16319, "Macro");
  auto* name = new QLineEdit(create);
  SetControlId(name, 16320);
  name->setMaxLength(260);
  createGrid->addWidget(name, 1, 0, 1, 2);
  auto* autoName = Add<QCheckBox>(createGrid, create, 2, 0, 16321, "Auto");
  // The enabling follows the choice at once, while the design takes it now only if the circuit is
  // shown, else at the next ReadControls.
  for (QRadioButton* b : {asCircuit, asMacro})
    connect(b, &QRadioButton::clicked, this, [this] {
      UpdateEnable();
      if (sheet_.Designer().showCircuit) ApplyOptions();
    });
  // Turning Auto on builds the name and shows it. Turning it off leaves the last name in the edit,
  // ready to be changed by hand.
  connect(autoName, &QCheckBox::clicked, this, [this, autoName, name] {
    CFilterDesigner& d = sheet_.Designer();
    d.autoMacroName = autoName->isChecked();
    if (autoName->isChecked()) BuildAutoMacroName(d);
    name->setText(QString::fromStdString(d.macroName));
    UpdateEnable();
  });
  grid->addWidget(create, 2, 1);

  // The number formats of the written polynomials and component values.
  const std::pair<NumberFormatControls*, NumberFormat*> formats[] = {
      {&polynomialFormat_, &sheet_.Designer().polynomialFormat}, {&componentFormat_, &sheet_.Designer().componentFormat}};
  for (int i = 0; i < 2; ++i) {
    auto* holder = new QWidget(this);
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    // Refers to a member of the page, not to the local array, so the handler below may keep the
    // reference after the constructor ends.
    NumberFormatControls& controls = *formats[i].first;
    controls.Attach(holder, formats[i].second, i == 0 ? 0 : 6, i == 0 ? "Polynomial Format" : "Component Value Format");
    for (QRadioButton* kind : holder->findChildren<QRadioButton*>())
      connect(kind, &QRadioButton::clicked, this, [this] { ApplyOptions(); });
    // Leaving the digits box without a change does not recalculate.
    connect(controls.Digits(), &QSpinBox::editingFinished, this, [this, &controls] {
      if (controls.HasChanged()) ApplyOptions();
    });
    grid->addWidget(holder, 3, i);
  }
}

void FilterOptionsPage::OnInitDialog() {
  CPropertyPage2::OnInitDialog();
  ShowValues();
}

void FilterOptionsPage::OnOK() { ReadControls(); }

void FilterOptionsPage::showEvent(QShowEvent* event) {
  CPropertyPage2::showEvent(event);
  CFilterDesigner& d = sheet_.Designer();
  // With Auto off the edit is left alone, so a typed name survives a change of pages.
  if (!FindControlAs<QCheckBox>(this, 16321)->isChecked()) return;
  BuildAutoMacroName(d);
  SetDlgItemText(this, 16320, d.macroName);
}

// The automatic name is built before the edit is filled, and UpdateEnable comes last because it
// reads the buttons and the Auto box set here.
void FilterOptionsPage::ShowValues() {
  CFilterDesigner& d = sheet_.Designer();
  for (const Box& b : kPlotBoxes) FindControlAs<QCheckBox>(this, b.id)->setChecked(d.*b.field != 0);
  for (const Box& b : kTextBoxes) FindControlAs<QCheckBox>(this, b.id)->setChecked(d.*b.field != 0);
  SetDlgItemText(this, 16313, std::to_string(d.dataPoints));
  // For saveTo, 1 is a new circuit and anything else the current one; for saveAs, 1 is a circuit
  // and anything else a macro. ReadControls writes 2 for the second choice of each.
  FindControlAs<QRadioButton>(this, d.saveTo == 1 ? 16314 : 16315)->setChecked(true);
  FindControlAs<QRadioButton>(this, d.saveAs == 1 ? 16318 : 16319)->setChecked(true);
  polynomialFormat_.ShowSpec();
  componentFormat_.ShowSpec();
  if (d.autoMacroName) BuildAutoMacroName(d);
  SetDlgItemText(this, 16320, d.macroName);
  UpdateEnable();
}

// The boxes are read first, since the Auto flag they set decides below whether the name is built
// or taken from the edit, cut to kMaxMacroNameLength.
void FilterOptionsPage::ReadControls() {
  CFilterDesigner& d = sheet_.Designer();
  for (const Box& b : kPlotBoxes) d.*b.field = FindControlAs<QCheckBox>(this, b.id)->isChecked();
  for (const Box& b : kTextBoxes) d.*b.field = FindControlAs<QCheckBox>(this, b.id)->isChecked();
  ReadDlgItemIntInRange(this, d.dataPoints, 16313, kMinDataPoints, kMaxDataPoints);
  d.saveTo = FindControlAs<QRadioButton>(this, 16314)->isChecked() ? 1 : 2;
  d.saveAs = FindControlAs<QRadioButton>(this, 16318)->isChecked() ? 1 : 2;
  // An automatic name is the design's as it is now, whatever the edit showed when the page
  // was last in front (the design may have changed since).
  if (d.autoMacroName) BuildAutoMacroName(d);
  else d.macroName = GetDlgItemText(this, 16320).substr(0, kMaxMacroNameLength);
  polynomialFormat_.ReadSpec(d.polynomialFormat);
  componentFormat_.ReadSpec(d.componentFormat);
}

// The name can be edited only for a macro with Auto off. For a circuit both controls are disabled,
// but Auto keeps its check mark.
void FilterOptionsPage::UpdateEnable() {
  const bool macro = FindControlAs<QRadioButton>(this, 16319)->isChecked();
  const bool autoName = FindControlAs<QCheckBox>(this, 16321)->isChecked();
  FindControl(this, 16320)->setEnabled(macro && !autoName);
  FindControl(this, 16321)->setEnabled(macro);
}

// The controls are read first, so showCircuit is already the new setting when it decides whether
// the opened document is closed. replotNeeded must be set before the recalculation, which runs
// here whether or not the circuit is shown.
void FilterOptionsPage::ApplyOptions() {
  CFilterDesigner& d = sheet_.Designer();
  ReadControls();
  if (!d.showCircuit) d.CloseOpenedDocument();
  d.replotNeeded = 1;
  sheet_.Recalculate(true);
}

}  // namespace qv
