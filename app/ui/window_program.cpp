#include "app/ui/window_program.h"

#include "app/component_buttons.h"
#include "app/ui/help_window.h"
#include "platform/prompt_text.h"
#include "app/ui/application_window_hooks.h"
#include "app/ui/analysis_window_links.h"
#include "analysis/ui/analysis_windows.h"

#include <QApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "app/app_state.h"
#include "app/command_line.h"
#include "core/document_types.h"
#include "core/interrupt_cleanup.h"
#include "app/engine_startup.h"
#include "app/headless_program.h"
#include "app/main_commands.h"
#include "app/open_document.h"
#include "app/preferences.h"
#include "app/program_startup.h"
#include "app/run_entry.h"
#include "app/settings_file.h"
#include "app/startup_log.h"
#include "app/tip_file.h"
#include "app/tool_buttons.h"
#include "app/ui/document_views.h"
#include "app/ui/file_commands.h"
#include "app/ui/info_dialogs.h"
#include "app/ui/main_window.h"
#include "app/ui/model_library_commands.h"
#include "plot/ui/analysis_window.h"
#include "app/ui/single_instance.h"
#include "circuit/cct_doc.h"
#include "core/analysis_kind.h"
#include "core/report_message.h"
#include "platform/doc_frames.h"
#include "platform/main_frame.h"
#include "platform/window_hooks.h"
#include "platform/window_layer.h"
#include "plot/run_state.h"
#include "plot/probe_commands.h"
#include "plot/g2d_doc.h"
#include "analysis/limits_parse.h"
#include "qv_version.h"

namespace qv {
namespace {

// A saved placement that is not minimised is applied as saved; otherwise (none, or one
// saved minimised) the frame fills the work area maximised. The work area comes first
// either way: without a window manager a maximised window keeps its size.
void ShowMainFrameAtSavedPlacement(CMainFrame& frame, const QScreen* screen) {
  const WindowPlacement& saved = Preferences().mainWindowPlacement;
  if (screen) frame.setGeometry(screen->availableGeometry());
  const RectValue& r = saved.normal;
  if (saved.length == 0 || saved.showCommand == kShowMinimized || r.right <= r.left || r.bottom <= r.top) {
    frame.showMaximized();
    return;
  }
  frame.setGeometry(r.left, r.top, r.right - r.left, r.bottom - r.top);
  if (saved.showCommand == kShowMaximized) frame.showMaximized();
  else frame.showNormal();
}

WindowPlacement PlacementOfMainFrame(const CMainFrame& frame) {
  WindowPlacement placement;
  placement.length = 44;
  placement.showCommand = frame.isMinimized() ? kShowMinimized : frame.isMaximized() ? kShowMaximized : kShowNormal;
  const QRect normal = frame.normalGeometry().isValid() ? frame.normalGeometry() : frame.geometry();
  placement.normal = RectValue{normal.left(), normal.top(), normal.left() + normal.width(), normal.top() + normal.height()};
  return placement;
}

namespace fs = std::filesystem;

std::unique_ptr<MainWindow> g_window;
std::unique_ptr<SingleInstanceServer> g_server;

constexpr const char* kScreenshot = "--screenshot=";

}  // namespace

void OpenHandedFiles(const std::vector<std::string>& paths) {
  // A run in progress polls the window: the files wait until it has ended, so no document
  // opens under a run.
  if (PlotRun().g_runActive || PlotRun().g_runPaused || QApplication::activeModalWidget()) {
    QTimer::singleShot(200, [paths] {
      if (MainWindow::Instance()) OpenHandedFiles(paths);
    });
    return;
  }
  for (const std::string& path : paths) {
    std::string name = path;
    const int type = GetFileDocumentType(name, kTypeForOpen, -1);
    OpenDocumentInWindow(name, type);
  }
  if (CMainFrame* frame = MainFrame()) {
    // A minimised window comes back as it was (maximised or not).
    frame->setWindowState(frame->windowState() & ~Qt::WindowMinimized);
    frame->raise();
    frame->activateWindow();
  }
}

namespace {

// Closing a document's window: a run of it stops first, its analysis ends, and a
// modified document is saved or discarded at the user's word.
bool GuardDocumentClose(CDoc* document) {
  MainWindow* window = MainWindow::Instance();
  if (!window) return true;
  const bool running = CurrentCircuit().g_currentCircuitDoc == document;
  if (running && (PlotRun().g_runActive || PlotRun().g_runPaused)) {
    CMDIFrame* frame = HasDocumentWindow(document) && DocumentWindowOf(*document).mainView
                           ? DocumentWindowOf(*document).mainView->Frame()
                           : nullptr;
    window->StopRunThen([frame = QPointer<CMDIFrame>(frame)] {
      if (frame) frame->close();
    });
    return false;
  }
  if (!window->SaveOrDiscardModified({document})) return false;
  if (running && CurrentAnalysis().g_analysisKind != kNoAnalysis)
    EndAnalysis(*CurrentCircuit().g_currentCircuitDoc, false);
  if (auto* io = dynamic_cast<CIODoc*>(document)) RemoveAutoSaveFile(*io);
  return true;
}

// What the status bar's mode pane tells: the dynamic mode, a plot's run, probe mode's
// plot kind, the top document's editing mode.
ModePaneFacts CurrentModePaneFacts() {
  ModePaneFacts facts;
  facts.dynamicMode = LimitsGlobals().g_dynamicMode;
  CDoc* top = GetTopDocument();
  if (!top) return facts;
  facts.hasTopDocument = true;
  facts.topKind = top->windowKind;
  facts.runUnpaused = PlotRun().g_runActive && !PlotRun().g_runPaused;
  if (HasDocumentWindow(top)) facts.modeId = DocumentWindowOf(*top).modeId;
  const int kind = CurrentAnalysis().g_analysisKind;
  CCTDoc* circuit = CurrentCircuit().g_currentCircuitDoc;
  if (circuit && circuit->analysisDocument && AnalysisDocumentOf(*circuit).probeMode && kind >= 0 && kind <= 2) {
    facts.probeMode = true;
    facts.probeDescription = ProbeModePaneText(kind);
  }
  return facts;
}

}  // namespace

int StartMainWindow(const std::vector<std::string>& arguments, const WindowStartOptions& options) {
  RegisterApplicationWindowHooks();
  RegisterAnalysisWindowLinks();
  InstallWindowServices();
  const StartupCommandLine preview = ParseStartupCommandLine(JoinArguments(arguments));
  std::vector<std::string> files;
  for (const std::string& name : CommandLineFileNames(preview)) {
    std::error_code ec;
    files.push_back(fs::exists(name, ec) ? fs::absolute(name, ec).lexically_normal().string() : name);
  }
  if (options.singleInstance && HandToRunningInstance(files)) return -1;

  RegisterCircuitTemplates();
  InstallLibraryWindows();
  InstallPlotWindows([](int command) {
    if (MainWindow* window = MainWindow::Instance()) window->Command(command);
  });
  InstallToolBarSettingsSection();
  const QScreen* screen = QGuiApplication::primaryScreen();
  const int screenWidth = screen ? screen->geometry().width() : 1024;
  ResetMainButtonList(screenWidth);
  ResetWindowBarDefaults(screenWidth);
  App().screenKnown = screen != nullptr;
  App().screenWidth = screenWidth;
  App().screenHeight = screen ? screen->geometry().height() : 768;

  g_window = std::make_unique<MainWindow>();
  CMainFrame* frame = g_window->Frame();
  frame->setWindowTitle(QString("Quasivolt ") + QV_VERSION_TEXT);
  const StartupResult startup = LoadStartupLibraries(JoinArguments(arguments));
  if (startup.fatal) {
    CloseVerboseLog();
    g_window.reset();
    return 1;
  }
  g_window->RefreshComponentBars();
  g_window->SetMenuBitmaps();
  g_window->BuildComponentMenu();
  const PreferenceState& p = Preferences();
  frame->lineOption = p.statusBarTrack != 0;
  frame->clockOption = p.statusBarShowTime != 0;
  frame->runProgressOption = p.analysisProgressBar != 0;
  frame->modePaneFacts = CurrentModePaneFacts;
  frame->CreateStatusBar(App().g_statusBarAtStartup != 0 && p.statusBar != 0);
  WriteVerboseLog("Load ini file.");
  g_window->RestoreDockState();
  WriteVerboseLog("Finished ini file load.");
  frame->closeRequested = [] { return !MainWindow::Instance() || MainWindow::Instance()->QueryClose(); };
  frame->filesDropped = OpenDroppedFiles;
  frame->setAcceptDrops(true);
  DocumentCloseGuard() = GuardDocumentClose;
  // Dialogs' Help buttons, F1 in dialogs, Help mode and the message box's Syntax button
  // open the help viewer at their topic.
  WindowHooks().showHelp = ShowHelpTopic;
  WindowHooks().showSyntaxHelp = ShowHelpTopic;
  // Printouts and previews paint the windows' backgrounds only when the user asked.
  WindowHooks().printBackground = [] { return Preferences().printBackground != 0; };
  // While a demo plays, windows keep no positions and editors drop their edits unasked.
  WindowHooks().demoPlaying = [] { return App().g_demoPlaying != 0; };
  // A last used component's menu item shows the component's name and memo.
  PromptSources().lastUsedComponent = LastUsedComponentLabel;
  ShowMainFrameAtSavedPlacement(*frame, screen);
  frame->activateWindow();  // without a window manager nothing else makes it active
  CloseVerboseLog();

  const std::string workingFolder = fs::current_path().string();
  for (const std::string& name : CommandLineFileNames(startup.commandLine)) {
    int type = kDocumentUnknown;
    const std::string path = ResolveUserFileName(name, workingFolder, type);
    OpenDocumentInWindow(path, type);
  }
  if (!GetTopDocumentFrame()) DefaultDocument() = NewDocumentOfKind(kWindowSchematic);
  g_window->OnIdle();
  // The transfer-function and sensitivity switches print without a window (they never
  // reach here); only the three analyses have a start-up command.
  if (App().g_startupAnalysis >= 0 && App().g_startupAnalysis <= 2) {
    static const int kCommands[] = {cmd::kTransient, cmd::kAc, cmd::kDc};
    g_window->Command(kCommands[App().g_startupAnalysis]);
    if (CurrentAnalysis().g_analysisKind != kNoAnalysis) g_window->Command(cmd::kRun);
  } else if (options.showTip && Tips().show) {
    QTimer::singleShot(0, frame, [frame] { ShowTipDialog(frame); });
  }
  if (options.singleInstance) {
    g_server = std::make_unique<SingleInstanceServer>();
    g_server->onFiles = OpenHandedFiles;
    g_server->Listen();
  }
  return 0;
}

void EndMainWindow() {
  g_server.reset();
  DocumentCloseGuard() = nullptr;
  WindowHooks().showHelp = nullptr;
  WindowHooks().showSyntaxHelp = nullptr;
  WindowHooks().printBackground = nullptr;
  WindowHooks().demoPlaying = nullptr;
  PromptSources().lastUsedComponent = nullptr;
  if (CurrentCircuit().g_currentCircuitDoc && CurrentAnalysis().g_analysisKind != kNoAnalysis) {
    // The limits, watch and state windows read the analysis: they go before it ends.
    AnalysisEnding();
    EndAnalysis(*CurrentCircuit().g_currentCircuitDoc, false);
  }
  while (CDoc* document = g_documentList.head) CloseDocument(document);
  // The main window's end is the settings file's save point, its placement with them.
  if (g_window) {
    Preferences().mainWindowPlacement = PlacementOfMainFrame(*g_window->Frame());
    SaveSettings();
  }
  g_window.reset();
}

int RunWindowProgram(int& argc, char** argv, const std::vector<std::string>& given) {
  std::vector<std::string> arguments;
  bool exitWhenIdle = false;
  std::string screenshot;
  for (const std::string& a : given) {
    if (a == kExitWhenIdleSwitch) exitWhenIdle = true;
    else if (a.rfind(kScreenshot, 0) == 0) screenshot = a.substr(std::string(kScreenshot).size());
    else arguments.push_back(a);
  }
  InstallInterruptCleanup();
  InstallEngine();
  std::unique_ptr<WindowSession> session = WindowSession::StartIfDisplay(argc, argv, exitWhenIdle);
  if (!session) return RunHeadlessProgram(arguments);
  // Offscreen (timing, pictures) Qt's notes about what its platform cannot do are no
  // messages of the program.
  if (QGuiApplication::platformName() == "offscreen")
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
      if (type == QtFatalMsg || type == QtCriticalMsg) std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    });
  std::printf("Quasivolt %s\n", QV_VERSION_TEXT);
  std::fflush(stdout);
  const int started = StartMainWindow(arguments, WindowStartOptions{!exitWhenIdle, !exitWhenIdle});
  if (started == -1) {
    std::printf("Quasivolt runs already: the files were handed to it.\n");
    return 0;
  }
  if (started != 0) return started;
  if (exitWhenIdle) {
    QTimer::singleShot(0, [screenshot] {
      if (!screenshot.empty() && MainWindow::Instance()) {
        QCoreApplication::processEvents();
        MainWindow::Instance()->Frame()->grab().save(QString::fromStdString(screenshot));
      }
      QCoreApplication::exit(0);
    });
  }
  const int status = QApplication::exec();
  EndMainWindow();
  return status;
}

}  // namespace qv
