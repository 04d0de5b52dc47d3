// Digital levels combine alike wherever they meet: in logic equations, in timing
// expressions and in the expression operators on digital states.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "expr/logic_eval.h"
#include "expr_test_support.h"

namespace qv {
namespace {

// Levels: 0 "0", 1 "R", 2 "F", 3 "1", 4 "X", 5 "Z".
constexpr int kNot = 104, kAnd = 105, kXor = 106, kOr = 107;

struct LevelCase {
  int op;
  int left;
  int right;  // unused by NOT
  int expected;
};

const LevelCase kLevelCases[] = {
    {kNot, 0, 0, 3}, {kNot, 3, 0, 0}, {kNot, 1, 0, 2}, {kNot, 2, 0, 1},
    {kNot, 4, 0, 4}, {kNot, 5, 0, 4},
    {kAnd, 0, 4, 0},  // a known "0" decides AND
    {kAnd, 4, 0, 0},
    {kAnd, 3, 3, 3}, {kAnd, 3, 4, 4}, {kAnd, 1, 3, 1}, {kAnd, 2, 1, 1},
    {kAnd, 0, 5, 4},  // "Z" is not a level: not even "0" decides it
    {kAnd, 5, 0, 4},
    {kOr, 3, 4, 3},  // a known "1" decides OR
    {kOr, 4, 3, 3},
    {kOr, 0, 0, 0}, {kOr, 0, 1, 1}, {kOr, 2, 3, 3}, {kOr, 3, 5, 4}, {kOr, 5, 3, 4},
    {kXor, 3, 3, 0}, {kXor, 0, 3, 3}, {kXor, 1, 2, 1}, {kXor, 1, 1, 4},
    {kXor, 4, 0, 4}, {kXor, 3, 5, 4},
};

LogicItem TableItem(int op, int operand = 0) { return LogicItem{op, operand, 0}; }

TEST(LogicTables, LogicEquationsCombineLevels) {
  for (const LevelCase& c : kLevelCases) {
    LogicItem binary[] = {TableItem(1, c.left), TableItem(1, c.right), TableItem(c.op)};
    LogicItem unary[] = {TableItem(1, c.left), TableItem(c.op)};
    const int result = c.op == kNot ? EvaluateLogicExpression(nullptr, 0, unary, 2)
                                    : EvaluateLogicExpression(nullptr, 0, binary, 3);
    EXPECT_EQ(result, c.expected) << c.left << " op " << c.op << " " << c.right;
  }
}

TEST(LogicTables, TimingExpressionsInvertANodeLevel) {
  const char kLevelChars[] = "0RF1XZ";
  for (const LevelCase& c : kLevelCases) {
    if (c.op != kNot) continue;
    std::int16_t states[] = {static_cast<std::int16_t>(c.left | 0x1F8)};
    LogicItem items[] = {TableItem(132, 0), TableItem(108)};
    TimingExpression e;
    e.items = items;
    e.count = 2;
    e.nodeStates = states;
    e.nodeCount = 1;
    char level = 0;
    ASSERT_EQ(EvaluateTimingExpression(e, 4 | 0x1F8, 4 | 0x1F8, nullptr, &level), 0);
    EXPECT_EQ(level, kLevelChars[c.expected]) << "NOT " << c.left;
  }
}

class LogicTablesOperatorTest : public test::ExprTest {};

TEST_F(LogicTablesOperatorTest, ExpressionOperatorsCombineDigitalStates) {
  using test::DigitalLevelToken;
  using test::OperatorToken;
  for (const LevelCase& c : kLevelCases) {
    // NOT is "~" (104), and 108 where the compiler rewrites "~" of a 2-state operand.
    const std::vector<int> codes =
        c.op == kNot ? std::vector<int>{104, 108} : std::vector<int>{c.op};
    for (int code : codes) {
      CompiledExpression e;
      if (c.op == kNot) e.tokens = {DigitalLevelToken(c.left), OperatorToken(code)};
      else e.tokens = {DigitalLevelToken(c.left), DigitalLevelToken(c.right), OperatorToken(code)};
      double v[2];
      ASSERT_EQ(EvaluateExpression(e, v), 0);
      const auto state = static_cast<std::uint32_t>(v[0]);
      EXPECT_EQ(state & 0x1F8u, 0x1F8u) << "the result is a state with strength";
      EXPECT_EQ(static_cast<int>(state & 7), c.expected)
          << c.left << " op " << code << " " << c.right;
    }
  }
}

}  // namespace
}  // namespace qv
