/*
 * Runs the modal window in which the user sets up, starts and applies an optimization for the
 * current analysis kind. The window edits that kind's OptimizerBlock in the analysis document
 * directly: edits in the rows go into it as they are typed, while the constraints, the method and
 * Update Plot are read back when the window closes or a search starts. Optimize ends the user's
 * analysis, runs the search, starts the analysis again and shows the numbers; Apply then writes
 * the result into the circuit. ShowValues and Enable rebuild the display from the block, so
 * handlers change the block first and call them afterwards.
 */
#include "app/ui/optimize_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>

#include "app/optimizer_apply.h"
#include "app/optimizer_run.h"
#include "app/optimizer_targets.h"
#include "app/run_entry.h"
#include "app/stepping_binding.h"
#include "circuit/cct_doc.h"
#include "core/analysis_kind.h"
#include "core/number_text.h"
#include "core/run_keyboard.h"
#include "core/text_utils.h"
#include "netlist/circuit_compile.h"
#include "platform/control_ids.h"
#include "platform/dialog2.h"
#include "platform/qt_text.h"
#include "plot/g2d_doc.h"
#include "plot/run_state.h"
#include "plot/ui/g2d_view.h"
#include "app/ui/document_window_operations.h"
#include "app/ui/optimizer_settings_dialog.h"
#include "analysis/limits_parse.h"
#include "platform/number_format_dialog.h"

namespace qv {
namespace {

constexpr int kRows = 4;  // rows shown of each grid
// Each grid id is the first of a run with one id per row, so row k has base + k: Low of the third
// row is 18909 + 2 = 18911. The runs lie four apart, so a larger kRows would make them overlap:
// Parameter of a fifth row would be 18909, the id of the first Low.
constexpr int kFindParameter = 18905, kFindLow = 18909, kFindHigh = 18913, kFindStep = 18917;
constexpr int kFindCurrent = 18921, kFindOptimized = 18940;
constexpr int kThatType = 18925, kThatFunction = 18929, kThatTo = 18964, kThatCurrent = 18933;
constexpr int kThatOptimized = 18944, kThatError = 18970, kRmsError = 18974, kConstraint = 18952;
constexpr int kUpdatePlot = 1431, kOptimize = 18939, kStop = 18969, kApply = 18975, kClose = 8;
constexpr int kFormat = 18976, kSettings = 18986;

// Outlives the dialog, which is built anew for each command and hands this variable's address to
// its base class.
PointValue g_position{-1, -1};

std::string Trimmed(const QString& text) {
  std::string s = text.toStdString();
  TrimSpace(s);
  return s;
}

// Works on the block of one circuit and one analysis kind, both fixed when the dialog is built.
// There is no way to discard edits: the rows are already in the block when the dialog closes, and
// every way of closing goes through OnCancel, which stores the remaining settings.
class COptimizeDlg : public CDialog2 {
 public:
  COptimizeDlg(CCTDoc& circuit, int kind, const OptimizeDialogLinks& links, QWidget* parent)
      : CDialog2(18900, &g_position, parent),
        circuit_(circuit),
        analysis_(AnalysisDocumentOf(circuit)),
        kind_(kind),
        links_(links) {
    setWindowTitle("Optimize");
    auto* layout = new QVBoxLayout(Body());
    auto readOnly = [this](QGridLayout* grid, int id, int row, int column) {
      auto* edit = new QLineEdit(Body());
      edit->setReadOnly(true);
      // Blue text sets the result fields apart from the ones the user fills in.
      QPalette p = edit->palette();
      p.setColor(QPalette::Text, Qt::blue);
      edit->setPalette(p);
      SetControlId(edit, id);
      grid->addWidget(edit, row, column);
      return edit;
    };
    auto editable = [this](QGridLayout* grid, int id, int row, int column) {
      auto* edit = new QLineEdit(Body());
      SetControlId(edit, id);
      grid->addWidget(edit, row, column);
      return edit;
    };
    auto* find = new QGroupBox("Find", Body());
    auto* findGrid = new QGridLayout(find);
    const char* findTitles[] = {"Parameter", "Low", "High", "Step", "Current", "Optimized"};
    for (int c = 0; c < 6; ++c) findGrid->addWidget(new QLabel(findTitles[c], find), 0, c);
    for (int k = 0; k < kRows; ++k) {
      editable(findGrid, kFindParameter + k, k + 1, 0)->setMinimumWidth(120);
      editable(findGrid, kFindLow + k, k + 1, 1);
      editable(findGrid, kFindHigh + k, k + 1, 2);
      editable(findGrid, kFindStep + k, k + 1, 3);
      readOnly(findGrid, kFindCurrent + k, k + 1, 4);
      readOnly(findGrid, kFindOptimized + k, k + 1, 5);
    }
    layout->addWidget(find);
    auto* that = new QGroupBox("That", Body());
    auto* thatGrid = new QGridLayout(that);
    const char* thatTitles[] = {"", "Performance Function Expression", "To", "Current", "Optimized", "Error"};
    for (int c = 0; c < 6; ++c) thatGrid->addWidget(new QLabel(thatTitles[c], that), 0, c);
    for (int k = 0; k < kRows; ++k) {
      auto* type = new QComboBox(Body());
      // The item order has to match the kThat type values, because the combo's index is stored as
      // the row's type and the type is set back as the index.
      type->addItems({"Minimizes", "Maximizes", "Equates", "None"});
      SetControlId(type, kThatType + k);
      thatGrid->addWidget(type, k + 1, 0);
      // The activated signal comes from a user's choice and not from setCurrentIndex, so
      // TypeChosen can set all four combos without being called again.
      connect(type, &QComboBox::activated, this, [this, k](int index) { TypeChosen(k, index); });
      editable(thatGrid, kThatFunction + k, k + 1, 1)->setMinimumWidth(200);
      editable(thatGrid, kThatTo + k, k + 1, 2);
      readOnly(thatGrid, kThatCurrent + k, k + 1, 3);
      readOnly(thatGrid, kThatOptimized + k, k + 1, 4);
      readOnly(thatGrid, kThatError + k, k + 1, 5);
    }
    layout->addWidget(that);
    auto* lower = new QHBoxLayout;
    auto* constraints = new QGroupBox("Constraints", Body());
    auto* constraintLayout = new QVBoxLayout(constraints);
    for (int j = 0; j < kOptimizerConstraints; ++j) {
      auto* edit = new QLineEdit(constraints);
      SetControlId(edit, kConstraint + j);
      constraintLayout->addWidget(edit);
    }
    lower->addWidget(constraints);
    auto* method = new QGroupBox("Method", Body());
    auto* methodLayout = new QVBoxLayout(method);
    standard_ = new QRadioButton("Standard Powell", method);
    stepping_ = new QRadioButton("Stepping Powell", method);
    SetControlId(standard_, kStandardPowell);
    SetControlId(stepping_, kSteppingPowell);
    methodLayout->addWidget(standard_);
    methodLayout->addWidget(stepping_);
    update_ = new QCheckBox("Update Plot", method);
    SetControlId(update_, kUpdatePlot);
    methodLayout->addWidget(update_);
    auto* rmsRow = new QHBoxLayout;
    rmsRow->addWidget(new QLabel("RMS Error", method));
    rms_ = new QLineEdit(method);
    rms_->setReadOnly(true);
    SetControlId(rms_, kRmsError);
    rmsRow->addWidget(rms_);
    methodLayout->addLayout(rmsRow);
    lower->addWidget(method);
    layout->addLayout(lower);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    AddCommandButton(this, buttons, kOptimize, "&Optimize")->setDefault(true);
    AddCommandButton(this, buttons, kStop, "Stop");
    AddCommandButton(this, buttons, kApply, "&Apply");
    AddCommandButton(this, buttons, kFormat, "&Format...");
    AddCommandButton(this, buttons, kSettings, "&Settings...");
    AddCommandButton(this, buttons, kClose, "Close");
    AddCommandButton(this, buttons, kIdHelp, "&Help...");
    layout->addLayout(buttons);

    // The handlers are attached after all controls exist, because Edit looks each one up by its
    // id. The textEdited signal is not sent by setText, so filling the fields in OnInitDialog or
    // ParameterLeft does not write back into the block or reset any results.
    for (int k = 0; k < kRows; ++k) {
      auto* parameter = Edit(kFindParameter + k);
      connect(parameter, &QLineEdit::textEdited, this, [this, k] { ParameterTyped(k); });
      connect(parameter, &QLineEdit::editingFinished, this, [this, k] { ParameterLeft(k); });
      for (int id : {kFindLow, kFindHigh, kFindStep})
        connect(Edit(id + k), &QLineEdit::textEdited, this, [this, k] { ReadFindRow(k); });
      connect(Edit(kThatFunction + k), &QLineEdit::textEdited, this, [this, k] { FunctionTyped(k); });
      connect(Edit(kThatTo + k), &QLineEdit::textEdited, this, [this, k] {
        HideTargets();
        Block().thatRows[static_cast<std::size_t>(k)].toText = Trimmed(Edit(kThatTo + k)->text());
      });
    }
    // The method decides whether the Step fields can be used, so a click on either button updates
    // the enabled state.
    connect(standard_, &QRadioButton::clicked, this, [this] { Enable(); });
    connect(stepping_, &QRadioButton::clicked, this, [this] { Enable(); });
  }

  void OnInitDialog() override {
    // Marks this analysis kind's block as used as soon as the dialog opens, even if nothing is
    // edited afterwards.
    analysis_.optimizer.used[static_cast<std::size_t>(kind_)] = 1;
    OptimizerBlock& b = Block();
    for (int j = 0; j < kOptimizerConstraints; ++j) Edit(kConstraint + j)->setText(Utf8(b.constraints[static_cast<std::size_t>(j)]));
    (b.method == kSteppingPowell ? stepping_ : standard_)->setChecked(true);
    update_->setChecked(b.updatePlot != 0);
    for (int k = 0; k < kRows; ++k) {
      const FindRow& f = b.findRows[static_cast<std::size_t>(k)];
      Edit(kFindParameter + k)->setText(Utf8(f.parameter));
      Edit(kFindLow + k)->setText(Utf8(f.lowText));
      Edit(kFindHigh + k)->setText(Utf8(f.highText));
      Edit(kFindStep + k)->setText(Utf8(f.stepText));
      const ThatRow& t = b.thatRows[static_cast<std::size_t>(k)];
      Combo(kThatType + k)->setCurrentIndex(t.type);
      Edit(kThatFunction + k)->setText(Utf8(t.function));
      Edit(kThatTo + k)->setText(Utf8(t.toText));
    }
    // Apply stays off until a search in this dialog has ended with kMsgOk; numbers kept in the
    // block from an earlier session do not turn it on.
    FindControl(this, kApply)->setEnabled(false);
    ShowValues();
    Enable();
    CDialog2::OnInitDialog();
  }

  void OnCommand(int id) override {
    switch (id) {
      case kOptimize: Optimize(); break;
      case kStop:
        // Stopping only sets a flag for the run. The dialog unlocks later, when RunOptimization
        // has returned to Optimize.
        RunKeyboard().g_runStopRequested = 1;
        break;
      case kApply: Apply(); break;
      case kFormat: {
        CNumberFormatDlg dialog(this, analysis_.optimizer.format);
        // The numbers are formatted again from the stored doubles, so a change of format loses no
        // precision.
        if (dialog.DoModal() == kIdOk) ShowValues();
        break;
      }
      case kSettings: RunOptimizerSettingsDialog(this); break;
      case kClose:
      case kIdCancel: OnCancel(); break;
      default: break;
    }
  }

  void OnCancel() override {
    // The disabled Close button is not enough, since a cancel command also arrives here. Closing
    // in the middle of a search would end the dialog while Optimize still has to use its controls.
    if (running_) return;  // an optimization is running: it ends first
    StoreSettings();
    CDialog2::OnCancel();
  }
  void OnOK() override { OnCancel(); }

 private:
  // Looked up on each call from the analysis document; the reference leads to the stored block
  // itself, so assignments through it take effect at once.
  OptimizerBlock& Block() { return analysis_.optimizer.blocks[static_cast<std::size_t>(kind_)]; }

  // With Update Plot, the plot marks where the Equates rows want their curves to be; an
  // edit of the targets takes the marks away.
  void ShowTargets() {
    // The analysis may have no view, in which case there is nothing to mark.
    CG2DView* view = AnalysisViewOf(analysis_);
    if (!view) return;
    bool equates = false;
    for (const ThatRow& t : Block().thatRows) equates = equates || t.type == kThatEquates;
    view->optimizerTargets = Block().updatePlot != 0 && equates;
    view->update();
  }
  void HideTargets() {
    // Does nothing when no marks are shown, so typing in a target field does not repaint the plot
    // on every key.
    if (CG2DView* view = AnalysisViewOf(analysis_); view && view->optimizerTargets) {
      view->optimizerTargets = false;
      view->update();
    }
  }
  // The cast is unchecked: the id must belong to a line edit made in the constructor. Combo has
  // the same condition for its combo boxes.
  QLineEdit* Edit(int id) { return static_cast<QLineEdit*>(FindControl(this, id)); }
  QComboBox* Combo(int id) { return static_cast<QComboBox*>(FindControl(this, id)); }

  // Uses the number format kept with the optimizer data of the analysis document, the same one the
  // Format button edits.
  std::string Format(double value) {
    const NumberFormat& f = analysis_.optimizer.format;
    char text[64];
    FormatNumber(text, sizeof text, value, f.digits, f.kind, 0);
    return text;
  }

  // Fills the read-only fields from the block. A That row shows numbers only when it has a
  // function and functionGiven is set, so a newly typed function shows blanks rather than zeros.
  // The error appears just for Equates rows, and the RMS error needs at least one Equates row with
  // a function.
  void ShowValues() {
    OptimizerBlock& b = Block();
    bool equates = false;
    for (int k = 0; k < kRows; ++k) {
      const FindRow& f = b.findRows[static_cast<std::size_t>(k)];
      Edit(kFindCurrent + k)->setText(Utf8(Format(f.currentValue)));
      Edit(kFindOptimized + k)->setText(Utf8(Format(f.optimizedValue)));
      const ThatRow& t = b.thatRows[static_cast<std::size_t>(k)];
      const bool shown = !t.function.empty() && t.functionGiven;
      Edit(kThatCurrent + k)->setText(shown ? Utf8(Format(t.currentValue)) : QString());
      Edit(kThatOptimized + k)->setText(shown ? Utf8(Format(t.optimizedValue)) : QString());
      Edit(kThatError + k)->setText(shown && t.type == kThatEquates ? Utf8(Format(t.error)) : QString());
      equates = equates || (t.type == kThatEquates && !t.function.empty());
    }
    rms_->setText(equates ? Utf8(Format(analysis_.optimizer.rmsError)) : QString());
  }

  // Derives the usable controls from the row types, the chosen method and running_. To needs an
  // Equates row, the function needs a type other than None, and Step needs Stepping Powell.
  // Optimize needs at least one row that is not None, and Stop is on exactly while a search runs.
  void Enable() {
    OptimizerBlock& b = Block();
    bool any = false;
    for (int k = 0; k < kRows; ++k) {
      const ThatRow& t = b.thatRows[static_cast<std::size_t>(k)];
      Edit(kThatTo + k)->setEnabled(!running_ && t.type == kThatEquates);
      Edit(kThatFunction + k)->setEnabled(!running_ && t.type != kThatNone);
      Combo(kThatType + k)->setEnabled(!running_);
      Edit(kFindStep + k)->setEnabled(!running_ && stepping_->isChecked());
      for (int id : {kFindParameter, kFindLow, kFindHigh}) Edit(id + k)->setEnabled(!running_);
      any = any || t.type != kThatNone;
    }
    for (int j = 0; j < kOptimizerConstraints; ++j) Edit(kConstraint + j)->setEnabled(!running_);
    standard_->setEnabled(!running_);
    stepping_->setEnabled(!running_);
    FindControl(this, kOptimize)->setEnabled(any && !running_);
    FindControl(this, kClose)->setEnabled(!running_);
    FindControl(this, kStop)->setEnabled(running_);
  }

  void ParameterTyped(int k) {
    FindRow& f = Block().findRows[static_cast<std::size_t>(k)];
    const std::string text = Trimmed(Edit(kFindParameter + k)->text());
    // A change in letter case alone, or in the blanks around the name, still names the same
    // parameter and keeps its results.
    if (EqualNoCase(text, f.parameter)) return;
    f.parameter = text;
    // The old numbers belong to the previous parameter. They are cleared and Apply is turned off,
    // so that they cannot be written to the newly named one.
    f.currentValue = f.optimizedValue = 0.0;
    FindControl(this, kApply)->setEnabled(false);
    ShowValues();
  }

  // The default range of a row whose Low and High are empty: the target's present value
  // divided and multiplied by the range factor.
  void ParameterLeft(int k) {
    FindRow& f = Block().findRows[static_cast<std::size_t>(k)];
    // Continues when either limit is empty; a limit the user has given is kept, and just the empty
    // one is filled below.
    if (!f.lowText.empty() && !f.highText.empty()) return;
    const OptimizerTarget target = ParseOptimizerTarget(f.parameter);
    // An unrecognized parameter, or no current analysis, leaves the limits empty without a
    // message.
    if (target.kind == OptimizerTargetKind::kNone || CurrentAnalysis().g_analysisKind < 0) return;
    SteppingEntry entry;
    FillTargetSteppingEntry(target, entry);
    // Reading the present value goes through the stepping code, which takes a complete entry. This
    // linear range from 1 to 2 serves only to bind the entry and never reaches the row.
    entry.fromText = "1", entry.toText = "2", entry.stepText = "1";
    entry.flags = (entry.flags & ~kStepMethodBits) | kStepLinear;
    SteppingCircuit circuit;
    circuit.models = analysis_.models;
    circuit.expansion = &CompileDataOf(circuit_).expansion;
    circuit.acAnalysis = kind_ == kLimitsAc;
    double value = 0.0;
    // The entry must be bound to the circuit before Read can fetch the value. A failure in either
    // step leaves the row as it is.
    if (BindSteppingEntry(entry, circuit, false) != kMsgOk || entry.upperName.empty()) return;
    CircuitSteppingTargets targets(circuit);
    if (targets.Read(entry, value) != kMsgOk) return;
    // A factor that is zero or negative is replaced by 2, which also rules out a division by zero.
    // With a value of 4700 and a factor of 2 the row gets Low 2350 and High 9400.
    const double factor = OptimizerSettingsState().rangeFactor > 0 ? OptimizerSettingsState().rangeFactor : 2.0;
    char text[40];
    if (f.lowText.empty()) {
      std::snprintf(text, sizeof text, "%g", value / factor);
      f.lowText = text;
      // The block and the field are both set, since setText does not trigger ReadFindRow.
      Edit(kFindLow + k)->setText(text);
    }
    if (f.highText.empty()) {
      std::snprintf(text, sizeof text, "%g", value * factor);
      f.highText = text;
      Edit(kFindHigh + k)->setText(text);
    }
  }

  // Copies the three range texts of a row together, whichever of them was edited. The parameter is
  // left out because ParameterTyped handles it along with the results that depend on it.
  void ReadFindRow(int k) {
    FindRow& f = Block().findRows[static_cast<std::size_t>(k)];
    f.lowText = Trimmed(Edit(kFindLow + k)->text());
    f.highText = Trimmed(Edit(kFindHigh + k)->text());
    f.stepText = Trimmed(Edit(kFindStep + k)->text());
  }

  void FunctionTyped(int k) {
    HideTargets();
    ThatRow& t = Block().thatRows[static_cast<std::size_t>(k)];
    const std::string text = Trimmed(Edit(kThatFunction + k)->text());
    // Text that is equal after trimming keeps the results. The comparison is case-sensitive,
    // unlike the one for parameters.
    if (text == t.function) return;
    t.function = text;
    t.currentValue = t.optimizedValue = t.error = 0.0;
    // Clearing this flag makes ShowValues leave the row's result fields blank.
    t.functionGiven = 0;
    ShowValues();
  }

  // Equates rows are never mixed with Minimizes or Maximizes rows.
  void TypeChosen(int k, int type) {
    HideTargets();
    OptimizerBlock& b = Block();
    ThatRow& t = b.thatRows[static_cast<std::size_t>(k)];
    t.type = type;
    // A row set to None keeps its function text but loses its results.
    if (type == kThatNone) t.currentValue = t.optimizedValue = t.error = 0.0, t.functionGiven = 0;
    const bool anyEquates = std::any_of(b.thatRows.begin(), b.thatRows.end(), [](auto& r) { return r.type == kThatEquates; });
    // The latest choice wins and None rows stay None. With rows Equates, Equates, None, None,
    // choosing Maximizes in the first turns the second into Maximizes; choosing Equates turns
    // every other active row into Equates. Minimizes and Maximizes may stand side by side, so
    // choosing one leaves the other alone when no row is Equates.
    for (ThatRow& other : b.thatRows) {
      if (other.type == kThatNone) continue;
      if (type == kThatEquates) other.type = kThatEquates;
      else if (type != kThatNone && anyEquates) other.type = type;
    }
    // Other rows may have changed type too, so all the combos are set again from the block.
    for (int r = 0; r < kRows; ++r) Combo(kThatType + r)->setCurrentIndex(b.thatRows[static_cast<std::size_t>(r)].type);
    ShowValues();
    Enable();
  }

  // Called both on closing and before a search, because the search takes its settings from the
  // block and not from the controls. The circuit is marked dirty whether or not anything differs.
  void StoreSettings() {
    OptimizerBlock& b = Block();
    for (int j = 0; j < kOptimizerConstraints; ++j) b.constraints[static_cast<std::size_t>(j)] = Trimmed(Edit(kConstraint + j)->text());
    b.method = stepping_->isChecked() ? kSteppingPowell : kStandardPowell;
    b.updatePlot = update_->isChecked() ? 1 : 0;
    circuit_.SetDirty(1);
  }

  // The Current values go into the circuit; the analysis is compiled again from it, so
  // its next run has them, and the circuit's windows show them.
  void Apply() {
    // A count of zero or less means nothing was written, so the circuit is not marked dirty and
    // the analysis keeps running.
    if (ApplyOptimizedValues(circuit_, kind_) <= 0) return;
    circuit_.SetDirty(1);
    // The restart is left out while a dynamic mode is on, and when the main window has not
    // supplied both links.
    if (LimitsGlobals().g_dynamicMode == kDynamicNone && links_.endAnalysis && links_.startAnalysis) {
      links_.endAnalysis();
      links_.startAnalysis(kind_);
      // A circuit that no longer compiles has no analysis to optimize.
      if (CurrentAnalysis().g_analysisKind != kind_) {
        OnCancel();
        return;
      }
    }
    // Reached with or without a restart, so the changed values are redrawn in the document windows
    // during a dynamic mode too.
    ApplyToAllDocumentWindows(kRedrawInvalidate, nullptr);
  }

  void Optimize() {
    // A second start is refused while one search is in progress.
    if (running_) return;
    StoreSettings();
    for (int k = 0; k < kRows; ++k) ReadFindRow(k);
    // Set before Enable, which reads it to lock the input fields and Close and to turn Stop on.
    running_ = true;
    Enable();
    // The search runs analyses of its own: the user's analysis makes way and comes back.
    if (links_.endAnalysis) links_.endAnalysis();
    const OptimizationSummary summary = RunOptimization(circuit_, kind_);
    if (links_.startAnalysis) links_.startAnalysis(kind_);
    // Cleared before the calls below, so that Enable unlocks the fields again.
    running_ = false;
    ShowTargets();
    ShowValues();
    Enable();
    // A search that ended with another result still shows its numbers, but they cannot be applied.
    FindControl(this, kApply)->setEnabled(summary.result == kMsgOk);
    lastResult = summary.result;
  }

 public:
  MessageId lastResult = kMsgOk;

 private:
  CCTDoc& circuit_;
  CG2DDoc& analysis_;
  // Stays the same while the analysis is ended and started again, so the results return to the
  // block the search began with.
  int kind_;
  // Held by value; either function may be empty, and the calls to it are then skipped.
  OptimizeDialogLinks links_;
  QRadioButton* standard_ = nullptr;
  QRadioButton* stepping_ = nullptr;
  QCheckBox* update_ = nullptr;
  QLineEdit* rms_ = nullptr;
  // True from the start of Optimize until the user's analysis is back; OnCancel and Optimize
  // refuse to act meanwhile.
  bool running_ = false;
};

}  // namespace

// Needs a current circuit and an analysis kind from 0 to kLimitsDc, with no run active or paused.
bool OptimizeCommandEnabled() {
  const int kind = CurrentAnalysis().g_analysisKind;
  return CurrentCircuit().g_currentCircuitDoc && kind >= 0 && kind <= kLimitsDc && !PlotRun().g_runActive &&
         !PlotRun().g_runPaused;
}

void RunOptimizeCommand(QWidget* parent, const OptimizeDialogLinks& links) {
  // Checked again here, so a call that did not come through an enabled menu item has no effect.
  if (!OptimizeCommandEnabled()) return;
  auto* circuit = dynamic_cast<CCTDoc*>(CurrentCircuit().g_currentCircuitDoc);
  if (!circuit) return;
  COptimizeDlg dialog(*circuit, CurrentAnalysis().g_analysisKind, links, parent);
  dialog.DoModal();
}

}  // namespace qv
