/*
 * Puts the Probe, Vertical and Horizontal menus on the main menu bar and runs their commands and
 * dialogs. Menu items carry command ids; opening a menu refreshes their state, and choosing one
 * leads to RunProbeMenuCommand, which checks that state again before acting. Work that changes
 * curves is passed to RunProbeStep as a function, whether it comes from a menu command or from a
 * dialog. The menus are held in one shared ProbeMenus object, whose pointers also tell whether
 * they are inserted.
 */
#include "app/ui/probe_menus.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cctype>
#include <vector>

#include "analysis/ui/expression_edit.h"
#include "app/run_entry.h"
#include "app/run_statistics.h"
#include "app/ui/analysis_modes.h"
#include "circuit/cct_doc.h"
#include "editor/probe_target.h"
#include "core/analysis_kind.h"
#include "platform/control_ids.h"
#include "platform/dialog_ok_cancel.h"
#include "platform/dialog2.h"
#include "platform/main_frame.h"
#include "platform/qt_text.h"
#include "platform/small_dialogs.h"
#include "plot/g2d_doc.h"
#include "plot/probe_commands.h"
#include "plot/probe_curves.h"
#include "plot/run_state.h"

namespace qv {
namespace {

constexpr int kAddExpressionTemplate = 16089;
constexpr int kDeleteCurvesTemplate = 16088;
constexpr int kPowerTemplate = 15800;
constexpr int kSelectNodesTemplate = 16087;
constexpr int kAddExpressionEditId = 3104;

struct ProbeMenus {
  // A QPointer becomes null when its menu is destroyed elsewhere, for example together with the
  // menu bar, so no dangling pointer is left to test or delete.
  QPointer<QMenu> probe, vertical, horizontal;
};
ProbeMenus& Menus() {
  static ProbeMenus menus;
  return menus;
}

// Returns null unless the current circuit has an analysis document that is in probe mode, so
// callers need just one test.
CG2DDoc* CurrentProbeDocument() {
  CCTDoc* circuit = CurrentCircuit().g_currentCircuitDoc;
  if (!circuit || !circuit->analysisDocument) return nullptr;
  CG2DDoc& analysis = AnalysisDocumentOf(*circuit);
  return analysis.probeMode ? &analysis : nullptr;
}

// A paused run still counts as active.
bool RunActive() { return PlotRun().g_runActive || PlotRun().g_runPaused; }

// Relies on the statistics of the last run, so the answer describes that run rather than later
// edits to the circuit.
bool MixedCircuit() {
  const RunStatistics& last = LastRunStatistics();
  return last.analogNodes > 0 && last.digitalNodes > 0;
}

void ShowProbeModePane(int kind) {
  if (MainFrame()) MainFrame()->ShowModeText(ProbeModePaneText(kind));
}

// Turns a flat entry list into a menu with one level of submenus. Id 0 adds a separator, -1 opens
// a submenu that receives the entries after it, and -2 returns to the main menu. The ids 5, -1, 6,
// -2, 7 put 6 in the submenu and 5 and 7 in the main menu.
QMenu* BuildMenu(const char* title, const std::vector<ProbeMenuEntry>& entries, QWidget* parent) {
  auto* menu = new QMenu(title, parent);
  QMenu* target = menu;
  for (const ProbeMenuEntry& entry : entries) {
    if (entry.id == 0) {
      target->addSeparator();
    } else if (entry.id == -1) {
      target = menu->addMenu(Utf8(entry.text));
    } else if (entry.id == -2) {
      target = menu;
    } else {
      QAction* action = target->addAction(Utf8(entry.text));
      action->setData(entry.id);
      // Every command is checkable so that it can show a mark. Choosing such an item flips its
      // mark by itself, and the refresh at the next opening sets it right.
      action->setCheckable(true);
      if (entry.id == kProbeDeleteAllCommand) {
        action->setShortcut(QKeySequence("Ctrl+F9"));
        action->setShortcutContext(Qt::ApplicationShortcut);
      }
      // The id is copied into the handler because entry refers to the caller's list, which may be
      // gone by the time the item is chosen.
      QObject::connect(action, &QAction::triggered, [id = entry.id] { RunProbeMenuCommand(id); });
    }
  }
  // The items show the state of the current analysis each time the menu opens.
  QObject::connect(menu, &QMenu::aboutToShow, [menu] {
    const CG2DDoc* document = CurrentProbeDocument();
    const int kind = CurrentAnalysis().g_analysisKind;
    std::vector<QMenu*> menus{menu};
    // Submenus are appended while the loop runs, so it counts by index; iterators into the vector
    // could become invalid when it grows.
    for (std::size_t i = 0; i < menus.size(); ++i)
      for (QAction* action : menus[i]->actions()) {
        if (action->menu()) {
          menus.push_back(action->menu());
          continue;
        }
        const int id = action->data().toInt();
        // Separators carry no data, which reads as 0, so they are passed over.
        if (id == 0) continue;
        const ProbeCommandState state = ProbeCommandStateOf(document, kind, id, RunActive(), MixedCircuit());
        action->setEnabled(state.enabled);
        action->setChecked(state.checked);
      }
  });
  return menu;
}

// The Add Expression dialog: one expression edit with the expression menu.
class CAddExpressionDlg : public CDialog2 {
 public:
  CAddExpressionDlg(const std::string& initial, QWidget* parent)
      : CDialog2(kAddExpressionTemplate, static_cast<PointValue*>(nullptr), parent), edit_(new CExpressionEdit(Body())) {
    setWindowTitle("Add Expression");
    auto* layout = new QVBoxLayout(Body());
    layout->addWidget(new QLabel("Enter an expression, or click the right mouse button in the edit field.", Body()));
    SetControlId(edit_, kAddExpressionEditId);
    edit_->EnableRecolor();
    edit_->SetText(initial);
    edit_->setMinimumSize(380, 60);
    layout->addWidget(edit_);
    AddOkCancelButtons(*this, layout);
    edit_->setFocus();
  }
  void OnOK() override {
    // The text is copied out before the base class ends the dialog. After a cancel, text stays
    // empty.
    text = edit_->Text();
    CDialog2::OnOK();
  }
  std::string text;

 private:
  CExpressionEdit* edit_;
};

// Strips white space at both ends and keeps it inside: "  V(1) + 2 " becomes "V(1) + 2", and a
// text of blanks becomes empty. The casts matter because isspace is undefined for negative char
// values.
std::string Trimmed(std::string text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
  std::size_t start = 0;
  while (start < text.size() && std::isspace(static_cast<unsigned char>(text[start]))) ++start;
  return text.substr(start);
}

// Whether a part stores energy: capacitors and inductors (and their coupled forms).
bool StoresEnergy(const std::string& partName) {
  // Just the first letter counts, in either case: "l1" gives L and true, "R1" gives false. An
  // empty name is read as a blank and gives false.
  const char c = partName.empty() ? ' ' : static_cast<char>(std::toupper(static_cast<unsigned char>(partName[0])));
  return c == 'C' || c == 'L' || c == 'K';
}

}  // namespace

void InsertProbeMenus(int kind) {
  CMainFrame* frame = MainFrame();
  // A menu that is still present makes this call do nothing. The axis menus are built for one
  // kind, so showing those of another kind takes RemoveProbeMenus first.
  if (!frame || Menus().probe) return;
  QMenuBar* bar = frame->menuBar();
  ProbeMenus& menus = Menus();
  menus.probe = BuildMenu("&Probe", ProbeMenu(), bar);
  menus.vertical = BuildMenu("&Vertical", ProbeAxisMenu(kind, true), bar);
  menus.horizontal = BuildMenu("&Horizontal", ProbeAxisMenu(kind, false), bar);
  // Before the plot's Scope menu, else at the end.
  QAction* before = nullptr;
  // The ampersand that marks a shortcut letter is removed before comparing, so "&Scope" matches as
  // well.
  for (QAction* action : bar->actions())
    if (action->text().remove('&') == "Scope") before = action;
  // Each menu goes in front of the same action, which leaves them in the order Probe, Vertical,
  // Horizontal. A null action makes insertMenu append at the end.
  for (QMenu* menu : {menus.probe.data(), menus.vertical.data(), menus.horizontal.data()}) bar->insertMenu(before, menu);
  ShowProbeModePane(kind);
}

// Deleting a menu also takes its title off the bar, and deleting a null pointer does nothing, so a
// call without menus is harmless.
void RemoveProbeMenus() {
  ProbeMenus& menus = Menus();
  delete menus.probe.data();
  delete menus.vertical.data();
  delete menus.horizontal.data();
  menus = ProbeMenus{};
}

void RunProbeMenuCommand(int id) {
  CG2DDoc* document = CurrentProbeDocument();
  const int kind = CurrentAnalysis().g_analysisKind;
  // Probe commands are handled for kinds 0 to 2 alone.
  if (!document || kind < 0 || kind > 2) return;
  // The state is worked out afresh because it may have changed since the menu last opened, and the
  // Ctrl+F9 shortcut arrives without opening it.
  if (!ProbeCommandStateOf(document, kind, id, RunActive(), MixedCircuit()).enabled) return;
  if (id == kProbeAddCurveCommand) {
    RunAddCurveDialog(*document, kind);
  } else if (id == kProbeDeleteCurvesCommand) {
    RunDeleteCurvesDialog(*document, kind);
  } else {
    RunProbeStep(*document, [&] { return OnProbeCommand(*document, kind, id); });
  }
  ShowProbeModePane(kind);
}

// Asks again until an expression is accepted or the user gives up by cancelling or entering
// blanks. Returns true just when the curve list has grown.
bool RunAddCurveDialog(CG2DDoc& document, int kind) {
  std::string text;
  for (;;) {
    // Each round builds a new dialog and starts it with the trimmed text of the last attempt.
    CAddExpressionDlg dialog(text, MainFrame());
    if (dialog.DoModal() != kIdOk) return false;
    text = Trimmed(dialog.text);
    if (text.empty()) return false;
    const std::size_t before = Probe().curves.size();
    const MessageId result = RunProbeStep(document, [&] { return AddProbeExpressionCurve(document, kind, text); });
    if (result == kMsgOk) return Probe().curves.size() > before;
    // The run reported why; the text comes back to be mended.
  }
}

void RunDeleteCurvesDialog(CG2DDoc& document, int kind) {
  if (Probe().curves.empty()) return;
  CSelectListDlg dialog(kDeleteCurvesTemplate, MainFrame());
  dialog.caption = "Delete Probe plot";
  // Items are added in curve order, so the selected indices can be passed on as curve indices.
  for (const ProbeCurve& curve : Probe().curves) dialog.items.emplace_back(curve.yExpression);
  dialog.flags = 1;
  if (dialog.DoModal() != kIdOk || dialog.selected.empty()) return;
  RunProbeStep(document, [&] { return DeleteProbeCurves(document, kind, dialog.selected); });
}

void RunProbePowerDialog(CG2DDoc& document, int kind, const ProbeTarget& target) {
  const std::string& partName = target.partName;
  const int axis = ProbePowerDialogAxis(kind);
  // A negative axis means there is no power dialog for this kind.
  if (axis < 0) return;
  const std::vector<std::string> entries = ProbePowerEntries(kind, axis, partName, StoresEnergy(partName));
  std::string chosen;
  // A single possibility is taken without asking.
  if (entries.size() == 1) {
    chosen = entries.front();
  } else {
    CSelectListDlg dialog(kPowerTemplate, MainFrame());
    dialog.caption = ProbePowerCaption(kind, axis);
    for (const std::string& entry : entries) dialog.items.emplace_back(entry);
    dialog.flags = 1;
    dialog.initialSelection = 0;
    if (dialog.DoModal() != kIdOk || dialog.selected.empty()) return;
    // The list was filled in the order of entries, so the first selected index picks the matching
    // expression.
    chosen = entries[static_cast<std::size_t>(dialog.selected.front())];
  }
  RunProbeStep(document, [&] { return AddProbeExpressionCurve(document, kind, chosen, axis == 0, target); });
}

void RunSelectNodesDialog(CG2DDoc& document, int kind, CCirDoc& schematic, const CircuitElement& part, bool ctrl) {
  // The rows stay in the same order as the dialog's items, so a selected index leads back to its
  // node.
  const std::vector<ProbeNodeRow> rows = ProbeSelectNodeRows(schematic, part, ProbeLetter(kind));
  if (rows.empty()) return;
  CSelectListDlg dialog(kSelectNodesTemplate, MainFrame());
  dialog.caption = "Select Variables";
  for (const ProbeNodeRow& row : rows) dialog.items.emplace_back(row.text);
  dialog.flags = 1;
  if (dialog.DoModal() != kIdOk || dialog.selected.empty()) return;
  std::vector<ProbeCurve> curves;
  for (int index : dialog.selected) {
    const ProbeNodeRow& row = rows[static_cast<std::size_t>(index)];
    ProbeCurve curve = NewProbeCurve(kind);
    // The node fields are filled in before the expressions, which are derived from the curve
    // passed to them.
    curve.node = row.node;
    curve.nodeName = row.nodeName;
    curve.digital = row.digital;
    curve.xExpression = ProbeXExpression(document, kind, curve);
    // A digital node is plotted as D(name), so a node named CLK gives D(CLK).
    curve.yExpression = row.digital ? "D(" + row.nodeName + ")" : ProbeYExpression(kind, curve);
    curves.push_back(std::move(curve));
  }
  const ProbeSettings& settings = Probe().settings[static_cast<std::size_t>(std::clamp(kind, 0, 2))];
  // In one-curve mode the old curves make way unless ctrl is set. This happens after the dialog is
  // accepted, so a cancel keeps them, and all nodes chosen together are still added.
  if (settings.traceMode == kProbeOneCurve && !ctrl) Probe().curves.clear();
  RunProbeStep(document, [&] { return AddProbeCurves(document, kind, curves); });
}

}  // namespace qv
