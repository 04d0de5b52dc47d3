/*
 * Edits the stepping entries of one analysis kind through a single set of controls, which the tab
 * bar points at one entry at a time. KeepTab reads the controls into the shown entry and ShowTab
 * writes the entry into the controls, so handlers keep the tab before they switch it or change
 * entries. While filling_ is set, the handlers and KeepTab ignore changes the code itself makes. A
 * new type, step-what or parameter clears the range texts and has FillDefaults supply others,
 * while a new method swaps in the texts remembered for it. The edits stay in data_ until OnOK
 * stores them in the table.
 */
#include "plot/ui/stepping_dialog.h"

#include <QButtonGroup>
#include <algorithm>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QVBoxLayout>

#include "core/text_utils.h"
#include "platform/control_ids.h"
#include "platform/qt_text.h"

namespace qv {
namespace {

constexpr int kStepWhat = 18101, kParameter = 18102, kFrom = 18103, kTo = 18104, kStep = 18105;
constexpr int kLinear = 18106, kLog = 18107, kList = 18108, kComponent = 18109, kModel = 18110, kSymbolic = 18111;
constexpr int kYes = 18113, kNo = 18114, kSimultaneous = 18115, kNested = 18116, kTabs = 18117;
constexpr int kToLabel = 18118, kFromLabel = 18119, kStepLabel = 18120;
constexpr int kDefault = 18123, kAllOn = 18124, kAllOff = 18125;

std::string Trimmed(const QString& text) {
  std::string s = text.toStdString();
  TrimSpace(s);
  return s;
}

}  // namespace

// The table is held by reference and must outlive the dialog. firstTab is clamped to the existing
// tabs, so -1 opens the first one and a number too large the last.
CSteppingDlg::CSteppingDlg(SteppingTable& table, int kind, SteppingChoices choices, int firstTab, QWidget* parent)
    : CDialog2(kSteppingDialogCommand, static_cast<PointValue*>(nullptr), parent),
      table_(table),
      kind_(kind),
      choices_(std::move(choices)),
      data_(LoadSteppingDialog(table, kind)),
      tab_(std::clamp(firstTab, 0, kSteppingUserEntries - 1)) {
  setWindowTitle("Stepping");
  auto* layout = new QVBoxLayout(Body());
  tabs_ = new QTabBar(Body());
  tabs_->setExpanding(false);
  tabs_->setUsesScrollButtons(true);
  SetControlId(tabs_, kTabs);
  // The tabs start without text; OnInitDialog gives them their captions. Adding the first tab
  // makes it current, which goes unnoticed because the handler is connected further down.
  for (int i = 0; i < kSteppingUserEntries; ++i) tabs_->addTab(QString());
  layout->addWidget(tabs_);

  auto* page = new QGroupBox(Body());
  auto* grid = new QGridLayout(page);
  // An id of 0 leaves the label without a control id.
  auto label = [&](const char* text, int id) {
    auto* l = new QLabel(text, page);
    if (id) SetControlId(l, id);
    return l;
  };
  stepWhat_ = new QComboBox(page);
  stepWhat_->setEditable(true);
  stepWhat_->setMinimumWidth(180);
  SetControlId(stepWhat_, kStepWhat);
  parameter_ = new QComboBox(page);
  parameter_->setEditable(true);
  // Wide enough for the longest model parameter names (T_REL_GLOBAL, T_MEASURED) whole.
  parameter_->setMinimumContentsLength(14);
  parameter_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  SetControlId(parameter_, kParameter);
  QLabel* stepWhatLabel = label("&Step What", 0);
  stepWhatLabel->setBuddy(stepWhat_);  // the '&' marks Alt+S, not a character to show
  grid->addWidget(stepWhatLabel, 0, 0);
  grid->addWidget(stepWhat_, 0, 1);
  grid->addWidget(parameter_, 0, 2);
  fromLabel_ = label("&From", kFromLabel);
  toLabel_ = label("&To", kToLabel);
  stepLabel_ = label("Step &Value", kStepLabel);
  from_ = new QLineEdit(page);
  to_ = new QLineEdit(page);
  step_ = new QLineEdit(page);
  SetControlId(from_, kFrom);
  SetControlId(to_, kTo);
  SetControlId(step_, kStep);
  fromLabel_->setBuddy(from_);
  toLabel_->setBuddy(to_);
  stepLabel_->setBuddy(step_);
  grid->addWidget(fromLabel_, 1, 0);
  grid->addWidget(from_, 1, 1, 1, 2);
  grid->addWidget(toLabel_, 2, 0);
  grid->addWidget(to_, 2, 1, 1, 2);
  grid->addWidget(stepLabel_, 3, 0);
  grid->addWidget(step_, 3, 1, 1, 2);

  // Builds a titled box of radio buttons and returns the box for the layout and the group for
  // lookup and signals. The button ids in the group are the control ids, which is how radio()
  // below finds each one.
  auto radioBox = [&](const char* title, std::initializer_list<std::pair<int, const char*>> radios) {
    auto* box = new QGroupBox(title, page);
    auto* boxLayout = new QVBoxLayout(box);
    auto* group = new QButtonGroup(box);
    for (auto [id, text] : radios) {
      auto* radio = new QRadioButton(text, box);
      SetControlId(radio, id);
      group->addButton(radio, id);
      boxLayout->addWidget(radio);
    }
    return std::make_pair(box, group);
  };
  // The cast holds because radioBox puts nothing but QRadioButtons into its groups.
  auto radio = [](QButtonGroup* group, int id) { return static_cast<QRadioButton*>(group->button(id)); };
  auto [stepIt, stepItGroup] = radioBox("Step It", {{kYes, "Yes"}, {kNo, "No"}});
  yes_ = radio(stepItGroup, kYes);
  no_ = radio(stepItGroup, kNo);
  auto [method, methodGroup] = radioBox("Method", {{kLinear, "L&inear"}, {kLog, "Lo&g"}, {kList, "List"}});
  linear_ = radio(methodGroup, kLinear);
  log_ = radio(methodGroup, kLog);
  list_ = radio(methodGroup, kList);
  auto [type, typeGroup] =
      radioBox("Parameter Type", {{kComponent, "Component"}, {kModel, "Model"}, {kSymbolic, "Symbolic"}});
  component_ = radio(typeGroup, kComponent);
  model_ = radio(typeGroup, kModel);
  symbolic_ = radio(typeGroup, kSymbolic);
  auto* boxes = new QHBoxLayout;
  boxes->addWidget(stepIt);
  boxes->addWidget(method);
  boxes->addWidget(type);
  grid->addLayout(boxes, 4, 0, 1, 3);
  layout->addWidget(page);

  auto* change = new QGroupBox("Change", Body());
  auto* changeLayout = new QVBoxLayout(change);
  // These two need no button group: radio buttons with the same parent exclude each other. They
  // concern all entries, so they are read on OK and not with each tab.
  simultaneous_ = new QRadioButton("Step all variables simultaneously", change);
  nested_ = new QRadioButton("Step variables in nested loops", change);
  SetControlId(simultaneous_, kSimultaneous);
  SetControlId(nested_, kNested);
  changeLayout->addWidget(simultaneous_);
  changeLayout->addWidget(nested_);
  layout->addWidget(change);

  auto* buttons = new QHBoxLayout;
  AddCommandButton(this, buttons, kAllOn, "All On");
  AddCommandButton(this, buttons, kAllOff, "All Off");
  AddCommandButton(this, buttons, kDefault, "Default");
  buttons->addStretch();
  QPushButton* ok = AddCommandButton(this, buttons, kIdOk, "OK");
  ok->setDefault(true);
  AddCommandButton(this, buttons, kIdCancel, "Cancel");
  AddCommandButton(this, buttons, kIdHelp, "Help");
  layout->addLayout(buttons);

  connect(tabs_, &QTabBar::currentChanged, this, [this](int index) {
    // currentChanged also comes from setCurrentIndex and reports -1 when no tab is current;
    // neither may store or load an entry.
    if (filling_ || index == tab_ || index < 0) return;
    // Must come before tab_ changes, because Shown() looks the entry up by tab_; the other way
    // round the old tab's texts would land in the new tab's entry.
    KeepTab();
    tab_ = index;
    ShowTab();
  });
  // idClicked comes from the user's clicks, not from setChecked, so ShowTab can set the radio
  // buttons without starting these handlers.
  connect(methodGroup, &QButtonGroup::idClicked, this, [this] { OnMethodChanged(); });
  connect(typeGroup, &QButtonGroup::idClicked, this, [this] { OnTypeChanged(); });
  connect(stepItGroup, &QButtonGroup::idClicked, this, [this] { KeepTab(); });
  // A name can be picked from the list or typed, so both signals are needed. One choice may report
  // twice; the comparison with the stored name makes the second report harmless.
  connect(stepWhat_, &QComboBox::activated, this, [this] { OnStepWhatChanged(); });
  connect(stepWhat_->lineEdit(), &QLineEdit::editingFinished, this, [this] { OnStepWhatChanged(); });
  connect(parameter_, &QComboBox::activated, this, [this] { OnParameterChanged(); });
  connect(parameter_->lineEdit(), &QLineEdit::editingFinished, this, [this] { OnParameterChanged(); });
  for (QLineEdit* edit : {from_, to_, step_})
    connect(edit, &QLineEdit::editingFinished, this, [this] { OnTextEdited(); });
}

// Captions and current tab are set under filling_, so nothing is kept from controls that are still
// empty. ShowTab has to run after the flag is cleared, since it sets and clears the flag itself.
void CSteppingDlg::OnInitDialog() {
  filling_ = true;
  for (int i = 0; i < kSteppingUserEntries; ++i) UpdateCaption(i);
  (data_.simultaneous ? simultaneous_ : nested_)->setChecked(true);
  // Symbolic can be chosen only when the circuit has defines.
  symbolic_->setEnabled(choices_.hasDefines);
  tabs_->setCurrentIndex(tab_);
  filling_ = false;
  ShowTab();
  CDialog2::OnInitDialog();
}

// Linear is the answer when neither Log nor List is checked.
StepMethod CSteppingDlg::Method() const {
  return log_->isChecked() ? StepMethod::Log : list_->isChecked() ? StepMethod::List : StepMethod::Linear;
}

StepType CSteppingDlg::Type() const {
  if (model_->isChecked()) return StepType::Model;
  if (symbolic_->isChecked()) return StepType::Symbolic;
  return StepType::Component;
}

void CSteppingDlg::UpdateCaption(int tab) {
  tabs_->setTabText(tab, Utf8(SteppingTabCaption(tab, data_.entries[static_cast<std::size_t>(tab)])));
}

// The order matters: RefillStepWhat asks Type(), so the type button is set before it, and
// RefreshParameters reads the step-what text, so it follows the refill.
void CSteppingDlg::ShowTab() {
  filling_ = true;
  SteppingEntry& e = Shown();
  // Remembers which method the texts on screen belong to. OnMethodChanged needs it, because by
  // then the radio buttons already show the new method.
  shownMethod_ = MethodOfFlags(e.flags);
  (shownMethod_ == StepMethod::Linear ? linear_ : shownMethod_ == StepMethod::Log ? log_ : list_)->setChecked(true);
  // Temperature belongs to the dynamic analyses' stepping; here such an entry shows as
  // Component until the user changes it.
  const StepType type = TypeOfFlags(e.flags, choices_.hasDefines);
  (type == StepType::Model ? model_ : type == StepType::Symbolic ? symbolic_ : component_)->setChecked(true);
  UpdateMethodControls();
  RefillStepWhat();
  RefreshParameters(e.parameter);
  (e.InUse() ? yes_ : no_)->setChecked(true);
  from_->setText(Utf8(e.fromText));
  to_->setText(Utf8(e.toText));
  step_->setText(Utf8(e.stepText));
  UpdateCaption(tab_);
  filling_ = false;
}

// Stores all controls of the tab at once, with the flags rebuilt from the method, type and Step It
// buttons. During filling it does nothing, or half-filled controls would overwrite the entry.
void CSteppingDlg::KeepTab() {
  if (filling_) return;
  SteppingEntry& e = Shown();
  e.name = Trimmed(stepWhat_->currentText());
  // The parameter combo is disabled for the Symbolic type, and such an entry keeps no parameter.
  e.parameter = parameter_->isEnabled() ? Trimmed(parameter_->currentText()) : std::string();
  e.fromText = Trimmed(from_->text());
  e.toText = Trimmed(to_->text());
  e.stepText = Trimmed(step_->text());
  e.flags = FlagsOf(Method(), Type(), yes_->isChecked());
  UpdateCaption(tab_);
}

// A list is typed into the From edit, so that edit stays enabled and its label changes to List,
// while To and Step Value are greyed.
void CSteppingDlg::UpdateMethodControls() {
  const bool list = list_->isChecked();
  for (QWidget* w : std::initializer_list<QWidget*>{to_, step_, toLabel_, stepLabel_}) w->setEnabled(!list);
  fromLabel_->setText(list ? "&List" : "&From");
}

// Offers the names for the checked type and shows the entry's name among them. A name that is not
// offered is kept as typed text, so an entry does not lose it just by being shown.
void CSteppingDlg::RefillStepWhat() {
  // ShowTab calls this with filling_ already set, so the earlier value is put back instead of
  // false.
  const bool was = filling_;
  filling_ = true;
  stepWhat_->clear();
  if (choices_.stepWhatItems)
    for (const std::string& item : choices_.stepWhatItems(Type())) stepWhat_->addItem(Utf8(item));
  const QString name = Utf8(Shown().name);
  // MatchFixedString ignores case, so a stored r1 selects the item R1.
  const int found = stepWhat_->findText(name, Qt::MatchFixedString);
  if (found >= 0) stepWhat_->setCurrentIndex(found);
  else stepWhat_->setEditText(name);
  filling_ = was;
}

// Refills the parameters for the current type and step-what. A parameter passed in select is
// chosen from the list or, if not offered, shown as text; an empty select takes the first item.
// Types other than Component and Model leave the combo empty and disabled.
void CSteppingDlg::RefreshParameters(const std::string& select) {
  const bool was = filling_;
  filling_ = true;
  parameter_->clear();
  const StepType type = Type();
  const bool has = type == StepType::Component || type == StepType::Model;
  parameter_->setEnabled(has);
  if (has && choices_.parameterItems)
    for (const std::string& p : choices_.parameterItems(type, Trimmed(stepWhat_->currentText())))
      parameter_->addItem(Utf8(p));
  if (has) {
    const int found = parameter_->findText(Utf8(select), Qt::MatchFixedString);
    if (found >= 0) parameter_->setCurrentIndex(found);
    else if (!select.empty()) parameter_->setEditText(Utf8(select));
    else if (parameter_->count() > 0) parameter_->setCurrentIndex(0);
  }
  filling_ = was;
}

void CSteppingDlg::ClearTexts() {
  from_->clear();
  to_->clear();
  step_->clear();
}

// Completes the range texts of the shown entry. If all three are present they stay as they are;
// one empty text is enough to go on to FillDefaultTexts.
void CSteppingDlg::FillDefaults() {
  KeepTab();
  SteppingEntry& e = Shown();
  if (!e.fromText.empty() && !e.toText.empty() && !e.stepText.empty()) return;
  // Without a nominalOf callback the defaults start from an empty SteppingNominal.
  const SteppingNominal nominal = choices_.nominalOf ? choices_.nominalOf(e) : SteppingNominal{};
  FillDefaultTexts(e, Method(), nominal);
  from_->setText(Utf8(e.fromText));
  to_->setText(Utf8(e.toText));
  step_->setText(Utf8(e.stepText));
  // Remembered under the current method, so that switching away and back finds these texts again.
  RememberMethodTexts(e, Method());
}

// KeepTab goes first, since the texts are remembered from the entry and not from the edits.
void CSteppingDlg::OnTextEdited() {
  if (filling_) return;
  KeepTab();
  RememberMethodTexts(Shown(), Method());
}

void CSteppingDlg::OnMethodChanged() {
  if (filling_) return;
  SteppingEntry& e = Shown();
  KeepTab();
  // Filed under the method shown until now, not under Method(). Going from Linear with 1, 10, 1 to
  // Log stores these three for Linear, and a later return to Linear brings them back.
  RememberMethodTexts(e, shownMethod_);
  shownMethod_ = Method();
  // The texts shown before stay with the old method; the new one brings back its own.
  e.fromText = e.toText = e.stepText = "";
  RestoreMethodTexts(e, shownMethod_);
  from_->setText(Utf8(e.fromText));
  to_->setText(Utf8(e.toText));
  step_->setText(Utf8(e.stepText));
  UpdateMethodControls();
  // Runs after the edits are set, because it starts with KeepTab and would otherwise read the old
  // method's texts back into the entry.
  FillDefaults();
}

void CSteppingDlg::OnTypeChanged() {
  if (filling_) return;
  KeepTab();
  // The old name belongs to the old type. It has to be cleared before the refill, which would
  // otherwise show it again as typed text.
  Shown().name.clear();
  Shown().parameter.clear();
  RefillStepWhat();
  // setCurrentIndex does not emit activated, so this choice does not start OnStepWhatChanged.
  if (stepWhat_->count() > 0 && Shown().name.empty()) stepWhat_->setCurrentIndex(0);
  RefreshParameters({});
  ClearTexts();
  KeepTab();
  FillDefaults();
}

void CSteppingDlg::OnStepWhatChanged() {
  if (filling_) return;
  const std::string name = Trimmed(stepWhat_->currentText());
  const int found = stepWhat_->findText(Utf8(name), Qt::MatchFixedString);
  // A typed name that matches an item apart from case selects that item, so r1 becomes R1 as the
  // list spells it.
  if (found >= 0 && stepWhat_->currentIndex() != found) {
    filling_ = true;
    stepWhat_->setCurrentIndex(found);
    filling_ = false;
  }
  // Leaving the edit without a real change ends here; going on would wipe the range texts.
  if (EqualNoCase(name, Shown().name)) return;
  ClearTexts();
  RefreshParameters({});
  KeepTab();
  FillDefaults();
}

void CSteppingDlg::OnParameterChanged() {
  if (filling_) return;
  // As with step-what, an unchanged parameter must not cost the user the texts. A changed one
  // clears them, since the old range was meant for another quantity.
  if (EqualNoCase(Trimmed(parameter_->currentText()), Shown().parameter)) return;
  ClearTexts();
  KeepTab();
  FillDefaults();
}

void CSteppingDlg::OnCommand(int id) {
  switch (id) {
    case kDefault: {
      KeepTab();
      SteppingEntry& e = Shown();
      e.fromText = e.toText = e.stepText = "";
      // The texts remembered for all three methods go too, or a later change of method would bring
      // old values back.
      for (StepMethod m : {StepMethod::Linear, StepMethod::Log, StepMethod::List}) {
        auto& texts = RememberedTexts(e, m);
        texts[2] = texts[3] = texts[4] = "";
      }
      // The edits must be empty before FillDefaults, whose KeepTab would otherwise copy the old
      // texts back into the entry just cleared.
      ClearTexts();
      FillDefaults();
      break;
    }
    case kAllOn:
    case kAllOff:
      // Keeps unsaved edits of the shown tab first; ShowTab afterwards reloads the entry, so that
      // the Step It buttons follow.
      KeepTab();
      SetAllStepIt(data_.entries, id == kAllOn);
      ShowTab();
      break;
    case kIdOk: OnOK(); break;
    case kIdCancel: OnCancel(); break;
    default: break;
  }
}

// The shown tab is kept first, as it may hold edits not yet in data_. anyStepped is set before the
// base class ends the dialog, for RunSteppingDialog to read.
void CSteppingDlg::OnOK() {
  KeepTab();
  data_.simultaneous = simultaneous_->isChecked();
  anyStepped = StoreSteppingDialog(data_, table_, kind_);
  CDialog2::OnOK();
}

bool RunSteppingDialog(SteppingTable& table, int kind, SteppingChoices choices, int firstTab, QWidget* parent,
                       bool* anyStepped) {
  CSteppingDlg dialog(table, kind, std::move(choices), firstTab, parent);
  // After Cancel the caller's anyStepped is left untouched; it may also be null.
  if (dialog.DoModal() != kIdOk) return false;
  if (anyStepped) *anyStepped = dialog.anyStepped;
  return true;
}

}  // namespace qv
