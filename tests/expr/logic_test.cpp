// Logic item lists, delay triples and the two logic stack machines.
#include <gtest/gtest.h>

#include <vector>

#include "expr/logic_eval.h"
#include "expr/logic_items.h"
#include "expr_test_support.h"
#include "tests/support/recording_ui.h"

#include <iterator>

namespace qv {
namespace {

// Logic expressions run here as lists of items in postfix order, operands before their operator,
// on two stack machines. EvaluateLogicExpression returns the resulting level itself, while
// EvaluateTimingExpression returns a message number and writes a level character or a delay triple
// through its pointers. Some lists are built by hand; others go from text through CompileText,
// BuildLogicItems and ResolveDelayItems, in that order, before they are evaluated. Tests that
// compile text or change options reset the program state themselves, as they use no fixture.
LogicItem Item(int op, int operand = 0) { return LogicItem{op, operand, 0}; }

TEST(LogicExpression, TablesOfAndOrXor) {
  struct Case { int left, right, op, expected; };
  const Case cases[] = {{0, 5, 105, 4},   // "0" AND "Z" is "X"
                        {3, 4, 107, 3},   // "1" OR "X" is "1"
                        {1, 2, 106, 1},   // "R" XOR "F" is "R"
                        {3, 3, 105, 3},
                        {0, 0, 107, 0}};
  for (const Case& c : cases) {
    LogicItem items[] = {Item(1, c.left), Item(1, c.right), Item(c.op)};
    EXPECT_EQ(EvaluateLogicExpression(nullptr, 0, items, 3), c.expected);
  }
  // NOT takes a single operand, so two items suffice: level 3 ("1") becomes 0.
  LogicItem notItems[] = {Item(1, 3), Item(104)};
  EXPECT_EQ(EvaluateLogicExpression(nullptr, 0, notItems, 2), 0);
}

TEST(LogicExpression, NodeReferencesReadTheStates) {
  // The low three bits of a state hold the level and 0x1F8 fills the bits above them. Item 132
  // picks a state by index, and the result 3 comes back without those upper bits.
  std::int16_t states[] = {3 | 0x1F8, 0 | 0x1F8};
  LogicItem items[] = {Item(132, 0), Item(132, 1), Item(107)};
  EXPECT_EQ(EvaluateLogicExpression(states, 2, items, 3), 3);
}

TEST(LogicExpression, StackBoundsAreCheckedNotOverrun) {
  // Mended fault: the evaluators used to trust their callers to keep within the stack.
  std::vector<LogicItem> many(kLogicStackSize + 1, Item(1, 3));
  // This machine has no separate error code, so an overfull stack, here by one push, shows as the
  // unknown level.
  EXPECT_EQ(EvaluateLogicExpression(nullptr, 0, many.data(), static_cast<int>(many.size())),
            kLevelUnknown);
  LogicItem underflow[] = {Item(105)};
  EXPECT_EQ(EvaluateLogicExpression(nullptr, 0, underflow, 1), kLevelUnknown);

  std::vector<LogicItem> timing(kTimingStackSize + 1, Item(1, 3));
  TimingExpression e;
  e.items = timing.data();
  e.count = static_cast<int>(timing.size());
  char level = 0;
  EXPECT_EQ(EvaluateTimingExpression(e, 3 | 0x1F8, 0 | 0x1F8, nullptr, &level), kMsgAlreadyReported);
  // Item 141 closes a branch and needs a delay triple below it; on an empty stack it must fail
  // through the return code.
  LogicItem bad[] = {Item(141)};
  e.items = bad;
  e.count = 1;
  EXPECT_EQ(EvaluateTimingExpression(e, 3 | 0x1F8, 0 | 0x1F8, nullptr, &level), kMsgAlreadyReported);
}

TEST(TimingExpression, CaseOfTransitionsChoosesTheDelay) {
  // CASE(TRN_LH, DELAY(1,2,3), TRN_HL, DELAY(4,5,6), DELAY(7,8,9)), compiled.
  ResetAllState();
  CompiledExpression compiled;
  ASSERT_EQ(test::CompileText(compiled, "CASE(TRN_LH, DELAY(1,2,3), TRN_HL, DELAY(4,5,6), DELAY(7,8,9))",
                              0x01, 0x80),
            0);
  std::vector<LogicItem> items;
  ASSERT_EQ(BuildLogicItems(items, compiled, 0), 0);
  // With a tick of 1.0 the delays keep their numbers, so DELAY(1,2,3) is expected back as 1, 2, 3
  // ticks.
  ResolveDelayItems(items, 1.0);
  // Each transition test (274, 289) is followed by its three delay values and a 141. The default
  // triple has no 141 and is followed directly by the closing 124.
  const int expectedOps[] = {274, 8, 8, 8, 141, 289, 8, 8, 8, 141, 8, 8, 8, 124};
  ASSERT_EQ(items.size(), std::size(expectedOps));
  for (std::size_t i = 0; i < items.size(); ++i) EXPECT_EQ(items[i].op, expectedOps[i]) << i;
  TimingExpression e;
  e.items = items.data();
  e.count = static_cast<int>(items.size());
  struct Case { int oldLevel, newLevel; int expected[3]; };
  const Case cases[] = {{0, 3, {1, 2, 3}},   // rising
                        {4, 3, {1, 2, 3}},   // X to 1 counts as rising
                        {3, 0, {4, 5, 6}},   // falling
                        {3, 5, {7, 8, 9}}};  // neither: the default
  for (const Case& c : cases) {
    // The -1 entries let a slot that was never written be told from a real delay.
    int delay[3] = {-1, -1, -1};
    // The new state is passed before the old one, the reverse of the order in the case table.
    ASSERT_EQ(EvaluateTimingExpression(e, c.newLevel | 0x1F8, c.oldLevel | 0x1F8, delay, nullptr), 0);
    EXPECT_EQ(delay[0], c.expected[0]) << c.oldLevel << "->" << c.newLevel;
    EXPECT_EQ(delay[1], c.expected[1]);
    EXPECT_EQ(delay[2], c.expected[2]);
  }
}

TEST(TimingExpression, CaseCompileErrors) {
  ResetAllState();
  struct Case { const char* text; MessageId id; };
  const Case cases[] = {{"CASE(TRN_LH, DELAY(1,2,3))", 10422},
                        // A nested CASE is refused by its value class before the nesting rule.
                        {"CASE(TRN_LH, DELAY(1,2,3), CASE(TRN_HL, DELAY(1,2,3), DELAY(4,5,6)))", 10422}};
  for (const Case& c : cases) {
    // A fresh recorder for each case makes messages[0] belong to that case; the compile result
    // only says that something was reported.
    test::RecordingUi ui;
    CompiledExpression e;
    EXPECT_EQ(test::CompileText(e, c.text, 0x01, 0x80), kMsgAlreadyReported) << c.text;
    ASSERT_FALSE(ui.messages.empty()) << c.text;
    EXPECT_EQ(ui.messages[0].messageId, c.id) << c.text;
  }
}

TEST(TimingExpression, ChangedCompilesWithAPinAndATimeEvaluatedNow) {
  ResetAllState();
  LocalNameTable pins;
  pins.count = 2;
  pins.names = {"A", "B"};
  pins.classes = {1, 1};
  CompiledExpression e;
  ASSERT_EQ(test::CompileText(e, "CHANGED_LH(B, 2*5N)", 0x01, 0x20, &pins), 0);
  std::vector<LogicItem> items;
  // The time must stay real until it is scaled: 10e-9 cut to an integer here would be 0, whereas
  // divided by the 1e-9 tick it gives the 10 checked below.
  ASSERT_EQ(BuildLogicItems(items, e, kLogicModeKeepReal), 0);
  ResolveDelayItems(items, 1e-9);
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].op, 132);
  // B is the second name in the pin table, hence node index 1.
  EXPECT_EQ(items[0].intOperand, 1);
  EXPECT_EQ(items[1].op, 130);
  EXPECT_EQ(items[1].intOperand, 10);
  EXPECT_EQ(items[2].op, 514);
  // Node B rose 5 ticks ago: changed within the last 10 ticks.
  NodeChange changes[] = {{0, 0, 20, 0}, {15, 1, 20, 0}};
  std::int16_t states[] = {0x1F8, 3 | 0x1F8};
  TimingExpression t;
  t.items = items.data();
  t.count = 3;
  t.nodeStates = states;
  t.nodeCount = 2;
  t.changes = changes;
  char level = 0;
  ASSERT_EQ(EvaluateTimingExpression(t, 3 | 0x1F8, 0x1F8, nullptr, &level), 0);
  EXPECT_EQ(level, 'R');  // the value 1
}

TEST(TimingExpression, EmptyYieldsOneAndUnknownOpcodeFails) {
  TimingExpression e;
  char level = 0;
  // An expression without items succeeds and gives "1", whereas an unknown opcode below is an
  // error and not a level.
  EXPECT_EQ(EvaluateTimingExpression(e, 4 | 0x1F8, 4 | 0x1F8, nullptr, &level), 0);
  EXPECT_EQ(level, '1');
  LogicItem items[] = {Item(999)};
  e.items = items;
  e.count = 1;
  EXPECT_EQ(EvaluateTimingExpression(e, 4 | 0x1F8, 4 | 0x1F8, nullptr, &level), kMsgAlreadyReported);
}

TEST(TimingExpression, ChangedLooksAtRecentChanges) {
  NodeChange changes[] = {{10, 1, 15, 0}, {2, 2, 15, 4}};
  TimingExpression e;
  e.changes = changes;
  e.nodeCount = 2;
  std::int16_t states[] = {3 | 0x1F8, 0 | 0x1F8};
  e.nodeStates = states;
  struct Case { int op, node, window, expected; };
  // 513 accepts either direction, 514 a rise and 515 a fall. Node 0 changed at 10 and the time is
  // 15, so its age is 5: inside a window of 10 but outside one of 5, as the age must be less than
  // the window.
  const Case cases[] = {{513, 0, 10, 1}, {513, 0, 5, 0},  {514, 0, 10, 1},
                        {515, 0, 10, 0}, {515, 1, 20, 1}, {513, 1, 0, 0}};
  for (const Case& c : cases) {
    LogicItem items[] = {Item(132, c.node), Item(130, c.window), Item(c.op), Item(8, 1), Item(8, 2),
                         Item(8, 3)};
    // Condition value then a triple: IFTHEN wants the triple below the condition, so
    // evaluate the condition alone and read the level.
    e.items = items;
    // Only the first three of the six items run, which leaves the condition as the result.
    e.count = 3;
    char level = 0;
    ASSERT_EQ(EvaluateTimingExpression(e, 3 | 0x1F8, 0 | 0x1F8, nullptr, &level), 0);
    EXPECT_EQ(level, c.expected ? 'R' : '0') << c.op << " node " << c.node << " window " << c.window;
  }
}

TEST(DelayTriples, CompletedFromTheScaleFactors) {
  ResetAllState();
  RunData().options.digmntyscale = 0.5;
  RunData().options.digtymxscale = 1.5;
  const double tick = 1e-12;
  // A value of -1 means not given. The typical 10e-9 is 10000 ticks of 1e-12, and the scale
  // factors make the others 0.5 * 10000 = 5000 and 1.5 * 10000 = 15000.
  TickTriple a = CompleteMinTypMax(-1, 10e-9, -1, tick);
  EXPECT_EQ(a.min, 5000);
  EXPECT_EQ(a.typ, 10000);
  EXPECT_EQ(a.max, 15000);
  // With both ends given, the typical value is their mean, (4000 + 8000) / 2 = 6000, and the scale
  // factors play no part.
  TickTriple b = CompleteMinTypMax(4e-9, -1, 8e-9, tick);
  EXPECT_EQ(b.typ, 6000);
  TickTriple c = CompleteMinTypMax(-1, -1, -1, tick);
  EXPECT_EQ(c.min, 0);
  EXPECT_EQ(c.typ, 0);
  EXPECT_EQ(c.max, 0);
  // Without a fixture nothing else here restores the changed scale factors for later tests.
  ResetAllState();
}

TEST(LogicItems, NumbersBecomeTruncatedUnlessKeptReal) {
  ResetAllState();
  CompiledExpression e;
  ASSERT_EQ(test::CompileText(e, "2.7 + PI"), 0);  // folded to one number
  std::vector<LogicItem> items;
  ASSERT_EQ(BuildLogicItems(items, e, 0), 0);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].op, 130);
  // 2.7 + PI is about 5.84, which is cut to 5 and not rounded to 6.
  EXPECT_EQ(items[0].intOperand, 5);
  ASSERT_EQ(BuildLogicItems(items, e, kLogicModeKeepReal), 0);
  EXPECT_DOUBLE_EQ(items[0].realOperand, 2.7 + 3.141592653589793);
  // Scaling starts from the real value: 5.84 / 0.5 is about 11.68, cut to 11. Starting from the
  // truncated 5 would give 10.
  ResolveDelayItems(items, 0.5);
  EXPECT_EQ(items[0].intOperand, 11);
}

}  // namespace
}  // namespace qv
