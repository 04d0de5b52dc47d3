/*
 * Keeps the menu commands and the pointer modes in two constant tables and works out from a set of
 * facts which of them are enabled and checked. A command's rule picks the case in EvaluateCommand,
 * while EvaluateModeCommand judges a mode by its id. A menu text holds the label, its "&" mnemonic
 * and, after a tab, the key; PlainMenuText and MenuKeyText take these apart. The accelerator
 * functions group the keys so that one key can serve different commands as analyses begin and end.
 * No result is remembered here, so a caller has to evaluate again when the facts change.
 */
#include "app/main_commands.h"

#include <algorithm>
#include <cctype>

#include "core/string_table.h"

namespace qv {
namespace {

using R = CommandRule;

// Windows whose code is not built yet (the menus keep their commands, disabled).
// F4: the running analysis's plot window comes forward.
constexpr int kAnalysisWindowCommand = 17151;

// A row gives the id, the menu, the text with its key after a tab, and the rule that enables it.
// FindMainCommand returns the first row with an id, so a second row with the same id would never
// be found by it. Changing a key here changes the text only: which table the key belongs to is
// decided by id in AcceleratorTableOf.
const MainCommand kCommands[] = {
    // File
    {cmd::kFileNew, kMenuFile, "&New...\tCtrl+N", R::kAlways, nullptr},
    {cmd::kFileOpen, kMenuFile, "&Open...\tCtrl+O", R::kNotAnalysisNoPaths, nullptr},
    {cmd::kPaths, kMenuFile, "Paths...", R::kNoPathsNoRun, nullptr},
    {296, kMenuFile, "Cleanup...", R::kNoPathsNoRun, nullptr},
    {18500, kMenuFile, "Binary Library to SPICE &Text File...", R::kViewCommand, nullptr},
    {18502, kMenuFile, "SPICE Text File to Binary &Library...", R::kTextAny, nullptr},
    {18510, kMenuFile, "Touchstone Files...", R::kViewCommand, nullptr},
    {17102, kMenuFile, "Load &MC File...", R::kNotAnalysisNoPaths, nullptr},
    {cmd::kFileSave, kMenuFile, "&Save\tCtrl+S", R::kDocumentWindow, nullptr, true},
    {cmd::kFileSaveAs, kMenuFile, "Save &As...", R::kDocumentWindow, nullptr},
    {cmd::kRevert, kMenuFile, "&Revert", R::kDocumentWindow, nullptr},
    {19600, kMenuFile, "Schematic to SPICE Te&xt File...", R::kSchematicTop, nullptr},
    {1554, kMenuFile, "Schematic to Old Version...", R::kSchematicTop, nullptr},
    {18511, kMenuFile, "Schematic to Printed Circuit &Board...", R::kSchematicTop, nullptr},
    {18509, kMenuFile, "IBIS to SPICE File...\tCtrl+Shift+I", R::kAlways, nullptr},
    {18506, kMenuFile, "Bill of Materials...\tCtrl+Shift+B", R::kSchematicTop, nullptr},
    {cmd::kFileClose, kMenuFile, "&Close\tCtrl+F4", R::kCloseWindow, nullptr, true},
    {57607, kMenuFile, "&Print...\tCtrl+P", R::kDocumentView, nullptr, true},
    {57609, kMenuFile, "Print Pre&view...", R::kDocumentView, nullptr},
    {57606, kMenuFile, "Pr&int Setup...", R::kNoPaths, nullptr},
    {cmd::kExit, kMenuFile, "E&xit\tAlt+F4", R::kNoPaths, nullptr, true},
    // Edit
    {cmd::kEditUndo, kMenuEdit, "&Undo\tCtrl+Z", R::kTextUndo, nullptr},
    {cmd::kEditRedo, kMenuEdit, "&Redo\tCtrl+Y", R::kTextRedo, nullptr},
    {cmd::kEditCut, kMenuEdit, "Cu&t\tCtrl+X", R::kTextEdit, nullptr, true},
    {cmd::kEditCopy, kMenuEdit, "&Copy\tCtrl+C", R::kTextEdit, nullptr},
    {cmd::kEditPaste, kMenuEdit, "&Paste\tCtrl+V", R::kTextPaste, nullptr},
    {cmd::kEditClear, kMenuEdit, "Cl&ear", R::kTextEdit, nullptr},
    {cmd::kEditSelectAll, kMenuEdit, "Select &All\tCtrl+A", R::kTextAny, nullptr},
    {cmd::kFind, kMenuEdit, "&Find...\tCtrl+F", R::kViewCommand, nullptr, true},
    {cmd::kRepeatFind, kMenuEdit, "Repeat &Last Find\tF3", R::kViewCommand, nullptr},
    {cmd::kReplace, kMenuEdit, "R&eplace...", R::kViewCommand, nullptr},
    {17207, kMenuEdit, "&Step Box...", R::kViewCommand, nullptr, true},
    {17208, kMenuEdit, "&Mirror Box...", R::kViewCommand, nullptr},
    {17209, kMenuEdit, "&Rotate\tCtrl+R", R::kViewCommand, nullptr},
    {17210, kMenuEdit, "Flip &X", R::kViewCommand, nullptr},
    {17211, kMenuEdit, "Flip &Y", R::kViewCommand, nullptr},
    {17224, kMenuEdit, "Make Macro...\tCtrl+M", R::kViewCommand, nullptr},
    {11500, kMenuEdit, "Change &Attributes...\tCtrl+Shift+A", R::kViewCommand, nullptr},
    {314, kMenuEdit, "Align Display Properties...", R::kViewCommand, nullptr},
    {15678, kMenuEdit, "&Properties...\tF10", R::kViewCommand, nullptr},
    {15679, kMenuEdit, "&Graphic Object Properties", R::kViewCommand, nullptr},
    {17206, kMenuEdit, "Copy the Visible Portion of Window in BMP Format", R::kDocumentView, nullptr},
    {17219, kMenuEdit, "Copy the Select Box Part in BMP Format", R::kBoxRegion, nullptr},
    {17221, kMenuEdit, "Copy the Entire Window in WMF Format", R::kWholeWindowPicture, nullptr},
    {17222, kMenuEdit, "Copy the Entire Window to a Picture File...", R::kWholeWindowPicture, nullptr},
    {17223, kMenuEdit, "Copy the Entire Window in EMF Format", R::kWholeWindowPicture, nullptr},
    {17607, kMenuEdit, "Bring to &Front", R::kViewCommand, nullptr},
    {17608, kMenuEdit, "Send to Bac&k", R::kViewCommand, nullptr},
    {12200, kMenuEdit, "Add Page", R::kViewCommand, nullptr, true},
    {12208, kMenuEdit, "Delete Page...", R::kViewCommand, nullptr},
    {17454, kMenuEdit, "&Rename Components...", R::kViewCommand, nullptr},
    {17455, kMenuEdit, "Rename &Defines", R::kViewCommand, nullptr},
    {1800, kMenuEdit, "Find in Files...", R::kAlways, nullptr, true},
    {17450, kMenuEdit, "C&olor...", R::kViewCommand, nullptr, true},
    {17452, kMenuEdit, "&Font...", R::kViewCommand, nullptr},
    {17456, kMenuEdit, "Reset Node Positions", R::kViewCommand, nullptr},
    {17215, kMenuEdit, "Cl&ear Cut Wire\tCtrl+Del", R::kViewCommand, nullptr},
    // Component
    {17308, kMenuComponent, "Find Component\tCtrl+Shift+F", R::kSchematicTop, nullptr},
    // Windows
    {cmd::kCascade, kMenuWindows, "&Cascade", R::kDocumentView, nullptr},
    {cmd::kTileHorizontal, kMenuWindows, "Tile &Horizontal", R::kDocumentView, nullptr},
    {cmd::kTileVertical, kMenuWindows, "Tile &Vertical", R::kDocumentView, nullptr},
    {cmd::kMaximize, kMenuWindows, "Maximize", R::kDocumentView, nullptr},
    {cmd::kZoomIn, kMenuWindows, "Zoom-In\tCtrl+Num+", R::kViewCommand, nullptr, true},
    {cmd::kZoomOut, kMenuWindows, "Zoom-Out\tCtrl+Num-", R::kViewCommand, nullptr},
    {17632, kMenuWindows, "Drawing &Start\tCtrl+Home", R::kViewCommand, nullptr},
    {17633, kMenuWindows, "Drawing &End\tCtrl+End", R::kViewCommand, nullptr},
    {17317, kMenuWindows, "Go To Flag...", R::kViewCommand, nullptr},
    {17507, kMenuWindows, "Split Horizontal", R::kViewCommand, nullptr, true},
    {17503, kMenuWindows, "Split Vertical", R::kViewCommand, nullptr},
    {17501, kMenuWindows, "&Remove Splits", R::kViewCommand, nullptr},
    {17669, kMenuWindows, "Toggle Drawing/Text\tCtrl+G", R::kViewCommand, nullptr},
    {17304, kMenuWindows, "Overlap", R::kAnalysisMode, nullptr},
    {17330, kMenuWindows, "Calculator...", R::kNoPaths, nullptr, true, true},
    {17314, kMenuWindows, "Check Model Library Parameters", R::kNotAnalysisNoPaths, nullptr},
    {17306, kMenuWindows, "Component Editor...", R::kNotAnalysisNoPaths, nullptr},
    {20400, kMenuWindows, "&Package Editor...", R::kNotAnalysisNoPaths, nullptr},
    {17309, kMenuWindows, "&Shape Editor...", R::kNotAnalysisNoPaths, nullptr},
    // Options
    {cmd::kStatusBar, kMenuOptions, "&Status Bar", R::kAlways, nullptr, false, true},
    {cmd::kDefaultMainToolBar, kMenuOptions, "Default Main &Tool Bar", R::kAlways, nullptr},
    {cmd::kMainToolBar, kMenuOptions, "Main &Tool Bar\tCtrl+0", R::kAlways, nullptr, false, true},
    {18411, kMenuOptions, "&Preferences...\tCtrl+Shift+P", R::kNoPaths, nullptr, true},
    {18419, kMenuOptions, "&Default Properties For New Circuits...\tAlt+F10", R::kNoPaths, nullptr},
    {18410, kMenuOptions, "&Global Settings...\tCtrl+Shift+G", R::kNoPathsNoRun, nullptr},
    {20600, kMenuOptions, "Model Parameter Limits Editor...", R::kNotAnalysisNoPaths, nullptr},
    {cmd::kUserDefinitions, kMenuOptions, "&User Definitions", R::kNotAnalysisNoPaths, nullptr},
    {17541, kMenuOptions, "&Component Palettes", R::kAlways, nullptr, true},
    {17404, kMenuOptions, "Node &Voltages", R::kViewCommand, nullptr, true, true},
    {219, kMenuOptions, "Cu&rrent", R::kViewCommand, nullptr, false, true},
    {220, kMenuOptions, "Po&wer", R::kViewCommand, nullptr, false, true},
    {222, kMenuOptions, "Co&ndition", R::kViewCommand, nullptr, false, true},
    {17453, kMenuOptions, "Show &All Paths", R::kViewCommand, nullptr, true},
    // Analysis
    {cmd::kTransient, kMenuAnalysis, "&Transient...\tAlt+1", R::kCircuitFrame, nullptr},
    {cmd::kAc, kMenuAnalysis, "&AC...\tAlt+2", R::kCircuitFrame, nullptr},
    {cmd::kDc, kMenuAnalysis, "&DC...\tAlt+3", R::kCircuitFrame, nullptr},
    {17627, kMenuAnalysis, "D&ynamic DC...\tAlt+4", R::kCircuitFrame, nullptr, false, true},
    {17626, kMenuAnalysis, "Dynamic AC...\tAlt+5", R::kCircuitFrame, nullptr, false, true},
    {17250, kMenuAnalysis, "&Sensitivity...\tAlt+6", R::kCircuitFrameIdle, nullptr},
    {17230, kMenuAnalysis, "Transfer &Function...\tAlt+7", R::kCircuitFrameIdle, nullptr},
    {cmd::kDistortion, kMenuAnalysis, "D&istortion...\tAlt+8", R::kCircuitFrame, nullptr},
    {17623, kMenuAnalysis, "Probe Transient...\tCtrl+Alt+1", R::kCircuitFrame, nullptr, true},
    {17624, kMenuAnalysis, "Probe AC...\tCtrl+Alt+2", R::kCircuitFrame, nullptr},
    {17625, kMenuAnalysis, "Probe DC...\tCtrl+Alt+3", R::kCircuitFrame, nullptr},
    {cmd::kRun, kMenuAnalysis, "&Run\tF2", R::kAnalysisModeNoRun, nullptr, true},
    {16071, kMenuAnalysis, "&Limits...\tF9", R::kAnalysisActive, nullptr},
    {18100, kMenuAnalysis, "&Stepping...\tF11", R::kAnalysisActive, nullptr},
    {18899, kMenuAnalysis, "&Optimize...\tCtrl+F11", R::kAnalysisActive, nullptr},
    {17155, kMenuAnalysis, "&Monte Carlo Options...", R::kAnalysisActive, nullptr},
    {17166, kMenuAnalysis, "Monte Carlo Stat&istics...", R::kAnalysisActive, nullptr},
    {14570, kMenuAnalysis, "&Add Performance Window...", R::kAnalysisActive, nullptr},
    {17154, kMenuAnalysis, "&Add Histogram...", R::kAnalysisActive, nullptr},
    {14650, kMenuAnalysis, "&Add FFT Window...", R::kAnalysisActive, nullptr},
    {14600, kMenuAnalysis, "&Add 3D Window...", R::kAnalysisActive, nullptr},
    {14572, kMenuAnalysis, "&Delete Performance Window...", R::kAnalysisActive, nullptr, true},
    {17181, kMenuAnalysis, "&Delete Histograms...", R::kAnalysisActive, nullptr},
    {14651, kMenuAnalysis, "&Delete FFT Window...", R::kAnalysisActive, nullptr},
    {14602, kMenuAnalysis, "&Delete 3D Window...", R::kAnalysisActive, nullptr},
    {cmd::kNumericOutput, kMenuAnalysis, "&Numeric Output\tF5", R::kAlways, nullptr},
    {kAnalysisWindowCommand, kMenuAnalysis, "Analysis Window\tF4", R::kAnalysisMode, nullptr, false, true},
    {5400, kMenuAnalysis, "State &Variables Editor...\tF12", R::kAnalysisActive, nullptr},
    {17176, kMenuAnalysis, "Watch\tCtrl+W", R::kAnalysisActive, nullptr},
    {17179, kMenuAnalysis, "Breakpoints...\tAlt+F9", R::kAnalysisActive, nullptr},
    {17177, kMenuAnalysis, "Animate Options...", R::kAnalysisMode, nullptr},
    {18700, kMenuAnalysis, "R&educe Data Points...", R::kAnalysisActive, nullptr},
    {cmd::kExitAnalysis, kMenuAnalysis, "E&xit Analysis\tF3", R::kAnalysisActive, nullptr, true},
    // Design
    {cmd::kActiveFilters, kMenuDesign, "&Active Filters...", R::kNoAnalysisNoPaths, nullptr},
    {cmd::kPassiveFilters, kMenuDesign, "&Passive Filters...", R::kNoAnalysisNoPaths, nullptr},
    // Help
    {cmd::kHelpContents, kMenuHelp, "&Contents...\tF1", R::kAlways, nullptr},
    {cmd::kHelpSearch, kMenuHelp, "&Search for Help On...", R::kAlways, nullptr},
    {cmd::kProductSupport, kMenuHelp, "&Product Support...", R::kAlways, nullptr},
    {cmd::kNewFeatures, kMenuHelp, "New QV8 Features...", R::kAlways, nullptr},
    {cmd::kAbout, kMenuHelp, "&About Quasivolt...", R::kAlways, nullptr, true},
    {cmd::kTipOfTheDay, kMenuHelp, "Tip of the Day...", R::kAlways, nullptr},
    {cmd::kUsersGuide, kMenuHelp, "User's Guide...", R::kAlways, nullptr},
    {cmd::kReferenceManual, kMenuHelp, "Reference Manual...", R::kAlways, nullptr},
    {cmd::kStatistics, kMenuHelp, "Statistics...\tAlt+Z", R::kAlways, nullptr},
    {17820, kMenuHelp, "General Demo...", R::kNoPathsNoRun, nullptr, true},
    {17821, kMenuHelp, "3D Plots Demo...", R::kNoPathsNoRun, nullptr},
    {17822, kMenuHelp, "Adding New Parts Demo...", R::kNoPathsNoRun, nullptr},
    {17823, kMenuHelp, "Analog and Digital Demo...", R::kNoPathsNoRun, nullptr},
    {17824, kMenuHelp, "Analysis Demo...", R::kNoPathsNoRun, nullptr},
    {17825, kMenuHelp, "Animation Demo...", R::kNoPathsNoRun, nullptr},
    {17839, kMenuHelp, "Dynamic AC Demo...", R::kNoPathsNoRun, nullptr},
    {17826, kMenuHelp, "Dynamic DC Demo...", R::kNoPathsNoRun, nullptr},
    {17827, kMenuHelp, "Filter Demo...", R::kNoPathsNoRun, nullptr},
    {17828, kMenuHelp, "Fourier Demo...", R::kNoPathsNoRun, nullptr},
    {17840, kMenuHelp, "IBIS Demo...", R::kNoPathsNoRun, nullptr},
    {17829, kMenuHelp, "Monte Carlo Analysis Demo...", R::kNoPathsNoRun, nullptr},
    {17837, kMenuHelp, "Optimizer Demo...", R::kNoPathsNoRun, nullptr},
    {17830, kMenuHelp, "Performance Plots Demo...", R::kNoPathsNoRun, nullptr},
    {17831, kMenuHelp, "Probe Demo...", R::kNoPathsNoRun, nullptr},
    {17838, kMenuHelp, "RF Demo...", R::kNoPathsNoRun, nullptr},
    {17832, kMenuHelp, "Schematic Demo...", R::kNoPathsNoRun, nullptr},
    {17833, kMenuHelp, "Sensitivity Demo...", R::kNoPathsNoRun, nullptr},
    {17834, kMenuHelp, "Stepping Demo...", R::kNoPathsNoRun, nullptr},
    {17836, kMenuHelp, "Transfer Function Demo...", R::kNoPathsNoRun, nullptr},
    // Keys without a menu entry.
    {1022, -1, "Print Window Image\tCtrl+Shift+W", R::kAlways, nullptr},
    {3889, -1, "Demo Message", R::kAlways, nullptr},
};

// Indexed by menu number, so a title's position has to equal the number of its menu. A title too
// few would leave a null pointer at the end, which MainMenuTitle would hand out.
const char* const kMenuTitles[kMainMenuCount] = {"&File",    "&Edit",    "&Component", "&Windows",
                                                 "&Options", "&Analysis", "&Design",   "&Help"};

}  // namespace

// Rows without a menu carry -1; the range check gives them an empty title instead of a read
// outside the array.
const char* MainMenuTitle(int menu) { return menu >= 0 && menu < kMainMenuCount ? kMenuTitles[menu] : ""; }

// The span views a constant array with static lifetime, so pointers to its rows stay valid as long
// as the program runs.
std::span<const MainCommand> MainCommandTable() { return kCommands; }

// Searches the menu commands only. The modes have a table of their own, so a caller must expect
// null for an id that has no row here.
const MainCommand* FindMainCommand(int id) {
  for (const MainCommand& c : kCommands)
    if (c.id == id) return &c;
  return nullptr;
}

// First come the check marks, then the exits for missing commands and schematic edits, then the
// rule. The cases set nothing but the enabled flag, so a rule that sets nothing, such as kNever,
// leaves the command as CommandState starts out.
CommandState EvaluateCommand(const MainCommand& command, const CommandFacts& f) {
  CommandState state;
  // The check marks are set before the first return, so a command can show its mark even while it
  // is disabled.
  if (command.id == cmd::kStatusBar) state.checked = f.statusBarShown;
  if (command.id == cmd::kMainToolBar) state.checked = f.mainBarVisible;
  // The mark follows analysisActive while the rule of this command reads analysisMode, so the two
  // can differ.
  if (command.id == kAnalysisWindowCommand) state.checked = f.analysisActive;
  if (command.missing) return state;
  // Of the kinds of top window, 1 is a schematic and 2 a text view.
  const bool textView = f.topKind == 2;
  // A schematic view decides its edit commands itself (its selection, its clipboard).
  const bool editRule = command.rule == R::kTextEdit || command.rule == R::kTextPaste || command.rule == R::kTextAny;
  // The three edit rules otherwise demand a text view, which would switch Cut, Copy and Paste off
  // in a schematic. Undo and Redo are left out on purpose of this test, since their cases below
  // accept kind 1 themselves. The test goes by rule, so other rows with kTextAny, such as the one
  // for the binary library, are also looked up in the view's list here.
  if (editRule && f.topKind == 1) {
    state.enabled = std::find(f.viewCommands.begin(), f.viewCommands.end(), command.id) != f.viewCommands.end();
    return state;
  }
  switch (command.rule) {
    case R::kAlways: state.enabled = true; break;
    case R::kBoxRegion: state.enabled = f.topHasBox && !f.pathsDialog; break;
    case R::kWholeWindowPicture: state.enabled = f.topExportsWhole && !f.pathsDialog; break;
    case R::kNoPaths: state.enabled = !f.pathsDialog; break;
    // A busy run blocks these commands even when nothing else does; kNoPaths above lets them
    // through during a run.
    case R::kNoPathsNoRun: state.enabled = !f.pathsDialog && !f.runBusy; break;
    // This rule and the next have nearly the same name but read different facts: analysisMode
    // here, analysisActive there. Giving a row the wrong one of the two changes when its command
    // goes grey.
    case R::kNotAnalysisNoPaths: state.enabled = !f.analysisMode && !f.pathsDialog; break;
    case R::kNoAnalysisNoPaths: state.enabled = !f.analysisActive && !f.pathsDialog; break;
    // Narrower than kDocumentView, which takes any kind but 0: a window of a kind above 3 would
    // have Print enabled but Save disabled.
    case R::kDocumentWindow: state.enabled = f.topKind >= 1 && f.topKind <= 3; break;
    case R::kCloseWindow:
      // A schematic cannot be closed in analysis mode, while windows of other kinds can. With kind
      // 1 and analysisMode set the result is false; with kind 2 and the same mode it is true,
      // unless the paths dialog is open.
      state.enabled = f.topKind != 0 && !(f.topKind == 1 && f.analysisMode) && !f.pathsDialog;
      break;
    case R::kDocumentView: state.enabled = f.topKind != 0; break;
    case R::kAnalysisMode: state.enabled = f.analysisMode; break;
    case R::kCircuitFrame: state.enabled = f.circuitFrame && !f.pathsDialog; break;
    // A calculation runs analyses of its own: none may be current.
    case R::kCircuitFrameIdle: state.enabled = f.circuitFrame && !f.analysisActive && !f.pathsDialog; break;
    // Being in analysis mode is not enough for Run: a run that is still busy has to end before
    // another can start.
    case R::kAnalysisModeNoRun: state.enabled = f.analysisMode && !f.runBusy; break;
    // Exit Analysis also leaves a dynamic mode.
    case R::kAnalysisActive: state.enabled = f.analysisActive || (command.id == cmd::kExitAnalysis && f.dynamicMode); break;
    // A text view that is the running circuit's takes no edits while its analysis is on.
    case R::kTextEdit: state.enabled = textView && f.textSelection && !f.topIsRunningCircuit; break;
    // Paste depends on text in the clipboard and needs no selection, unlike the other edit
    // commands above.
    case R::kTextPaste: state.enabled = textView && f.clipboardText && !f.topIsRunningCircuit; break;
    case R::kTextAny: state.enabled = textView && f.textAny && !f.topIsRunningCircuit; break;
    // Undo and Redo serve text views and schematics alike, and both are held back while the top
    // window belongs to the running circuit. Whether there is a step to take comes from the facts,
    // not from the view's command list.
    case R::kTextUndo: state.enabled = (textView || f.topKind == 1) && f.canUndo && !f.topIsRunningCircuit; break;
    case R::kTextRedo: state.enabled = (textView || f.topKind == 1) && f.canRedo && !f.topIsRunningCircuit; break;
    // Needs a schematic on top, not just a circuit somewhere, and no active analysis.
    case R::kSchematicTop: state.enabled = f.topKind == 1 && !f.analysisActive; break;
    case R::kViewCommand:
      // The view on top lists the ids it can carry out now. A new row with this rule stays
      // disabled until a view puts its id in that list.
      state.enabled = std::find(f.viewCommands.begin(), f.viewCommands.end(), command.id) != f.viewCommands.end();
      break;
    // The switch has no default, so a rule added without a case here would behave like this one.
    case R::kNever: break;
  }
  return state;
}

// The first letter is raised so that a part name can stand at the start of the sentence: "editing
// in schematic and plot windows" becomes "Editing in schematic and plot windows is not built yet."
std::string NotBuiltToolTip(const char* missing) {
  std::string text = std::string(missing) + " is not built yet.";
  // The cast to unsigned char matters, as toupper is undefined for negative values other than EOF.
  // The appended words guarantee a first character even for an empty name.
  text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
  return text;
}

// Tries three sources in turn: the note for a missing part, the string table entry under the
// command's id, and last the menu label without its mnemonic and key.
std::string CommandToolTip(const MainCommand& command) {
  if (command.missing) return NotBuiltToolTip(command.missing);
  const char* prompt = FindStringText(command.id);
  if (!prompt) return PlainMenuText(command.text);
  std::string text(prompt);
  // A string table entry may hold a long prompt, a newline and a short tip. From "Opens a
  // circuit\nOpen" only "Open" is returned; an entry without a newline is used whole.
  const auto newline = text.find('\n');
  return newline == std::string::npos ? text : text.substr(newline + 1);
}

// Stops at the tab and drops each "&", so "&Open...\tCtrl+O" gives "Open...". A doubled "&&"
// disappears as well, so a label cannot show an ampersand through this function.
std::string PlainMenuText(const char* text) {
  std::string out;
  for (const char* p = text; *p && *p != '\t'; ++p)
    if (*p != '&') out += *p;
  return out;
}

// Returns what follows the first tab: "&Open...\tCtrl+O" gives "Ctrl+O". Without a tab the pointer
// stops at the terminating zero and the result is empty.
std::string MenuKeyText(const char* text) {
  const char* tab = text;
  while (*tab && *tab != '\t') ++tab;
  return *tab ? std::string(tab + 1) : std::string();
}

namespace {

// EvaluateModeCommand does not read this text, so carrying it does not by itself disable a mode.
constexpr const char* kEditors = "editing in schematic and plot windows";
// The rows are not in the order of their ids, so a mode has to be found by id and not by its
// distance from the first row.
const ModeCommand kModes[] = {
    {17561, "&Select", nullptr},          {17562, "&Component", nullptr},     {17563, "&Text", nullptr},
    {17564, "&Wire", nullptr},           {17565, "&Diagonal Wire", nullptr}, {17567, "&Help", nullptr},
    {17586, "&Graphics", kEditors},       {17568, "&Line", nullptr},          {17569, "&Ellipse", nullptr},
    {17570, "&Rectangle", nullptr},      {17571, "&Diamond", nullptr},       {17572, "&Arc", nullptr},
    {17573, "{", nullptr},               {17574, "}", nullptr},              {17575, "{}", nullptr},
    {17578, "&Pie", nullptr},            {17587, "Pic&ture", nullptr},       {17588, "Poly&gon", kEditors},
    {17579, "&Flag", nullptr},           {17580, "&Info", nullptr},          {17576, "Sc&ale", kEditors},
    {17577, "C&ursor", kEditors},         {17581, "Hori&zontal Tag", kEditors}, {17582, "&Vertical Tag", kEditors},
    {17583, "Ta&g", kEditors},            {17584, "Point to &End Paths", nullptr},
    {17585, "Point to &Point Paths", nullptr},
};

}  // namespace

std::span<const ModeCommand> ModeCommandTable() { return kModes; }

// The range 17568 to 17575 covers the line through the "{}" shape. Scale (17576) and Cursor
// (17577) come directly after it and draw nothing, which is why Pie, Picture and Polygon are
// tested singly instead of by a longer range.
bool IsDrawingMode(int id) { return (id >= 17568 && id <= 17575) || id == 17578 || id == 17587 || id == 17588; }

// Works by elimination: each return before the end settles a situation that overrides the mode
// bar, and only what gets past them all is judged by the bar's own list. The order matters,
// because the later tests rely on the cases the earlier ones have removed.
CommandState EvaluateModeCommand(int id, const ModeFacts& f) {
  CommandState state;
  // The Graphics entry stands for all the shapes: with mode 17570 both Rectangle and Graphics are
  // checked.
  state.checked = id == kModeGraphicsId ? IsDrawingMode(f.mode) : id == f.mode;
  // The mark is already set at this point, so the current mode stays checked while everything is
  // disabled.
  if (f.viewKind == 0 || f.pathsDialog) return state;
  const bool circuitView = f.viewKind == 1 || f.viewKind == 2;
  // During an analysis a circuit view offers just Select and Help, whatever its bar lists. A view
  // of kind 1 in a dynamic mode is exempt and goes on to the tests below; one of kind 2 is not.
  if (circuitView && f.analysisCurrent && !(f.viewKind == 1 && f.dynamicMode)) {
    state.enabled = id == kModeSelect || id == kModeHelpId;
    return state;
  }
  // After the branch above, only a kind 1 view in a dynamic mode can still meet this condition. It
  // keeps its other modes but loses Info.
  if (id == kModeInfoId && circuitView && f.analysisCurrent) return state;
  // While a run draws, a plot can still be zoomed (Scale) and read (Cursor); nothing else.
  if (f.runExecuting && !(f.viewKind == 5 && f.plotHasData && (id == 17576 || id == 17577))) return state;
  // A mode has to be among those the view's bar offers; being in the mode table is not enough.
  bool inBar = false;
  for (int command : f.barCommands) inBar = inBar || command == id;
  // A plot with objects but no data leaves only Select: Scale is disabled then even though the bar
  // lists it. Once there is data, the bar's list alone decides.
  state.enabled = inBar && !(f.plotObjects && !f.plotHasData && id != kModeSelect);
  return state;
}

// Puts each command's key into the table that is in force when the key should work. F3 shows why:
// it belongs to Repeat Last Find in table 507 and to Exit Analysis in kAnalysisExitKeys. An id not
// named here goes to the general table 500.
int AcceleratorTableOf(int id) {
  switch (id) {
    case cmd::kFileNew:
    case cmd::kRepeatFind:  // F3 ends an analysis while one is on
    case 17627: case 17626: case 17250: case 17230:
      return 507;
    // The analyses' keys stay while an analysis is on: they bring its window forward, or
    // say in the status bar why another analysis cannot start yet.
    case cmd::kTransient: case cmd::kAc: case cmd::kDc: case cmd::kDistortion: case 17623: case 17624: case 17625:
      return 500;
    case kAnalysisWindowCommand: case cmd::kNumericOutput: case 17176: case 17179:
      // Numeric Output can be chosen from the menu at any time, as its rule is kAlways, but its
      // key F5 lies in this table and so works only during an analysis that is not dynamic.
      return 506;
    case cmd::kExitAnalysis:
      return kAnalysisExitKeys;
    default: return 500;
  }
}

// Several tables can apply at once. In an ordinary analysis these are 500, 506 and the exit keys;
// with no analysis and no dynamic mode they are 500 and 507. Two commands that share a key
// therefore need tables that do not overlap in the states where both could be meant.
bool AcceleratorTableApplies(int table, const CommandFacts& f) {
  switch (table) {
    case 507: return !f.analysisActive;
    case 506: return f.analysisActive && !f.dynamicMode;
    // The same condition enables Exit Analysis in EvaluateCommand; the two have to change
    // together, or the key and the menu entry would disagree.
    case kAnalysisExitKeys: return f.analysisActive || f.dynamicMode;
    // Table 500 ends up here and is in force in every state, as is a number this function does not
    // know.
    default: return true;
  }
}

// Gives -1 for everything but the four plain analyses, so the Probe and Dynamic commands have no
// kind here either. A caller has to test for -1 before using the result as an index.
int AnalysisKindOfCommand(int id) {
  switch (id) {
    case cmd::kTransient: return 0;
    case cmd::kAc: return 1;
    case cmd::kDc: return 2;
    case cmd::kDistortion: return 3;
    default: return -1;
  }
}

}  // namespace qv
