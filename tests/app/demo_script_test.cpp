// Demo scripts: the file, the operand encodings, calls and jumps, and the stop sequence,
// with the window actions recorded.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "app/demo_script.h"
#include "tests/app/demo_code.h"
#include "tests/support/temp_home.h"

namespace qv {
namespace {

using Code = test::DemoCode;

struct Recorder : DemoActions {
  std::vector<std::string> log;
  int analysisSteps = 0;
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
  int CheckState(int id) override { return checks.count(id) ? checks[id] : -1; }
  bool ControlText(int id, std::string& text) override {
    if (!texts.count(id)) return false;
    text = texts[id];
    return true;
  }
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
  bool AnalysisActive() override { return analysisSteps > 0; }
  void ExitAnalysisKey() override {
    log.push_back("F3");
    --analysisSteps;
  }
};

// Runs steps until the stop sequence is complete (at most limit steps).
void RunToEnd(DemoInterpreter& demo, int limit = 200) {
  for (int i = 0; i < limit && !demo.endReached; ++i) demo.Step();
}

TEST(DemoConditionTest, LowSevenBitsHoldForOneAndSeventySevenBitSevenNegates) {
  struct Case {
    int byte;
    bool holds;
  };
  const Case cases[] = {{1, true}, {77, true}, {0, false}, {2, false}, {128, true}, {129, false}, {205, false}, {255, true}};
  for (const Case& c : cases) EXPECT_EQ(DemoCondition(static_cast<std::uint8_t>(c.byte)), c.holds) << c.byte;
}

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
  c.B(34).S("$1").B(44).W(5).B(1).S("R1").B(34).S("after").B(100);
  c.Entry(5).B(34).S("$1").B(45);
  Recorder r;
  DemoInterpreter demo(c.file, r);
  demo.Start(-1);
  for (int i = 0; i < 5; ++i) demo.Step();
  const std::vector<std::string> expected = {"text $1", "text R1", "text after"};
  EXPECT_EQ(r.log, expected);
  EXPECT_EQ(demo.depth, 0);
}

TEST(DemoInterpreterTest, ACallAtDepthThirtyContinuesAfterItsArgument) {
  Code c;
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
  c.B(41).B(129).W(9).B(41).B(77).W(9).B(34).S("skipped");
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
    std::ifstream in(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  auto rewrite = [&](const std::string& content) { std::ofstream(path, std::ios::binary | std::ios::trunc) << content; };
  DemoScriptFile back;
  rewrite(bytes.substr(0, bytes.size() - 2));  // cut in the offsets
  EXPECT_NE(ReadDemoScriptFile(path, back), 0);
  EXPECT_TRUE(back.code.empty());
  std::string huge = bytes;
  huge[24] = '\xff', huge[25] = '\xff', huge[26] = '\xff', huge[27] = '\x7f';  // a length beyond the file
  rewrite(huge);
  EXPECT_NE(ReadDemoScriptFile(path, back), 0);
  std::string badOffset = bytes;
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
  cases.push_back({"grid cell of the window", Code().B(22).W(5).B(18).W(3).W(2).W(7).B(100), true,
                   {"glide 28,20 step 5", "pause 7"}});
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
  r.checks = {{1, 0}, {2, 1}, {3, 1}};
  DemoInterpreter demo(c.file, r);
  demo.Start(-1);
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
    c.B(10).W(99).B(15).W(1);
    Recorder r;
    DemoInterpreter demo(c.file, r);
    demo.Start(-1);
    demo.Step();
    EXPECT_TRUE(demo.stopRequested);
    EXPECT_FALSE(demo.endReached) << "the stop sequence follows";
  }
}

}  // namespace
}  // namespace qv
