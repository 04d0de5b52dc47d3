/*
 * Shows the solver's state in a window of eight rows over three columns and writes edited voltages
 * and currents back through AnalysisLinks(). The dialog keeps no copy of the values: Refresh reads
 * them anew after a scroll or a command that alters them, and an edit is read back after it is
 * stored. OnInitDialog fixes the row count and so the scroll range, which Scroll and Refresh then
 * rely on. One editor exists at a time, held in g_editor, which the open and close functions
 * share.
 */
#include "analysis/ui/state_variables_dialog.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>

#include "analysis/ui/analysis_window_links.h"
#include "analysis/ui/main_window_keys.h"
#include "analysis/ui/quiet_children.h"
#include "core/message_record.h"
#include "core/number_eval.h"
#include "core/report_message.h"
#include "platform/control_ids.h"
#include "platform/file_filters.h"
#include "platform/file_prompts.h"
#include "platform/main_frame.h"
#include "platform/qt_text.h"

namespace qv {
namespace {

constexpr int kScrollBarId = 5401;
constexpr int kTitleId = 5413;
constexpr int kIcQuestion = 13660;
constexpr int kPageStep = 7;

// Set by OpenStateVariablesEditor, cleared by Close and, should the window go another way, by the
// destructor. It does not own the window.
CStateVariablesDlg* g_editor = nullptr;
// At file scope because the base class is given its address: it has to outlive each editor, and so
// the next one can start from the saved position.
PointValue g_editorPosition{-1, -1};

// Read... and Write... ask for the state-variables file in the program's file dialog,
// starting at the circuit's .TOP name; empty on Cancel.
std::string AskStateFile(QWidget* parent, bool save, const std::string& suggested) {
  std::string path = suggested;
  PromptFileName(kStateVariableFilter, !save, parent, {}, path, {}, save ? "Save State Variables" : "Open States Variables");
  return path;
}

// The sign is always written and five decimals are kept, so 5 gives "+5.00000e+00". The longest
// finite results, such as "-1.79769e+308", fit the buffer easily.
std::string Format(double value) {
  char text[40];
  std::snprintf(text, sizeof text, "%+.5e", value);
  return text;
}

}  // namespace

CStateVariablesDlg* StateVariablesEditor() { return g_editor; }

CStateVariablesDlg::CStateVariablesDlg(QWidget* parent) : CDialog2(kStateVariablesCommand, &g_editorPosition, parent) {
  setWindowTitle("State Variables Editor");
  setModal(false);
  auto* layout = new QVBoxLayout(Body());
  title_ = new QLabel(Body());
  SetControlId(title_, kTitleId);
  layout->addWidget(title_);
  auto* columns = new QHBoxLayout;
  // Builds one column and stores its widgets by row. Ids are base plus row, so the voltage edit of
  // row 3 is 203; ShowControlPrompt recognises the edits by these ranges, so the bases and its
  // tests must change together.
  auto group = [&](const char* caption, int groupId, int labelBase, int editBase, std::array<QLabel*, kStateRows>& labels,
                   std::array<QLineEdit*, kStateRows>& edits) {
    auto* box = new QGroupBox(caption, Body());
    SetControlId(box, groupId);
    auto* grid = new QGridLayout(box);
    for (int r = 0; r < kStateRows; ++r) {
      auto* label = new QLabel(box);
      SetControlId(label, labelBase + r);
      label->setMinimumWidth(fontMetrics().horizontalAdvance("XXXXXXXXXX"));
      auto* edit = new QLineEdit(box);
      SetControlId(edit, editBase + r);
      edit->setMinimumWidth(fontMetrics().horizontalAdvance("+0.00000e+000X"));
      grid->addWidget(label, r, 0);
      grid->addWidget(edit, r, 1);
      labels[static_cast<std::size_t>(r)] = label;
      edits[static_cast<std::size_t>(r)] = edit;
    }
    columns->addWidget(box);
  };
  group("Node Voltages", 5407, 100, 200, nodeLabels_, voltages_);
  group("Inductor Currents", 5408, 300, 400, inductorLabels_, currents_);
  group("Node Levels", 5409, 500, 600, levelLabels_, levels_);
  scrollBar_ = new QScrollBar(Qt::Vertical, Body());
  SetControlId(scrollBar_, kScrollBarId);
  scrollBar_->setPageStep(kPageStep);
  columns->addWidget(scrollBar_);
  layout->addLayout(columns);
  // editingFinished comes on Enter and on loss of focus, so leaving a field stores it. The level
  // edits get no handler, as nothing stores them.
  for (int r = 0; r < kStateRows; ++r) {
    connect(voltages_[static_cast<std::size_t>(r)], &QLineEdit::editingFinished, this, [this, r] { VoltageEdited(r); });
    connect(currents_[static_cast<std::size_t>(r)], &QLineEdit::editingFinished, this, [this, r] { CurrentEdited(r); });
  }
  connect(scrollBar_, &QScrollBar::valueChanged, this, [this](int value) { Scroll(value); });
  auto* buttons = new QHBoxLayout;
  struct ButtonText {
    int id;
    const char* text;
  };
  for (const ButtonText& s : {ButtonText{kStateClose, "&Close"}, ButtonText{kStateClear, "Clear"}, ButtonText{kStateRead, "Read..."},
                        ButtonText{kStateWrite, "Write..."}, ButtonText{kStatePrint, "Print"}, ButtonText{kStateInitialConditions, ".IC..."},
                        ButtonText{kIdHelp, "&Help..."}}) {
    auto* button = new QPushButton(s.text, Body());
    SetControlId(button, s.id);
    // Without this, Enter in a value field could also press one of the buttons, since dialog
    // buttons are auto-default in Qt.
    button->setAutoDefault(false);
    const int id = s.id;
    connect(button, &QPushButton::clicked, this, [this, id] { DispatchCommand(id); });
    buttons->addWidget(button);
  }
  layout->addLayout(buttons);
}

CStateVariablesDlg::~CStateVariablesDlg() {
  QuietenChildren(this);
  // Compared with this because Close clears the pointer early: by the time this destructor runs,
  // g_editor may already name a newer editor.
  if (g_editor == this) g_editor = nullptr;
}

void CStateVariablesDlg::OnInitDialog() {
  AnalysisWindowLinks* links = AnalysisLinks();
  rows_ = links ? links->StateRowCount() : 0;
  // The range holds the possible top rows: 20 rows give 0 to 12, and eight or fewer give 0 to 0,
  // in which case the bar is hidden as well.
  scrollBar_->setRange(0, std::max(rows_ - kStateRows, 0));
  scrollBar_->setValue(0);
  scrollBar_->setVisible(rows_ > kStateRows);
  // Grid rows beyond the state are hidden for good: with 5 rows, grid rows 5 to 7 disappear. With
  // eight or more the loop does not run.
  for (int r = rows_; r < kStateRows; ++r) {
    for (QWidget* w : {static_cast<QWidget*>(nodeLabels_[static_cast<std::size_t>(r)]),
                       static_cast<QWidget*>(voltages_[static_cast<std::size_t>(r)]),
                       static_cast<QWidget*>(inductorLabels_[static_cast<std::size_t>(r)]),
                       static_cast<QWidget*>(currents_[static_cast<std::size_t>(r)]),
                       static_cast<QWidget*>(levelLabels_[static_cast<std::size_t>(r)]),
                       static_cast<QWidget*>(levels_[static_cast<std::size_t>(r)])})
      w->hide();
  }
  // In a DC sweep the state is shown only.
  if (links && links->DcSweepAnalysis()) {
    // Read-only does more than stop typing: VoltageEdited and CurrentEdited test it, so a field
    // that merely loses the focus stores nothing either.
    for (int r = 0; r < kStateRows; ++r)
      for (QLineEdit* e : {voltages_[static_cast<std::size_t>(r)], currents_[static_cast<std::size_t>(r)],
                           levels_[static_cast<std::size_t>(r)]})
        e->setReadOnly(true);
    for (int id : {kStateClear, kStateRead, kStateWrite, kStateInitialConditions})
      if (QWidget* b = FindControl(this, id)) b->setEnabled(false);
  }
  Refresh();
  CDialog2::OnInitDialog();
}

void CStateVariablesDlg::Refresh() {
  AnalysisWindowLinks* links = AnalysisLinks();
  if (!links) return;
  // Disabling a field that has the focus can make it report editingFinished. The flag keeps the
  // edit handlers from storing half-refreshed text into the state.
  refreshing_ = true;
  title_->setText(Utf8(links->StateTitle()));
  const std::vector<std::string> nodes = links->StateNodeNames();
  const std::vector<std::string> inductors = links->StateInductorNames();
  for (int r = 0; r < std::min(rows_, kStateRows); ++r) {
    // The links count from 1 and the name vectors from 0. With scroll_ 4, row 2 shows entry 7,
    // whose name is nodes[6].
    const int i = scroll_ + r + 1;
    double value = 0.0;
    // The three columns need not be equally long. Where the link has no such entry, the row's
    // label and value go blank and its edit is disabled; a value without a name keeps its number
    // under an empty label.
    const bool node = links->StateNodeVoltage(i, value);
    nodeLabels_[static_cast<std::size_t>(r)]->setText(node && i <= static_cast<int>(nodes.size()) ? Utf8(nodes[static_cast<std::size_t>(i - 1)]) : QString());
    voltages_[static_cast<std::size_t>(r)]->setText(node ? Utf8(Format(value)) : QString());
    voltages_[static_cast<std::size_t>(r)]->setEnabled(node);
    const bool inductor = links->StateInductorCurrent(i, value);
    inductorLabels_[static_cast<std::size_t>(r)]->setText(
        inductor && i <= static_cast<int>(inductors.size()) ? Utf8(inductors[static_cast<std::size_t>(i - 1)]) : QString());
    currents_[static_cast<std::size_t>(r)]->setText(inductor ? Utf8(Format(value)) : QString());
    currents_[static_cast<std::size_t>(r)]->setEnabled(inductor);
    // The digital simulator keeps no level arrays yet: the level column stays empty.
    levels_[static_cast<std::size_t>(r)]->setEnabled(false);
  }
  refreshing_ = false;
}

void CStateVariablesDlg::Scroll(int position) {
  // Callers may pass any position: with 20 rows, 15 becomes 12 and a negative one becomes 0.
  const int top = std::clamp(position, 0, std::max(rows_ - kStateRows, 0));
  if (top == scroll_) return;
  // Must be set before the scroll bar is moved: setValue signals back into this method, and that
  // inner call ends at the comparison above instead of refreshing a second time.
  scroll_ = top;
  if (scrollBar_->value() != top) scrollBar_->setValue(top);
  Refresh();
}

// Stores the field of a visible row in the solver's state; with scroll_ 8, row 0 is node 9. If the
// link refuses the value, the field keeps the typed text and stateChanged is left as it was.
void CStateVariablesDlg::VoltageEdited(int row) {
  AnalysisWindowLinks* links = AnalysisLinks();
  QLineEdit* edit = voltages_[static_cast<std::size_t>(row)];
  if (refreshing_ || !links || edit->isReadOnly()) return;
  const int node = scroll_ + row + 1;
  double value = EvaluateNumberTextOrZero(edit->text().toStdString().c_str());
  bool changed = false;
  if (!links->SetStateNodeVoltage(node, value, changed)) return;
  // Sticky: one real change keeps it true through later edits that change nothing.
  stateChanged = stateChanged || changed;
  // Read back so that the field shows what the state now holds, in the common format, and not the
  // text as typed.
  links->StateNodeVoltage(node, value);
  edit->setText(Utf8(Format(value)));
}

// The counterpart of VoltageEdited for inductors, with the same guards, 1-based index and
// read-back.
void CStateVariablesDlg::CurrentEdited(int row) {
  AnalysisWindowLinks* links = AnalysisLinks();
  QLineEdit* edit = currents_[static_cast<std::size_t>(row)];
  if (refreshing_ || !links || edit->isReadOnly()) return;
  const int inductor = scroll_ + row + 1;
  double value = EvaluateNumberTextOrZero(edit->text().toStdString().c_str());
  bool changed = false;
  if (!links->SetStateInductorCurrent(inductor, value, changed)) return;
  stateChanged = stateChanged || changed;
  links->StateInductorCurrent(inductor, value);
  edit->setText(Utf8(Format(value)));
}

// Cases that break fall through to the Refresh at the end, because the shown values may be out of
// date; cases that return leave the fields alone. An empty path from the file prompt means Cancel
// and ends the command before anything is touched.
void CStateVariablesDlg::OnCommand(int id) {
  AnalysisWindowLinks* links = AnalysisLinks();
  if (!links) return;
  switch (id) {
    case kStateClose: Close(); return;
    case kStateClear:
      links->ClearState();
      stateChanged = true;
      break;
    case kStateRead: {
      const std::string path = AskStateFile(this, false, links->StateFileName());
      if (path.empty()) return;
      const MessageId r = links->ReadStateFile(path);
      if (r != kMsgOk && !IsSilentMessage(r)) ReportMessage("DE", this, r);
      stateChanged = true;
      break;
    }
    case kStateWrite: {
      const std::string path = AskStateFile(this, true, links->StateFileName());
      if (path.empty()) return;
      const MessageId r = links->WriteStateFile(path);
      if (r != kMsgOk && !IsSilentMessage(r)) ReportMessage("DE", this, r);
      stateChanged = true;
      break;
    }
    case kStatePrint:
      links->PrintState();
      if (QWidget* print = FindControl(this, kStatePrint)) print->setFocus();
      return;
    case kStateInitialConditions:
      // The question defaults to No, and just an explicit Yes adds the statements.
      if (ReportMessage("DSE", this, kStyleYesNoDefaultNo, kIcQuestion) == kButtonYes) links->AppendInitialConditions();
      return;
    default: return;
  }
  Refresh();
}

void CStateVariablesDlg::Close() {
  // Cleared first, so that StateVariablesEditor() no longer hands out a closing window and a new
  // open request makes a fresh one. The position is saved before the window is closed.
  if (g_editor == this) g_editor = nullptr;
  SaveWindowPosition();
  CloseModeless();
}

void CStateVariablesDlg::OnCancel() { Close(); }

void CStateVariablesDlg::ShowControlPrompt(QWidget* control) {
  const int id = ControlId(control);
  // Picks the prompt by column from the edit ids set in the constructor: 405 lies in 400 to 407
  // and gives 5411. Other controls give 0 and go to the base class, as do the edits when the
  // prompt bar is not attached or not shown.
  const int prompt = id >= 200 && id < 208 ? 5410 : id >= 400 && id < 408 ? 5411 : id >= 600 && id < 608 ? 5412 : 0;
  if (prompt && PromptBar().attached && PromptBar().Shown()) {
    PromptBar().ShowPrompt(prompt);
    return;
  }
  CDialog2::ShowControlPrompt(control);
}

void CStateVariablesDlg::keyPressEvent(QKeyEvent* event) {
  // The main window's commands come first; a key that matches none of them gets the dialog's
  // normal handling.
  if (ForwardMainWindowKey(event)) return;
  CDialog2::keyPressEvent(event);
}

void OpenStateVariablesEditor() {
  AnalysisWindowLinks* links = AnalysisLinks();
  // A state without rows opens nothing, so an editor opened here starts with at least one row.
  if (!links || links->StateRowCount() <= 0) return;
  if (g_editor) {
    g_editor->show();
    g_editor->raise();
    g_editor->activateWindow();
    return;
  }
  g_editor = new CStateVariablesDlg(MainFrame());
  g_editor->show();
  // F12 is pressed to type values: the editor takes the keyboard.
  g_editor->activateWindow();
}

void CloseStateVariablesEditor() {
  if (g_editor) g_editor->OnCancel();
}

}  // namespace qv
