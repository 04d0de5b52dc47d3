// Demo scripts: the file, the operand encodings, calls and jumps, and the stop sequence,
// with the window actions recorded.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <algorithm>
#include <map>

#include "app/demo_script.h"
#include "tests/app/demo_code.h"
#include "tests/support/temp_home.h"

namespace qv {
namespace {

using Code = test::DemoCode;

// Stands in for the windows the demo interpreter drives: actions append a line to log before they
// return, so an action refused for want of its target still shows there. Queries such as
// CheckState and AnalysisActive answer from fields the test sets up and leave no line. Failures
// are provoked by fixed values: control id 404, the list text "missing", the component "Nothing"
// and the grid text "absent". The tests compare log with the expected lines, so order and count
// matter as much as content.
struct Recorder : DemoActions {
  std::vector<std::string> log;
  // Counts the ExitAnalysisKey calls left before AnalysisActive turns false; with 2, a wind-down
  // logs F3 twice.
  int analysisSteps = 0;
  // When false, the glides to the document window and to grid points, ShowGridPoint and BoxTopLeft
  // fail, and GlideToGridText returns -1.
  bool hasDocumentWindow = true;  // Exit Analysis keys needed before the analysis ends
  void KeyPress(int vk) override { log.push_back("key " + std::to_string(vk)); }
  void Pause(int t) override { log.push_back("pause " + std::to_string(t)); }
  bool ActivateCircuitWindow() override { log.push_back("circuit"); return true; }
  bool ActivateAnalysisWindow() override { log.push_back("analysis"); return false; }
  void ShowMessage(const std::string& c, const std::string& t, int x, int y) override {
    log.push_back("message " + c + "|" + t + "|" + std::to_string(x) + "," + std::to_string(y));
  }
  bool ClickControl(int id) override { log.push_back("click " + std::to_string(id)); return true; }
  bool MoveToControl(int id, int step) override {
    log.push_back("to control " + std::to_string(id) + " step " + std::to_string(step));
    return id != 404;
  }
  bool GlideInDocumentWindow(int x, int y, bool hundredths, int step) override {
    log.push_back(std::string(hundredths ? "glide % " : "glide ") + std::to_string(x) + "," + std::to_string(y) +
                  " step " + std::to_string(step));
    return hasDocumentWindow;
  }
  std::map<int, int> checks;          // check box id -> state
  std::map<int, std::string> texts;   // edit id -> text
  bool ClickControlLeft(int id) override {
    log.push_back("left click " + std::to_string(id));
    return id != 404;
  }
  // An id not in checks gives -1, which stands for a check box that is not there, apart from 0 for
  // unchecked and 1 for checked. Asking count first keeps the lookup from inserting the id.
  int CheckState(int id) override { return checks.count(id) ? checks[id] : -1; }
  bool ControlText(int id, std::string& text) override {
    if (!texts.count(id)) return false;
    text = texts[id];
    return true;
  }
  // The kind of choice is logged as its enumerator's number, so the expected lines depend on the
  // order of ListChoice.
  bool ChooseInList(int id, const std::string& text, ListChoice how) override {
    log.push_back("choose " + std::to_string(id) + " " + text + " " + std::to_string(static_cast<int>(how)));
    return text != "missing";
  }
  void ClickToolBarButton(int command) override { log.push_back("tool " + std::to_string(command)); }
  bool GlideToGridPoint(int x, int y) override {
    log.push_back("grid " + std::to_string(x) + "," + std::to_string(y));
    return hasDocumentWindow;
  }
  void MouseButton(bool left, bool down) override {
    log.push_back(std::string(left ? "left " : "right ") + (down ? "down" : "up"));
  }
  void EmptyFocusText() override { log.push_back("empty"); }
  bool SetFocusText(const std::string& t) override { log.push_back("text " + t); return true; }
  void MenuCommand(int c) override { log.push_back("menu " + std::to_string(c)); }
  void CloseActiveWindow() override { log.push_back("close"); }
  void PostDialogCommand(int c) override { log.push_back("dialog " + std::to_string(c)); }
  void PostMainCommand(int c) override { log.push_back("main " + std::to_string(c)); }
  void SendEscape() override { log.push_back("esc"); }
  bool MessageBoxShown() override { return false; }
  bool DialogCurrent() override { return false; }
  void CloseDialog() override { log.push_back("close dialog"); }
  // The new instructions' window actions.
  int menuMovesLeft = 0;  // moves a menu walk still takes
  // Returns false without a log line once no moves are left, which is what lets the same Step go
  // on to the script's next instruction.
  bool MenuTrackingStep(bool stop) override {
    if (menuMovesLeft <= 0) return false;
    log.push_back(stop ? "menu move (stop)" : "menu move");
    --menuMovesLeft;
    return true;
  }
  bool ShowGridPoint(int x, int y) override {
    log.push_back("show " + std::to_string(x) + "," + std::to_string(y));
    return hasDocumentWindow;
  }
  bool hasBox = true;
  // The box corner is fixed at (10,20), and it is written even when the answer is false, so only
  // the return value tells whether there is a box.
  bool BoxTopLeft(int& x, int& y) override {
    x = 10, y = 20;
    return hasDocumentWindow && hasBox;
  }
  bool ChooseComponent(const std::string& name, bool buttonFirst) override {
    log.push_back(std::string(buttonFirst ? "button or menu " : "menu component ") + name);
    return name != "Nothing";
  }
  void SetPlacingOrientation(int o) override { log.push_back("orient " + std::to_string(o)); }
  void AltKey(int vk) override { log.push_back("alt " + std::to_string(vk)); }
  void SelectSheetPage(int t) override { log.push_back("sheet page " + std::to_string(t)); }
  // Empty by default, so a test that needs a tool window must list it here; otherwise
  // ActivateToolWindow logs the request and fails.
  std::vector<ToolWindow> openTools;
  bool ActivateToolWindow(ToolWindow w) override {
    log.push_back("tool window " + std::to_string(static_cast<int>(w)));
    return std::find(openTools.begin(), openTools.end(), w) != openTools.end();
  }
  // Three answers, because the script reacts differently to each: -1 without a schematic ends the
  // demo at once, 0 for a text not found starts the stop sequence, and 1 lets the script go on.
  int GlideToGridText(const std::string& text) override {
    log.push_back("grid text " + text);
    return !hasDocumentWindow ? -1 : text == "absent" ? 0 : 1;
  }
  bool ClickChildControl(int parent, int id) override {
    log.push_back("click " + std::to_string(id) + " in " + std::to_string(parent));
    return id != 404;
  }
  void ClearOptimizer() override { log.push_back("clear optimizer"); }
  bool SelectEditText(int id, int start, int end) override {
    log.push_back("select " + std::to_string(id) + " " + std::to_string(start) + ".." + std::to_string(end));
    return id != 404;
  }
  bool ReplaceEditSelection(int id, const std::string& text) override {
    log.push_back("replace " + std::to_string(id) + " " + text);
    return id != 404;
  }
  bool AnalysisActive() override { return analysisSteps > 0; }
  void ExitAnalysisKey() override {
    log.push_back("F3");
    --analysisSteps;
  }
};

// Runs steps until the stop sequence is complete (at most limit steps).
void RunToEnd(DemoInterpreter& demo, int limit = 200) {
  // The limit turns a script that does not finish into a failed endReached check instead of a
  // hanging test.
  for (int i = 0; i < limit && !demo.endReached; ++i) demo.Step();
}

TEST(DemoConditionTest, LowSevenBitsHoldForOneAndSeventySevenBitSevenNegates) {
  struct Case {
    int byte;
    bool holds;
  };
  // 205 is 128 + 77: its low bits hold and bit 7 turns that into false. 255 is 128 + 127: 127 does
  // not hold, so the negation makes it true. 128 alone negates 0 and holds as well.
  const Case cases[] = {{1, true}, {77, true}, {0, false}, {2, false}, {128, true}, {129, false}, {205, false}, {255, true}};
  for (const Case& c : cases) EXPECT_EQ(DemoCondition(static_cast<std::uint8_t>(c.byte)), c.holds) << c.byte;
}

// The leading pause 3 must not appear in the log, which shows that Start went to the entry's
// offset 3 and not to the first byte. After opcode 100 come the two Escapes with their pauses, one
// further pause, and then an F3 with a pause for each of the two analysis steps.
TEST(DemoInterpreterTest, AScriptRunsFromItsCommandsEntryAndWindsDownThroughTheStopSequence) {
  Code c;
  c.B(15).W(3);             // entry 0: another demo
  c.Entry(17820).B(56).W(57601).B(34).S("amp.cir").B(4).W(13).B(15).W(5).B(100);
  Recorder r;
  r.analysisSteps = 2;
  DemoInterpreter demo(c.file, r);
  demo.Start(17820);
  RunToEnd(demo);
  EXPECT_TRUE(demo.endReached);
  const std::vector<std::string> expected = {"main 57601", "pause 10", "text amp.cir", "key 13", "pause 5",
                                             "esc", "pause 10", "esc", "pause 10", "pause 10",
                                             "F3", "pause 10", "F3", "pause 10"};
  EXPECT_EQ(r.log, expected);
}

TEST(DemoInterpreterTest, TheArgumentOfARoutineReplacesDollarOneOnlyInsideIt) {
  Code c;
  // Opcode 44 takes the routine's key, a condition byte and the argument string; 45 returns to the
  // byte after that string.
  c.B(34).S("$1").B(44).W(5).B(1).S("R1").B(34).S("after").B(100);
  c.Entry(5).B(34).S("$1").B(45);
  Recorder r;
  DemoInterpreter demo(c.file, r);
  // No entry has the key -1, and the script then runs from its first byte; the later tests rely on
  // this for code without entries.
  demo.Start(-1);
  // The five steps are the text outside the routine, the call, the text inside it, the return and
  // the text after the call.
  for (int i = 0; i < 5; ++i) demo.Step();
  const std::vector<std::string> expected = {"text $1", "text R1", "text after"};
  EXPECT_EQ(r.log, expected);
  EXPECT_EQ(demo.depth, 0);
}

TEST(DemoInterpreterTest, ACallAtDepthThirtyContinuesAfterItsArgument) {
  Code c;
  // The routine calls itself, so each step adds one level and nothing is logged until the depth
  // limit is reached. The call refused there must still pass over its condition and argument, or
  // the string's bytes would run as opcodes.
  c.Entry(1).B(44).W(1).B(1).S("x").B(34).S("deep").B(100);
  Recorder r;
  DemoInterpreter demo(c.file, r);
  demo.Start(1);
  for (int i = 0; i < 30; ++i) demo.Step();
  EXPECT_EQ(demo.depth, 30);
  EXPECT_TRUE(r.log.empty());
  demo.Step();  // the 31st call does not jump
  demo.Step();
  EXPECT_EQ(r.log, std::vector<std::string>{"text deep"});
}

TEST(DemoInterpreterTest, ConditionalJumpsAndMessages) {
  Code c;
  // Condition 129 is a negated 1, so the first jump falls through; 77 holds, so the second goes to
  // entry 9 and past the text.
  c.B(41).B(129).W(9).B(41).B(77).W(9).B(34).S("skipped");
  // With condition 0 the first message shows nothing and passes over just the four bytes 1 2 3 4,
  // so the following 12 is read as the next opcode. With condition 1 the title, the text and the
  // two position words are read, and a pause of 10 follows.
  c.Entry(9).B(12).B(0).B(1).B(2).B(3).B(4).B(12).B(1).S("Title").S("Hello").W(10).W(20).B(100);
  Recorder r;
  DemoInterpreter demo(c.file, r);
  demo.Start(-1);
  for (int i = 0; i < 4; ++i) demo.Step();
  const std::vector<std::string> expected = {"message Title|Hello|10,20", "pause 10"};
  EXPECT_EQ(r.log, expected);
}

TEST(DemoInterpreterTest, BrokenScriptsEndWithoutReadingPastTheCode) {
  // Unknown opcodes, a return at depth 0, a jump to a missing key and a cut-off operand.
  const std::vector<std::vector<std::uint8_t>> scripts = {{0}, {2}, {99}, {200}, {45}, {41, 1, 7, 0}, {15, 1}, {34, 'a'}};
  for (const auto& code : scripts) {
    DemoScriptFile file;
    file.code = code;
    Recorder r;
    DemoInterpreter demo(file, r);
    demo.Start(-1);
    RunToEnd(demo);
    EXPECT_TRUE(demo.endReached) << int(code[0]);
    ASSERT_FALSE(r.log.empty());
    // An Escape as the first line means the broken instruction did nothing itself and went
    // straight to the stop sequence. The string without its NUL is the exception: it is taken up
    // to the end of the code, so "a" is still typed first.
    EXPECT_EQ(r.log.front(), code[0] == 34 ? "text a" : "esc") << int(code[0]);
  }
}

TEST(DemoScriptFileTest, WrittenAndReadBackWithItsEntries) {
  test::TempHome home;
  Code c;
  c.B(15).W(1).Entry(17820).B(100).Entry(17832).B(100);
  const std::string path = (home.path() / "demo.qv8").string();
  ASSERT_EQ(WriteDemoScriptFile(path, c.file), 0);
  DemoScriptFile back;
  ASSERT_EQ(ReadDemoScriptFile(path, back), 0);
  EXPECT_EQ(back.code, c.file.code);
  // The first instruction takes three bytes, opcode and word, so the first entry is at 3; the
  // single byte 100 puts the second at 4. A key without an entry gives -1.
  EXPECT_EQ(FindDemoEntry(back, 17820), 3);
  EXPECT_EQ(FindDemoEntry(back, 17832), 4);
  EXPECT_EQ(FindDemoEntry(back, 17821), -1);
}

TEST(DemoScriptFileTest, DamagedFilesAreRefused) {
  test::TempHome home;
  Code c;
  c.B(15).W(1).Entry(17820).B(100);
  const std::string path = (home.path() / "demo.qv8").string();
  ASSERT_EQ(WriteDemoScriptFile(path, c.file), 0);
  std::string bytes;
  {
    // The inner block closes the file before rewrite truncates it.
    std::ifstream in(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  // The stream is a temporary, destroyed at the end of the statement, so the content is flushed
  // and the file closed before the next read. Each damaged version starts from the intact bytes,
  // which keeps the faults apart.
  auto rewrite = [&](const std::string& content) { std::ofstream(path, std::ios::binary | std::ios::trunc) << content; };
  DemoScriptFile back;
  rewrite(bytes.substr(0, bytes.size() - 2));  // cut in the offsets
  EXPECT_NE(ReadDemoScriptFile(path, back), 0);
  EXPECT_TRUE(back.code.empty());
  std::string huge = bytes;
  // Bytes 24 to 27 become 0x7fffffff in little-endian order, the largest positive 32-bit value.
  huge[24] = '\xff', huge[25] = '\xff', huge[26] = '\xff', huge[27] = '\x7f';  // a length beyond the file
  rewrite(huge);
  EXPECT_NE(ReadDemoScriptFile(path, back), 0);
  std::string badOffset = bytes;
  // The last four bytes are the entry's offset with its low byte first; 3 becomes 50, while the
  // code has four bytes.
  badOffset[badOffset.size() - 4] = 50;  // past the code
  rewrite(badOffset);
  EXPECT_NE(ReadDemoScriptFile(path, back), 0);
  std::string wrongKind = bytes;
  wrongKind[0] = 'X';
  rewrite(wrongKind);
  EXPECT_NE(ReadDemoScriptFile(path, back), 0);
  EXPECT_NE(ReadDemoScriptFile((home.path() / "missing.qv8").string(), back), 0);
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

// The pointer instructions: each queues its glide (with the script's glide step, or 100 for
// the quick move-and-click) and its pause; a control or window that is not there ends it.
TEST(DemoInterpreterTest, PointerMovesGlideWithTheScriptsStepAndWindDownWithoutTheirTarget) {
  struct Case {
    const char* name;
    Code code;
    bool hasDocumentWindow;
    std::vector<std::string> expected;
  };
  std::vector<Case> cases;
  // Opcode 22 sets the glide step for later moves; without it the step is 2. Cells are 8 pixels
  // wide and the pointer aims at the middle: cell 3 gives 3 * 8 + 4 = 28 and cell 2 gives 20.
  cases.push_back({"grid cell of the window", Code().B(22).W(5).B(18).W(3).W(2).W(7).B(100), true,
                   {"glide 28,20 step 5", "pause 7"}});
  // A pause operand of 0 queues no pause at all, unlike opcode 15 with 0, which logs "pause 0".
  cases.push_back({"fraction without pause", Code().B(25).W(50).W(25).W(0).B(100), true, {"glide % 50,25 step 2"}});
  cases.push_back({"no document window", Code().B(18).W(1).W(1).W(3).B(34).S("never").B(100), false,
                   {"glide 12,12 step 2"}});
  cases.push_back({"move to a control", Code().B(22).W(3).B(42).W(1).B(34).S("after").B(100), true,
                   {"to control 1 step 3", "text after"}});
  cases.push_back({"missing control", Code().B(42).W(404).B(34).S("never").B(100), true, {"to control 404 step 2"}});
  cases.push_back({"quick move and click", Code().B(73).W(6).B(100), true,
                   {"to control 6 step 100", "pause 5", "click 6", "pause 5"}});
  for (Case& c : cases) {
    Recorder r;
    r.hasDocumentWindow = c.hasDocumentWindow;
    DemoInterpreter demo(c.code.file, r);
    demo.Start(-1);
    while (!demo.stopRequested) demo.Step();
    // Stepping ended as soon as the stop was requested, so the expected lines hold no Escapes from
    // the stop sequence.
    EXPECT_EQ(r.log, c.expected) << c.name;
  }
}


TEST(DemoInterpreterTest, AnEditHoldingTheTextIsLeftAloneElseItIsClickedAndTheTextTyped) {
  struct Case {
    std::string shown;
    std::vector<std::string> expected;
  } cases[] = {
      {"50", {}},                                  // the whole instruction is consumed
      {"100", {"left click 115", "text 50"}},      // the byte after the id runs next: 34
  };
  for (const Case& k : cases) {
    Code c;
    // Opcode 8 is followed by the edit's id and then by what is a complete text instruction, 34
    // with its string. If the edit already shows "50" both are skipped in one step; if not, the
    // step only clicks the edit and the next one runs the 34.
    c.B(8).W(115).B(34).S("50").B(15).W(0).B(100);
    Recorder r;
    r.texts[115] = k.shown;
    DemoInterpreter demo(c.file, r);
    demo.Start(-1);
    demo.Step();
    if (!k.expected.empty()) demo.Step();
    EXPECT_EQ(r.log, k.expected) << k.shown;
    demo.Step();  // the pause that follows is the next instruction either way
    ASSERT_FALSE(r.log.empty());
    EXPECT_EQ(r.log.back(), "pause 0") << k.shown;
  }
}

TEST(DemoInterpreterTest, ChecksListsButtonsAndGridPoints) {
  Code c;
  c.B(10).W(1).B(10).W(2);                     // unchecked: clicked; checked: left alone
  c.B(11).W(3).B(1).B(11).W(3).B(0);           // to the state asked for
  c.B(43).W(7).S("Tr").B(59).W(7).S("AC").B(65).W(8).S("Item").B(52).W(9).S("Lin");
  c.B(27).W(57609);
  c.B(29).W(0).B(30).W(2).B(31).W(0).B(32).W(0);
  c.B(13).W(5).W(6).W(0).B(37).W(7).W(8).W(3);
  c.B(100);
  Recorder r;
  // The recorder's clicks do not change these states. Box 3 therefore stays checked: asking for 1
  // does nothing and asking for 0 clicks it.
  r.checks = {{1, 0}, {2, 1}, {3, 1}};
  DemoInterpreter demo(c.file, r);
  demo.Start(-1);
  // Sixteen steps cover the fifteen instructions and the closing 100, and stop short of the first
  // Escape.
  for (int i = 0; i < 16; ++i) demo.Step();
  const std::vector<std::string> expected = {
      "left click 1", "left click 3", "choose 7 Tr 0", "choose 7 AC 1", "choose 8 Item 2", "choose 9 Lin 3",
      "tool 57609", "left down", "left up", "pause 2", "right down", "right up", "grid 5,6", "grid 7,8",
      "pause 5", "left down", "left up", "pause 3"};
  EXPECT_EQ(r.log, expected);
  EXPECT_FALSE(demo.leftDown);
  EXPECT_FALSE(demo.rightDown);
}

TEST(DemoInterpreterTest, AMissingChoiceOrSchematicEndsTheDemoAtOnceAndAMissingCheckBoxWindsItDown) {
  {
    Code c;
    c.B(43).W(7).S("missing").B(15).W(1);
    Recorder r;
    DemoInterpreter demo(c.file, r);
    demo.Start(-1);
    demo.Step();
    EXPECT_TRUE(demo.endReached) << "no stop sequence: the demo ends";
  }
  {
    Code c;
    c.B(13).W(1).W(1).W(0);
    Recorder r;
    r.hasDocumentWindow = false;
    DemoInterpreter demo(c.file, r);
    demo.Start(-1);
    demo.Step();
    EXPECT_TRUE(demo.endReached);
  }
  {
    Code c;
    // Id 99 is not in checks, so CheckState answers -1 and the stop sequence is asked for.
    c.B(10).W(99).B(15).W(1);
    Recorder r;
    DemoInterpreter demo(c.file, r);
    demo.Start(-1);
    demo.Step();
    EXPECT_TRUE(demo.stopRequested);
    EXPECT_FALSE(demo.endReached) << "the stop sequence follows";
  }
}

// Drags, components, Alt keys, grid texts, sheet pages, tool windows and edit selections:
// what each asks of the windows, in order, with the buttons' held state along the way.
TEST(DemoInterpreterTest, DragsComponentsKeysGridTextsAndSelections) {
  Code c;
  // The far end is shown before the start, so that the start is the last point shown when the
  // button goes down.
  c.B(9).W(1).W(2).W(30).W(40);                 // drag from (1,2) to (30,40)
  c.B(21).B(5).B(6).B(7).B(8);                  // the same with byte operands, no pause
  // The recorder's box corner is (10,20): the drag starts one grid point inside it, at (11,21),
  // and ends one short of the operands 15 and 25, at (14,24).
  c.B(35).B(15).B(25);                          // the selection's box from (11,21) to (14,24)
  // The orientation is set between button down and button up, while the part is still held.
  c.B(38).B(3).B(4).B(6);                       // placed at (3,4), turned to 6
  c.B(17).S("Resistor").B(46).S("Capacitor");
  c.B(40).B('1').B(55).W(12345);
  c.B(57).B(58).B(63);
  // Both find a text in the grid, but only 61 also clicks there, with a pause of 5 before the
  // click and its own operand after it.
  c.B(60).S("IN").W(0).B(61).S("OUT").W(3);
  c.B(62).W(100).W(7).B(66);
  c.B(69).W(115).W(2).W(5).B(70).W(115).S("xyz");
  c.B(100);
  Recorder r;
  r.openTools = {DemoActions::ToolWindow::kFilterDesigner, DemoActions::ToolWindow::kFilterResponse,
                 DemoActions::ToolWindow::kPartAttributes};
  DemoInterpreter demo(c.file, r);
  demo.Start(-1);
  // Seventeen steps run the seventeen instructions before the 100, so a stop requested by then
  // would mean that one of them failed.
  for (int i = 0; i < 17; ++i) demo.Step();
  EXPECT_FALSE(demo.stopRequested);
  const std::vector<std::string> expected = {
      "show 30,40", "show 1,2", "grid 1,2", "left down", "grid 30,40", "left up", "pause 5",
      "show 7,8", "show 5,6", "grid 5,6", "left down", "grid 7,8", "left up",
      "grid 11,21", "left down", "grid 14,24", "left up", "pause 4",
      "pause 10", "grid 3,4", "left down", "orient 6", "pause 5", "left up", "pause 4",
      "menu component Resistor", "button or menu Capacitor",
      "alt 49", "pause 5", "sheet page 12345",
      "tool window 0", "tool window 1", "tool window 2",
      "grid text IN", "grid text OUT", "pause 5", "left down", "left up", "pause 3",
      "click 7 in 100", "clear optimizer",
      "select 115 2..5", "replace 115 xyz"};
  EXPECT_EQ(r.log, expected);
  EXPECT_FALSE(demo.leftDown);
}

TEST(DemoInterpreterTest, WhatTheNewInstructionsCannotFindEndsOrWindsDownTheDemo) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> code;
    bool hasDocumentWindow;
    bool endsAtOnce;  // else the stop sequence follows
  };
  // Words are written low byte first, so 0x94, 1 is 404, the id the recorder refuses.
  const Case cases[] = {
      {"drag without a schematic", {9, 1, 0, 2, 0, 3, 0, 4, 0}, false, true},
      {"selection drag without a box", {35, 5, 5}, true, true},
      {"unknown component", {17, 'N', 'o', 't', 'h', 'i', 'n', 'g', 0}, true, true},
      {"grid text not there", {60, 'a', 'b', 's', 'e', 'n', 't', 0, 0, 0}, true, false},
      {"grid text without a schematic", {61, 'X', 0, 0, 0}, false, true},
      {"no filter designer", {57}, true, false},
      {"no attribute dialog", {63}, true, false},
      {"no child control", {62, 1, 0, 0x94, 1}, true, false},
      {"no edit to select in", {69, 0x94, 1, 0, 0, 1, 0}, true, true},
      {"no edit to replace in", {70, 0x94, 1, 'x', 0}, true, true},
  };
  for (const Case& c : cases) {
    DemoScriptFile file;
    file.code = c.code;
    // A valid pause follows the failing instruction, so an end after one step comes from the
    // failure and not from running out of code.
    file.code.push_back(15), file.code.push_back(1), file.code.push_back(0);
    Recorder r;
    r.hasDocumentWindow = c.hasDocumentWindow;
    r.hasBox = false;
    DemoInterpreter demo(file, r);
    demo.Start(-1);
    demo.Step();
    EXPECT_EQ(demo.endReached, c.endsAtOnce) << c.what;
    // In the cases that wind down, endReached is still false after one step, so stopRequested is
    // what shows that the script was given up.
    EXPECT_TRUE(demo.stopRequested || demo.endReached) << c.what;
  }
}

// A menu walk under way takes the steps: the script waits, and goes on after it.
TEST(DemoInterpreterTest, AMenuWalkTakesTheStepsBeforeTheScriptGoesOn) {
  Code c;
  c.B(36).W(57601).B(15).W(2).B(100);
  Recorder r;
  DemoInterpreter demo(c.file, r);
  demo.Start(-1);
  demo.Step();
  // Set only after the menu instruction has run, since a walk already under way would take that
  // first step. Of the four steps that follow, three go to the walk and the fourth runs the pause.
  r.menuMovesLeft = 3;
  for (int i = 0; i < 4; ++i) demo.Step();
  const std::vector<std::string> expected = {"menu 57601", "pause 10", "menu move", "menu move", "menu move", "pause 2"};
  EXPECT_EQ(r.log, expected);
}

}  // namespace
}  // namespace qv
