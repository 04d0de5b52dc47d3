/*
 * Opens and closes the frame of a 2D analysis plot, puts the analysis menus on the main frame and
 * passes the events of a run to the plot view. InstallHooks fills the hook tables; each run hook
 * then looks up the document's view and does nothing to it when there is none. Menu and tool bar
 * commands find their target at the moment of use, so no view pointer is kept between them.
 * Closing depends on the shared run state: a paused run goes on, an active run is asked to stop,
 * and only without a run is the frame taken down. The placement and plot settings of each analysis
 * kind are kept in the document for the next opening.
 */
#include "plot/ui/analysis_window.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <map>
#include <span>
#include <vector>

#include "circuit/cct_doc.h"
#include "core/run_keyboard.h"
#include "core/string_table.h"
#include "core/undo_list.h"
#include "plot/g2d_doc.h"
#include "plot/plot_object_edit.h"
#include "plot/plot_window_hooks.h"
#include "plot/run_state.h"
#include "plot/ui/g2d_view.h"
#include "plot/ui/plot_commands.h"
#include "plot/run_fault_flags.h"
#include "plot/ui/thumbnail_window.h"
#include "platform/doc_frames.h"
#include "platform/main_frame.h"
#include "platform/window_layer.h"
#include "solver/solver_hooks.h"

namespace qv {
namespace {

using namespace plotcmd;

// The analysis kind is added to this base to get the string of the window title; kMenuTitleBase
// works the same way for the menu title.
constexpr int kWindowTitleBase = 13984;
// Limit used by UsablePlacement; a stored window smaller than this in either direction is not
// restored.
constexpr QSize kSmallestPlotWindow(200, 120);
constexpr const char* kProbeWindowProperty = "probeWindow";  // the frame opened for probe mode
constexpr int kMenuTitleBase = 13980;

// Holds the main program's command function, created at first use and empty until
// InstallPlotWindows sets it.
std::function<void(int)>& MainCommand() {
  static std::function<void(int)> command;
  return command;
}

// The analysis menus on the main frame while a window is open.
struct AnalysisMenus {
  // These pointers turn null by themselves when Qt deletes the menus together with the menu bar,
  // so RemoveAnalysisMenus cannot delete them twice.
  QPointer<QMenu> kind, scope;
};
AnalysisMenus& Menus() {
  static AnalysisMenus menus;
  return menus;
}

CG2DView* CurrentView() {
  auto* doc = dynamic_cast<CG2DDoc*>(CurrentCircuit().g_currentAnalysisDoc);
  // A current analysis document decides alone: when it has no window the result is null and the
  // search below is not tried.
  if (doc) return AnalysisViewOf(*doc);
  // Without a current circuit, the view of the run in progress.
  for (QWidget* widget : QApplication::allWidgets())
    if (auto* view = dynamic_cast<CG2DView*>(widget)) return view;
  return nullptr;
}

// An id of 0 makes a separator. A null text with another id has to be replaced before the item
// reaches AddItems.
struct MenuItem {
  int id;
  const char* text;
};

// A derived plot window on top (Monte Carlo 6, 3D 7, performance 12, FFT 13) takes the
// Scope commands it knows itself; null when the 2D window takes them.
CMDIView* DerivedViewFor(int id) {
  CMDIView* top = GetTopDocumentView();
  if (!top || dynamic_cast<CG2DView*>(top)) return nullptr;
  const bool derived = top->kind == 6 || top->kind == 7 || top->kind == 12 || top->kind == 13;
  // A negative answer means the window does not know the command. A known but disabled command (0)
  // still belongs to the derived window, so it does not fall through to the 2D plot behind it.
  return derived && top->CommandEnabled(id) >= 0 ? top : nullptr;
}

bool DerivedCommandChecked(CMDIView& view, int id) {
  // The installed function is asked first; a negative answer leaves the decision to the three mode
  // commands below.
  if (DerivedSwitchState())
    if (const int state = DerivedSwitchState()(view, id); state >= 0) return state == 1;
  if (id != kSelectMode && id != kScaleMode && id != kCursorMode) return false;
  const int mode = DocumentWindowOf(*view.Document()).modeId;
  // A window whose mode was never set has mode 0, which counts as Select.
  return (mode ? mode : kSelectMode) == id;
}

// Appends to whatever the menu already holds, so a menu can be filled in several calls with
// submenus between them.
void AddItems(QMenu* menu, std::span<const MenuItem> items) {
  for (const MenuItem& item : items) {
    if (item.id == 0) {
      menu->addSeparator();
      continue;
    }
    // Qt draws the text after the tab in the shortcut column and binds no key to it.
    QAction* action = menu->addAction(QString::fromUtf8(item.text));
    // The refresh below reads the id back from here; separators carry no data and read as 0.
    action->setData(item.id);
    // A click flips the mark of a checkable action by itself; the refresh at the next opening sets
    // it from the real state.
    action->setCheckable(true);
    // Only the id is captured. The target is looked up at the click, because windows may have come
    // and gone since the menu was built.
    QObject::connect(action, &QAction::triggered, [id = item.id] {
      // A derived window on top goes first, then the 2D view. Without either, just Run, Exit
      // Analysis and Numeric Output still make sense and go to the main program.
      if (CMDIView* derived = DerivedViewFor(id)) {
        if (derived->CommandEnabled(id) == 1) derived->HandleCommand(id);
      } else if (CG2DView* view = CurrentView()) view->Command(id);
      else if (id == kRun || id == kExitAnalysis || id == kNumericOutput) AnalysisWindowMainCommand(id);
    });
  }
  // States are worked out when the menu opens, so nothing has to notify the menus when a mode, a
  // run or a selection changes.
  QObject::connect(menu, &QMenu::aboutToShow, [menu] {
    CG2DView* view = CurrentView();
    // A std::function, because the lambda calls itself for submenus.
    std::function<void(QMenu*)> refresh = [&](QMenu* m) {
      for (QAction* action : m->actions()) {
        if (action->menu()) {
          refresh(action->menu());
          continue;
        }
        const int id = action->data().toInt();
        if (id == 0) continue;
        if (CMDIView* derived = DerivedViewFor(id)) {
          action->setEnabled(derived->CommandEnabled(id) == 1);
          action->setChecked(DerivedCommandChecked(*derived, id));
          continue;
        }
        // Without a view the item is disabled and unmarked.
        action->setEnabled(view && view->IsCommandEnabled(id));
        action->setChecked(view && view->CommandChecked(id));
        // Undo and Redo name the step they take back or do again.
        if (id == kObjectUndo || id == kObjectRedo) {
          const bool redo = id == kObjectRedo;
          const std::string label = view ? ObjectUndoLabel(view->Doc(), redo) : std::string();
          // The text is rebuilt after setEnabled because it depends on the enabled state as well
          // as on the label.
          action->setText(QString::fromStdString(UndoMenuText(redo, label, action->isEnabled())));
        }
      }
    };
    refresh(menu);
  });
}

// The analysis menus' items; the window's tool bar runs the same commands.
constexpr MenuItem kKindItems[] = {{kRun, "&Run\tF2"},
                                   {kStop, "&Stop\tEsc"},
                                   {kPause, "&Pause\tPause"},
                                   {0, nullptr},
                                   {kNumericOutput, "&Numeric Output\tF5"},
                                   {kPrintValues, "Print &Values\tP"},
                                   {0, nullptr},
                                   {kExitAnalysis, "E&xit Analysis\tF3"}};
// The separator at the end divides these items from the submenus that InsertAnalysisMenus adds
// next.
constexpr MenuItem kScopeItems[] = {{kAutoScale, "&Auto Scale\tF6"},
                                    {kRestoreLimitScales, "Restore Limit Scales\tCtrl+Home"},
                                    {kZoomIn, "Zoom-&In\tCtrl+Num+"},
                                    {kZoomOut, "Zoom-&Out\tCtrl+Num-"},
                                    {0, nullptr},
                                    {kSelectMode, "&Select\tCtrl+E"},
                                    {kScaleMode, "S&cale\tF7"},
                                    {kCursorMode, "&Cursor\tF8"},
                                    {0, nullptr}};
constexpr MenuItem kDrawItems[] = {{kTextMode, "&Text\tCtrl+T"},
                                   {kLineMode, "&Line"},
                                   {kEllipseMode, "&Ellipse"},
                                   {kRectangleMode, "&Rectangle"},
                                   {kDiamondMode, "&Diamond"},
                                   {kHorizontalTagMode, "&Horizontal Tag"},
                                   {kVerticalTagMode, "&Vertical Tag"},
                                   {kPointTagMode, "&Point Tag"},
                                   {kPolygonMode, "Pol&ygon"},
                                   {0, nullptr},
                                   {kChangeObjectColor, "C&olor..."},
                                   {kChangeFont, "&Font..."},
                                   {kEditSelectedObject, "Pr&operties\tEnter"},
                                   {0, nullptr},
                                   {kObjectUndo, "&Undo\tCtrl+Z"},
                                   {kObjectRedo, "Re&do\tCtrl+Y"},
                                   {kObjectCut, "Cu&t\tCtrl+X"},
                                   {kObjectCopy, "&Copy\tCtrl+C"},
                                   {kObjectPaste, "&Paste\tCtrl+V"},
                                   {kObjectDelete, "De&lete\tDel"}};
constexpr MenuItem kViewItems[] = {{18400, "&Data Points"},
                                   {18401, "&Ruler"},
                                   {18402, "&Tokens"},
                                   {18403, "&Horizontal Axis Grids"},
                                   {18404, "&Vertical Axis Grids"},
                                   {18405, "&Minor Log Grids"},
                                   {18406, "&Baseline"},
                                   {kPlusMark, "&Plus Mark"},
                                   {kMinorLogGrids25, "Minor Log Grids &2 5"},
                                   {kLabelAllMinorGrids, "&Label All Minor Grids"},
                                   {kHorizontalCursor, "Horizontal &Cursor"}};
constexpr MenuItem kFunctionItems[] = {{18670, "&Next Simulation Data Point"},
                                       {18671, "Next Interpolated Data Point"},
                                       {18672, "&Peak"},
                                       {18673, "&Valley"},
                                       {18674, "&High"},
                                       {18675, "&Low"},
                                       {18676, "&Inflection"},
                                       {18677, "Global High"},
                                       {18678, "Global Low"},
                                       {kCursorBottom, "Bottom\tAlt+End"},
                                       {kCursorTop, "Top\tAlt+Home"}};
constexpr MenuItem kTrackerItems[] = {{kTrackerCursor, "&Cursor\tCtrl+Shift+C"},
                                      {kTrackerIntercept, "&Intercept\tCtrl+I"},
                                      {kTrackerMouse, "&Mouse\tCtrl+M"},
                                      {kTrackerBranchInfo, "Cursor: Branch Info"}};
// The Label Data Points item's text (null here) names the kind's points.
constexpr MenuItem kScopeTailItems[] = {{0, nullptr},
                                        {kTagLeft, "Tag &Left Cursor\tCtrl+L"},
                                        {kTagRight, "Tag &Right Cursor\tCtrl+R"},
                                        {kTagHorizontal, "Tag &Horizontal\tShift+Ctrl+H"},
                                        {kTagVertical, "Tag &Vertical\tShift+Ctrl+V"},
                                        {kDeleteAllObjects, "Delete All Objects"},
                                        {0, nullptr},
                                        {kGoToX, "Go to &X...\tShift+Ctrl+X"},
                                        {kGoToY, "Go to &Y...\tShift+Ctrl+Y"},
                                        {kGoToPerformance, "Go to &Performance..."},
                                        {kGoToBranch, "Go to Branch..."},
                                        {0, nullptr},
                                        {kNormalizeCursor, "&Normalize at Cursor\tCtrl+N"},
                                        {kNormalizeMinimum, "Normalize at Minimum"},
                                        {kNormalizeMaximum, "Normalize at Maximum"},
                                        {0, nullptr},
                                        {kAlignCursors, "Align Cursors"},
                                        {kKeepCursorsOnSameBranch, "Keep Cursors on Same Branch"},
                                        {kSameYScales, "Same Y Scales for Each Plot Group"},
                                        {kEnableXScaling, "Enable X Scaling"},
                                        {kEnableYScaling, "Enable Y Scaling"},
                                        {kKeepXScalesSame, "Keep X Scales the Same"},
                                        {0, nullptr},
                                        {kLabelBranches, "Label Branches"},
                                        {kLabelDataPoints, nullptr},
                                        {kThumbnail, "Thumb Nail Plot"}};

// Whether the analysis menus hold the command.
bool IsAnalysisMenuCommand(int id) {
  // Spans let tables of different lengths share one list. A table added to the menus must be added
  // here too, or AnalysisBarCommandState answers -1 for its commands.
  for (std::span<const MenuItem> items : {std::span<const MenuItem>(kKindItems), std::span<const MenuItem>(kScopeItems),
                                          std::span<const MenuItem>(kDrawItems), std::span<const MenuItem>(kViewItems),
                                          std::span<const MenuItem>(kFunctionItems), std::span<const MenuItem>(kTrackerItems),
                                          std::span<const MenuItem>(kScopeTailItems)})
    for (const MenuItem& item : items)
      if (item.id != 0 && item.id == id) return true;
  return false;
}

// One set of menus serves the main frame. While it exists the call does nothing, so the titles
// stay those of the kind that inserted it.
void InsertAnalysisMenus(int kind) {
  CMainFrame* frame = MainFrame();
  if (!frame || Menus().kind) return;
  QMenuBar* bar = frame->menuBar();
  const char* title = FindStringText(kMenuTitleBase + kind);
  auto* kindMenu = new QMenu(QString::fromUtf8(title ? title : "&Analysis"), bar);
  AddItems(kindMenu, kKindItems);
  auto* scope = new QMenu("&Scope", bar);
  AddItems(scope, kScopeItems);
  AddItems(scope->addMenu("&Draw"), kDrawItems);
  AddItems(scope->addMenu("&View"), kViewItems);
  AddItems(scope->addMenu("Cursor &Functions"), kFunctionItems);
  AddItems(scope->addMenu("&Trackers"), kTrackerItems);
  // The table is constant, so the item whose text depends on the kind is filled in on a copy:
  // frequency for 1, input sweep for 2 and time for the others.
  std::vector<MenuItem> tail(std::begin(kScopeTailItems), std::end(kScopeTailItems));
  for (MenuItem& item : tail)
    if (item.id == kLabelDataPoints)
      item.text = kind == 1 ? "Label Frequency Points" : kind == 2 ? "Label Input Sweep Points" : "Label Time Points";
  AddItems(scope, tail);
  // After the main frame's Analysis menu.
  QAction* before = nullptr;
  // Finds the entry that follows Analysis, comparing without the mnemonic "&". If there is none,
  // before stays null and Qt appends the menus at the end.
  const QList<QAction*> actions = bar->actions();
  for (int i = 0; i < actions.size(); ++i)
    if (actions[i]->text().remove('&') == "Analysis" && i + 1 < actions.size()) before = actions[i + 1];
  // Both go in front of the same entry, which keeps their order: Analysis, Help becomes Analysis,
  // the kind's menu, Scope, Help.
  bar->insertMenu(before, kindMenu);
  bar->insertMenu(before, scope);
  Menus().kind = kindMenu;
  Menus().scope = scope;
}

// Deleting a menu also takes its entry off the bar and deletes its submenus. Clearing the pointers
// lets InsertAnalysisMenus work again.
void RemoveAnalysisMenus() {
  delete Menus().kind.data();
  delete Menus().scope.data();
  Menus() = AnalysisMenus{};
}

// Closing the frame closes the window and ends the analysis; the document stays.
class FrameCloseFilter : public QObject {
 public:
  // The parent is the watched frame, so the filter lives exactly as long as the frame does.
  explicit FrameCloseFilter(CG2DDoc& document, QObject* parent) : QObject(parent), document_(&document) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Close) return QObject::eventFilter(watched, event);
    // The frame does not get to see the close at all. CloseAnalysisWindow decides later, and may
    // only end a pause or stop the run and leave the frame open.
    event->ignore();
    // Not inside the frame's own close: it is deleted by the close.
    QMetaObject::invokeMethod(
        qApp, [document = document_] { CloseAnalysisWindow(*document, true); }, Qt::QueuedConnection);
    return true;
  }

 private:
  CG2DDoc* document_;
};

// A placement worth restoring: a window left minimized, or squeezed below a size that
// shows a plot (a strip after tiling many windows), opens maximized instead.
bool UsablePlacement(const WindowPlacement& placement) {
  // A length of 0 or less means that no placement was stored for this kind.
  if (placement.length <= 0 || placement.showCommand == kShowMinimized) return false;
  // The normal size does not matter for a maximized window, nor for one that returns to maximized.
  if (placement.showCommand == kShowMaximized || (placement.flags & kPlaceRestoreToMaximized)) return true;
  const RectValue& n = placement.normal;
  // Both limits are inclusive: 200 by 120 is restored, 199 by 120 opens maximized.
  return n.right - n.left >= kSmallestPlotWindow.width() && n.bottom - n.top >= kSmallestPlotWindow.height();
}

// ---- The run's hooks

int RunStarted(CG2DDoc& document) {
  KeepRunFaultFlags keep;
  if (CMainFrame* frame = MainFrame()) frame->UpdateModePane();  // "Wait" while the run goes
  CG2DView* view = AnalysisViewOf(document);
  // Without a window the run goes on with the answer 0.
  return view ? view->OnRunStarted() : 0;
}
void BranchStarted(CG2DDoc& document) {
  KeepRunFaultFlags keep;
  if (CG2DView* view = AnalysisViewOf(document)) view->OnBranchStarted();
}
// Every accepted point: the view's mapping raises no fault flags (it keeps them itself
// where it rescales), so the run pays nothing for keeping them here.
void PointAccepted(CG2DDoc& document) {
  if (CG2DView* view = AnalysisViewOf(document)) view->OnPointAccepted();
}
void BranchEnded(CG2DDoc& document) {
  KeepRunFaultFlags keep;
  if (CG2DView* view = AnalysisViewOf(document)) view->OnBranchEnded();
}
void RunEnded(CG2DDoc& document, MessageId result) {
  KeepRunFaultFlags keep;
  if (CG2DView* view = AnalysisViewOf(document)) view->OnRunEnded(result);
  // The view finishes first, then the mode pane is brought up to date.
  if (CMainFrame* frame = MainFrame()) frame->UpdateModePane();
}
// The analysis is over already, so the window is closed without sending Exit Analysis again.
void AnalysisEnded(CG2DDoc& document) { CloseAnalysisWindow(document, false); }

// Called with true to connect the plot windows to runs and with false to disconnect them.
void InstallHooks(bool install) {
  PlotWindowHooks& h = PlotWindowHookTable();
  RunKeyboardHooks& keys = RunKeyboardHookTable();
  if (install) {
    h.analysisEnded = AnalysisEnded;
    h.runStarted = RunStarted;
    h.branchStarted = BranchStarted;
    h.pointAccepted = PointAccepted;
    h.branchEnded = BranchEnded;
    h.runEnded = RunEnded;
    keys.pauseRun = TogglePause;
    // Flips the document's flag and repaints, so the change shows during a run without waiting for
    // the next redraw.
    keys.togglePrintValues = [](void*) {
      if (CG2DView* view = CurrentView()) {
        view->Doc().printValues = !view->Doc().printValues;
        view->update();
      }
    };
  } else {
    // Empties the whole plot table, including an analysisOpened entry set elsewhere, but only the
    // two keyboard entries filled above.
    h = PlotWindowHooks{};
    keys.pauseRun = nullptr;
    keys.togglePrintValues = nullptr;
  }
}

}  // namespace

// Null is an ordinary result here: the document may have no window, or a main view of another
// class. The const is cast away only because the window functions take a plain CDoc.
CG2DView* AnalysisViewOf(const CG2DDoc& document) {
  CDoc* d = const_cast<CG2DDoc*>(&document);
  if (!HasDocumentWindow(d)) return nullptr;
  return dynamic_cast<CG2DView*>(DocumentWindowOf(*d).mainView);
}

void InstallPlotWindows(std::function<void(int)> mainCommand) {
  // Has to be set before menu commands can reach the main program; until then
  // AnalysisWindowMainCommand drops them.
  MainCommand() = std::move(mainCommand);
  DocumentTemplate analysis;
  analysis.kind = kWindowAnalysis2D;
  // A document of another class gets no view, which OpenAnalysisWindow reports as a failure when
  // it creates the frame.
  analysis.newView = [](CDoc& d) -> CMDIView* {
    auto* doc = dynamic_cast<CG2DDoc*>(&d);
    return doc ? new CG2DView(*doc) : nullptr;
  };
  analysis.flags = kDocPlotObjects | kDocPlotCursors;
  RegisterDocumentTemplate(analysis);
}

// Hands InstallHooks over instead of calling it, so this call alone leaves the hook tables
// untouched.
void RegisterPlotWindowHooks() { AddWindowServiceInstaller(InstallHooks); }

// Returned by reference so that other code can assign the function. It answers 1 for on, 0 for off
// and a negative number when it does not know the command.
std::function<int(const CMDIView& view, int id)>& DerivedSwitchState() {
  static std::function<int(const CMDIView& view, int id)> state;
  return state;
}

// Returns 1 for enabled, 0 for disabled and a negative number for a command the view does not
// take. The view's own answer wins; a 2D plot that gives none is asked through the menu tables.
int AnalysisBarCommandState(CMDIView& view, int id) {
  const int own = view.CommandEnabled(id);
  auto* plot = dynamic_cast<CG2DView*>(&view);
  if (own >= 0 || !plot) return own;
  if (!IsAnalysisMenuCommand(id)) return -1;
  return plot->IsCommandEnabled(id) ? 1 : 0;
}

bool AnalysisBarCommandChecked(CMDIView& view, int id) {
  if (auto* plot = dynamic_cast<CG2DView*>(&view)) return plot->CommandChecked(id);
  return DerivedCommandChecked(view, id);
}

void RunAnalysisBarCommand(CMDIView& view, int id) {
  // The state is checked again here, so a button that was drawn enabled does nothing once its
  // command is disabled.
  const int state = AnalysisBarCommandState(view, id);
  if (state != 1) return;
  auto* plot = dynamic_cast<CG2DView*>(&view);
  // Follows the same split as AnalysisBarCommandState: what the view does not answer for itself
  // goes to the plot's menu commands, the rest to HandleCommand.
  if (plot && view.CommandEnabled(id) < 0) plot->Command(id);
  else view.HandleCommand(id);
}

void AnalysisWindowMainCommand(int command) {
  if (MainCommand()) MainCommand()(command);
}

MessageId OpenAnalysisWindow(CG2DDoc& document, int kind) {
  // Without a main frame there is nothing to show, and that counts as success so the analysis can
  // run without windows.
  if (!MainFrame()) return kMsgOk;
  KeepRunFaultFlags keep;  // what Qt does to show the window is not the next run's fault
  // An open window is only brought to the front; its kind, settings and menus stay as they are.
  if (CG2DView* view = AnalysisViewOf(document)) {
    view->ActivateFrame();
    return kMsgOk;
  }
  document.windowAnalysisKind = kind;
  // A negative kind means none has been chosen yet; a kind already set is kept.
  if (document.analysisKind < 0) document.analysisKind = kind;
  // A kind that no file and no window has set yet starts from the plot window defaults.
  KindPlotSettings& kindSettings = document.kindSettings[static_cast<std::size_t>(std::clamp(kind, 0, 3))];
  // Zero divisions marks settings nobody has filled. The defaults count only once they are
  // published.
  if (kindSettings.plotFlags.xDivisions == 0 && PlotDefaults().published) {
    // Sets the kind's copy and the document's current copy together, so that they agree before the
    // view is created.
    kindSettings.plotFlags = document.plotFlags = PlotDefaults().flags;
    kindSettings.plotColors = document.plotColors = PlotDefaults().colors;
  }
  const char* title = FindStringText(kWindowTitleBase + kind);
  CMDIView* view = CreateFrameAndView(document, title ? title : "Analysis");
  if (!view || !view->Frame()) return kMsgOutOfMemory;
  // Set only after the frame exists, so a failed opening does not leave the circuit pointing to a
  // document without a window.
  CurrentCircuit().g_currentAnalysisView = &document;
  // Drops a close request left from an earlier run, which would otherwise apply to this new
  // window.
  PlotRun().g_closeWindowAfterRun = 0;
  view->Frame()->installEventFilter(new FrameCloseFilter(document, view->Frame()));
  const KindPlotSettings& settings = document.kindSettings[static_cast<std::size_t>(std::clamp(kind, 0, 3))];
  // Probe windows share the area with their schematic: they keep a placement of their own,
  // so the next plain analysis does not open in a probe window's tile.
  const bool probeWindow = document.probeMode != 0;
  // Recorded on the frame because the document's probe mode may have changed by the time the
  // window closes, and the placement must go back where it came from.
  view->Frame()->setProperty(kProbeWindowProperty, probeWindow);
  WindowPlacement placement = probeWindow ? settings.probePlacement : settings.placement;
  if (UsablePlacement(placement)) view->RestorePlacement(placement);
  else view->Frame()->showMaximized();
  view->Frame()->show();
  view->SetMode(kSelectMode);
  view->ActivateFrame();
  view->setFocus();
  InsertAnalysisMenus(kind);
  // Called last, when the view, its mode and the menus are all in place.
  if (PlotWindowHookTable().analysisOpened) PlotWindowHookTable().analysisOpened(document, kind);
  return kMsgOk;
}

// Works in stages: closing during a pause lets the run go on, closing during the run asks it to
// stop, and only a close without a run reaches the part that removes the window. With endAnalysis
// true, that last stage also tells the main program to leave the analysis.
void CloseAnalysisWindow(CG2DDoc& document, bool endAnalysis) {
  CG2DView* view = AnalysisViewOf(document);
  PlotRunState& run = PlotRun();
  if (view && run.g_runPaused) {
    run.g_runPaused = 0;  // the pause ends; the window stays
    return;
  }
  if (view && run.g_runActive) {
    // Noted before the stop is requested, so the wish to close is already known when the run ends.
    run.g_closeWindowAfterRun = 1;
    StopRun();
    return;
  }
  if (view) {
    // The settings array is indexed by kinds 0 to 3, so anything outside is brought into that
    // range.
    const int kind = std::clamp(document.windowAnalysisKind, 0, 3);
    WindowPlacement placement;
    // Placement and probe property must be read while the frame still exists, that is before
    // CloseFrameKeepDocument.
    view->GetFramePlacement(placement);
    KindPlotSettings& settings = document.kindSettings[static_cast<std::size_t>(kind)];
    const bool probeWindow = view->Frame()->property(kProbeWindowProperty).toBool();
    (probeWindow ? settings.probePlacement : settings.placement) = placement;
    document.StoreKindSettings(kind);
    CloseThumbnail();
    RemoveAnalysisMenus();
    // The view and its frame must not be used after this; the document remains and carries the
    // stored settings.
    CloseFrameKeepDocument(&document);
    // Cleared only when it names this document, since another analysis may have become current.
    if (CurrentCircuit().g_currentAnalysisView == &document) CurrentCircuit().g_currentAnalysisView = nullptr;
    // The circuit the analysis was of comes back on top, not the window the area would
    // activate next (another circuit, which the next analysis would then take).
    if (CDoc* circuit = document.circuit; circuit && HasDocumentWindow(circuit))
      if (CMDIView* circuitView = DocumentWindowOf(*circuit).mainView) circuitView->ActivateFrame();
  }
  // Also reached without a window, so an analysis that never had one can be ended. Should the
  // command lead back here through AnalysisEnded, no view is found and endAnalysis is false, so
  // nothing happens twice.
  if (endAnalysis) AnalysisWindowMainCommand(kExitAnalysis);
}

void StopRun() {
  PlotRunState& run = PlotRun();
  // Cleared before the test below, so a waiting TogglePause leaves its loop and the run can get to
  // the stop request.
  run.g_runPaused = 0;
  if (!run.g_runActive) return;
  RequestRunStop();
  // The run's keyboard poll reads the Esc and ends the run after the current branch.
  QWidget* target = MainFrame() ? static_cast<QWidget*>(MainFrame()) : QApplication::activeWindow();
  // Posted, not sent: the key waits in the event queue, and Qt takes ownership of the event
  // object.
  if (target) QApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
}

// The first call stays in the loop below for the whole pause. The second press arrives through
// processEvents as a nested call, clears the flag and returns, and the first call then finds the
// flag at 0 and goes on.
void TogglePause() {
  PlotRunState& run = PlotRun();
  if (run.g_runPaused) {
    run.g_runPaused = 0;
    return;
  }
  if (!run.g_runActive) return;
  // Set before the loop, because the loop, StopRun and CloseAnalysisWindow all use this flag to
  // tell whether the run is held.
  run.g_runPaused = 1;
  if (MainFrame()) MainFrame()->ShowStatusText("Paused: press Pause again to go on, Esc to stop.");
  // The run waits here; the windows go on (the Pause key again, Ctrl+Space or Stop end it).
  while (run.g_runPaused && run.g_runActive)
    QApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents, 50);
  // Reached however the pause ended, whether by the key, a stop, a close or the end of the run, so
  // the pause text does not stay behind.
  if (MainFrame()) MainFrame()->ShowStatusText("");
}

}  // namespace qv
