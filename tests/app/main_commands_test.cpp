// The main frame's command table and the main tool bars' button rows: every command
// enabled by its rule, the commands whose window is missing disabled with their reason,
// the default button visibility by screen width and the "Main Toolbar" section.
#include <gtest/gtest.h>

#include <span>

#include <set>

#include "app/app_state.h"
#include "app/component_buttons.h"
#include "app/main_commands.h"
#include "app/settings_file.h"
#include "app/tool_buttons.h"
#include "core/state_registry.h"
#include "core/string_table.h"
#include "tests/support/temp_home.h"

namespace qv {
namespace {

// The set's insert returns false in second for an id it already holds, so a repeated row fails and
// prints its id.
TEST(MainCommands, EachIdOnceWithAMenuAndAPromptWhenBuilt) {
  std::set<int> ids;
  for (const MainCommand& c : MainCommandTable()) {
    EXPECT_TRUE(ids.insert(c.id).second) << c.id;
    EXPECT_GE(c.menu, -1);  // -1: a key without a menu entry
    EXPECT_LT(c.menu, kMainMenuCount);
    // A row marked missing, or whose rule is kNever, is excused from having a prompt. Any other
    // row needs a string stored under the command's own id, so adding a command means adding its
    // string too.
    if (!c.missing && c.rule != CommandRule::kNever) {
      EXPECT_TRUE(FindStringText(c.id)) << "no prompt for " << c.text;
    }
  }
  // The plain text drops the ampersand and everything from the tab on; the key text is what
  // follows the tab, and is empty when there is no tab.
  EXPECT_EQ(PlainMenuText("&Open...\tCtrl+O"), "Open...");
  EXPECT_EQ(MenuKeyText("&Open...\tCtrl+O"), "Ctrl+O");
  EXPECT_EQ(MenuKeyText("Paths..."), "");
}

// Each set of facts starts as a copy of an earlier one, so a change to text reaches all the sets
// below it. The paths set copies text and not selected, so it has neither a selection nor
// clipboard text.
TEST(MainCommands, RulesFollowTheProgramsState) {
  CommandFacts none;  // no window at all
  CommandFacts text;
  text.topKind = 2;
  text.circuitFrame = true;
  text.textAny = true;
  CommandFacts selected = text;
  selected.textSelection = true;
  selected.clipboardText = true;
  CommandFacts analysis = selected;
  analysis.analysisActive = analysis.analysisMode = analysis.topIsRunningCircuit = true;
  CommandFacts running = analysis;
  running.runBusy = true;
  CommandFacts paths = text;
  paths.pathsDialog = true;
  struct Case {
    int id;
    // The rows below are filled by position, so these flags must keep the order of the fact sets
    // they are compared with.
    bool none, text, selected, analysis, running, paths;
  };
  // Because the sets build on each other, a change between columns points to its cause. Paste is
  // true under selected and false under analysis, though the selection and clipboard facts are
  // still set there, so the analysis facts turn it off. Run is true under analysis and false under
  // running, where only runBusy differs.
  const Case cases[] = {
      {cmd::kFileNew, true, true, true, true, true, true},
      {cmd::kFileOpen, true, true, true, false, false, false},
      {cmd::kPaths, true, true, true, true, false, false},
      {cmd::kFileSave, false, true, true, true, true, true},
      {cmd::kFileClose, false, true, true, true, true, false},
      {cmd::kEditCut, false, false, true, false, false, false},
      {cmd::kEditPaste, false, false, true, false, false, false},
      {cmd::kEditSelectAll, false, true, true, false, false, true},
      // While the path list keeps its circuit compiled no analysis starts.
      {cmd::kTransient, false, true, true, true, true, false},
      {cmd::kRun, false, false, false, true, false, false},
      {cmd::kExitAnalysis, false, false, false, true, true, false},
      {cmd::kAbout, true, true, true, true, true, true},
      {16071, false, false, false, true, true, false},    // the limits window
      {18100, false, false, false, true, true, false},    // the stepping dialog
      {17820, true, true, true, true, false, false},      // a demo
      {17314, true, true, true, false, false, false},     // the library check
      {1554, false, false, false, false, false, false},   // Save As Old Version: a schematic on top
  };
  for (const Case& c : cases) {
    const MainCommand* command = FindMainCommand(c.id);
    // This must stop the test, since the checks below dereference the result.
    ASSERT_TRUE(command) << c.id;
    EXPECT_EQ(EvaluateCommand(*command, none).enabled, c.none) << c.id << " no window";
    EXPECT_EQ(EvaluateCommand(*command, text).enabled, c.text) << c.id << " text";
    EXPECT_EQ(EvaluateCommand(*command, selected).enabled, c.selected) << c.id << " selection";
    EXPECT_EQ(EvaluateCommand(*command, analysis).enabled, c.analysis) << c.id << " analysis";
    EXPECT_EQ(EvaluateCommand(*command, running).enabled, c.running) << c.id << " run";
    EXPECT_EQ(EvaluateCommand(*command, paths).enabled, c.paths) << c.id << " paths dialog";
  }
  EXPECT_EQ(CommandToolTip(*FindMainCommand(17541)), "Component Palettes");
  EXPECT_EQ(CommandToolTip(*FindMainCommand(cmd::kFileOpen)), "Open");
}

TEST(ToolButtons, TableAndDefaultVisibilityByScreen) {
  ASSERT_EQ(ToolButtonTable().size(), 192u);
  EXPECT_EQ(ToolButtonTable()[FindToolButton(17561)].name, std::string("SELECT"));
  EXPECT_EQ(FindToolButton(12345), -1);
  // A wider screen keeps the bits of the narrower one and adds its own: 48 is 16 + 32, and 112 is
  // 48 + 64.
  EXPECT_EQ(ButtonScreenMask(800), 16);
  EXPECT_EQ(ButtonScreenMask(1024), 48);
  EXPECT_EQ(ButtonScreenMask(1280), 112);
  // Rebuilds the shared button list for the given width on each call, so the checks don't depend
  // on their order. A name that isn't on the bars records a failure of its own; the false returned
  // alone would satisfy an EXPECT_FALSE.
  auto shown = [](const char* name, int width) {
    ResetMainButtonList(width);
    for (const ButtonEntry& e : MainButtonList())
      if (ToolButtonTable()[e.row].name == std::string(name)) return e.visible;
    ADD_FAILURE() << name << " is not on the main bars";
    return false;
  };
  EXPECT_TRUE(shown("CLEAR", 1024));
  EXPECT_FALSE(shown("CLEAR", 800));
  EXPECT_TRUE(shown("NEW", 800));
  EXPECT_FALSE(shown("PRTSETUP", 1600));
  // A named component button shows by its screen mask until the mapping finds no
  // component of its name; an unnamed one never shows.
  EXPECT_TRUE(shown("TCOMP01", 1600)) << "named Ground by default";
  EXPECT_FALSE(shown("TCOMP15", 1600)) << "no name";
  // The reset makes TCOMP01 visible again, as checked above, so it is the mapping that hides it.
  ResetMainButtonList(1600);
  MapComponentButtons();  // no library is loaded
  for (const ButtonEntry& e : MainButtonList())
    if (e.source == kGroupComponent) {
      EXPECT_FALSE(e.visible) << ToolButtonTable()[e.row].name;
    }
  ResetMainButtonList(1024);
  int perBar[kMainToolBarCount] = {};
  // The source serves directly as an index, so it must lie between 0 and kMainToolBarCount - 1.
  // The comparison below also fixes the number of bars at six.
  for (const ButtonEntry& e : MainButtonList()) ++perBar[e.source];
  EXPECT_EQ(std::vector<int>(perBar, perBar + kMainToolBarCount), (std::vector<int>{7, 7, 20, 6, 2, 14}));
}

TEST(MainCommands, KeysFollowTheirAcceleratorTables) {
  struct Case {
    bool analysis, dynamic;
    bool t507, t506;
  };
  // Table 507 applies outside analysis and 506 in an analysis that isn't dynamic; in dynamic mode
  // neither does. Table 500 is expected in all three rows.
  const Case cases[] = {{false, false, true, false}, {true, false, false, true}, {true, true, false, false}};
  for (const Case& c : cases) {
    CommandFacts f;
    f.analysisActive = c.analysis;
    f.dynamicMode = c.dynamic;
    EXPECT_EQ(AcceleratorTableApplies(507, f), c.t507);
    EXPECT_EQ(AcceleratorTableApplies(506, f), c.t506);
    EXPECT_TRUE(AcceleratorTableApplies(500, f));
  }
  EXPECT_EQ(AcceleratorTableOf(cmd::kTransient), 500);  // brings the analysis forward, or says why not
  EXPECT_EQ(AcceleratorTableOf(cmd::kFileNew), 507);
  EXPECT_EQ(AcceleratorTableOf(cmd::kNumericOutput), 506);
  EXPECT_EQ(AcceleratorTableOf(cmd::kRun), 500);
  EXPECT_EQ(AcceleratorTableOf(cmd::kFileOpen), 500);
}

TEST(MainCommands, ModeCommandsFollowTheViewTheAnalysisAndTheBar) {
  // The facts helper takes a bar as a span, which views the array without copying it, so these
  // arrays are locals that last for the whole test.
  const int schematicBar[] = {17561, 17562, 17563, 17567, 17580, 17568};
  const int plotBar[] = {17561, 17568, 17576, 17577};
  const int textBar[] = {17561, 17580, 17567};
  struct Case {
    const char* what;
    ModeFacts facts;
    int id;
    bool enabled;
  };
  auto facts = [](int kind, std::span<const int> bar) {
    ModeFacts f;
    f.viewKind = kind;
    f.barCommands = bar;
    f.mode = 17561;
    return f;
  };
  ModeFacts analysis = facts(1, schematicBar);
  analysis.analysisCurrent = true;
  ModeFacts dynamic = analysis;
  dynamic.dynamicMode = true;
  ModeFacts textAnalysis = facts(2, textBar);
  textAnalysis.analysisCurrent = true;
  textAnalysis.dynamicMode = true;  // only a schematic keeps its modes
  ModeFacts running = facts(1, schematicBar);
  running.runExecuting = true;
  ModeFacts paths = facts(1, schematicBar);
  paths.pathsDialog = true;
  ModeFacts emptyPlot = facts(5, plotBar);
  emptyPlot.plotObjects = true;
  ModeFacts plot = emptyPlot;
  plot.plotHasData = true;
  ModeFacts runningPlot = plot;
  runningPlot.runExecuting = true;
  // Being on the bar is needed but not enough. 17564 is refused because schematicBar lacks it,
  // while 17580 is on that bar and is still refused in analysis, dynamic or not. 17568 is on
  // plotBar, yet it needs plot data and no executing run.
  const Case cases[] = {
      {"schematic, its bar's mode", facts(1, schematicBar), 17562, true},
      {"schematic, a mode its bar lacks", facts(1, schematicBar), 17564, false},
      {"no view", ModeFacts{}, 17561, false},
      {"paths dialog", paths, 17561, false},
      {"analysis: Select", analysis, 17561, true},
      {"analysis: Help", analysis, 17567, true},
      {"analysis: Component", analysis, 17562, false},
      {"analysis: Info", analysis, 17580, false},
      {"dynamic schematic keeps Component", dynamic, 17562, true},
      {"dynamic schematic: Info never", dynamic, 17580, false},
      {"text in analysis: Info", textAnalysis, 17580, false},
      {"text in analysis: Select", textAnalysis, 17561, true},
      {"a run executes", running, 17561, false},
      {"a run draws: the plot zooms", runningPlot, 17576, true},
      {"a run draws: the plot's cursors", runningPlot, 17577, true},
      {"a run draws: no drawing on the plot", runningPlot, 17568, false},
      {"plot without data: Select", emptyPlot, 17561, true},
      {"plot without data: Line", emptyPlot, 17568, false},
      {"plot with data: Line", plot, 17568, true},
  };
  for (const Case& c : cases) EXPECT_EQ(EvaluateModeCommand(c.id, c.facts).enabled, c.enabled) << c.what;
  ModeFacts drawing = facts(1, schematicBar);
  // This mode isn't in schematicBar, yet it must show as checked: the mark follows the current
  // mode, and the graphics group's id is marked along with it.
  drawing.mode = 17569;  // Ellipse
  EXPECT_TRUE(EvaluateModeCommand(kModeGraphicsId, drawing).checked);
  EXPECT_TRUE(EvaluateModeCommand(17569, drawing).checked);
  EXPECT_FALSE(EvaluateModeCommand(kModeSelect, drawing).checked);
}

TEST(ToolButtons, WindowBarsOfTheirKinds) {
  int position = -1;
  std::vector<std::string> names;
  // The call also sets position through its argument. An entry with command 0 is listed as "0"
  // without using its row as a table index.
  for (const ButtonEntry& e : DefaultWindowButtons(2, 1024, position))
    names.push_back(e.command == 0 ? "0" : ToolButtonTable()[e.row].name);
  EXPECT_EQ(position, 1);
  EXPECT_EQ(names, (std::vector<std::string>{"SELECT", "INFO", "HELP", "0", "PROPERTY", "0", "FIND", "REPEAT", "0",
                                             "MODEL", "LIB2LBR", "0", "ZOOMIN", "ZOOMOUT", "0", "COLOR", "FONT"}));
  EXPECT_EQ(DefaultWindowButtons(1, 1024, position).size(), 71u);
  // This call overwrites position again, so the next check is about kind 3, not kind 2.
  EXPECT_EQ(DefaultWindowButtons(3, 800, position).size(), 3u);
  EXPECT_EQ(position, 0);
  EXPECT_TRUE(DefaultWindowButtons(8, 1024, position).empty()) << "a thumbnail has no bar";
}

TEST(ToolButtons, MainToolbarSectionRoundTrips) {
  // The settings path and button list are shared by the whole process, so state is reset here and
  // again at the end.
  ResetAllState();
  test::TempHome home;
  App().settingsPath = SettingsFilePath();
  InstallToolBarSettingsSection();
  ResetMainButtonList(1024);
  // Only UNDO stays visible, which differs from the defaults at this width, where CLEAR shows as
  // well.
  for (ButtonEntry& e : MainButtonList()) e.visible = ToolButtonTable()[e.row].name == std::string("UNDO");
  ASSERT_EQ(SaveSettings(), kMsgOk);
  // Bringing the defaults back wipes the pattern from memory, so only the saved section can
  // restore it in the load that follows.
  ResetMainButtonList(1024);
  LoadSettings();
  for (const ButtonEntry& e : MainButtonList())
    EXPECT_EQ(e.visible, ToolButtonTable()[e.row].name == std::string("UNDO")) << ToolButtonTable()[e.row].name;
  // Removes the handler so that it doesn't stay registered for later tests.
  SetSettingsSectionHandler("Main Toolbar", nullptr);
  ResetAllState();
}

}  // namespace
}  // namespace qv
