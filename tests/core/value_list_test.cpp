/*
 * Checks the parsing of comma-separated values into a shared global array, and of number lists,
 * value pairs and word lists into the caller's variables. Numbers are read through a replaceable
 * evaluator: the fixture installs a test one before each test and removes it afterwards, while the
 * last test runs without any. Since parsed values stay in global state until the next call or
 * reset, they must be read right after the call they belong to.
 */
#include "core/value_list.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/number_eval.h"
#include "core/state_registry.h"

namespace qv {
namespace {

constexpr MessageId kBadNumber = 15060;

// A stand-in for the expression engine: "2*X" is an expression of a variable, anything
// else that is no number fails.
MessageId TestEvaluator(const char* text, int, double* value, unsigned* usage2,
                        unsigned* valueClasses) {
  // One text succeeds with known flags, and any other fails with an id the tests can recognize
  // when it is passed on.
  if (std::strcmp(text, "2*X") != 0) return kBadNumber;
  *value = 42;
  *usage2 = 0x40000;
  *valueClasses = 4;
  return kMsgOk;
}

class ValueListTest : public ::testing::Test {
 protected:
  void SetUp() override { SetNumberTextEvaluator(&TestEvaluator); }
  void TearDown() override {
    SetNumberTextEvaluator(nullptr);
    ResetAllState();
  }
  // Copies the first n values out of the global array, so n must not exceed its size.
  std::vector<double> Parsed(int n) {
    return std::vector<double>(ValueLists().g_parsedValues, ValueLists().g_parsedValues + n);
  }
};

TEST_F(ValueListTest, SplitTopLevelCommaSkipsCommasInParentheses) {
  struct Case {
    const char* text;
    const char* head;
    const char* rest;
  } cases[] = {
      {"MAX(1,2),3", "MAX(1,2)", "3"},
      {"a,b,c", "a", "b,c"},
      {"f(g(1,2),3)", "f(g(1,2),3)", ""},
      {"", "", ""},
      {",x", "", "x"},
  };
  for (const Case& c : cases) {
    std::string text = c.text;
    // The text is cut in place at the first comma outside parentheses and the rest is returned as
    // a pointer into the same buffer, hence the writable copy.
    char* rest = SplitTopLevelComma(text.data());
    EXPECT_STREQ(text.c_str(), c.head) << c.text;
    EXPECT_STREQ(rest, c.rest) << c.text;
  }
}

// An empty item is an error that stops parsing when values are required, but reads as 0 otherwise.
// The second case leaves 3 in the third slot and the next expects 0 there, so old values must not
// survive a call.
TEST_F(ValueListTest, RequiredAndOptionalValues) {
  struct Case {
    const char* text;
    int count;
    bool required;
    MessageId error;
    std::vector<double> values;
  } cases[] = {
      {"1,,3", 3, true, kMsgMissingParameter, {1, 0, 0}},
      {"1,,3", 3, false, kMsgOk, {1, 0, 3}},
      {"1,2", 3, true, kMsgMissingParameter, {1, 2, 0}},
      {"1,2", 2, true, kMsgOk, {1, 2}},
      {"1K, 2MEG ,3,4", 2, true, kMsgOk, {1000, 2e6, 0}},  // extra items are not taken
      {"1,x,3", 3, false, kBadNumber, {1, 0, 0}},
      {"", 1, true, kMsgMissingParameter, {0}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseValueList(c.text, c.count, c.required), c.error) << c.text;
    EXPECT_EQ(Parsed(static_cast<int>(c.values.size())), c.values) << c.text;
  }
  EXPECT_EQ(ParseValueList("1,2,3,4,5,6,7,8,9,10,11,12", 12, true), kMsgOk);  // capped at 10
  EXPECT_EQ(ValueLists().g_parsedValues[9], 10);
}

TEST_F(ValueListTest, NumberListSkipsEmptyItems) {
  int count = -1;
  MessageId error = -1;
  std::vector<double> values = ParseNumberList("1,2K,,3", count, error);
  EXPECT_EQ(error, kMsgOk);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(values, (std::vector<double>{1, 2000, 3}));
  values = ParseNumberList("1,bad,3", count, error);
  EXPECT_EQ(error, kBadNumber);
  // The 1 before the bad item is not counted: a failure reports no values.
  EXPECT_EQ(count, 0);
}

TEST_F(ValueListTest, ValuePairs) {
  double a = -1, b = -1;
  EXPECT_EQ(EvaluateValuePair("5", a, b), kMsgOk);
  EXPECT_EQ(a, 5);
  EXPECT_EQ(b, 0);
  EXPECT_EQ(EvaluateValuePair("1MEG,10", a, b), kMsgOk);
  EXPECT_EQ(a, 1e6);
  EXPECT_EQ(b, 10);
  ExpressionFlags f1, f2;
  EXPECT_EQ(EvaluateValuePair("2*X,1", a, b, &f1, &f2), kMsgOk);
  // The evaluator's usage bits and value classes arrive as the flags of the first expression; the
  // plain number 1 leaves those of the second at zero.
  EXPECT_EQ(f1.flags, 0x40000u);
  EXPECT_EQ(f1.flags2, 4u);
  EXPECT_EQ(f2.flags, 0u);
  EXPECT_EQ(NumberEvalGlobals().g_lastExpressionFlags, 0u);  // taken and cleared
  EXPECT_EQ(EvaluateValuePair("bad,10", a, b), kBadNumber);
  EXPECT_EQ(b, 0);  // the second is not evaluated after a failure
  EXPECT_EQ(EvaluateValuePair("1,bad", a, b), kBadNumber);
}

TEST_F(ValueListTest, SplitThreeTexts) {
  std::string a, b, c;
  SplitThreeTexts("1n,,MAX(1,2)", a, b, &c);
  EXPECT_EQ(a, "1n");
  // An empty item becomes the text "0", and the comma inside MAX does not split.
  EXPECT_EQ(b, "0");
  EXPECT_EQ(c, "MAX(1,2)");
  SplitThreeTexts("x,y,z", a, b, nullptr);
  EXPECT_EQ(b, "y");
}

TEST_F(ValueListTest, WordLists) {
  int count = 0;
  std::vector<std::string> words;
  EXPECT_EQ(SplitWordList("A, B  C", count, words), kMsgOk);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(words, (std::vector<std::string>{"A", "B", "C"}));
  // Runs of blanks and commas act as one separator and yield no empty words.
  SplitWordList(" ,, ", count, words);
  EXPECT_EQ(count, 0);
}

TEST(ValueListDefault, PlainNumbersWithoutTheExpressionEngine) {
  SetNumberTextEvaluator(nullptr);
  EXPECT_EQ(ParseRequiredValues("1.5, -2e3, 4K7", 3), kMsgOk);
  EXPECT_EQ(ValueLists().g_parsedValues[1], -2000);
  // In "4K7" the suffix stands where the decimal point would, so the value is 4.7 * 1000 = 4700.
  EXPECT_EQ(ValueLists().g_parsedValues[2], 4700);
  EXPECT_NE(ParseRequiredValues("2*X", 1), kMsgOk);
  ResetAllState();
}

}  // namespace
}  // namespace qv
