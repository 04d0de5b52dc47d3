// The calculator's evaluate-and-differentiate core and its history.
#include <gtest/gtest.h>

#include <string>

#include "expr/calculator.h"
#include "expr_test_support.h"

namespace qv {
namespace {

// The tests hand CalculatorCompute a text, a variable and a flag that asks for the derivative
// instead of the value, then check the result string and the history and busy flag kept in
// Calculator().
class CalculatorTest : public test::ExprTest {};

TEST_F(CalculatorTest, CalculatesAndDifferentiates) {
  std::string variable, result;
  EXPECT_EQ(CalculatorCompute("2*(3+4)", variable, false, result), 0);
  EXPECT_EQ(result, "14");
  variable = "";
  EXPECT_EQ(CalculatorCompute("A*A*A", variable, true, result), 0);
  EXPECT_EQ(variable, "A");  // an empty variable is filled in
  // The product rule on (A*A)*A: the derivative A+A of the left factor times A, plus A*A times 1,
  // which is not printed.
  EXPECT_EQ(result, "(A+A)*A+A*A");
}

TEST_F(CalculatorTest, EmptyExpressionDoesNothing) {
  std::string variable, result = "old";
  EXPECT_EQ(CalculatorCompute("   ", variable, false, result), 0);
  EXPECT_EQ(result, "");
  EXPECT_EQ(Calculator().history.texts[0], "");
}

TEST_F(CalculatorTest, HistoryMovesRepeatsToTheFrontAndKeepsTen) {
  std::string variable, result;
  for (int i = 1; i <= 11; ++i) CalculatorCompute(std::to_string(i), variable, false, result);
  HistoryList& h = Calculator().history;
  EXPECT_EQ(h.texts[0], "11");
  EXPECT_EQ(h.texts[9], "2");  // the eleventh dropped the oldest
  // "5" is already in the list, so it moves up instead of being added twice, and "11" slides to
  // second place.
  CalculatorCompute("5", variable, false, result);
  EXPECT_EQ(h.texts[0], "5");
  EXPECT_EQ(h.texts[1], "11");
}

TEST_F(CalculatorTest, FailureSetsBusyAndIsNotRemembered) {
  std::string variable, result;
  EXPECT_NE(CalculatorCompute("5 MOD 0", variable, false, result), 0);
  EXPECT_TRUE(Calculator().busy);
  EXPECT_NE(Calculator().history.texts[0], "5 MOD 0");
  // A later success has to clear the flag the failure left set.
  EXPECT_EQ(CalculatorCompute("1", variable, false, result), 0);
  EXPECT_FALSE(Calculator().busy);
}

}  // namespace
}  // namespace qv
