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
#include "plot/cursor_search.h"
#include "plot/performance_functions.h"
#include "plot/ui/g2d_view.h"
#include "plot/ui/plot_object_dialogs.h"
#include "platform/control_ids.h"
#include "platform/dialog2.h"
#include "platform/qt_text.h"

namespace qv {
namespace {

// The function and the parameters last used with each, while the program runs.
struct Remembered {
  int function = kRiseTime;
  double values[kPerformanceFunctionCount][3] = {};
  bool set[kPerformanceFunctionCount] = {};
};
Remembered& Memory() {
  static Remembered memory;
  return memory;
}

QString G(double value) {
  char text[40];
  std::snprintf(text, sizeof text, "%g", value);
  return QString::fromLatin1(text);
}

class GoToPerformance {
 public:
  explicit GoToPerformance(CG2DView& view) : view_(view), dialog_(&view) {
    dialog_.setWindowTitle("Go To Performance");
    auto* layout = new QVBoxLayout(&dialog_);
    auto* grid = new QGridLayout;
    function_ = new QComboBox(&dialog_);
    SetControlId(function_, kControlPerformanceFunction);
    for (const PerformanceFunctionEntry& e : PerformanceFunctionTable) function_->addItem(e.name);
    curve_ = new QComboBox(&dialog_);
    SetControlId(curve_, kControlPerformanceCurve);
    CG2DDoc& doc = view.Doc();
    for (int i = 0; i < doc.PanelCount(); ++i) curve_->addItem(Utf8(doc.Panel(i).yText));
    curve_->setCurrentIndex(doc.selectedPanel);
    grid->addWidget(new QLabel("Function", &dialog_), 0, 0);
    grid->addWidget(function_, 0, 1);
    grid->addWidget(new QLabel("Expression", &dialog_), 1, 0);
    grid->addWidget(curve_, 1, 1);
    for (int k = 0; k < 3; ++k) {
      labels_[k] = new QLabel(&dialog_);
      values_[k] = new QLineEdit(&dialog_);
      SetControlId(values_[k], kControlPerformanceFirstValue + k);
      grid->addWidget(labels_[k], 2 + k, 0);
      grid->addWidget(values_[k], 2 + k, 1);
    }
    result_ = new QLabel(&dialog_);
    SetControlId(result_, kControlPerformanceResult);
    grid->addWidget(result_, 5, 0, 1, 2);
    layout->addLayout(grid);
    auto* row = new QHBoxLayout;
    auto* defaults = new QPushButton("Default Parameters", &dialog_);
    SetControlId(defaults, kButtonPerformanceDefaults);
    left_ = new QPushButton("Left", &dialog_);
    right_ = new QPushButton("Right", &dialog_);
    auto* close = new QPushButton("Close", &dialog_);
    SetControlId(left_, kButtonGoToLeft);
    SetControlId(right_, kButtonGoToRight);
    SetControlId(close, kButtonGoToClose);
    row->addWidget(defaults);
    row->addStretch();
    row->addWidget(left_);
    row->addWidget(right_);
    row->addWidget(close);
    layout->addLayout(row);
    QObject::connect(function_, &QComboBox::currentIndexChanged, &dialog_, [this](int index) { FunctionChanged(index); });
    QObject::connect(defaults, &QPushButton::clicked, &dialog_, [this] { ShowParameters(true); });
    QObject::connect(left_, &QPushButton::clicked, &dialog_, [this] { Go(0); });
    QObject::connect(right_, &QPushButton::clicked, &dialog_, [this] { Go(1); });
    QObject::connect(close, &QPushButton::clicked, &dialog_, [this] { dialog_.done(kIdClose); });
    shown_ = Memory().function;
    function_->setCurrentIndex(shown_);
    ShowParameters(false);
  }

  void Run() {
    RunCountedModal(dialog_);
    StoreParameters();
    Memory().function = shown_;
  }

 private:
  const PerformanceFunctionEntry& Entry() const { return PerformanceFunctionTable[shown_]; }

  void StoreParameters() {
    for (int k = 0; k < 3; ++k)
      Memory().values[shown_][k] = Entry().labels[k] ? EvaluateNumberTextOrZero(values_[k]->text().toStdString().c_str()) : 0.0;
    Memory().set[shown_] = true;
  }

  void FunctionChanged(int index) {
    if (index < 0 || index >= kPerformanceFunctionCount || index == shown_) return;
    StoreParameters();
    shown_ = index;
    ShowParameters(false);
    result_->clear();
  }

  // The function's parameters, as last used or as its defaults; the buttons fit its
  // cursor count.
  void ShowParameters(bool defaults) {
    const PerformanceFunctionEntry& e = Entry();
    for (int k = 0; k < 3; ++k) {
      const bool has = e.labels[k] != nullptr;
      labels_[k]->setText(has ? e.labels[k] : "");
      values_[k]->setEnabled(has);
      const double value = !defaults && Memory().set[shown_] ? Memory().values[shown_][k] : e.defaults[k];
      values_[k]->setText(has ? G(value) : QString());
    }
    const bool two = e.cursors == 2;
    left_->setText(two ? "Go To" : "Left");
    right_->setEnabled(!two);
  }

  void Go(int cursor) {
    CG2DDoc& doc = view_.Doc();
    const int panel = curve_->currentIndex();
    if (panel < 0 || panel >= doc.PanelCount()) return;
    double values[3] = {};
    for (int k = 0; k < 3; ++k)
      if (Entry().labels[k]) values[k] = EvaluateNumberTextOrZero(values_[k]->text().toStdString().c_str());
    PerformanceContext context;
    context.document = &doc;
    context.panel = &doc.Panel(panel);
    context.branch = doc.Panel(panel).cursors[0].branch;
    // Each press finds the next instance; past the last one the search starts again at N = 1.
    const bool hasN = Entry().labels[0] != nullptr;
    bool found = EvaluatePerformanceFunction(context, shown_, values) == kMsgOk;
    if (!found && hasN && values[0] > 1) {
      values[0] = 1;
      found = EvaluatePerformanceFunction(context, shown_, values) == kMsgOk;
    }
    const QString name = QString::fromLatin1(Entry().name);
    if (!found) {
      if (hasN) values_[0]->setText("1");
      result_->setText(name + "=No Value");
      QApplication::beep();
      return;
    }
    if (hasN) values_[0]->setText(G(values[0] + 1));
    const PerformanceResult& r = context.result;
    result_->setText(name + "=" + G(r.value));
    const CursorOptions options = view_.Options();
    if (Entry().cursors == 2) {
      MoveCursor(doc, panel, 0, r.firstIndex, &r.firstX, options);
      MoveCursor(doc, panel, 1, r.secondIndex, &r.secondX, options);
    } else {
      MoveCursor(doc, panel, cursor, r.firstIndex, &r.firstX, options);
      doc.activeCursor = cursor;
    }
    view_.update();
  }

  CG2DView& view_;
  QDialog dialog_;
  QComboBox* function_;
  QComboBox* curve_;
  QLabel* labels_[3];
  QLineEdit* values_[3];
  QLabel* result_;
  QPushButton* left_;
  QPushButton* right_;
  int shown_ = 0;
};

}  // namespace

void RunGoToPerformanceDialog(CG2DView& view) {
  GoToPerformance dialog(view);
  dialog.Run();
}

}  // namespace qv
