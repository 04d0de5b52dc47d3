/*
 * Owns the main frame and connects menus, keys and the idle timer to the documents. The actions
 * are made from command tables and lead by number to Command, which checks the command's state
 * again and carries it out. OnIdle runs four times a second, on window changes and when a menu
 * opens; it takes one set of facts and brings the actions, status bar and auto-save in line with
 * it. Analyses pass through StartAnalysis, RunCurrentAnalysis and ExitAnalysis, which share the
 * current circuit and analysis kind. Closing goes through QueryClose, which can refuse and try
 * again once a run has stopped.
 */
#include "app/ui/main_window.h"
#include "app/ui/animate_options_dialog.h"
#include "app/ui/model_library_commands.h"
#include "app/ui/revert_command.h"
#include "app/ui/help_window.h"
#include "app/ui/dynamic_mode_menu.h"
#include "editor/dot_path_commands.h"
#include "app/ui/old_version_command.h"
#include "circuit/component_library_file.h"
#include "circuit/ui/save_as_old_dialog.h"
#include "netlist/ui/limits_editor_dialog.h"
#include "netlist/ui/refresh_models_dialog.h"
#include "app/ui/global_settings_dialog.h"
#include "app/ui/default_properties_sheet.h"
#include "app/ui/preferences_sheet.h"
#include "app/run_value_labels.h"
#include "app/run_warnings.h"
#include "app/ui/analysis_modes.h"
#include "app/ui/probe_menus.h"
#include "app/ui/adjusted_options_offer.h"
#include "plot/probe_commands.h"
#include "app/ui/dynamic_ac_dialog.h"
#include "app/ui/dynamic_dc_dialog.h"
#include "app/ui/view_options_menu.h"
#include "app/dynamic_mode.h"
#include "platform/drawn_icons.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QMdiArea>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QSessionManager>
#include <QPushButton>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>
#include <chrono>
#include <filesystem>
#include <utility>

#include "analysis/numeric_output.h"
#include "app/app_state.h"
#include "core/document_types.h"
#include "app/main_commands.h"
#include "app/preferences.h"
#include "app/run_entry.h"
#include "app/run_statistics.h"
#include "app/settings_file.h"
#include "app/tool_buttons.h"
#include "analysis/ui/analysis_windows.h"
#include "expr/math_errors.h"
#include "perf/ui/derived_window_commands.h"
#include "perf/ui/derived_documents.h"
#include "app/ui/calculation_dialogs.h"
#include "app/ui/document_views.h"
#include "app/ui/window_overlap.h"
#include "app/ui/error_source_view.h"
#include "app/ui/find_in_files_dialog.h"
#include "app/ui/cleanup_dialog.h"
#include "expr/ui/calculator_dialog.h"
#include "editor/ui/text_edit_window.h"
#include "app/ui/file_commands.h"
#include "app/ui/document_window_operations.h"
#include "app/ui/find_component_dialog.h"
#include "libedit/ui/component_editor.h"
#include "libedit/ui/package_editor.h"
#include "libedit/ui/shape_editor.h"
#include "app/ui/info_dialogs.h"
#include "app/ui/monte_carlo_commands.h"
#include "app/ui/optimize_dialog.h"
#include "app/ui/print_commands.h"
#include "app/ui/demo_player.h"
#include "app/ui/stepping_command.h"
#include "app/ui/window_picture_export.h"
#include "app/stepping_choices.h"
#include "circuit/cir_doc.h"
#include "core/analysis_kind.h"
#include "core/clock_text.h"
#include "core/history_list.h"
#include "core/undo_list.h"
#include "filter/ui/filter_sheet.h"
#include "translate/spice_export_settings.h"
#include "translate/ui/spice_export_dialog.h"
#include "translate/ui/ibis_to_spice_dialog.h"
#include "translate/ui/bom_dialog.h"
#include "translate/ui/pcb_netlist_dialog.h"
#include "translate/ui/touchstone_dialog.h"
#include "app/ui/touchstone_command.h"
#include "core/last_error.h"
#include "core/message_record.h"
#include "core/paths.h"
#include "core/report_message.h"
#include "core/string_table.h"
#include "netlist/statements/global_include.h"
#include "platform/dialog2.h"
#include "platform/doc_frames.h"
#include "platform/main_frame.h"
#include "platform/paths_dialog.h"
#include "platform/prompt_status_bar.h"
#include "platform/qt_text.h"
#include "platform/window_hooks.h"
#include "plot/g2d_doc.h"
#include "plot/ui/analysis_window.h"
#include "plot/run_state.h"
#include "solver/newton.h"
#include "solver/solver_hooks.h"

namespace qv {
namespace {

constexpr int kPropertiesCommand = 15678;

namespace fs = std::filesystem;

constexpr MessageId kMsgManualMissing = 14900;
constexpr MessageId kMsgCalculationNeedsText = 14902;
constexpr MessageId kMsgQuit = 14063;
constexpr MessageId kMsgSaveOne = 10173;
constexpr MessageId kMsgAnalysisTitleBase = 13984;  // "Transient Analysis" ... "Distortion Analysis"
constexpr MessageId kMsgAnotherAnalysisWaits = 14903;
constexpr int kStyleYesNo = 4;
constexpr int kStyleYesNoCancel = 3;

// Set by the constructor and cleared by the destructor. Command compares it after its work to
// learn whether the window still exists.
MainWindow* g_instance = nullptr;
// Kept up to date by the clipboard's change signal, so that Facts, which runs at every idle pass,
// need not ask the clipboard.
bool g_clipboardHasText = false;

// A paused run counts as busy too: its code is still on the call stack, so a second run or a close
// has to wait for it.
bool RunBusy() { return PlotRun().g_runActive || PlotRun().g_runPaused; }

// The circuit an analysis window plots (the file commands act on it); other documents
// stand for themselves.
CDoc* CircuitOfAnalysisWindow(CDoc* document) {
  auto* plot = dynamic_cast<CG2DDoc*>(document);
  // A derived window (3D, performance, histogram, FFT) belongs to its analysis's circuit.
  if (auto* derived = dynamic_cast<DerivedWindowDoc*>(document); derived && !plot)
    plot = derived->owner ? derived->owner : DerivedWindowDoc::Source();
  // Without a plot, or with a plot that has no circuit, the document given comes back. A null
  // document gives null.
  return plot && plot->circuit ? static_cast<CDoc*>(plot->circuit) : document;
}

// The steady clock does not jump when the system time is set. Its start is arbitrary, so a value
// is useful just for differences.
double NowSeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// The first schematic or SPICE text frame in z-order.
CMDIFrame* GetTopCircuitFrame() {
  if (!MainFrame()) return nullptr;
  const QList<QMdiSubWindow*> stack = MainFrame()->MdiArea()->subWindowList(QMdiArea::StackingOrder);
  // Qt lists the stack from bottom to top, so walking it backwards meets the topmost window first.
  for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
    auto* frame = dynamic_cast<CMDIFrame*>(*it);
    // The frame's document must still be in the document list; a frame whose document has already
    // left it is passed over.
    if (frame && frame->View() && (frame->kind == kWindowSchematic || frame->kind == kWindowSpiceText) &&
        g_documentList.Contains(frame->View()->Document()))
      return frame;
  }
  return nullptr;
}

// Null when there is no such frame or its document is no circuit. An analysis window on top does
// not hide the circuit behind it, because the frame search skips plots.
CCTDoc* GetActiveCircuitDoc() {
  CMDIFrame* frame = GetTopCircuitFrame();
  return frame ? dynamic_cast<CCTDoc*>(frame->View()->Document()) : nullptr;
}

CTxtView* TopTextView() { return dynamic_cast<CTxtView*>(GetTopDocumentView()); }

}  // namespace

MainWindow* MainWindow::Instance() { return g_instance; }

MainWindow::MainWindow() {
  g_instance = this;
  // The program's icon goes on the application so that every window, the document
  // windows inside the frame as well, shows it instead of the toolkit's own.
  QApplication::setWindowIcon(DrawnIcon("quasivolt"));
  frame_ = new CMainFrame;
  frame_->setObjectName("MainFrame");
  // The menus come first: the tool bars look up their commands with Action, and a command not
  // found there would get a disabled stand-alone button.
  BuildMenus();
  BuildMainToolBars();
  BuildComponentPalettes();
  auto updateClipboard = [] {
    const QMimeData* data = QApplication::clipboard()->mimeData();
    g_clipboardHasText = data && data->hasText();
  };
  connect(QApplication::clipboard(), &QClipboard::dataChanged, this, updateClipboard);
  // The signal reports later changes alone, so the clipboard's content at start is read once by
  // hand.
  updateClipboard();
  // Another window on top changes which commands apply; this brings the menus in line at once
  // instead of at the next timer tick.
  connect(frame_->MdiArea(), &QMdiArea::subWindowActivated, this, [this] { OnIdle(); });
  // The Paths dialog's ".Path..." writes into the circuit on top.
  PathsDialogHooks().writeDotPaths = [](const std::array<bool, 3>& kinds, const std::array<std::string, 3>& lists) {
    if (CCTDoc* circuit = GetActiveCircuitDoc(); circuit && WriteDotPathCommands(*circuit, kinds, lists))
      ApplyToAllDocumentWindows(kRedrawInvalidate | kUpdateSchematic, nullptr);
  };
  // At the session's end nothing is lost: without leave to ask, the modified documents go
  // to their auto-save copies; a Cancel keeps the session from ending.
  connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager& manager) {
    if (!manager.allowsInteraction()) {
      AutoSaveModifiedDocuments();
      return;
    }
    // The frame's close asks about modified documents and may be refused. Permission to interact
    // is handed back after that, when the questions are over.
    if (!EndSession()) manager.cancel();
    manager.release();
  });
  // A display change (size, or another screen) remakes the bars' defaults and images.
  auto watchScreen = [this](QScreen* screen) {
    if (screen) connect(screen, &QScreen::geometryChanged, this, [this] { OnDisplayChange(); });
  };
  watchScreen(QGuiApplication::primaryScreen());
  connect(qApp, &QGuiApplication::primaryScreenChanged, this, [this, watchScreen](QScreen* screen) {
    // The signal of the former primary screen does not cover the new one, so the new screen is
    // watched as well.
    watchScreen(screen);
    OnDisplayChange();
  });
  idle_ = new QTimer(this);
  connect(idle_, &QTimer::timeout, this, [this] { OnIdle(); });
  idle_->start(250);
  // The first auto-save is due one full interval after the start. The clock's arbitrary zero would
  // otherwise make it due at once.
  lastAutoSave = NowSeconds();
}

MainWindow::~MainWindow() {
  // The hook lives outside this object and would stay set after it.
  PathsDialogHooks().writeDotPaths = nullptr;
  if (g_instance == this) g_instance = nullptr;
  // The frame was made without a parent, so it is deleted here; the menus and actions that it owns
  // go with it.
  delete frame_;
}

// Null for a number without an action. Callers have to test the result, since several ask for
// numbers that are not certain to be in the table.
QAction* MainWindow::Action(int id) const {
  const auto found = actions_.find(id);
  return found == actions_.end() ? nullptr : found->second;
}

// A menu number out of range gives null, which BuildMenus takes as the mark of a command that is
// only a key.
QMenu* MainWindow::Menu(int menu) const {
  return menu >= 0 && menu < static_cast<int>(menus_.size()) ? menus_[menu] : nullptr;
}

void MainWindow::BuildMenus() {
  QMenuBar* bar = frame_->menuBar();
  for (int m = 0; m < kMainMenuCount; ++m) {
    QMenu* menu = bar->addMenu(MainMenuTitle(m));
    menu->setToolTipsVisible(true);
    menus_.push_back(menu);
  }
  for (const MainCommand& command : MainCommandTable()) {
    QMenu* menu = Menu(command.menu);
    if (menu && command.separatorBefore) menu->addSeparator();
    // The menu shows the key after the tab whether or not its table applies now; the
    // shortcut itself follows the table (OnIdle).
    auto* action = new QAction(Utf8(command.text), frame_);
    // The key is also stored as a property, because OnIdle empties the shortcut while its table
    // does not apply and later needs the text to put it back.
    const std::string key = MenuKeyText(command.text);
    if (!key.empty()) {
      action->setProperty("key", Utf8(key));
      action->setShortcut(QKeySequence(Utf8(key)));
    }
    action->setToolTip(Utf8(CommandToolTip(command)));
    // The item under the mouse shows its prompt in the status bar (what is missing for a
    // command not built yet).
    const char* missing = command.missing;
    connect(action, &QAction::hovered, this, [this, id = command.id, missing] {
      if (missing) frame_->ShowStatusText(NotBuiltToolTip(missing));
      else frame_->ShowPrompt(id);
    });
    action->setData(command.id);
    action->setCheckable(command.checkable);
    // An action starts greyed and stays so until the first idle pass has judged it by its rule.
    action->setEnabled(false);
    const int id = command.id;
    connect(action, &QAction::triggered, this, [this, id] { Command(id); });
    // A command without a menu entry is only a key: the frame itself holds its action.
    if (menu) menu->addAction(action);
    else frame_->addAction(action);
    actions_[id] = action;
  }
  BuildModeMenu(Menu(kMenuOptions));
  viewMenu_ = BuildViewOptionsMenu(*Menu(kMenuOptions), *this);
  // The File menu's recent files stand before Exit; the Windows menu ends with the list.
  connect(Menu(kMenuFile), &QMenu::aboutToShow, this, [this] { RebuildRecentFiles(Menu(kMenuFile)); });
  connect(Menu(kMenuWindows), &QMenu::aboutToShow, this, [this] { RebuildWindowList(Menu(kMenuWindows)); });
  // The menu is made again each time it opens, so its sub-menus never outlive the
  // libraries they show.
  connect(Menu(kMenuComponent), &QMenu::aboutToShow, this, [this] {
    // The menu is filled before the last used components are brought up to date in it, since
    // filling it makes its entries anew.
    BuildComponentMenu();
    UpdateLastUsedComponents(*Menu(kMenuComponent));
  });
  // Opening a menu brings the states up to date first, as they could otherwise be as old as the
  // last timer tick.
  for (QMenu* menu : menus_) connect(menu, &QMenu::aboutToShow, this, [this] { OnIdle(); });
}

// Options > Mode: the editing modes of the view on top.
void MainWindow::BuildModeMenu(QMenu* options) {
  modeMenu_ = options->addMenu("&Mode");
  modeMenu_->setToolTipsVisible(true);
  for (const ModeCommand& mode : ModeCommandTable()) {
    QAction* action = modeMenu_->addAction(Utf8(mode.text));
    action->setData(mode.id);
    action->setCheckable(true);
    action->setEnabled(false);
    if (mode.missing) action->setToolTip(Utf8(NotBuiltToolTip(mode.missing)));
    const int id = mode.id;
    connect(action, &QAction::triggered, this, [this, id] {
      // The facts are taken again at the click: the action's enabled state dates from the last
      // idle pass, and the top window may have changed since.
      const ModeFacts facts = ModeFactsOfTopView();
      if (!EvaluateModeCommand(id, facts).enabled) return;
      if (CMDIView* view = GetTopDocumentView()) view->SetMode(id);
      // A checkable action flips its own mark when clicked. The idle pass sets the marks of the
      // whole menu to the mode the view is now in.
      OnIdle();
    });
  }
}

ModeFacts MainWindow::ModeFactsOfTopView() const {
  ModeFacts f;
  CMDIView* view = GetTopDocumentView();
  // Without a view the facts keep their defaults, and UpdateModeMenu then greys the whole
  // sub-menu.
  if (!view) return f;
  f.viewKind = view->kind;
  f.pathsDialog = ShowAllPathsOpen();
  f.analysisCurrent = CurrentAnalysis().g_analysisKind != kNoAnalysis;
  f.dynamicMode = RunEntry().dynamicMode;
  // A paused run does not count as executing here, unlike in RunBusy.
  f.runExecuting = PlotRun().g_runActive && !PlotRun().g_runPaused;
  // The commands are collected in a member and not in a local list, so they stay in place after
  // the return, until the next call clears them.
  modeBarCommands_.clear();
  // The modes of the windows that show their kind's bar; the other kinds' windows take
  // their modes below (plots) or have none yet.
  const bool barShown = view->kind == 1 || view->kind == 2 || view->kind == 3;
  if (const WindowBarDefault* bar = barShown ? DefaultWindowBar(view->kind) : nullptr)
    for (const ButtonEntry& entry : bar->entries)
      if (entry.command) modeBarCommands_.push_back(entry.command);
  f.barCommands = modeBarCommands_;
  // A plot window edits in Select, Scale and Cursor mode; without data only in Select.
  if (auto* plot = dynamic_cast<CG2DDoc*>(view->Document())) {
    // Static for the same reason: the array must still exist when the caller evaluates the facts.
    // It replaces whatever the bar lookup put there.
    static const int kPlotModes[] = {kModeSelect, 17576, 17577};
    f.barCommands = kPlotModes;
    f.plotObjects = true;
    f.plotHasData = plot->HasPlotData();
  }
  // A window starts in Select mode before any mode was set.
  const int mode = DocumentWindowOf(*view->Document()).modeId;
  f.mode = mode ? mode : kModeSelect;
  return f;
}

void MainWindow::UpdateModeMenu() {
  const ModeFacts facts = ModeFactsOfTopView();
  // The popup is greyed without a view and in library windows.
  modeMenu_->menuAction()->setEnabled(facts.viewKind != 0 && facts.viewKind != kWindowLibrary);
  for (QAction* action : modeMenu_->actions()) {
    const int id = action->data().toInt();
    const ModeCommand* mode = nullptr;
    for (const ModeCommand& m : ModeCommandTable())
      if (m.id == id) mode = &m;
    const CommandState state = EvaluateModeCommand(id, facts);
    // A mode whose table row names something missing stays greyed even where its rule would allow
    // it.
    const bool enabled = state.enabled && mode && !mode->missing;
    // The state is set on a difference alone, since this runs at each idle pass and mostly finds
    // nothing to change.
    if (action->isEnabled() != enabled) action->setEnabled(enabled);
    if (action->isChecked() != state.checked) action->setChecked(state.checked);
  }
}

void MainWindow::RebuildRecentFiles(QMenu* menu) {
  // The entries of the last opening are taken out first; otherwise the menu would grow by the
  // whole list each time it opens.
  for (QAction* a : recentActions_) {
    menu->removeAction(a);
    delete a;
  }
  recentActions_.clear();
  QAction* exit = Action(cmd::kExit);
  HistoryList& list = RecentFileList();
  std::vector<std::string> names;
  list.FillCombo(names);
  // The entries are greyed while an analysis is on or the path list is open, as opening a document
  // would disturb the circuit in use.
  const bool enabled = CurrentAnalysis().g_analysisKind == kNoAnalysis && !ShowAllPathsOpen();
  for (std::size_t i = 0; i < names.size() && i < 20; ++i) {
    // The number after & is the access key: entry 3 reads "&3 name". From entry 10 on the key is
    // the first digit alone, so 10 to 19 share the 1 with entry 1.
    auto* action = new QAction(QString("&%1 %2").arg(i + 1).arg(Utf8(names[i])), menu);
    action->setEnabled(enabled);
    // The path is copied into the click's function, because the recent list may have changed order
    // by the time it runs.
    const std::string path = names[i];
    connect(action, &QAction::triggered, this, [path] {
      std::string name = path;
      const int type = GetFileDocumentType(name, kTypeForOpen, -1);
      OpenDocumentInWindow(name, type);
    });
    // Each entry goes in directly before Exit, so the entries keep the list's order; the separator
    // added last ends up between them and Exit.
    menu->insertAction(exit, action);
    recentActions_.push_back(action);
  }
  if (!recentActions_.empty()) {
    QAction* separator = new QAction(menu);
    separator->setSeparator(true);
    menu->insertAction(exit, separator);
    recentActions_.push_back(separator);
  }
}

void MainWindow::RebuildWindowList(QMenu* menu) {
  // As with the recent files, the old entries are deleted before new ones are made. The separator
  // is among them, so it does not pile up.
  for (QAction* a : windowActions_) {
    menu->removeAction(a);
    delete a;
  }
  windowActions_.clear();
  QMdiArea* area = frame_->MdiArea();
  const QList<QMdiSubWindow*> windows = area->subWindowList(QMdiArea::StackingOrder);
  if (windows.isEmpty()) return;
  windowActions_.push_back(menu->addSeparator());
  int number = 0;
  for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
    QMdiSubWindow* window = *it;
    // A hidden window takes no number, so the visible ones are numbered without gaps.
    if (!window->isVisible()) continue;
    // Windows 1 to 9 get their own entries. With a tenth visible window the count reaches 10, this
    // entry takes its place and the loop ends; with exactly nine it does not appear.
    if (++number == 10) {
      QAction* more = menu->addAction("More Windows...");
      connect(more, &QAction::triggered, this, [this] { ChooseFromAllWindows(); });
      windowActions_.push_back(more);
      break;
    }
    QAction* action = menu->addAction(QString("&%1 %2").arg(number).arg(window->windowTitle()));
    action->setCheckable(true);
    action->setChecked(window == area->activeSubWindow());
    connect(action, &QAction::triggered, this, [area, window] { area->setActiveSubWindow(window); });
    windowActions_.push_back(action);
  }
}

// "More Windows...": every visible document window in a list; OK activates the chosen one.
void MainWindow::ChooseFromAllWindows() {
  QMdiArea* area = frame_->MdiArea();
  std::vector<QMdiSubWindow*> windows;
  CDialog2 dialog(cmd::kWindowMore, static_cast<PointValue*>(nullptr), frame_);
  dialog.setWindowTitle("Select Window");
  auto* layout = new QVBoxLayout(dialog.Body());
  auto* list = new QListWidget;
  list->setObjectName("WindowList");
  list->setMinimumSize(360, 200);
  // Qt lists the bottom window first. Inserting at the front turns the order round, so the dialog
  // starts with the topmost window and its rows match the vector's indexes.
  for (QMdiSubWindow* window : area->subWindowList(QMdiArea::StackingOrder))
    if (window->isVisible()) windows.insert(windows.begin(), window);
  for (QMdiSubWindow* window : windows) {
    list->addItem(window->windowTitle());
    // The active window's row is selected, so OK without a choice leaves that window active.
    if (window == area->activeSubWindow()) list->setCurrentRow(list->count() - 1);
  }
  layout->addWidget(list);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  AddCommandButton(&dialog, buttons, kIdOk, "OK")->setDefault(true);
  AddCommandButton(&dialog, buttons, kIdCancel, "Cancel");
  layout->addLayout(buttons);
  QObject::connect(list, &QListWidget::itemActivated, &dialog, [&dialog] { dialog.CloseDialog(kIdOk); });
  if (dialog.DoModal() != kIdOk) return;
  // The list belongs to the dialog on the stack, so its row can still be read after DoModal. It is
  // -1 when nothing was selected.
  const int row = list->currentRow();
  // A window closed while the dialog was open is not activated.
  if (row >= 0 && row < static_cast<int>(windows.size()) && area->subWindowList().contains(windows[row]))
    area->setActiveSubWindow(windows[row]);
}

// Edit > Undo and Redo name the step they take back or do again ("&Undo Wire change"),
// or read "Can't Undo" while there is none or the document may not change.
void MainWindow::ShowUndoStepNames(const CommandFacts& facts) {
  for (const bool redo : {false, true}) {
    QAction* action = Action(redo ? cmd::kEditRedo : cmd::kEditUndo);
    if (!action) continue;
    // Taken from the action itself, so OnIdle has to set the enabled states before it calls this
    // method.
    const bool blocked = !action->isEnabled();
    // Without a document that has undo steps the text is made from an empty step name.
    const std::string text = facts.undoDocument ? (redo ? RedoMenuState(*facts.undoDocument, blocked)
                                                        : UndoMenuState(*facts.undoDocument, blocked)).text
                                                : UndoMenuText(redo, std::string(), false);
    const QString shown = QString::fromStdString(text);
    if (action->text() != shown) action->setText(shown);
  }
}

// Collects in one place what the command rules ask about, so that a whole idle pass judges its
// commands by the same moment. It changes nothing; Command calls it again for a fresh answer.
CommandFacts MainWindow::Facts() const {
  CommandFacts f;
  f.analysisActive = CurrentAnalysis().g_analysisKind != kNoAnalysis;
  f.dynamicMode = RunEntry().dynamicMode;
  // Dynamic mode also sets an analysis kind, so it has to be excluded here for the analysis
  // commands to see a normal analysis alone.
  f.analysisMode = f.analysisActive && CurrentCircuit().g_currentCircuitDoc && !f.dynamicMode;
  f.runBusy = RunBusy();
  f.pathsDialog = ShowAllPathsOpen();
  f.circuitFrame = GetTopCircuitFrame() != nullptr;
  // An analysis window counts as its circuit's kind. The file commands then stay usable while a
  // plot is on top, and Command hands them the circuit as well.
  if (CDoc* top = GetTopDocument()) f.topKind = CircuitOfAnalysisWindow(top)->windowKind;
  if (CTxtView* text = TopTextView()) {
    // CommandEnabled answers with a number: 1 means the command can be used now. Command also
    // tests for a negative answer, which means the view leaves the command to others.
    f.textSelection = text->CommandEnabled(cmd::kEditCopy) == 1;
    if (const CTxtEditWnd* editor = text->ActiveEditor()) f.textAny = editor->Editor().GetLength() > 0;
    f.canUndo = UndoStepOf(*text->Document()) != nullptr;
    f.canRedo = RedoStepOf(*text->Document()) != nullptr;
    f.undoDocument = text->Document();
    f.topIsRunningCircuit = f.analysisActive && CurrentCircuit().g_currentCircuitDoc == text->Document();
  }
  if (CMDIView* view = GetTopDocumentView()) {
    f.topHasBox = ViewHasBox(*view);
    f.topExportsWhole = CanExportWholeWindow(*view);
    // View commands are asked of the view itself. For a schematic the text rules are asked of it
    // too, because the text facts above are filled from a text view and say nothing about a
    // schematic's selection.
    for (const MainCommand& command : MainCommandTable())
      if ((command.rule == CommandRule::kViewCommand ||
           (view->kind == kWindowSchematic && (command.rule == CommandRule::kTextEdit || command.rule == CommandRule::kTextPaste ||
                                               command.rule == CommandRule::kTextAny))) &&
          view->CommandEnabled(command.id) == 1)
        f.viewCommands.push_back(command.id);
    // A text view has filled the undo facts already; this does the same for a schematic.
    if (f.topKind == kWindowSchematic && view->Document()) {
      f.canUndo = UndoStepOf(*view->Document()) != nullptr;
      f.canRedo = RedoStepOf(*view->Document()) != nullptr;
      f.undoDocument = view->Document();
      f.topIsRunningCircuit = f.analysisActive && CurrentCircuit().g_currentCircuitDoc == view->Document();
    }
  }
  f.clipboardText = g_clipboardHasText;
  f.statusBarShown = frame_->StatusBar() && frame_->StatusBar()->isVisible();
  // One visible bar is enough for the main tool bar command to count as checked.
  for (QToolBar* bar : bars_) f.mainBarVisible = f.mainBarVisible || bar->isVisible();
  return f;
}

// A command's state from its rule and the facts of the moment.
CommandState MainWindow::StateOf(const MainCommand& command, const CommandFacts& facts) const {
  // The rule decides whether the command is enabled. The lines below replace just the check mark,
  // for commands whose mark depends on an open window, a mode or the schematic's display settings.
  CommandState state = EvaluateCommand(command, facts);
  if (command.id == kCalculatorCommand) state.checked = CalculatorWindow() != nullptr;
  if (command.id == kDynamicAcCommand || command.id == kDynamicDcCommand) state.checked = DynamicModeOn(command.id);
  if (command.rule == CommandRule::kViewCommand && command.checkable)
    if (CMDIView* view = GetTopDocumentView(); view && view->kind == kWindowSchematic)
      if (auto* schematic = dynamic_cast<CCirDoc*>(view->Document())) state.checked = ValueDisplayChecked(*schematic, command.id);
  return state;
}

// Order matters here. The rules set each action first, then the narrower checks take some away
// again, then the undo names and the other readouts follow the result. It must tolerate having no
// document, as it also runs when the last window has closed.
void MainWindow::OnIdle() {
  const CommandFacts facts = Facts();
  // The path list keeps its circuit compiled: the menus wait while it is open.
  for (QMenu* menu : menus_)
    if (menu && menu->menuAction()->isEnabled() == facts.pathsDialog) menu->menuAction()->setEnabled(!facts.pathsDialog);
  for (const MainCommand& command : MainCommandTable()) {
    QAction* action = Action(command.id);
    if (!action) continue;
    // The same method decides in Command, so a greyed entry and a refused command follow the same
    // rule.
    const CommandState state = StateOf(command, facts);
    if (action->isEnabled() != state.enabled) action->setEnabled(state.enabled);
    if (action->isCheckable() && action->isChecked() != state.checked) action->setChecked(state.checked);
    // A key is taken away while its accelerator table does not apply. Qt runs neither of two
    // enabled actions that hold the same key in the same window, so a key that different tables
    // share has to belong to one of them at a time.
    if (const QVariant key = action->property("key"); key.isValid()) {
      const QKeySequence wanted = AcceleratorTableApplies(AcceleratorTableOf(command.id), facts)
                                      ? QKeySequence(key.toString())
                                      : QKeySequence();
      if (action->shortcut() != wanted) action->setShortcut(wanted);
    }
  }
  ShowUndoStepNames(facts);
  // The analysis set-up windows follow the analysis; their commands ask them.
  UpdateAnalysisWindows();
  // The table's rule knows the facts alone; the analysis windows know whether their command can
  // work now. This check can grey an action the rule allowed but does not enable one.
  for (int id : {16071, 17176, 17179, 5400, 18700})
    if (QAction* action = Action(id); action && action->isEnabled() && !AnalysisWindowCommandEnabled(id))
      action->setEnabled(false);
  // The one place where an action is enabled against its rule: in a dynamic mode the command opens
  // that mode's own dialog, which Command handles before its state check.
  if (QAction* action = Action(16071);
      action && !action->isEnabled() && (DynamicModeOn(kDynamicAcCommand) || DynamicModeOn(kDynamicDcCommand)))
    action->setEnabled(true);
  if (QAction* action = Action(kOptimizeCommand); action && action->isEnabled() && !OptimizeCommandEnabled())
    action->setEnabled(false);
  if (QAction* action = Action(17155); action && action->isEnabled() && !MonteCarloOptionsEnabled())
    action->setEnabled(false);
  if (QAction* action = Action(17166); action && action->isEnabled() && !MonteCarloStatisticsEnabled())
    action->setEnabled(false);
  if (QAction* action = Action(kAnimateOptionsCommand); action && action->isEnabled() && !AnimateOptionsEnabled())
    action->setEnabled(false);
  // The derived windows have two sets of commands, one to add a window and, below, one to delete
  // windows; each set asks its own question.
  for (int id : {14570, 17154, 14650, 14600})
    if (QAction* action = Action(id); action && action->isEnabled() && !DerivedWindowCommandEnabled(id))
      action->setEnabled(false);
  for (int id : {14572, 17181, 14651, 14602})
    if (QAction* action = Action(id); action && action->isEnabled() && !DeleteDerivedWindowsEnabled(id))
      action->setEnabled(false);
  // Revert needs a file to go back to.
  if (QAction* action = Action(kRevertCommand); action && action->isEnabled()) {
    CMDIView* top = GetTopDocumentView();
    // Null for a document that is not kept in a file, and Revert is then greyed as well.
    const auto* io = top ? dynamic_cast<const CIODoc*>(top->Document()) : nullptr;
    if (!io || !CanRevert(*io)) action->setEnabled(false);
  }
  // The running circuit's text is read-only while its analysis is on.
  for (CDoc* d = g_documentList.head; d; d = d->docNext)
    if (CTxtView* view = TextViewOf(d))
      view->SetReadOnly(facts.analysisActive && CurrentCircuit().g_currentCircuitDoc == d);
  if (CMDIView* top = GetTopDocumentView()) UpdateWindowToolBar(*top);
  SyncDynamicModeMenu(*this);
  UpdateModeMenu();
  if (viewMenu_) UpdateViewOptionsMenu(*viewMenu_);
  UpdateStatusReadout();
  // Auto-save has no timer of its own; it rides on the idle pass and decides for itself whether it
  // is due.
  AutoSaveCheck();
}

void MainWindow::UpdateStatusReadout() {
  CPromptStatusBar* bar = frame_->StatusBar();
  // Nothing is written when there is no status bar, tracking is switched off in the preferences or
  // the line option is off.
  if (!bar || !Preferences().statusBarTrack || !frame_->lineOption) return;
  const int pane = bar->PaneIndex(kPaneLine);
  if (pane < 0) return;
  std::string text;
  if (CTxtView* view = TopTextView())
    text = "Ln " + std::to_string(view->CaretLine()) + ",Col " + std::to_string(view->CaretColumn());
  else if (CMDIView* view = GetTopDocumentView())
    text = view->LineReadout();
  // The pane is written when the text differs. With no window open the text is empty, which clears
  // the last position.
  if (bar->PaneText(pane) != text) bar->SetPaneText(pane, text);
}

void MainWindow::AutoSaveCheck() {
  const PreferenceState& p = Preferences();
  // Nothing is saved during a demo or while a modal dialog is open. The dialog is looked for in
  // two ways: by the program's own depth count and by asking Qt.
  if (!p.autoSave || DemoPlaying() || Windows().g_modalDepth || QApplication::activeModalWidget()) return;
  // No auto-save while a run or an analysis is on. These early returns leave lastAutoSave alone,
  // so a save that came due meanwhile is made at the first idle pass after the analysis ends.
  if ((RunBusy() && !PlotRun().g_runPaused) || CurrentAnalysis().g_analysisKind != kNoAnalysis) return;
  const double now = NowSeconds();
  // The cast drops the fraction. With 10 minutes set, 599 seconds give 9 and wait, while 600 give
  // 10 and save.
  if (static_cast<long long>((now - lastAutoSave) / 60) < p.autoSaveMinutes) return;
  AutoSaveModifiedDocuments();
  lastAutoSave = now;
}

// One analysis at a time: asked for again, the open one comes forward; another one waits
// until it ends, and the status bar says so (the menu entry and its key stay, so they can).
static bool AnalysisAlreadyOn(int kind, bool probe) {
  // The result true means that the request has been dealt with and the caller must not start
  // anything; false means the way is free.
  const int current = CurrentAnalysis().g_analysisKind;
  CCTDoc* circuit = CurrentCircuit().g_currentCircuitDoc;
  // A dynamic mode does not count as an analysis that is on, so callers leave it first.
  if (current == kNoAnalysis || !circuit || RunEntry().dynamicMode) return false;
  CG2DDoc& analysis = AnalysisDocumentOf(*circuit);
  const bool probing = analysis.probeMode != 0;
  // The open analysis comes forward when the kind, the probe choice and the circuit on top are all
  // the same. The same kind asked for from another circuit gets the waiting message.
  if (kind == current && probe == probing && GetActiveCircuitDoc() == circuit) {
    OpenAnalysisWindow(analysis, current);
    return true;
  }
  // The titles stand in the string table in the order of the analysis kinds, so the kind is added
  // to the first number: kind 2 reads 13986.
  const char* title = FindStringText(kMsgAnalysisTitleBase + current);
  const char* format = FindStringText(kMsgAnotherAnalysisWaits);
  const std::string name = fs::path(circuit->PathName()).filename().string();
  char text[400];
  // The format takes the title first and the file name second; a plain "%s %s" stands in when the
  // table has none. snprintf cuts a long file name so that the text fits the buffer with its end
  // mark.
  std::snprintf(text, sizeof text, format ? format : "%s %s", title ? title : "", name.c_str());
  if (MainFrame()) MainFrame()->ShowStatusText(text);
  return true;
}

// Carries out a command by number, whichever menu, key or tool button it came from. Whatever the
// branches below do, the method ends with an idle pass if the window still stands.
void MainWindow::Command(int id) {
  // Limits (F9) in a dynamic mode is the mode's own dialog.
  if (id == 16071 && (DynamicModeOn(kDynamicAcCommand) || DynamicModeOn(kDynamicDcCommand))) {
    if (DynamicModeOn(kDynamicAcCommand)) RunDynamicAcLimitsDialog(GetActiveCircuitDoc(), frame_);
    else RunDynamicDcLimitsDialog(GetActiveCircuitDoc(), frame_);
    return;
  }
  // The state is worked out afresh, since the action may not have been updated since the last
  // change. A number without a row in the table skips the check and goes on to the switch.
  if (const MainCommand* command = FindMainCommand(id)) {
    if (!StateOf(*command, Facts()).enabled) return;
  }
  CMDIView* view = GetTopDocumentView();
  // For an analysis window this is the circuit it plots, so Save there writes the circuit. It is
  // null without a view or for a document that is not kept in a file, and the cases below test for
  // that.
  auto* document = view ? dynamic_cast<CIODoc*>(CircuitOfAnalysisWindow(view->Document())) : nullptr;
  switch (id) {
    case cmd::kFileNew: OnFileNew(frame_); break;
    case cmd::kFileOpen: OnFileOpen(frame_); break;
    case cmd::kPaths: {
      CPathsDlg dialog(frame_);
      dialog.DoModal();
      break;
    }
    case cmd::kFileSave:
    case cmd::kFileSaveAs:
      if (document) SaveDocumentWithDialog(*document, frame_, id == cmd::kFileSaveAs);
      break;
    case cmd::kFileClose: CloseTopDocument(); break;
    case cmd::kExit: frame_->close(); break;
    case cmd::kEditUndo:
    case cmd::kEditRedo:
      // A view that answers zero or more does its own undo, as an editor does with its text. A
      // negative answer leaves the step to the document's undo list.
      if (view && view->CommandEnabled(id) >= 0) {
        view->HandleCommand(id);
      } else if (document) {
        const bool done = id == cmd::kEditUndo ? UndoLastStep(*document) : RedoNextStep(*document);
        if (done && view->kind == kWindowSchematic) view->UpdateView(56);
      }
      break;
    case cmd::kEditCut: if (view) view->Cut(true); break;
    case cmd::kEditCopy: if (view) view->Copy(); break;
    case cmd::kEditPaste: if (view) view->Paste(); break;
    case cmd::kEditClear: if (view) view->Clear(); break;
    case cmd::kEditSelectAll: if (view) view->SelectAll(); break;
    case kCopyVisibleBitmap:
    case kCopyBoxBitmap:
      if (view) CopyVisibleWindow(*view, id == kCopyBoxBitmap);
      break;
    case kCopyWholeWindowWmf:
    case kCopyWholeWindowEmf:
      if (view) CopyWholeWindow(*view);
      break;
    case kCopyWholeWindowFile: if (view) SaveWholeWindowPicture(*view, frame_); break;
    case kPrintCommand: if (view) PrintView(*view, frame_); break;
    case kPrintPreviewCommand: if (view) PreviewView(*view, frame_); break;
    case kPrintWindowImageCommand:
      PrintWindowImage(QApplication::activeWindow() ? QApplication::activeWindow() : static_cast<QWidget*>(frame_));
      break;
    case kPrintSetupCommand: PrintSetup(frame_); break;
    case cmd::kCascade: frame_->MdiArea()->cascadeSubWindows(); break;
    case cmd::kTileHorizontal:
    // Both tile commands use the one arrangement that the MDI area offers.
    case cmd::kTileVertical: frame_->MdiArea()->tileSubWindows(); break;
    case cmd::kMaximize: if (view && view->Frame()) view->Frame()->showMaximized(); break;
    case cmd::kStatusBar: frame_->ToggleStatusBar(); break;
    case cmd::kMainToolBar: ToggleMainToolBars(); break;
    case cmd::kDefaultMainToolBar:
      ResetMainButtonList(frame_->screen() ? frame_->screen()->geometry().width() : 1024);
      // ApplyMainToolBars shows a bar only when its "wanted" property is set, so bars the user had
      // hidden are marked again before the refresh.
      for (QToolBar* bar : bars_) bar->setProperty("wanted", true);
      RefreshComponentBars();
      break;
    case cmd::kUserDefinitions: OpenUserDefinitions(); break;
    case kFindComponentCommand: FindComponentDialog(frame_, true); break;
    case kComponentEditorCommand:
      ShowComponentEditor(frame_, [](const std::string& path) {
        std::string name = path;
        OpenDocumentInWindow(name, GetFileDocumentType(name, kTypeForOpen, -1));
      });
      // Components may have moved, gone or changed: the menus, palettes and schematics follow.
      BuildComponentMenu();
      RefreshComponentBars();
      ApplyToAllDocumentWindows(kRefreshSchematic | kUpdateSchematic, nullptr);
      break;
    case kPackageEditorCommand:
      ShowPackageEditor(frame_, [](QWidget* parent, const std::string& start) {
        return FindComponentDialog(parent, false, start.empty() ? nullptr : start.c_str());
      });
      break;
    case kShapeEditorCommand:
      OpenShapeEditor(frame_);
      RefreshComponentBars();
      ApplyToAllDocumentWindows(kRefreshSchematic | kUpdateSchematic, nullptr);
      break;
    case cmd::kTransient:
    case cmd::kAc:
    case cmd::kDc:
    case cmd::kDistortion: StartAnalysis(AnalysisKindOfCommand(id)); break;
    // Space in a probed circuit's plot trades voltage and current as it does on the schematic.
    case kProbeToggleVoltageCurrent: RunProbeMenuCommand(id); break;
    case 17623: case 17624: case 17625:
      LeaveDynamicMode();
      // The three commands follow each other in the order of the analysis kinds: 17623 gives 0,
      // 17624 gives 1 and 17625 gives 2. Dynamic mode is left first, as the check would otherwise
      // answer false for it.
      if (!AnalysisAlreadyOn(id - 17623, true)) StartProbeCommand(GetActiveCircuitDoc(), id);
      break;
    case kDynamicAcCommand: case kDynamicDcCommand: DynamicModeCommand(id); break;
    case cmd::kRun: RunCurrentAnalysis(); break;
    case kTransferFunctionCommand:
    case kSensitivityCommand:
      LeaveDynamicMode();
      if (CCTDoc* circuit = GetActiveCircuitDoc()) {
        if (circuit->windowKind == kWindowSchematic) {
          // These two calculations work on a text circuit; a schematic on top is named in a
          // message and nothing is run.
          ReportMessage("E", kMsgCalculationNeedsText, circuit->PathName().c_str());
          break;
        }
        if (id == kTransferFunctionCommand) RunTransferFunctionDialog(*circuit, frame_);
        else RunSensitivityDialog(*circuit, frame_);
      }
      break;
    case kSpiceExportCommand:
      if (CCTDoc* circuit = GetActiveCircuitDoc(); circuit && circuit->windowKind == kWindowSchematic)
        if (RunSpiceExportCommand(*circuit, frame_)) {
          // The written text opens in a SPICE text window that reads it in the export's dialect.
          std::string path = SpiceExport().outputPath;
          if (auto* text = dynamic_cast<CCTDoc*>(OpenWrittenFileInWindow(path, GetFileDocumentType(path, kTypeForOpen, -1))))
            text->spiceDialect = SpiceExport().dialect;
        }
      break;
    case kBillOfMaterialsCommand:
      if (auto* circuit = dynamic_cast<CCirDoc*>(GetActiveCircuitDoc()); circuit && circuit->windowKind == kWindowSchematic) {
        BomCommandResult report = RunBillOfMaterialsCommand(*circuit, frame_);
        if (report.viewReport) OpenWrittenFileInWindow(report.reportPath, GetFileDocumentType(report.reportPath, kTypeForOpen, -1));
      }
      break;
    case kPcbNetlistCommand:
      if (CCTDoc* circuit = GetActiveCircuitDoc(); circuit && circuit->windowKind == kWindowSchematic) {
        const PcbCommandResult board = RunPcbNetlistCommand(*circuit, frame_);
        // The error file opens before the netlist. An empty path means that there is no such file
        // to show.
        for (std::string path : {board.errorPath, board.netlistPath})
          if (!path.empty()) OpenWrittenFileInWindow(path, GetFileDocumentType(path, kTypeForOpen, -1));
      }
      break;
    case kTouchstoneCommand:
      // The view itself is asked once more whether it can take the conversion, because this works
      // on the text in the window and not on the circuit.
      if (auto* text = dynamic_cast<CTxtView*>(view); text && text->CommandEnabled(id) == 1) RunTouchstoneConversion(*text, frame_);
      break;
    case kIbisToSpiceCommand:
      LeaveDynamicMode();
      if (std::string path = RunIbisToSpiceCommand(frame_); !path.empty())
        OpenWrittenFileInWindow(path, GetFileDocumentType(path, kTypeForOpen, -1));
      break;
    case cmd::kActiveFilters:
    case cmd::kPassiveFilters:
      LeaveDynamicMode();
      RunFilterDesigner(id == cmd::kActiveFilters, frame_);
      break;
    case kCheckLibraryCommand:
    case kSpiceTextToLibraryCommand:
    case kLimitsEditorCommand:
    case kRefreshModelsCommand: RunModelLibraryCommand(id, GetActiveCircuitDoc(), frame_); break;
    case kRevertCommand: if (document) RevertDocument(*document); break;
    case kSaveAsOldCommand:
      if (auto* schematic = dynamic_cast<CCirDoc*>(GetActiveCircuitDoc())) RunSaveAsOldVersion(*schematic, frame_);
      break;
    case cmd::kNumericOutput:
      // True means that a derived window dealt with the command, and an empty path then means
      // there is no file to show. On false the numeric output of the analysis is shown instead.
      if (std::string path; RunDerivedNumericOutput(view, frame_, path)) {
        if (!path.empty()) ShowTextFile(path);
      } else {
        ShowNumericOutput();
      }
      break;
    case cmd::kExitAnalysis: ExitAnalysis(); break;
    case cmd::kAbout: ShowAboutBox(frame_); break;
    case kCalculatorCommand: ShowCalculator(frame_); break;
    case 17304:  // Overlap
      if (CCTDoc* circuit = CurrentCircuit().g_currentCircuitDoc) OverlapAnalysisWindows(*frame_->MdiArea(), *circuit);
      break;
    case 17151:  // F4, Analysis Window
      if (CCTDoc* circuit = CurrentCircuit().g_currentCircuitDoc)
        OpenAnalysisWindow(AnalysisDocumentOf(*circuit), CurrentAnalysis().g_analysisKind);
      break;
    case kFindInFilesCommand: RunFindInFilesDialog(frame_); break;
    case kCleanupCommand: RunCleanupDialog(frame_); break;
    // The sheet gets a function to call so that the menu images can follow the preference without
    // the sheet knowing this class.
    case kPreferencesCommand: RunPreferencesSheet(frame_, [this] { SetMenuBitmaps(); }); break;
    case kGlobalSettingsCommand: RunGlobalSettingsDialog(frame_, GetActiveCircuitDoc()); break;
    case kDefaultPropertiesCommand: RunDefaultPropertiesSheet(frame_); break;
    case 16071: case 17176: case 17179: case 5400: case 18700: case 16070: RunAnalysisWindowCommand(id); break;
    case 18100: RunSteppingCommand(frame_); break;
    case 17155: RunMonteCarloOptionsCommand(frame_); break;
    case kOptimizeCommand: {
      OptimizeDialogLinks links;
      // The optimizer runs the analysis through these two links, so ending and starting it take
      // the same path as the user's own commands.
      links.endAnalysis = [this] { ExitAnalysis(); };
      // The optimized circuit's analysis comes back, whatever window is on top now.
      CCTDoc* optimized = dynamic_cast<CCTDoc*>(CurrentCircuit().g_currentCircuitDoc);
      links.startAnalysis = [this, optimized](int kind) { StartAnalysis(kind, optimized); };
      RunOptimizeCommand(frame_, links);
      break;
    }
    case 17166: RunMonteCarloStatisticsCommand(frame_); break;
    case kAnimateOptionsCommand: RunAnimateOptionsCommand(frame_); break;
    case 14570: case 17154: case 14650: case 14600: AddDerivedWindow(id, frame_); break;
    case 14572: case 17181: case 14651: case 14602: DeleteDerivedWindows(id); break;
    case 17102:
      for (std::string path : RunLoadMonteCarloFileCommand(frame_))
        OpenDocumentInWindow(path, GetFileDocumentType(path, kTypeForOpen, -1));
      break;
    case cmd::kTipOfTheDay: ShowTipDialog(frame_); break;
    case cmd::kStatistics: ShowStatisticsDialog(frame_); break;
    case kDemoMessageCommand: ShowDemoMessageBox(); break;
    case cmd::kUsersGuide: OpenManual("UG.PDF"); break;
    case cmd::kReferenceManual: OpenManual("RM.PDF"); break;
    case cmd::kHelpContents: ShowHelpContents(); break;
    case cmd::kHelpSearch: ShowHelpIndex(); break;
    case cmd::kProductSupport:
    case cmd::kNewFeatures: ShowHelpTopic(id); break;
    default:
      // The demo commands form a range of numbers instead of single cases. What is left goes to
      // the view, provided the table marks it as a view command or it is Properties.
      if (id >= kFirstDemoCommand && id <= kLastDemoCommand) {
        StartDemo(id);
        break;
      }
      // Properties (F10) belongs to the active window's view.
      if (const MainCommand* command = FindMainCommand(id);
          command && (command->rule == CommandRule::kViewCommand || id == kPropertiesCommand) && view)
        view->HandleCommand(id);
      break;
  }
  // A command such as Exit may have closed or destroyed the window. The global pointer is compared
  // first, so closing_ is not read from an object that is gone.
  if (g_instance == this && !closing_) OnIdle();
}

// The analysis commands: leave dynamic mode, save the settings, start the analysis of the
// active circuit; it then waits for Run (F2).
void MainWindow::StartAnalysis(int kind, CCTDoc* circuit) {
  LeaveDynamicMode();
  if (AnalysisAlreadyOn(kind, false)) return;
  SaveSettings();
  if (!circuit) circuit = GetActiveCircuitDoc();
  // The kind is tested again because AnalysisAlreadyOn also answers false when an analysis is on
  // without a current circuit.
  if (!circuit || CurrentAnalysis().g_analysisKind != kNoAnalysis) return;
  EndProbeOfCircuit(circuit);  // a probe analysis that ended with its window
  // On failure no window is opened; the place of the recorded error is shown instead.
  if (RunAnalysis(*circuit, kind, false) != kMsgOk) {
    ShowRecordedErrorSource(*circuit);
    return;
  }
  // The analysis window opens with the analysis (it closes when the analysis ends), and
  // the limits window (with the watch window when it was open) beside it.
  if (CurrentAnalysis().g_analysisKind == kind) OpenAnalysisWindow(AnalysisDocumentOf(*circuit), kind);
  // The kind is read again after the window has opened, and the set-up windows follow only if an
  // analysis is still on.
  if (CurrentAnalysis().g_analysisKind != kNoAnalysis) AnalysisStarted();
}

void MainWindow::RunCurrentAnalysis() {
  CCTDoc* circuit = CurrentCircuit().g_currentCircuitDoc;
  const int kind = CurrentAnalysis().g_analysisKind;
  // A paused run counts as busy, so Run does not start a second one on top of it.
  if (!circuit || kind == kNoAnalysis || RunBusy()) return;
  CG2DDoc& analysis = AnalysisDocumentOf(*circuit);
  ResetRunCounters();
  // Floating-point flags the windows' layouts and painting left are not the run's.
  ResetMathErrors();
  // The recorded time counts from here to the end of the method, so it takes in the steps after
  // ExecuteRun as well.
  const double start = SecondsClock();
  // -1 means that no stepping entry failed. After the run the value is read and set back in one
  // step, so a failure opens the stepping dialog once.
  FailedSteppingEntry() = -1;
  // The warnings of the run before go first, so that what stands in the circuit afterwards comes
  // from this run.
  RemoveWarningTexts(*circuit);
  analysis.ExecuteRun(kind);
  OfferAdjustedOptions(*circuit, kind);
  PostRunWarnings(*circuit, kind);
  RebuildRunValueLabels(*circuit, kind);
  analysis.CloseNumericOutput();
  AnalysisRunEnded();
  RepaintValueLabels(*circuit);
  // A stepping entry that did not bind or validate: the dialog opens on its tab.
  if (const int failed = std::exchange(FailedSteppingEntry(), -1); failed >= 0) RunSteppingCommand(frame_, failed);
  // The circuit may have gone while the run polled the window (a close is retried later).
  if (CurrentCircuit().g_currentCircuitDoc == circuit) RecordRunStatistics(*circuit, analysis, SecondsClock() - start);
}

void MainWindow::ExitAnalysis() {
  if (RunEntry().dynamicMode) {
    // The mode that is on is found by asking for one of the two; the other is assumed if it is not
    // that one. The flag is cleared after the command.
    DynamicModeCommand(DynamicModeOn(kDynamicAcCommand) ? kDynamicAcCommand : kDynamicDcCommand);
    RunEntry().dynamicMode = false;
    return;
  }
  AnalysisEnding();
  EndProbeOfCircuit(CurrentCircuit().g_currentCircuitDoc);
  // The current circuit is read afresh here instead of being kept from before the probe was ended,
  // and nothing happens when there is none.
  if (CCTDoc* circuit = CurrentCircuit().g_currentCircuitDoc) EndAnalysis(*circuit, false);
}

// The numeric output of the current analysis, or of the active circuit's last transient,
// AC or DC run, as a text window.
void MainWindow::ShowNumericOutput() {
  CCTDoc* circuit = CurrentCircuit().g_currentCircuitDoc;
  if (!circuit) circuit = GetActiveCircuitDoc();
  if (!circuit) return;
  int kind = CurrentAnalysis().g_analysisKind;
  std::string path;
  // With an analysis on, the loop looks at that kind alone. Without one it tries 0, 1 and 2 and
  // stops at the first file that exists, so a transient file wins over an AC file even if it is
  // older.
  for (int k = (kind == kNoAnalysis ? 0 : kind); k <= (kind == kNoAnalysis ? 2 : kind) && path.empty(); ++k) {
    const std::string candidate = NumericOutputFileName(circuit->PathName(), k);
    if (fs::exists(candidate)) path = candidate;
  }
  if (path.empty()) {
    // The message names the file of the current analysis, or the one of kind 0 when no analysis is
    // on.
    ReportMessage("E", kMsgFileNotFound, NumericOutputFileName(circuit->PathName(), kind == kNoAnalysis ? 0 : kind).c_str());
    return;
  }
  ShowTextFile(path);
}

void MainWindow::ShowTextFile(const std::string& path) {
  // A fresh copy of the file each time: a window already open on it is closed first.
  for (CDoc* d = g_documentList.head; d; d = d->docNext) {
    auto* io = dynamic_cast<CIODoc*>(d);
    // A window with unsaved changes is not closed, so the user's edits are not lost to the fresh
    // copy.
    if (io && io->PathName() == path && !io->IsDirty()) {
      CloseDocument(io);
      // The loop must end here: the document just closed may be gone, and its link to the next one
      // cannot be followed.
      break;
    }
  }
  OpenDocumentInWindow(path, kDocumentSpiceText);
}

void MainWindow::OpenUserDefinitions() {
  const std::string path = ProgramIncludePath();
  if (fs::exists(path)) {
    OpenDocumentInWindow(path, kDocumentSpiceText);
    return;
  }
  CDoc* document = NewDocumentOfKind(kWindowSpiceText);
  if (auto* circuit = dynamic_cast<CCTDoc*>(document)) {
    // The file does not exist yet, so an empty text window stands for it. It takes the path and
    // counts as saved and unchanged, so closing it untouched brings no question and no file is
    // written until the user saves.
    circuit->SetPathName(path);
    circuit->neverSaved = false;
    circuit->SetDirty(0);
    SetDocumentTitle(*circuit, path);
  }
}

namespace {

// A documentation file of the program folder with the desktop's handler; a missing one
// is named with the message.
void OpenDocumentationFile(const char* fileName, MessageId missing, const char* noViewer) {
  const std::string path = ProgramFilePath(fileName);
  if (!fs::exists(path)) {
    // The file name is recorded as the last error before the message is shown.
    SetLastErrorText(fileName);
    ReportMessage("E", missing, fileName);
    return;
  }
  if (!DesktopFileOpener()(path)) ReportMessage("F", noViewer, path.c_str());
}

}  // namespace

std::function<bool(const std::string& path)>& DesktopFileOpener() {
  // The function is handed out by reference, so a caller can put another one in its place, for
  // instance to open nothing on the desktop. The default is set once, at the first call.
  static std::function<bool(const std::string&)> opener = [](const std::string& path) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(Utf8(path)));
  };
  return opener;
}

void MainWindow::OpenManual(const char* fileName) {
  OpenDocumentationFile(fileName, kMsgManualMissing,
                        "Error in loading %s. Make sure Adobe Acrobat Reader is installed on your system.");
}

void MainWindow::CloseTopDocument() {
  // Closing the frame sends it a close event, so its own handling runs as if the user had closed
  // the window.
  if (CMDIFrame* frame = GetTopDocumentFrame()) frame->close();
}

// False means that the caller must give up closing. An empty list of documents stands for all open
// ones.
bool MainWindow::SaveOrDiscardModified(const std::vector<CDoc*>& documents) {
  std::vector<CIODoc*> modified;
  for (CDoc* d = g_documentList.head; d; d = d->docNext) {
    auto* io = dynamic_cast<CIODoc*>(d);
    // A document without a window is not asked about, since the user has nothing to see it by.
    if (!io || !io->IsDirty() || !HasDocumentWindow(io)) continue;
    if (!documents.empty() && std::find(documents.begin(), documents.end(), d) == documents.end()) continue;
    // The documents are gathered before the first question, because the dialogs that follow run
    // while the document list can change.
    modified.push_back(io);
  }
  if (modified.empty()) return true;
  // Each document is asked about by name: one may be kept and another discarded. Cancel
  // stops there (what was saved stays saved; nothing is closed).
  for (CIODoc* io : modified) {
    const std::string name = DocumentWindowOf(*io).title.empty() ? io->PathName() : DocumentWindowOf(*io).title;
    const int answer = ReportMessage("ESB", kMsgSaveOne, kStyleYesNoCancel, "Quasivolt", name.c_str());
    if (answer == kButtonYes) {
      if (!SaveDocumentWithDialog(*io, frame_, false)) return false;  // not saved: nothing is closed
      continue;
    }
    // Any answer other than Yes and No counts as Cancel, also when the box is closed without a
    // button.
    if (answer != kButtonNo) return false;
    io->SetDirty(0);
    // The user gave up these changes, so the auto-save copy that holds them goes too.
    RemoveAutoSaveFile(*io);
  }
  return true;
}

// Asks the run to stop and calls retry a little later, because the run is still on the call stack
// and cannot end before this method returns to it.
void MainWindow::StopRunThen(std::function<void()> retry) {
  // The pause is lifted first: a run that stays paused would not go on to notice the request.
  PlotRun().g_runPaused = 0;
  RequestRunStop();
  // The run also looks for Escape in its keyboard poll, so a key press is put into the event
  // queue.
  QApplication::postEvent(frame_, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
  // The frame is the timer's context, so the call is dropped if the frame goes first. A retry that
  // still finds the run busy comes back here, which repeats the attempt about every 100
  // milliseconds.
  QTimer::singleShot(100, frame_, std::move(retry));
}

bool MainWindow::EndSession() { return frame_->close(); }

// Answers whether the frame may close. Everything that can refuse stands before closing_ is set;
// from there on the window is taken down and the answer is true.
bool MainWindow::QueryClose() {
  if (ShowAllPathsOpen()) return false;
  // A run stops first through its own keyboard poll; the close comes back afterwards.
  if (RunBusy()) {
    StopRunThen([frame = frame_] { frame->close(); });
    return false;
  }
  AppState& app = App();
  // The question is left out in batch mode, with frozen settings and when the user has switched it
  // off.
  if (app.g_batchMode == kBatchNone && !app.g_settingsFrozen && Preferences().quitWarning) {
    if (ReportMessage("ESC", kMsgQuit, kStyleYesNo, &Preferences().quitWarning) != kButtonYes) return false;
  }
  if (!SaveOrDiscardModified({})) return false;
  // The analysis ends before the documents are closed, as it still uses its circuit.
  if (CCTDoc* circuit = CurrentCircuit().g_currentCircuitDoc;
      circuit && CurrentAnalysis().g_analysisKind != kNoAnalysis)
    EndAnalysis(*circuit, false);
  // From here on Command does no idle pass, and the stopped timer brings none either, so nothing
  // updates menus for documents that are being closed.
  closing_ = true;
  idle_->stop();
  // The bars are saved while they still stand as the user left them, and after the last point
  // where closing could be refused.
  SaveDockState();
  // Every document goes with its window; nothing modified is left unasked.
  while (CDoc* d = GetTopDocument()) {
    // Each document has been saved or given up by now, so its auto-save copy is no longer needed.
    if (auto* io = dynamic_cast<CIODoc*>(d)) RemoveAutoSaveFile(*io);
    CloseDocument(d);
  }
  // Component libraries changed in memory (components a circuit brought in, edits kept
  // by the component editor) are written; one that matches its file is left alone.
  SaveAllComponentLibraries();
  return true;
}

}  // namespace qv
