/*
 * Builds one page for picking a performance function, a curve, a condition and up to three
 * parameters, and uses it in two ways. With a view, each button press evaluates the function,
 * moves one or both cursors and leaves the dialog open. Without a view, the page ends with OK or
 * Cancel and the choice is turned into the text of a call. A single index selects the function in
 * the combo box, the function table, the remembered values and the diagram, so all of them must
 * keep the same order. What was last entered is shared by both uses until the program ends.
 */
#include "plot/ui/goto_performance_dialog.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <cstdio>

#include "core/number_eval.h"
#include "core/report_message.h"
#include "expr/compiler.h"
#include "expr/normalize_text.h"
#include "plot/curve_references.h"
#include "plot/cursor_search.h"
#include "plot/g2d_doc.h"
#include "plot/performance_functions.h"
#include "plot/plot_compile_context.h"
#include "plot/ui/g2d_view.h"
#include "plot/ui/performance_diagram_view.h"
#include "plot/ui/plot_object_dialogs.h"
#include "platform/control_ids.h"
#include "platform/dialog2.h"
#include "platform/qt_text.h"

namespace qv {
namespace {

// The function, its condition and the parameters last used with each function, while
// the program runs.
struct Remembered {
  int function = kRiseTime;
  std::string condition = "1";
  double values[kPerformanceFunctionCount][3] = {};
  // Tells whether the function's values were ever stored. Without it the initial zeros would be
  // shown in place of the table's defaults.
  bool set[kPerformanceFunctionCount] = {};
};
constexpr int kConditionLength = 50;

// A condition compiled over the document's curves: the points where it is non-zero count.
class CompiledCondition {
 public:
  // Frees the expression after a failed compile too, since compiled_ is set before the result is
  // checked.
  ~CompiledCondition() {
    if (compiled_) FreeExpression(expression_);
  }
  // "1" and an empty text count every point (no expression). A compile error is reported
  // with the text; false then.
  bool Compile(const CG2DDoc& document, const std::string& text) {
    std::string normalized = text;
    UpperCaseWithoutBlanks(normalized);
    if (normalized.empty() || normalized == "1") return true;
    NormalizeExpressionText(normalized);
    CompileContext context;
    InitPlotCompileContext(context, normalized, &expression_, document.analysisKind);
    MessageId r = CompileExpression(context);
    // Curve references are replaced only in an expression that compiled; its result then takes the
    // place of the compile result.
    if (r == kMsgOk) r = SubstituteCurveReferences(expression_, kOpCurveRef, document);
    // Set on failure as well, so the destructor releases whatever was built. Get() is then not
    // null, so a caller must stop when Compile returns false, as Go does.
    compiled_ = true;
    if (r != kMsgOk) {
      // An error the compiler has already shown is not reported twice. The message carries the
      // text as typed, not the normalized form.
      if (r != kMsgAlreadyReported) ReportMessage("E", r, text.c_str());
      return false;
    }
    return true;
  }
  // Null stands for "no condition": each point counts.
  CompiledExpression* Get() { return compiled_ ? &expression_ : nullptr; }

 private:
  CompiledExpression expression_;
  bool compiled_ = false;
};
Remembered& Memory() {
  static Remembered memory;
  return memory;
}

// Six significant digits at most, without trailing zeros: 0.1 gives "0.1" and 1234567 gives
// "1.23457e+06".
QString G(double value) {
  char text[40];
  std::snprintf(text, sizeof text, "%g", value);
  return QString::fromLatin1(text);
}

// The constructor builds the page, Run shows it, and CallText can be read afterwards because the
// widgets live as long as this object. They are children of dialog_, which deletes them.
class GoToPerformance {
 public:
  // On a view: Go To Performance with Left, Right and Close. Without one: the choosing
  // sheet with OK and Cancel over the document's curves.
  GoToPerformance(CG2DDoc& doc, CG2DView* view, QWidget* parent)
      : doc_(doc), view_(view), dialog_(parent) {
    dialog_.setWindowTitle(view ? "Go To Performance" : "Get Performance Function");
    auto* layout = new QVBoxLayout(&dialog_);
    auto* grid = new QGridLayout;
    function_ = new QComboBox(&dialog_);
    SetControlId(function_, kControlPerformanceFunction);
    for (const PerformanceFunctionEntry& e : PerformanceFunctionTable) function_->addItem(e.name);
    curve_ = new QComboBox(&dialog_);
    SetControlId(curve_, kControlPerformanceCurve);
    for (int i = 0; i < doc.PanelCount(); ++i) curve_->addItem(Utf8(doc.Panel(i).yText));
    // A selectedPanel of -1 leaves the box without a choice; Go then does nothing and CallText
    // writes "?" for the curve.
    curve_->setCurrentIndex(doc.selectedPanel);
    condition_ = new QLineEdit(Utf8(Memory().condition.empty() ? std::string("1") : Memory().condition), &dialog_);
    condition_->setMaxLength(kConditionLength);
    SetControlId(condition_, kControlPerformanceCondition);
    conditionLabel_ = new QLabel("Boolean", &dialog_);
    grid->addWidget(new QLabel("Function", &dialog_), 0, 0);
    grid->addWidget(function_, 0, 1);
    grid->addWidget(new QLabel("Expression", &dialog_), 1, 0);
    grid->addWidget(curve_, 1, 1);
    grid->addWidget(conditionLabel_, 2, 0);
    grid->addWidget(condition_, 2, 1);
    for (int k = 0; k < 3; ++k) {
      labels_[k] = new QLabel(&dialog_);
      values_[k] = new QLineEdit(&dialog_);
      // The three fields take consecutive ids, 20547 to 20549.
      SetControlId(values_[k], kControlPerformanceFirstValue + k);
      grid->addWidget(labels_[k], 3 + k, 0);
      grid->addWidget(values_[k], 3 + k, 1);
    }
    result_ = new QLabel(&dialog_);
    SetControlId(result_, kControlPerformanceResult);
    grid->addWidget(result_, 6, 0, 1, 2);
    // Go To measures the run chosen here (the left cursor's run at first).
    if (view && (branches_ = MakeGoToBranchChoice(doc, &dialog_))) {
      grid->addWidget(new QLabel("Branch", &dialog_), 7, 0);
      grid->addWidget(branches_, 7, 1);
    }
    // Beside the fields, what the function measures on a sample curve.
    diagram_ = new PerformanceDiagramView(&dialog_);
    auto* top = new QHBoxLayout;
    top->addLayout(grid);
    top->addWidget(diagram_, 1);
    layout->addLayout(top);
    auto* row = new QHBoxLayout;
    auto* defaults = new QPushButton("Default Parameters", &dialog_);
    SetControlId(defaults, kButtonPerformanceDefaults);
    row->addWidget(defaults);
    row->addStretch();
    if (view) {
      left_ = new QPushButton("Left", &dialog_);
      right_ = new QPushButton("Right", &dialog_);
      auto* close = new QPushButton("Close", &dialog_);
      SetControlId(left_, kButtonGoToLeft);
      SetControlId(right_, kButtonGoToRight);
      SetControlId(close, kButtonGoToClose);
      row->addWidget(left_);
      row->addWidget(right_);
      row->addWidget(close);
      QObject::connect(left_, &QPushButton::clicked, &dialog_, [this] { Go(0); });
      QObject::connect(right_, &QPushButton::clicked, &dialog_, [this] { Go(1); });
      QObject::connect(close, &QPushButton::clicked, &dialog_, [this] { dialog_.done(kIdClose); });
    } else {
      auto* ok = new QPushButton("OK", &dialog_);
      auto* cancel = new QPushButton("Cancel", &dialog_);
      SetControlId(ok, kIdOk);
      SetControlId(cancel, kIdCancel);
      ok->setDefault(true);
      row->addWidget(ok);
      row->addWidget(cancel);
      QObject::connect(ok, &QPushButton::clicked, &dialog_, [this] { dialog_.done(kIdOk); });
      QObject::connect(cancel, &QPushButton::clicked, &dialog_, [this] { dialog_.done(kIdCancel); });
    }
    layout->addLayout(row);
    QObject::connect(function_, &QComboBox::currentIndexChanged, &dialog_, [this](int index) { FunctionChanged(index); });
    QObject::connect(defaults, &QPushButton::clicked, &dialog_, [this] {
      condition_->setText("1");
      ShowParameters(true);
    });
    // Must be set before setCurrentIndex. The signal is already connected, and FunctionChanged
    // returns early when the index equals shown_; otherwise it would store the still empty fields
    // over the remembered values. This is also why the parameters and the diagram are filled
    // explicitly below.
    shown_ = Memory().function;
    function_->setCurrentIndex(shown_);
    ShowParameters(false);
    diagram_->SetFunction(shown_);
  }

  // Remembers the entries however the dialog was closed, Cancel included.
  int Run() {
    const int result = RunCountedModal(dialog_);
    StoreParameters();
    Memory().function = shown_;
    Memory().condition = condition_->text().toStdString();
    return result;
  }

  // The call as chosen, with the parameter texts as typed.
  std::string CallText() const {
    const PerformanceFunctionEntry& e = Entry();
    // Empty fields are filled in so the call keeps its shape: curve V(OUT), an empty condition and
    // a first parameter of 2 give "(V(OUT),1,2" after the name. The condition is left out for a
    // function that takes none.
    const std::string curve = curve_->currentText().toStdString();
    std::string text = std::string(e.name) + "(" + (curve.empty() ? std::string("?") : curve);
    if (e.arguments > 1) {
      const std::string condition = condition_->text().toStdString();
      text += "," + (condition.empty() ? std::string("1") : condition);
    }
    for (int k = 0; k < 3; ++k)
      if (e.labels[k]) text += "," + values_[k]->text().toStdString();
    return text + ")";
  }

 private:
  const PerformanceFunctionEntry& Entry() const { return PerformanceFunctionTable[shown_]; }

  // Files the fields under shown_, so it must run before shown_ moves to another function. Slots
  // without a label are stored as 0.
  void StoreParameters() {
    for (int k = 0; k < 3; ++k)
      Memory().values[shown_][k] = Entry().labels[k] ? EvaluateNumberTextOrZero(values_[k]->text().toStdString().c_str()) : 0.0;
    Memory().set[shown_] = true;
  }

  void FunctionChanged(int index) {
    // Also turns away the -1 that a combo box sends when it has no current item.
    if (index < 0 || index >= kPerformanceFunctionCount || index == shown_) return;
    StoreParameters();
    shown_ = index;
    ShowParameters(false);
    result_->clear();
    diagram_->SetFunction(index);
  }

  // The function's parameters, as last used or as its defaults; the condition only for a
  // function that takes one; the buttons fit its cursor count.
  void ShowParameters(bool defaults) {
    const PerformanceFunctionEntry& e = Entry();
    for (int k = 0; k < 3; ++k) {
      const bool has = e.labels[k] != nullptr;
      labels_[k]->setText(has ? e.labels[k] : "");
      values_[k]->setEnabled(has);
      // Remembered values win over the table's defaults unless the defaults were asked for.
      const double value = !defaults && Memory().set[shown_] ? Memory().values[shown_][k] : e.defaults[k];
      values_[k]->setText(has ? G(value) : QString());
    }
    conditionLabel_->setVisible(e.arguments > 1);
    condition_->setVisible(e.arguments > 1);
    // The choosing sheet has no cursor buttons; left_ and right_ are created together, so one test
    // covers both.
    if (!left_) return;
    const bool two = e.cursors == 2;
    left_->setText(two ? "Go To" : "Left");
    right_->setEnabled(!two);
  }

  // Evaluates the function on the chosen curve and moves cursor 0 or 1 to the point found. For a
  // function that finds two points the argument is ignored and both cursors move.
  void Go(int cursor) {
    CG2DDoc& doc = doc_;
    const int panel = curve_->currentIndex();
    if (!view_ || panel < 0 || panel >= doc.PanelCount()) return;
    double values[3] = {};
    for (int k = 0; k < 3; ++k)
      if (Entry().labels[k]) values[k] = EvaluateNumberTextOrZero(values_[k]->text().toStdString().c_str());
    // Must outlive both evaluations below, because the context keeps a pointer to its expression.
    CompiledCondition condition;
    if (Entry().arguments > 1 && !condition.Compile(doc, condition_->text().toStdString())) return;
    PerformanceContext context;
    context.document = &doc;
    context.panel = &doc.Panel(panel);
    context.condition = condition.Get();
    context.branch = branches_ ? branches_->currentIndex() : doc.Panel(panel).cursors[0].branch;
    // Each press finds the next instance; past the last one the search starts again at N = 1.
    const bool hasN = Entry().labels[0] != nullptr;
    bool found = EvaluatePerformanceFunction(context, shown_, values) == kMsgOk;
    // With N = 3 and only two instances the first try fails, N = 1 is tried, and on success the
    // field shows 2 for the next press.
    if (!found && hasN && values[0] > 1) {
      values[0] = 1;
      found = EvaluatePerformanceFunction(context, shown_, values) == kMsgOk;
    }
    const QString name = QString::fromLatin1(Entry().name);
    if (!found) {
      // Back to 1, so the next press starts from the first instance.
      if (hasN) values_[0]->setText("1");
      result_->setText(name + "=No Value");
      QApplication::beep();
      return;
    }
    // The raised N is also what StoreParameters will remember for this function.
    if (hasN) values_[0]->setText(G(values[0] + 1));
    const PerformanceResult& r = context.result;
    result_->setText(name + "=" + G(r.value));
    const CursorOptions options = view_->Options();
    if (Entry().cursors == 2) {
      MoveCursor(doc, panel, 0, r.firstIndex, &r.firstX, options);
      MoveCursor(doc, panel, 1, r.secondIndex, &r.secondX, options);
    } else {
      MoveCursor(doc, panel, cursor, r.firstIndex, &r.firstX, options);
      doc.activeCursor = cursor;
    }
    view_->update();
  }

  CG2DDoc& doc_;
  CG2DView* view_;
  QDialog dialog_;
  QComboBox* function_;
  QComboBox* curve_;
  QLabel* conditionLabel_;
  QLineEdit* condition_;
  QLabel* labels_[3];
  QLineEdit* values_[3];
  QLabel* result_;
  PerformanceDiagramView* diagram_ = nullptr;
  QComboBox* branches_ = nullptr;
  QPushButton* left_ = nullptr;
  QPushButton* right_ = nullptr;
  int shown_ = 0;
};

}  // namespace

void RunGoToPerformanceDialog(CG2DView& view) {
  GoToPerformance dialog(view.Doc(), &view, &view);
  dialog.Run();
}

std::optional<std::string> ChoosePerformanceFunction(CG2DDoc& document, QWidget* parent) {
  GoToPerformance dialog(document, nullptr, parent);
  // A cancelled sheet returns no call, yet Run has already remembered its entries.
  if (dialog.Run() != kIdOk) return std::nullopt;
  return dialog.CallText();
}

}  // namespace qv
