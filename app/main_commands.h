#pragma once
// The main frame's command table: every command of the main menu with its menu, its text
// (the access key after "&", the key after a tab) and the rule that enables it. The rules
// are plain functions of the program's state (CommandFacts), so the menus, the tool bars
// and the tests read one answer. Commands whose window is not built yet stay in the
// menus, disabled, with a tool tip that says so.
#include <span>
#include <string>
#include <vector>

#include "core/document_list.h"  // kModeSelect

namespace qv {

// The main menu's popups, in their order.
enum MainMenu : int {
  kMenuFile = 0,
  kMenuEdit = 1,
  kMenuComponent = 2,
  kMenuWindows = 3,
  kMenuOptions = 4,
  kMenuAnalysis = 5,
  kMenuDesign = 6,
  kMenuHelp = 7,
};
inline constexpr int kMainMenuCount = 8;
const char* MainMenuTitle(int menu);

// Command ids the window code names.
namespace cmd {
inline constexpr int kFileNew = 11400;
inline constexpr int kFileOpen = 57601;
inline constexpr int kFileClose = 57602;
inline constexpr int kFileSave = 57603;
inline constexpr int kFileSaveAs = 57604;
inline constexpr int kFileSaveAll = 57605;
inline constexpr int kRevert = 12506;
inline constexpr int kPaths = 11100;
inline constexpr int kExit = 12513;
inline constexpr int kRecentFirst = 18600;
inline constexpr int kRecentLast = 18619;
inline constexpr int kEditClear = 57632;
inline constexpr int kEditCopy = 57634;
inline constexpr int kEditCut = 57635;
inline constexpr int kEditPaste = 57637;
inline constexpr int kEditSelectAll = 57642;
inline constexpr int kEditUndo = 57643;
inline constexpr int kEditRedo = 57644;
inline constexpr int kFind = 17213;
inline constexpr int kRepeatFind = 17217;
inline constexpr int kReplace = 17218;
inline constexpr int kCascade = 57650;
inline constexpr int kTileHorizontal = 57651;
inline constexpr int kTileVertical = 57652;
inline constexpr int kMaximize = 17305;
inline constexpr int kZoomIn = 17504;
inline constexpr int kZoomOut = 17505;
inline constexpr int kWindowFirst = 65280;
inline constexpr int kWindowMore = 65289;
inline constexpr int kStatusBar = 18432;
inline constexpr int kDefaultMainToolBar = 17302;
inline constexpr int kMainToolBar = 18431;
inline constexpr int kUserDefinitions = 18412;
inline constexpr int kTransient = 17620;
inline constexpr int kAc = 17621;
inline constexpr int kDc = 17622;
inline constexpr int kDistortion = 17628;
inline constexpr int kRun = 16068;
inline constexpr int kNumericOutput = 17150;
inline constexpr int kExitAnalysis = 17153;
inline constexpr int kAbout = 17805;
inline constexpr int kHelpContents = 17800;
inline constexpr int kHelpSearch = 17801;
inline constexpr int kProductSupport = 17802;
inline constexpr int kNewFeatures = 17804;
inline constexpr int kTipOfTheDay = 17803;
inline constexpr int kStatistics = 1021;
inline constexpr int kUsersGuide = 17842;
inline constexpr int kReferenceManual = 17843;
inline constexpr int kActiveFilters = 16100;
inline constexpr int kPassiveFilters = 16470;
}  // namespace cmd

// When a command is enabled (the handling Part's rule where the table names none).
enum class CommandRule : int {
  kAlways,
  kNoPaths,                 // no Show All Paths dialog
  kNoPathsNoRun,            // ... and no run busy
  kNotAnalysisNoPaths,      // not in analysis mode, no paths dialog
  kNoAnalysisNoPaths,       // no analysis active, no paths dialog (recent files)
  kDocumentWindow,          // a document window handles it (Save, Save As)
  kCloseWindow,             // a document window, not a schematic in analysis mode
  kDocumentView,            // a document view exists
  kAnalysisMode,            // analysis mode (Overlap)
  kCircuitFrame,            // a schematic or SPICE text frame exists
  kCircuitFrameIdle,        // ... and no analysis active, no paths dialog (calculations)
  kAnalysisModeNoRun,       // analysis mode and no run busy (Run)
  kAnalysisActive,          // an analysis is active (Breakpoints, Watch)
  kTextEdit,                // editing in a text view (Cut, Copy, Clear)
  kTextPaste,               // text on the clipboard and a text view
  kTextAny,                 // a text view with any text (Select All)
  kTextUndo,                // the text view can undo
  kTextRedo,                // the text view can redo
  kSchematicTop,            // a schematic on top and no analysis active (Find Component)
  kViewCommand,             // a command of the top view, enabled by the view (zoom, pages, splits)
  kBoxRegion,               // the top view's document has a box region
  kWholeWindowPicture,      // the top window can be drawn whole into a picture
  kNever,                   // present for its accelerator only
};

struct MainCommand {
  int id;
  int menu;             // MainMenu; -1 for a command without a menu entry
  const char* text;     // menu text as the menu shows it ("&Open...\tCtrl+O")
  CommandRule rule;
  const char* missing;  // null when built; else what is not built yet ("the Limits window")
  bool separatorBefore = false;
  bool checkable = false;
};
std::span<const MainCommand> MainCommandTable();
const MainCommand* FindMainCommand(int id);

// The program's state the rules read.
struct CommandFacts {
  bool analysisActive = false;   // g_analysisKind is not -1
  bool analysisMode = false;     // an analysis is current with its circuit, dynamic mode off
  bool dynamicMode = false;
  bool runBusy = false;          // a run is in progress or paused
  bool pathsDialog = false;      // the Show All Paths dialog is open
  bool circuitFrame = false;     // a schematic or SPICE text frame exists
  int topKind = 0;               // window kind of the top document frame, 0 none
  bool topIsRunningCircuit = false;  // the top document is the circuit an analysis runs
  bool textSelection = false;    // the top text view has selected text
  bool textAny = false;          // ... has any text
  bool clipboardText = false;
  bool canUndo = false, canRedo = false;
  const CDoc* undoDocument = nullptr;  // whose steps Edit > Undo and Redo name
  bool statusBarShown = false;
  bool mainBarVisible = false;   // any main tool bar is shown
  bool topHasBox = false;        // the top view's document has a box region
  bool topExportsWhole = false;  // the top window can be drawn whole into a picture
  std::vector<int> viewCommands;  // the top view's own commands it enables now
};

struct CommandState {
  bool enabled = false;
  bool checked = false;
};
CommandState EvaluateCommand(const MainCommand& command, const CommandFacts& facts);
// The tool tip of a command: its prompt's tip, or for a command not built yet the
// sentence that says so.
std::string CommandToolTip(const MainCommand& command);
// "The ... is not built yet." for what is missing.
std::string NotBuiltToolTip(const char* missing);

// The menu text without "&" and the key text ("&Open...\tCtrl+O" -> "Open...").
std::string PlainMenuText(const char* text);
// The key text after the tab, empty when none ("Ctrl+O").
std::string MenuKeyText(const char* text);

// The views' editing modes (Options > Mode, command ids 17561..17588): the mode a view
// edits in. Only Select is built; the others wait, disabled, for the schematic and plot
// editors.
inline constexpr int kModeFirst = 17561;
inline constexpr int kModeLast = 17588;
inline constexpr int kModeHelpId = 17567;
inline constexpr int kModeInfoId = 17580;
inline constexpr int kModeGraphicsId = 17586;
struct ModeCommand {
  int id;
  const char* text;
  const char* missing;  // null when built
};
std::span<const ModeCommand> ModeCommandTable();
// Line, ellipse, rectangle, diamond, arc, the braces, pie, picture and closed polygon.
bool IsDrawingMode(int id);

// What the mode commands' rule reads of the top view.
struct ModeFacts {
  int viewKind = 0;              // window kind of the top view, 0 none
  bool pathsDialog = false;
  bool analysisCurrent = false;  // an analysis kind is current
  bool dynamicMode = false;
  bool runExecuting = false;     // a run in progress and not paused
  std::span<const int> barCommands;  // the commands of the view's tool bar, shown or hidden
  bool plotObjects = false;      // a window with plot graphic objects ...
  bool plotHasData = false;      // ... and its plot has data
  int mode = 0;                  // the view's current mode
};
// Enabled: no paths dialog; in a schematic or SPICE text view during an analysis only
// Select and Help (a schematic in dynamic mode keeps its modes; Info never); otherwise
// not while a run executes, and only a mode whose button the view's bar holds (in a plot
// without data only Select). Checked: the current mode; Graphics for any drawing mode.
CommandState EvaluateModeCommand(int id, const ModeFacts& facts);

// F3 is Repeat Last Find (table 507) without an analysis and Exit Analysis while one (or
// a dynamic mode) is on: the exit key's own rule.
inline constexpr int kAnalysisExitKeys = 5060;

// The accelerator table a command's key belongs to: 507 (the Analysis menu's Alt keys,
// Ctrl+N: only while no analysis is active), 506 (F4, F5, Ctrl+W, Alt+F9: only while an
// analysis is active and dynamic mode is off) or 500 (the program's keys at any time).
int AcceleratorTableOf(int id);
// Whether the keys of that table are translated in the program's state (a modal dialog
// takes them all, which the window system already sees to).
bool AcceleratorTableApplies(int table, const CommandFacts& facts);

// The analysis kind of an analysis command (0 transient, 1 AC, 2 DC, 3 distortion), -1
// for another command.
int AnalysisKindOfCommand(int id);

}  // namespace qv
