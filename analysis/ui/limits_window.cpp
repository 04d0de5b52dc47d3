/*
 * Edits the limits of one analysis in a modeless window: text fields, method lists and check boxes
 * on top, a grid of rows below. The constructor builds the controls for the kind, OnInitDialog
 * sizes the grid, and FillRows copies the shared limits data into the controls. From then on edits
 * flow back through StoreField, StoreDcName, OnComboChanged and OnCheck, which mark the circuit
 * changed, after which ApplyEnables works out from the stored data what may be edited. The flag
 * filling_ keeps the program's own updates from being stored as the user's. OpenLimitsWindow and
 * CloseLimitsWindow keep at most one such window open, held in g_limitsWindow.
 */
#include "analysis/ui/limits_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>

#include "analysis/default_limits.h"
#include "analysis/limits_parse.h"
#include "analysis/limits_rows_editing.h"
#include "analysis/limits_window_rules.h"
#include "analysis/ui/analysis_window_links.h"
#include "analysis/ui/quiet_children.h"
#include "analysis/ui/limits_grid.h"
#include "analysis/ui/main_window_keys.h"
#include "core/string_table.h"
#include "core/text_utils.h"
#include "platform/control_ids.h"
#include "platform/main_frame.h"
#include "platform/qt_text.h"
#include "platform/window_hooks.h"

namespace qv {
namespace {

// Null while no window is open. It is cleared as soon as closing starts, before the object is
// deleted, so a window on its way out is no longer found through LimitsWindow().
CAnalysisLimitsDlg* g_limitsWindow = nullptr;

// This table and the two below are indexed by the analysis kind, so their entries must stand in
// the numeric order of the kind constants.
const char* const kCaptions[kLimitsKindCount] = {"Transient Analysis Limits", "AC Analysis Limits",
                                                 "DC Analysis Limits", "Distortion Analysis Limits"};
const int kTemplates[kLimitsKindCount] = {kTemplateTransient, kTemplateAc, kTemplateDc, kTemplateDistortion};
// The first prompt id of each kind's fields.
const int kFieldPromptBase[kLimitsKindCount] = {19520, 19530, 19540, 19560};
// The grid's column prompts (P, X Expression, Y Expression, X Range, Y Range).
constexpr int kColumnPromptBase = 17126;
constexpr int kFitColumnsPrompt = 17121;
constexpr int kFirstZonePrompt = 19550;

// Asked anew on each use and may be null, so callers test it first. Limits() is null whenever this
// is.
AnalysisWindowLinks* Links() { return AnalysisLinks(); }

AnalysisLimitsData* Limits() { return Links() ? Links()->Limits() : nullptr; }

// A name counts as a model when at least one parameter is listed for it. ApplyEnables hands this
// function to ComputeLimitsEnables as a callback.
bool IsModelName(const std::string& name) { return Links() && !Links()->ModelParameters(name).empty(); }

// "NAME(PARAM)" into its name and parameter.
void SplitDcName(const std::string& text, std::string& name, std::string& parameter) {
  // Taking the first opening and the last closing parenthesis keeps inner pairs within the
  // parameter: "A(B(C))" gives "A" and "B(C)". Text after the last one is dropped.
  const std::size_t open = text.find('(');
  const std::size_t close = text.rfind(')');
  // Without a proper pair, or with the two in reverse order as in ")(", the whole text is the
  // name. This test also keeps the length computed below from going negative.
  if (open == std::string::npos || close == std::string::npos || close < open) {
    name = TrimmedText(text);
    parameter.clear();
    return;
  }
  name = TrimmedText(text.substr(0, open));
  // For "Q1(BF)" open is 2 and close is 5, so the length is 5 - 2 - 1 = 2 and the parameter is
  // "BF".
  parameter = TrimmedText(text.substr(open + 1, close - open - 1));
}

}  // namespace

CAnalysisLimitsDlg* LimitsWindow() { return g_limitsWindow; }

// The clamp protects only the table lookups; kind_ keeps the value as given. OpenLimitsWindow has
// checked the range before it creates a window.
CAnalysisLimitsDlg::CAnalysisLimitsDlg(int kind, QWidget* parent)
    : CDialog2(kTemplates[std::clamp(kind, 0, 3)], static_cast<PointValue*>(nullptr), parent), kind_(kind) {
  setWindowTitle(kCaptions[std::clamp(kind, 0, 3)]);
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
  setModal(false);
  auto* layout = new QVBoxLayout(Body());
  layout->setContentsMargins(6, 6, 6, 2);
  layout->setSpacing(4);
  // Has to run before the loop below, which lays out the buttons it puts in buttons_.
  BuildButtons();
  auto* buttonRow = new QHBoxLayout;
  for (QPushButton* b : buttons_) buttonRow->addWidget(b);
  buttonRow->addStretch(1);
  layout->addLayout(buttonRow);
  // The Build functions give this widget its layout and parent their controls to it, so it must
  // exist before the switch.
  top_ = new QWidget(Body());
  layout->addWidget(top_);
  switch (kind_) {
    case kLimitsTransient: BuildTransient(); break;
    case kLimitsAc: BuildAc(); break;
    case kLimitsDc: BuildDc(); break;
    default: BuildDistortion(); break;
  }
  grid_ = new CLimitsGrid(kind_, Body());
  layout->addWidget(grid_, 1);
  // The grid reports back through these four callbacks. An edited cell sets only the window's own
  // flag here, without MarkChanged; a cell taking the focus turns Delete and Expand back on.
  grid_->changed = [this] { changed = true; };
  grid_->focused = [this](int column) { SetDeleteExpandForTopFocus(false, column); };
  grid_->rowsChanged = [this] { FitHeight(); };
  grid_->numericChanged = [this] { ApplyEnables(); };
  if (Links() && Links()->ProbeMode() && kind_ != kLimitsDistortion) ApplyProbeTemplate();
}

CAnalysisLimitsDlg::~CAnalysisLimitsDlg() {
  // The child widgets are destroyed by the base class, after this class's members are gone. A late
  // editingFinished from a field losing the focus would otherwise reach a handler that reads those
  // members.
  QuietenChildren(this);
  // OnCancel may have cleared the pointer long before this runs, and another window may have
  // opened since; the test leaves that one registered.
  if (g_limitsWindow == this) g_limitsWindow = nullptr;
}

void CAnalysisLimitsDlg::BuildButtons() {
  struct ButtonText {
    int id;
    const char* text;
  };
  static const ButtonText kButtons[] = {{kRunButton, "Run"},          {kAddButton, "&Add"},
                                        {kDeleteButton, "&Delete"},     {kExpandButton, "Expand..."},
                                        {kSteppingButton, "Stepping..."}, {kPropertiesButton, "Properties..."},
                                        {kIdHelp, "&Help..."}};
  for (const ButtonText& entry : kButtons) {
    auto* button = new QPushButton(entry.text, Body());
    SetControlId(button, entry.id);
    // In a Qt dialog an auto-default button can take the Enter key, which this window needs in
    // OnOK to move from field to field.
    button->setAutoDefault(false);
    const int id = entry.id;
    connect(button, &QPushButton::clicked, this, [this, id] { DispatchCommand(id); });
    buttons_.push_back(button);
  }
}

QComboBox* CAnalysisLimitsDlg::MakeCombo(int id, const std::vector<std::string>& items, int selected) {
  auto* combo = new QComboBox(top_);
  SetControlId(combo, id);
  for (const std::string& item : items) combo->addItem(Utf8(item));
  // A stored index outside the list shows the nearest choice: 7 with four items selects 3, and the
  // stored value stays 7. An empty list gives 0, which selects nothing. Selecting before the
  // connection is made keeps OnComboChanged from running while the window is built.
  combo->setCurrentIndex(std::clamp(selected, 0, std::max(0, combo->count() - 1)));
  connect(combo, &QComboBox::currentIndexChanged, this, [this, id](int index) {
    if (!filling_) OnComboChanged(id, index);
  });
  return combo;
}

// Needs a QGridLayout already installed on top_, since the cast is unchecked. The index n ties
// everything together: the control id, the slot in fields_ and the stored text it writes to.
QLineEdit* CAnalysisLimitsDlg::AddField(int n, const char* label, QWidget* methodCombo) {
  auto* form = static_cast<QGridLayout*>(top_->layout());
  auto* edit = new QLineEdit(top_);
  SetControlId(edit, kFirstFieldId + n);
  edit->installEventFilter(this);
  connect(edit, &QLineEdit::editingFinished, this, [this, n] { StoreField(n); });
  fields_[static_cast<std::size_t>(n)] = edit;
  // Read once before anything is added, because adding the label already raises the count. Column
  // 1 stays empty without a method list, so the edits line up in column 2.
  const int row = form->rowCount();
  form->addWidget(new QLabel(label, top_), row, 0);
  if (methodCombo) form->addWidget(methodCombo, row, 1);
  form->addWidget(edit, row, 2);
  return edit;
}

QComboBox* CAnalysisLimitsDlg::AddComboField(int n, const char* label) {
  auto* form = static_cast<QGridLayout*>(top_->layout());
  auto* combo = new QComboBox(top_);
  combo->setEditable(true);
  SetControlId(combo, kFirstFieldId + n);
  combo->installEventFilter(this);
  // The filter goes on the inner line edit as well, because key and focus events may arrive at
  // either widget.
  combo->lineEdit()->installEventFilter(this);
  connect(combo->lineEdit(), &QLineEdit::editingFinished, this, [this, n] { StoreField(n); });
  // Typed text is stored when editing finishes, a picked item at once. The activated signal comes
  // only from the user, so filling the list in code stores nothing.
  connect(combo, &QComboBox::activated, this, [this, n](int) { StoreField(n); });
  fields_[static_cast<std::size_t>(n)] = combo;
  const int row = form->rowCount();
  form->addWidget(new QLabel(label, top_), row, 0);
  form->addWidget(combo, row, 2);
  return combo;
}

void CAnalysisLimitsDlg::BuildOptions(bool stateVariables, bool operatingPointOnly, bool placeText) {
  auto* form = static_cast<QGridLayout*>(top_->layout());
  AnalysisLimitsData* limits = Limits();
  // Without limits data the controls are still built, showing the first choices and cleared boxes.
  const AnalysisKindLimits* k = limits ? limits->Kind(kind_) : nullptr;
  auto* options = new QHBoxLayout;
  // Each label's Alt key moves to its combo box (the label then shows its mnemonic).
  auto addLabelled = [&](const char* label, QComboBox* combo) {
    auto* text = new QLabel(label, top_);
    text->setBuddy(combo);
    options->addWidget(text);
    options->addWidget(combo);
  };
  addLabelled("&Run Options", MakeCombo(kRunOptionsCombo, RunOptionChoices(), k ? k->runOption : 0));
  if (stateVariables) {
    const bool lossy = Links() && Links()->HasLossyLines();
    addLabelled("&State Variables", MakeCombo(kStateVariablesCombo, StateVariableChoices(kind_, lossy), k ? k->stateVariables : 0));
  }
  options->addStretch(1);
  form->addLayout(options, form->rowCount(), 0, 1, 3);
  auto* checks = new QHBoxLayout;
  auto check = [&](int id, const char* text, bool on) {
    auto* box = new QCheckBox(text, top_);
    SetControlId(box, id);
    // Set before connecting, so the initial state does not reach OnCheck as a user's change.
    box->setChecked(on);
    connect(box, &QCheckBox::toggled, this, [this, id](bool value) {
      if (!filling_) OnCheck(id, value);
    });
    checks->addWidget(box);
  };
  const int flags = k ? k->optionFlags : 0;
  // The DC window has no operating point box, and BuildDc asks for neither of the optional ones,
  // so auto scaling is its only check box.
  if (kind_ != kLimitsDc) check(kOperatingPointCheck, "Operating Point", flags & kOptionOperatingPoint);
  if (operatingPointOnly) check(kOperatingPointOnlyCheck, "Operating Point Only", flags & kOptionOperatingPointOnly);
  check(kAutoScaleCheck, "Auto Scale Ranges", flags & kOptionAutoScaleRanges);
  if (placeText) check(kPlaceTextCheck, "Place Text", limits && limits->distortionPlaceText);
  checks->addStretch(1);
  form->addLayout(checks, form->rowCount(), 0, 1, 3);
}

void CAnalysisLimitsDlg::BuildTransient() {
  // Giving the layout a parent installs it on top_, where AddField and BuildOptions look for it;
  // it must come before the first field.
  new QGridLayout(top_);
  const AnalysisKindLimits* k = Limits() ? Limits()->Kind(kind_) : nullptr;
  AddField(kTranTimeRange, "Time Range");
  AddField(kTranMaxTimeStep, "Maximum Time Step");
  AddField(kTranPointCount, "Number of Points");
  AddField(kTranTemperature, "Temperature",
           MakeCombo(kTemperatureMethodCombo, TemperatureMethodChoices(), k ? k->temperatureMethod : 0));
  AddField(kTranRetraceRuns, "Retrace Runs");
  BuildOptions(true, true, false);
}

void CAnalysisLimitsDlg::BuildAc() {
  new QGridLayout(top_);
  AnalysisLimitsData* limits = Limits();
  const AnalysisKindLimits* k = limits ? limits->Kind(kind_) : nullptr;
  AddField(kAcFrequencyRange, "Frequency Range",
           MakeCombo(kSweep1MethodCombo, SweepMethodChoices(false), limits ? limits->acSweepMethod : 0));
  AddField(kAcPointCount, "Number of Points");
  AddField(kAcTemperature, "Temperature",
           MakeCombo(kTemperatureMethodCombo, TemperatureMethodChoices(), k ? k->temperatureMethod : 0));
  AddField(kAcMaxChange, "Maximum Change %");
  // Adding the first item to an empty combo box also selects it. That is only provisional:
  // FillRows later replaces the text with the stored one, even when that is empty.
  QComboBox* noise = AddComboField(kAcNoiseInput, "Noise Input");
  if (Links())
    for (const std::string& s : Links()->NoiseInputSources()) noise->addItem(Utf8(s));
  AddField(kAcNoiseOutput, "Noise Output");
  BuildOptions(true, false, false);
}

void CAnalysisLimitsDlg::BuildDc() {
  auto* form = new QGridLayout(top_);
  AnalysisLimitsData* limits = Limits();
  const AnalysisKindLimits* k = limits ? limits->Kind(kind_) : nullptr;
  auto* sweep = new QGroupBox("Sweep", top_);
  auto* grid = new QGridLayout(sweep);
  grid->addWidget(new QLabel("Method", sweep), 0, 1);
  grid->addWidget(new QLabel("Name", sweep), 0, 2);
  grid->addWidget(new QLabel("Range", sweep), 0, 4);
  const std::vector<std::string> names = Links() ? Links()->DcSweepNames() : std::vector<std::string>{};
  // Builds one line of the sweep group: method, name, parameter and range. The handlers inside
  // capture the field numbers by value because they outlive this call.
  auto variable = [&](int line, const char* label, int methodId, bool second, int nameField, int parameterId,
                      int rangeField) {
    grid->addWidget(new QLabel(label, sweep), line, 0);
    QComboBox* method =
        MakeCombo(methodId, SweepMethodChoices(second), limits ? (second ? limits->dcSweep2Method : limits->dcSweep1Method) : 0);
    // MakeCombo parents its result to top_, so it is moved into the group box here.
    method->setParent(sweep);
    grid->addWidget(method, line, 1);
    auto* name = new QComboBox(sweep);
    name->setEditable(true);
    SetControlId(name, kFirstFieldId + nameField);
    for (const std::string& n : names) name->addItem(Utf8(n));
    name->lineEdit()->installEventFilter(this);
    name->installEventFilter(this);
    connect(name->lineEdit(), &QLineEdit::editingFinished, this, [this, nameField] { StoreDcName(nameField); });
    connect(name, &QComboBox::activated, this, [this, nameField](int) {
      // The parameter list must be refilled for the new name first, because StoreDcName takes the
      // parameter from that list.
      FillDcParameters(nameField);
      StoreDcName(nameField);
    });
    fields_[static_cast<std::size_t>(nameField)] = name;
    grid->addWidget(name, line, 2);
    auto* parameter = new QComboBox(sweep);
    SetControlId(parameter, parameterId);
    connect(parameter, &QComboBox::activated, this, [this, nameField](int) { StoreDcName(nameField); });
    // Kept under the index of the name field, not one of its own. A non-null entry here is how
    // StoreField, CommitAll, FillRows and OnOK recognise a field that holds "NAME(PARAM)" split
    // over two controls.
    dcParameters_[static_cast<std::size_t>(nameField)] = parameter;
    grid->addWidget(parameter, line, 3);
    auto* range = new QLineEdit(sweep);
    SetControlId(range, kFirstFieldId + rangeField);
    range->installEventFilter(this);
    connect(range, &QLineEdit::editingFinished, this, [this, rangeField] { StoreField(rangeField); });
    fields_[static_cast<std::size_t>(rangeField)] = range;
    grid->addWidget(range, line, 4);
  };
  variable(1, "Variable 1", kSweep1MethodCombo, false, kDcName1, kDcParameter1Combo, kDcRange1);
  variable(2, "Variable 2", kSweep2MethodCombo, true, kDcName2, kDcParameter2Combo, kDcRange2);
  form->addWidget(sweep, 0, 0, 1, 3);
  auto* temperature = new QGroupBox("Temperature", top_);
  auto* t = new QHBoxLayout(temperature);
  QComboBox* method = MakeCombo(kTemperatureMethodCombo, TemperatureMethodChoices(), k ? k->temperatureMethod : 0);
  method->setParent(temperature);
  t->addWidget(method);
  auto* range = new QLineEdit(temperature);
  SetControlId(range, kFirstFieldId + kDcTemperature);
  range->installEventFilter(this);
  connect(range, &QLineEdit::editingFinished, this, [this] { StoreField(kDcTemperature); });
  fields_[kDcTemperature] = range;
  t->addWidget(range);
  form->addWidget(temperature, 1, 0);
  auto small = [&](int field, const char* title, int column) {
    auto* group = new QGroupBox(title, top_);
    auto* l = new QHBoxLayout(group);
    auto* edit = new QLineEdit(group);
    SetControlId(edit, kFirstFieldId + field);
    edit->installEventFilter(this);
    connect(edit, &QLineEdit::editingFinished, this, [this, field] { StoreField(field); });
    fields_[static_cast<std::size_t>(field)] = edit;
    l->addWidget(edit);
    form->addWidget(group, 1, column);
  };
  small(kDcPointCount, "Number of Points", 1);
  small(kDcMaxChange, "Maximum Change %", 2);
  BuildOptions(false, false, false);
}

void CAnalysisLimitsDlg::BuildDistortion() {
  new QGridLayout(top_);
  AnalysisLimitsData* limits = Limits();
  const AnalysisKindLimits* k = limits ? limits->Kind(kind_) : nullptr;
  AddField(kDistFundamental, "Fundamental Frequency");
  QComboBox* source = AddComboField(kDistInputSource, "Input Source Name");
  if (Links())
    for (const std::string& s : Links()->DistortionSources()) source->addItem(Utf8(s));
  AddField(kDistInputAmplitude, "Input Source Amplitude",
           MakeCombo(kAmplitudeMethodCombo, AmplitudeMethodChoices(), limits ? limits->distortionAmplitudeMethod : 0));
  AddField(kDistOutputExpression, "Output Expression");
  AddField(kDistTemperature, "Temperature",
           MakeCombo(kTemperatureMethodCombo, TemperatureMethodChoices(), k ? k->temperatureMethod : 0));
  AddField(kDistCycles, "Simulation Cycles");
  AddField(kDistMaxTimeStep, "Maximum Time Step");
  BuildOptions(true, true, true);
}

// Returns null for an index out of range as well as for a slot without a control, so OnOK can pass
// on the result of NextLimitsField without checking it.
QWidget* CAnalysisLimitsDlg::FieldControl(int n) const {
  if (n < 0 || n >= static_cast<int>(fields_.size())) return nullptr;
  return fields_[static_cast<std::size_t>(n)];
}

// A missing control also gives empty text, so a caller about to store must check FieldControl
// first, as CommitAll does, or it would blank the stored value.
std::string CAnalysisLimitsDlg::FieldText(int n) const {
  QWidget* control = FieldControl(n);
  if (auto* edit = dynamic_cast<QLineEdit*>(control)) return edit->text().toStdString();
  if (auto* combo = dynamic_cast<QComboBox*>(control)) return combo->currentText().toStdString();
  return {};
}

void CAnalysisLimitsDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  const QScreen* screen = QGuiApplication::primaryScreen();
  const QRect work = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
  // Lines that fit below the window's top on the screen (2 to 30).
  const int probeLine = fontMetrics().height() * 3 / 2 + 2;
  // With a font height of 16 a line takes 16 * 3 / 2 + 2 = 26 pixels. A work area 1040 high and a
  // top part of 200 leave 720, or 27 lines. A small screen can make this negative; the clamp below
  // then gives 2.
  int capacity = (work.height() - 120 - top_->sizeHint().height()) / std::max(probeLine, 1);
  // The lines must be built before FillRows, which reloads the grid.
  grid_->Build(std::clamp(capacity, 2, kMaxGridLines));
  FillRows(true);
  if (AnalysisLimitsData* limits = Limits(); limits && kind_ == kLimitsDistortion) {
    // The input source combo shows the stored name, or the first source stored.
    if (auto* combo = dynamic_cast<QComboBox*>(FieldControl(kDistInputSource));
        combo && FieldText(kDistInputSource).empty() && combo->count() > 0) {
      combo->setCurrentIndex(0);
      // Goes the same way as a user's edit, so the default source is written to the limits and not
      // merely displayed.
      StoreField(kDistInputSource);
    }
  }
  ApplyEnables();
  FitHeight();
  if (probe_) {
    grid_->hide();  // building the lines showed it
    // The layout has to take in that the grid is hidden before the size hint is read, or the fixed
    // size would still include it.
    Body()->layout()->activate();
    setFixedSize(sizeHint());
  }
  // Centred in the work area, just below the main window's menu and tool bars.
  int y = work.top() + 40;
  // A main window whose top is at 100 gives 160. One that lies partly above the screen, at -80,
  // would give -20, so the top of the work area is used instead.
  if (CMainFrame* frame = MainFrame()) y = std::max(work.top(), frame->geometry().top() + 60);
  move(work.left() + (work.width() - width()) / 2, y);
  if (QWidget* first = FieldControl(0)) first->setFocus();
}

// The height follows the grid both ways, but the width only grows. At 500 wide, a grid needing 520
// widens the window to 536, while one needing 400 leaves it at 500.
void CAnalysisLimitsDlg::FitHeight() {
  if (!grid_) return;
  grid_->updateGeometry();
  Body()->layout()->activate();
  const int width = std::max(this->width(), std::max(grid_->NeededSize().width() + 16, grid_->MinimumWidth()));
  resize(width, sizeHint().height());
}

void CAnalysisLimitsDlg::FillRows(bool keepShown) {
  AnalysisLimitsData* limits = Limits();
  if (!limits) return;
  // Stays set until all fields are filled; the store handlers return at once while it is.
  filling_ = true;
  AnalysisKindLimits& k = limits->kinds[static_cast<std::size_t>(kind_)];
  for (int n = 0; n < LimitsFieldCount(kind_); ++n) {
    const std::string& text = k.fields[static_cast<std::size_t>(n)];
    QWidget* control = FieldControl(n);
    if (auto* edit = dynamic_cast<QLineEdit*>(control)) {
      // Text that is already right is left alone, because setting it again would lose the cursor
      // position and selection.
      if (edit->text().toStdString() != text) edit->setText(Utf8(text));
    } else if (auto* combo = dynamic_cast<QComboBox*>(control)) {
      std::string name = text, parameter;
      // A stored "Q1(BF)" shows as "Q1" here and "BF" in the parameter list beside it. That list
      // is filled after the name is set because FillDcParameters reads the name on display.
      if (dcParameters_[static_cast<std::size_t>(n)]) SplitDcName(text, name, parameter);
      if (combo->currentText().toStdString() != name) combo->setEditText(Utf8(name));
      if (dcParameters_[static_cast<std::size_t>(n)]) FillDcParameters(n);
    }
  }
  filling_ = false;
  if (grid_) grid_->Reload(keepShown);
}

// Target 1 is a top field given by index, target 2 a grid cell given by row and column; other
// values do nothing. The text is selected so that typing replaces it.
void CAnalysisLimitsDlg::FocusField(int target, int index, int column) {
  if (target == 1) {
    QWidget* control = FieldControl(index);
    if (!control) return;
    control->setFocus();
    if (auto* edit = dynamic_cast<QLineEdit*>(control)) edit->selectAll();
    else if (auto* combo = dynamic_cast<QComboBox*>(control); combo && combo->lineEdit()) combo->lineEdit()->selectAll();
    return;
  }
  if (target == 2 && grid_) grid_->FocusCell(index, column, column >= 0);
}

void CAnalysisLimitsDlg::RedrawRow(int row) {
  if (grid_) grid_->RedrawRow(row);
}

// A field that still has the focus has not sent editingFinished, for instance when F2 starts a
// run, so the controls are read again here before the data is used or the window closes.
void CAnalysisLimitsDlg::CommitAll() {
  for (int n = 0; n < LimitsFieldCount(kind_); ++n) {
    if (!FieldControl(n)) continue;
    if (dcParameters_[static_cast<std::size_t>(n)]) StoreDcName(n);
    else StoreField(n);
  }
  if (grid_) grid_->CommitFocused();
}

void CAnalysisLimitsDlg::MarkChanged() {
  changed = true;
  if (Links()) Links()->MarkCircuitChanged();
}

void CAnalysisLimitsDlg::StoreField(int n) {
  AnalysisLimitsData* limits = Limits();
  // Besides the program's own filling, edits made during a run are dropped, so the limits do not
  // change under it.
  if (!limits || filling_ || (Links() && Links()->RunInProgress())) return;
  if (dcParameters_[static_cast<std::size_t>(n)]) return StoreDcName(n);
  // When this reports false, nothing is marked changed and no one is notified.
  if (!StoreLimitsField(*limits, kind_, n, FieldText(n))) return;
  if (Links()) Links()->LimitsFieldChanged(kind_);
  MarkChanged();
  // The field shows what was stored (trimmed).
  const std::string& stored = limits->kinds[static_cast<std::size_t>(kind_)].fields[static_cast<std::size_t>(n)];
  // Setting the text in code does not send editingFinished, so this cannot call StoreField again.
  if (auto* edit = dynamic_cast<QLineEdit*>(FieldControl(n)); edit && edit->text().toStdString() != stored)
    edit->setText(Utf8(stored));
  if (kind_ == kLimitsDistortion && !distortionRowsBuilt_ && Links()) {
    // Done once for each window, on the first distortion field stored. The flag is set before the
    // call so that a store made during the rebuild does not start another.
    distortionRowsBuilt_ = true;
    Links()->RebuildDistortionRows();
    if (grid_) grid_->Reload();
  }
  ApplyEnables();
}

void CAnalysisLimitsDlg::FillDcParameters(int n) {
  QComboBox* parameters = dcParameters_[static_cast<std::size_t>(n)];
  AnalysisLimitsData* limits = Limits();
  if (!parameters || !limits || !Links()) return;
  std::string name, given;
  SplitDcName(limits->kinds[kLimitsDc].fields[static_cast<std::size_t>(n)], name, given);
  const std::string shown = FieldText(n);
  // The name on display wins over the stored one, and a parameter typed with it wins too. With
  // "Q1(BF)" stored and "Q2" shown, the list is that of Q2, with BF preselected if it is there.
  if (!shown.empty()) {
    std::string shownParameter;
    SplitDcName(shown, name, shownParameter);
    if (!shownParameter.empty()) given = shownParameter;
  }
  const std::vector<std::string> list = Links()->ModelParameters(name);
  // FillRows calls this with the flag already set and still has fields to fill, so the former
  // value is restored rather than cleared.
  const bool wasFilling = filling_;
  filling_ = true;
  parameters->clear();
  for (const std::string& p : list) parameters->addItem(Utf8(p));
  // The first parameter is selected when the wanted one is not in the list.
  int index = 0;
  for (std::size_t i = 0; i < list.size(); ++i)
    if (EqualNoCase(list[i], given)) index = static_cast<int>(i);
  if (!list.empty()) parameters->setCurrentIndex(index);
  filling_ = wasFilling;
}

void CAnalysisLimitsDlg::StoreDcName(int n) {
  AnalysisLimitsData* limits = Limits();
  if (!limits || filling_ || (Links() && Links()->RunInProgress())) return;
  std::string name, parameter;
  SplitDcName(FieldText(n), name, parameter);
  QComboBox* parameters = dcParameters_[static_cast<std::size_t>(n)];
  const std::string stored = limits->kinds[kLimitsDc].fields[static_cast<std::size_t>(n)];
  std::string oldName, oldParameter;
  SplitDcName(stored, oldName, oldParameter);
  // Must come before the parameter is taken below, or the new name would be joined with a
  // parameter of the old one. A change of case alone does not refill the list.
  if (!EqualNoCase(oldName, name)) FillDcParameters(n);
  // A parameter typed in parentheses takes precedence over the one selected in the list.
  if (parameter.empty() && parameters && parameters->isEnabled() && parameters->count() > 0)
    parameter = parameters->currentText().toStdString();
  std::string text = name;
  // A name without listed parameters is stored bare: "R1(X)" becomes "R1".
  if (!parameter.empty() && parameters && parameters->count() > 0) text += "(" + parameter + ")";
  if (StoreLimitsField(*limits, kind_, n, text)) {
    if (Links()) Links()->LimitsFieldChanged(kind_);
    MarkChanged();
  }
  ApplyEnables();
}

void CAnalysisLimitsDlg::ApplyEnables() {
  AnalysisLimitsData* limits = Limits();
  if (!limits) return;
  const bool lossy = Links() && Links()->HasLossyLines();
  // Computed from the stored limits, not from the controls, so callers store a new value before
  // calling ApplyEnables.
  const LimitsWindowEnables e = ComputeLimitsEnables(*limits, kind_, false, lossy, &IsModelName);
  auto enable = [&](int field, bool on) {
    if (QWidget* control = FieldControl(field)) control->setEnabled(on);
  };
  switch (kind_) {
    case kLimitsTransient:
      enable(kTranPointCount, e.pointCount);
      enable(kTranRetraceRuns, e.retraceRuns);
      break;
    case kLimitsAc:
      enable(kAcPointCount, e.pointCount);
      enable(kAcMaxChange, e.maxChange);
      if (auto* op = FindControlAs<QCheckBox>(this, kOperatingPointCheck)) {
        if (e.operatingPointForced) {
          // When the box was clear this also runs OnCheck, which reports the change. The bit is
          // then set directly to cover a box that was already checked. Once no longer forced, the
          // box stays checked but can be cleared again.
          op->setChecked(true);
          limits->kinds[kLimitsAc].optionFlags |= kOptionOperatingPoint;
        }
        op->setEnabled(!e.operatingPointForced);
      }
      break;
    case kLimitsDc:
      enable(kDcPointCount, e.pointCount);
      enable(kDcMaxChange, e.maxChange);
      enable(kDcTemperature, e.dcTemperature);
      enable(kDcName2, e.dcVariable2);
      if (dcParameters_[kDcName1]) dcParameters_[kDcName1]->setEnabled(e.dcParameter1);
      if (dcParameters_[kDcName2]) dcParameters_[kDcName2]->setEnabled(e.dcParameter2);
      break;
    default: break;
  }
}

void CAnalysisLimitsDlg::SetDeleteExpandForTopFocus(bool topField, int column) {
  QWidget* expand = FindControl(this, kExpandButton);
  QWidget* remove = FindControl(this, kDeleteButton);
  QWidget* add = FindControl(this, kAddButton);
  // Delete and Expand act on the grid's cell, so they are off while a top field has the focus.
  if (topField) {
    if (expand) expand->setEnabled(false);
    if (remove) remove->setEnabled(false);
    if (add && kind_ == kLimitsDistortion) add->setEnabled(false);
    return;
  }
  // A cell in the plot group column cannot be expanded, and the distortion window keeps Delete off
  // even when the focus is in the grid.
  if (expand) expand->setEnabled(column != kColumnPlotGroup);
  if (remove) remove->setEnabled(kind_ != kLimitsDistortion);
}

void CAnalysisLimitsDlg::OnComboChanged(int id, int index) {
  AnalysisLimitsData* limits = Limits();
  // Qt reports index -1 when a combo box loses its selection; that must not be stored as a choice.
  if (!limits || index < 0) return;
  AnalysisKindLimits& k = limits->kinds[static_cast<std::size_t>(kind_)];
  switch (id) {
    case kRunOptionsCombo: k.runOption = index; break;
    case kStateVariablesCombo:
      if (Links()) Links()->StateChoiceChanged();
      // Compared before the assignment below, so that the operating point is reported changed only
      // for a different choice.
      if (k.stateVariables != index && Links()) Links()->OperatingPointChanged();
      k.stateVariables = index;
      break;
    case kSweep1MethodCombo:
      // The AC and DC windows use the same control id for their first sweep method but keep it in
      // separate values.
      if (kind_ == kLimitsAc) limits->acSweepMethod = index;
      else limits->dcSweep1Method = index;
      break;
    case kSweep2MethodCombo:
      limits->dcSweep2Method = index;
      FillDcParameters(kDcName2);
      break;
    case kTemperatureMethodCombo: k.temperatureMethod = index; break;
    case kAmplitudeMethodCombo: limits->distortionAmplitudeMethod = index; break;
    default: return;
  }
  MarkChanged();
  ApplyEnables();
}

void CAnalysisLimitsDlg::OnCheck(int id, bool on) {
  AnalysisLimitsData* limits = Limits();
  if (!limits) return;
  int& flags = limits->kinds[static_cast<std::size_t>(kind_)].optionFlags;
  // Returns whether the bit really changed. With bit 4 and flags 3, switching on gives 7 and true;
  // switching on again gives 7 and false. The operating point case uses this to report only real
  // changes.
  auto setBit = [&](int bit) {
    const int before = flags;
    flags = on ? (flags | bit) : (flags & ~bit);
    return before != flags;
  };
  switch (id) {
    case kAutoScaleCheck: setBit(kOptionAutoScaleRanges); break;
    case kOperatingPointCheck:
      if (setBit(kOptionOperatingPoint) && Links()) Links()->OperatingPointChanged();
      break;
    case kOperatingPointOnlyCheck: setBit(kOptionOperatingPointOnly); break;
    case kPlaceTextCheck:
      limits->distortionPlaceText = on ? 1 : 0;
      if (Links()) Links()->PlaceDistortionTitles();
      break;
    default: return;
  }
  MarkChanged();
}

void CAnalysisLimitsDlg::PostMain(int command) {
  // Without the hook installed the command is dropped.
  if (WindowHooks().postMainCommand) WindowHooks().postMainCommand(command);
}

void CAnalysisLimitsDlg::OnCommand(int id) {
  switch (id) {
    case kRunButton:
      // The run reads the stored limits, so pending edits go in first. While a run is in progress
      // no second one is posted.
      CommitAll();
      if (!(Links() && Links()->RunInProgress())) PostMain(kCommandRun);
      break;
    case kAddButton: grid_->AddRow(); break;
    case kDeleteButton: grid_->DeleteRow(); break;
    case kExpandButton: grid_->ExpandCell(); break;
    case kSteppingButton: CommitAll(); PostMain(kSteppingCommand); break;
    case kPropertiesButton: PostMain(kPropertiesButton); break;
    case kIdClose: OnCancel(); break;
    default: break;
  }
}

void CAnalysisLimitsDlg::OnOK() {
  // Enter: Run on the Run button, the next field in a top field; the grid's cells take
  // Enter themselves (as the Down key).
  QWidget* focus = focusWidget();
  if (!focus) return;
  if (auto* button = dynamic_cast<QPushButton*>(focus)) {
    button->click();
    return;
  }
  for (int n = 0; n < LimitsFieldCount(kind_); ++n) {
    QWidget* control = FieldControl(n);
    // For an editable combo box the focus may be on the box or on the line edit inside it, so the
    // parent is compared too.
    if (!control || (focus != control && focus->parentWidget() != control)) continue;
    // Stored before the next field is looked up, because storing can enable or disable the fields
    // that follow.
    if (dcParameters_[static_cast<std::size_t>(n)]) StoreDcName(n);
    else StoreField(n);
    // Captures nothing, so it finds the window through LimitsWindow(). A field qualifies only if
    // it exists and is enabled.
    const int next = NextLimitsField(kind_, n, [](int kind, int field) {
      CAnalysisLimitsDlg* window = LimitsWindow();
      return window && window->Kind() == kind && window->FieldControl(field) && window->FieldControl(field)->isEnabled();
    });
    if (QWidget* target = FieldControl(next)) {
      target->setFocus();
      if (auto* edit = dynamic_cast<QLineEdit*>(target)) edit->selectAll();
      else if (auto* combo = dynamic_cast<QComboBox*>(target); combo && combo->lineEdit()) combo->lineEdit()->selectAll();
    }
    return;
  }
}

void CAnalysisLimitsDlg::OnCancel() {
  // Closing keeps the edits; there is no way to discard them here.
  CommitAll();
  SaveWindowPosition();
  // Cleared before closing, so that closeEvent does not commit a second time and OpenLimitsWindow
  // can create a new window even if this one is not yet deleted.
  if (g_limitsWindow == this) g_limitsWindow = nullptr;
  // Hidden first: called from the window's own close event, the close below is ignored
  // and the window would stay on the screen (and active) until its deletion.
  hide();
  CloseModeless();
}

void CAnalysisLimitsDlg::closeEvent(QCloseEvent* event) {
  // True only when the close did not come through OnCancel, which has already committed and
  // cleared the pointer.
  if (g_limitsWindow == this) {
    CommitAll();
    g_limitsWindow = nullptr;
  }
  CDialog2::closeEvent(event);
}

void CAnalysisLimitsDlg::keyPressEvent(QKeyEvent* event) {
  // Masking leaves out the keypad modifier, so Enter on the numeric keypad counts as unmodified
  // and reaches OnOK.
  const auto mods = event->modifiers() & (Qt::AltModifier | Qt::ControlModifier | Qt::ShiftModifier);
  // Accelerators of the window: Alt+R the run options, Alt+S the state variables, F10
  // the plot's properties, F2 Run.
  if (mods == Qt::AltModifier && (event->key() == Qt::Key_R || event->key() == Qt::Key_S)) {
    if (QWidget* combo = FindControl(this, event->key() == Qt::Key_R ? kRunOptionsCombo : kStateVariablesCombo))
      combo->setFocus();
    // The key is used up even when the window has no such list, as with Alt+S in the DC window.
    return;
  }
  if (mods == Qt::NoModifier && event->key() == Qt::Key_F10) {
    PostMain(kPropertiesButton);
    return;
  }
  if (mods == Qt::NoModifier && event->key() == Qt::Key_F2) {
    OnCommand(kRunButton);
    return;
  }
  if (mods == Qt::NoModifier && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
    OnOK();
    return;
  }
  // The main window's keys are tried only after this window's own, and before Qt's default
  // handling.
  if (ForwardMainWindowKey(event)) return;
  CDialog2::keyPressEvent(event);
}

bool CAnalysisLimitsDlg::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && ForwardAltKeyOfField(static_cast<QKeyEvent*>(event))) return true;
  // Looks for a top field or the line edit inside one. The event itself is not consumed, so the
  // field still takes the focus.
  if (event->type() == QEvent::FocusIn)
    for (QWidget* control : fields_)
      if (control && (watched == control || (dynamic_cast<QComboBox*>(control) &&
                                             watched == static_cast<QComboBox*>(control)->lineEdit())))
        SetDeleteExpandForTopFocus(true, -1);
  return CDialog2::eventFilter(watched, event);
}

void CAnalysisLimitsDlg::ShowControlPrompt(QWidget* control) {
  if (!PromptBar().attached || !PromptBar().Shown()) return;
  for (int n = 0; n < static_cast<int>(fields_.size()); ++n)
    if (control && fields_[static_cast<std::size_t>(n)] == control) {
      // The third AC field, with n = 2, shows prompt 19530 + 2 = 19532.
      PromptBar().ShowPrompt(kFieldPromptBase[kind_] + n);
      return;
    }
  const int id = ControlId(control);
  if (id >= 300 && id < 300 + 100 * kMaxGridLines) {
    PromptBar().ShowPrompt(kColumnPromptBase + id % 100);
    return;
  }
  if (control == grid_) {
    const QPoint at = grid_->mapFromGlobal(QCursor::pos());
    if (at.x() < grid_->ZonesWidth()) {
      // With zones 20 wide, x = 45 gives 43 / 20 = 2 and prompt 19552. The clamp keeps the margins
      // on the first and last of the five zones. Right of the zones, the base class chooses the
      // prompt.
      PromptBar().ShowPrompt(kFirstZonePrompt + std::clamp((at.x() - 2) / std::max(grid_->ZoneWidth(), 1), 0, 4));
      return;
    }
  }
  if (grid_ && control == grid_->Header()) {
    const int section = grid_->Header()->logicalIndexAt(grid_->Header()->mapFromGlobal(QCursor::pos()));
    // Past the last section the header reports -1, which is raised to 0 and shows the first
    // column's prompt.
    PromptBar().ShowPrompt(section == 5 ? kFitColumnsPrompt : kColumnPromptBase + std::max(section, 0));
    return;
  }
  CDialog2::ShowControlPrompt(control);
}

void OpenLimitsWindow(bool force) {
  AnalysisWindowLinks* links = Links();
  AnalysisLimitsData* limits = Limits();
  if (!links || !limits) return;
  const int kind = links->Kind();
  if (kind < 0 || kind >= kLimitsKindCount) return;
  // Closing clears g_limitsWindow, so the code goes on below to create a window for the new kind.
  if (g_limitsWindow && g_limitsWindow->Kind() != kind) CloseLimitsWindow();
  if (g_limitsWindow) {
    // Showing a minimized window would leave it minimized, so that state is removed first.
    g_limitsWindow->setWindowState(g_limitsWindow->windowState() & ~Qt::WindowMinimized);
    g_limitsWindow->show();
    g_limitsWindow->raise();
    g_limitsWindow->activateWindow();
    return;
  }
  ChooseLimitsTemplate(*limits, kind, links->ProbeMode(), nullptr);
  // Defaults filled in are derived alike each time: no change of the user's to save.
  const bool filled = DefaultLimits(*limits, kind);
  // A batch run still gets the template and defaults prepared above, but no window.
  if (links->BatchMode()) return;
  // Outside probe mode the window opens every time; in probe mode only when defaults had to be
  // filled in or the caller forces it.
  if (!(filled || force || !links->ProbeMode())) return;
  g_limitsWindow = new CAnalysisLimitsDlg(kind, MainFrame());
  g_limitsWindow->setAttribute(Qt::WA_DeleteOnClose, false);
  g_limitsWindow->show();
  g_limitsWindow->raise();
  g_limitsWindow->activateWindow();
}

void CloseLimitsWindow() {
  if (!g_limitsWindow) return;
  // Goes through OnCancel so that pending edits and the window position are kept.
  g_limitsWindow->OnCancel();
}

}  // namespace qv
