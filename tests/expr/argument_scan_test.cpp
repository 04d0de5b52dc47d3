// Arguments the compiler reads whole before the call goes on: compiled on their own (DER),
// evaluated while compiling (the CHANGED functions, DELAY values) or looked ahead at (is
// this the last CASE argument?). A comma or ")" inside nested parentheses belongs to the
// argument; a missing ")" is reported with the text that lacks it.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "expr_test_support.h"
#include "tests/support/recording_ui.h"

namespace qv {
namespace {

struct ScanCase {
  const char* text;
  std::uint32_t contexts;
  std::uint32_t classes;
  MessageId id;          // 0: compiles
  const char* expected;  // the postfix texts, or a part of the shown message
};

class ArgumentScanTest : public test::ExprTest, public ::testing::WithParamInterface<ScanCase> {};

TEST_P(ArgumentScanTest, ReadsTheWholeArgument) {
  const ScanCase& c = GetParam();
  double values[4] = {};
  LocalNameTable names;  // X for DER; A and B as the pins of a timing expression
  names.count = 3;
  names.names = {"X", "A", "B"};
  names.classes = {0x800, 1, 1};
  names.values = values;
  test::RecordingUi ui;
  CompiledExpression e;
  const MessageId r = test::CompileText(e, c.text, c.contexts, c.classes, &names);
  if (c.id == 0) {
    ASSERT_EQ(r, 0) << c.text;
    EXPECT_EQ(test::PostfixText(e), c.expected) << c.text;
    return;
  }
  EXPECT_EQ(r, kMsgAlreadyReported) << c.text;
  ASSERT_EQ(ui.messages.size(), 1u) << c.text;
  EXPECT_EQ(ui.messages[0].messageId, c.id) << c.text;
  EXPECT_NE(ui.messages[0].text.find(c.expected), std::string::npos)
      << c.text << " -> " << ui.messages[0].text;
}

const ScanCase kScans[] = {
    // DER: both arguments are compiled on their own.
    {"DER( X*(X+1) , X)", 0x80, 0x840, 0, "DER(X*(X+1),X) X DER"},
    {"DER(MIN(X, 2), X)", 0x80, 0x840, 0, "DER(MIN(X, 2),X) X DER"},
    {"DER(X*X, MIN(X, 1))", 0x80, 0x840, 10437, "variable"},
    {"DER(X*X", 0x80, 0x840, 10406, "Missing ').' in 'DER(X*X'."},
    {"DER(MIN(X, X", 0x80, 0x840, 10406, "Missing ').' in 'MIN(X, X'."},
    // CHANGED_LH: the time is evaluated while compiling.
    {"CHANGED_LH(B, (2+3)*1N )", 0x01, 0x20, 0, "B (2+3)*1N CHANGED_LH"},
    {"CHANGED_LH(B, 2*)", 0x01, 0x20, 10404, "'2*'"},
    {"CHANGED_LH(B, 1N", 0x01, 0x20, 10406, "Missing ').' in 'CHANGED_LH(B, 1N'."},
    {"CHANGED_LH(B, 1N, 2N)", 0x01, 0x20, 10420,
     "Too many parameters found in function 'CHANGED_LH'."},
    // CASE: only a DELAY may stand last, whatever commas its parts hold; DELAY values
    // are evaluated while compiling.
    {"CASE(CHANGED_HL(A, 1N), DELAY(1, (2), 3), DELAY(4,5,6))", 0x01, 0x80, 0,
     "A 1N CHANGED_HL 1 (2) 3 IFTHEN 4 5 6 DEFAULT"},
    {"CASE(TRN_LH, DELAY(1,2,3), TRN_HL)", 0x01, 0x80, 10422,
     "Can't use 'TRN_HL' in function 'CASE' on arg. no. '3'"},
    {"CASE(TRN_LH, DELAY(1,2,3), DELAY(4,5,6)", 0x01, 0x80, 10406, "Missing ').'"},
    {"CASE(TRN_LH, DELAY(1,X+,3), DELAY(4,5,6))", 0x01, 0x80, 10404, "'X+'"},
    {"CASE(TRN_LH, DELAY(1,2), DELAY(4,5,6))", 0x01, 0x80, 10419,
     "Not enough parameters found in function 'DELAY'."},
};
INSTANTIATE_TEST_SUITE_P(Calls, ArgumentScanTest, ::testing::ValuesIn(kScans));

}  // namespace
}  // namespace qv
