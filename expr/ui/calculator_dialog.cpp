/*
 * Builds the calculator window and passes its input to CalculatorCompute. Expression, format and
 * history live in the object returned by Calculator(), so they survive the window, which is
 * deleted on closing. Buttons, Enter and changes of the number format all end in Compute, which
 * stores the format, calculates and writes the results back into the controls. The flag updating_
 * keeps the digit box from starting another calculation while the code itself sets controls, and
 * g_calculatorDialog holds the one open window.
 */
#include "expr/ui/calculator_dialog.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "expr/calculator.h"
#include "platform/control_ids.h"

namespace qv {
namespace {

constexpr int kExpressionCombo = 115, kResultEdit = 101, kVariableEdit = 17331;
constexpr int kCalculate = 17332, kDifferentiate = 17333, kCloseButton = 23;
constexpr int kMaxExpression = 200, kMaxVariable = 100;

CCalculatorDlg* g_calculatorDialog = nullptr;
// Kept outside the dialog, which receives its address, because closing deletes the dialog object.
PointValue g_calculatorPosition{-1, -1};

}  // namespace

CCalculatorDlg::CCalculatorDlg(QWidget* parent) : CDialog2(&g_calculatorPosition, parent) {
  templateId = kCalculatorCommand;
  setWindowTitle("Calculator");
  setObjectName("Calculator");
  auto* grid = new QGridLayout(Body());
  expression = new QComboBox;
  expression->setEditable(true);
  expression->setObjectName("Expression");
  expression->lineEdit()->setMaxLength(kMaxExpression);
  expression->setMinimumWidth(MapDialogUnitsX(this, 300));
  // Without this, Enter would add the typed text to the list by itself; the rows must come from
  // the history alone, since a row number is used as a history index.
  expression->setInsertPolicy(QComboBox::NoInsert);
  SetControlId(expression, kExpressionCombo);
  grid->addWidget(new QLabel("Expression:"), 0, 0, 1, 2);
  grid->addWidget(expression, 1, 0, 1, 2);
  result = new QPlainTextEdit;
  result->setReadOnly(true);
  result->setObjectName("Result");
  result->setMaximumHeight(MapDialogUnitsY(this, 36));
  SetControlId(result, kResultEdit);
  grid->addWidget(result, 2, 0, 1, 2);
  auto* formatPage = new QWidget;
  auto* formatLayout = new QVBoxLayout(formatPage);
  formatLayout->setContentsMargins(0, 0, 0, 0);
  // The controls are attached to the calculator's own format, not to a copy in the dialog.
  format_.Attach(formatPage, &Calculator().format);
  grid->addWidget(formatPage, 3, 0, 2, 1);
  auto* side = new QGridLayout;
  side->addWidget(new QLabel("Differentiate With Respect To:"), 0, 0);
  variable = new QLineEdit;
  variable->setObjectName("Variable");
  variable->setMaxLength(kMaxVariable);
  SetControlId(variable, kVariableEdit);
  side->addWidget(variable, 1, 0);
  auto* buttons = new QHBoxLayout;
  AddCommandButton(this, buttons, kDifferentiate, "Differentiate");
  AddCommandButton(this, buttons, kCalculate, "Calculate")->setDefault(true);
  AddCommandButton(this, buttons, kCloseButton, "&Close");
  AddCommandButton(this, buttons, kIdHelp, "&Help...");
  side->addLayout(buttons, 2, 0);
  side->setRowStretch(3, 1);
  grid->addLayout(side, 3, 1);
  // A kind or a digit count changes the result at once (a digit count not after a
  // calculation that failed).
  for (int id = 5801; id <= 5804; ++id)
    if (auto* radio = FindControlAs<QRadioButton>(formatPage, id))
      connect(radio, &QRadioButton::clicked, this, [this] { Compute(differentiate_); });
  // This signal also fires when code sets the number, hence the test of updating_; the busy test
  // keeps a change from starting a calculation inside a running one.
  connect(format_.Digits(), &QSpinBox::valueChanged, this, [this] {
    if (!updating_ && !Calculator().busy) Compute(differentiate_);
  });
  connect(expression, &QComboBox::activated, this, [this](int index) {
    const HistoryList& history = Calculator().history;
    // Choosing an old expression brings back the variable stored with it, so FillHistory must keep
    // the rows in history order.
    if (index >= 0 && index < history.count) variable->setText(QString::fromStdString(history.secondTexts[index]));
  });
}

CCalculatorDlg::~CCalculatorDlg() {
  // Covers a dialog destroyed without a close event. The comparison matters because deletion after
  // closing is deferred: a newer calculator may be registered by then and must stay so.
  if (g_calculatorDialog == this) g_calculatorDialog = nullptr;
}

void CCalculatorDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  // Held up while the controls are filled, so that showing the stored digit count does not start a
  // calculation.
  updating_ = true;
  FillHistory();
  expression->setEditText(QString::fromStdString(Calculator().expression));
  format_.ShowSpec();
  const HistoryList& history = Calculator().history;
  // The stored variable belongs to the newest history entry, so it is shown only when the current
  // expression is that entry.
  if (history.count > 0 && Calculator().expression == history.texts[0])
    variable->setText(QString::fromStdString(history.secondTexts[0]));
  updating_ = false;
  expression->setFocus();
}

void CCalculatorDlg::FillHistory() {
  std::vector<std::string> items;
  Calculator().history.FillCombo(items);
  // Clearing and refilling the combo box changes its edit line, so the typed text is saved first
  // and put back afterwards.
  const QString text = expression->currentText();
  expression->clear();
  for (const std::string& item : items) expression->addItem(QString::fromStdString(item));
  expression->setEditText(text);
}

void CCalculatorDlg::Compute(bool differentiate) {
  // Remembered so that a later format change repeats the same operation, calculation or
  // derivative.
  differentiate_ = differentiate;
  const std::string text = expression->currentText().toStdString().substr(0, kMaxExpression);
  // A blank expression leaves the old result standing; the return comes before updating_ is
  // raised, so the flag cannot stay set.
  if (text.find_first_not_of(' ') == std::string::npos) return;
  updating_ = true;
  NumberFormat chosen;
  format_.ReadSpec(chosen);
  // Stored before the call, because CalculatorCompute is not handed the format.
  Calculator().format = chosen;
  std::string name = differentiate ? variable->text().toStdString() : std::string();
  std::string value;
  const MessageId r = CalculatorCompute(text, name, differentiate, value);
  // The list is rebuilt only after success. On failure the rows stay, and value is shown in the
  // result field in either case.
  if (r == kMsgOk) FillHistory();
  expression->setEditText(QString::fromStdString(text));
  result->setPlainText(QString::fromStdString(value));
  // The call may change name, so the field shows the variable as it came back.
  if (differentiate) variable->setText(QString::fromStdString(name));
  // Focus stays in the digit box while the user is stepping through digit counts there.
  if (!format_.Digits()->hasFocus()) expression->setFocus();
  updating_ = false;
}

void CCalculatorDlg::OnCommand(int id) {
  switch (id) {
    case kCalculate: Compute(false); break;
    case kDifferentiate: Compute(true); break;
    case kCloseButton: close(); break;
    default: break;
  }
}

// Enter calculates (the default button); Esc closes.
void CCalculatorDlg::OnOK() { Compute(false); }
void CCalculatorDlg::OnCancel() { close(); }

void CCalculatorDlg::closeEvent(QCloseEvent* event) {
  // The position is saved while the window still exists, and the pointer is cleared before the
  // deferred deletion, so a ShowCalculator call in between creates a new window. Deletion is
  // deferred because this handler still runs inside the object.
  SaveWindowPosition();
  if (g_calculatorDialog == this) g_calculatorDialog = nullptr;
  QDialog::closeEvent(event);
  deleteLater();
  if (QWidget* main = parentWidget() ? parentWidget()->window() : nullptr) main->activateWindow();
}

CCalculatorDlg* ShowCalculator(QWidget* parent) {
  // A pointer that is not null means an open window, since closing clears it; the second call
  // therefore only raises the existing one.
  if (!g_calculatorDialog) {
    g_calculatorDialog = new CCalculatorDlg(parent);
    g_calculatorDialog->show();
  }
  g_calculatorDialog->raise();
  g_calculatorDialog->activateWindow();
  return g_calculatorDialog;
}

CCalculatorDlg* CalculatorWindow() { return g_calculatorDialog; }

}  // namespace qv
