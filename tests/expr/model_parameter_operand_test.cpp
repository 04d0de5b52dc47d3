// "part.parameter" names read a parameter of a part's model where the model keeps it; a
// name that is no such parameter is cut down before it is reported as unknown.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "expr_test_support.h"
#include "tests/support/recording_ui.h"
#include "core/analysis_kind.h"

namespace qv {
namespace {

// A model of two parameters: R (a number) and STATE (no number); anything else is unknown.
double g_modelValues[2] = {2.5, 0};

ModelParameterRef FindTestParameter(const void* model, std::string_view name) {
  ModelParameterRef ref;
  if (model != g_modelValues) return ref;
  if (name == "R") ref = {0, &g_modelValues[0]};
  if (name == "STATE") ref.index = 1;
  return ref;
}

class ModelParameterOperandTest : public test::ExprTest {
 protected:
  void SetUp() override {
    test::ExprTest::SetUp();
    g_modelValues[0] = 2.5;
    ExprPart r1;
    r1.name = "R1";
    r1.electricalType = 2;
    r1.deviceKinds = 0x1 | 0x8000;
    r1.model = g_modelValues;
    ExprPart r2 = r1;
    r2.name = "R2";
    r2.model = nullptr;
    circuit_.parts = {r1, r2};
    circuit_.nodeNames = {"0", "1"};
    circuit_.findModelParameter = FindTestParameter;
    RunData().circuit = &circuit_;
    CurrentAnalysis().g_analysisKind = 0;
  }
  void TearDown() override {
    RunData().circuit = nullptr;
    test::ExprTest::TearDown();
  }
  ExprCircuit circuit_;
};

TEST_F(ModelParameterOperandTest, ReadsTheWorkingValueWhereTheModelKeepsIt) {
  CompiledExpression e;
  ASSERT_EQ(test::CompileText(e, "R1.R*2", 0x11), kMsgOk);
  ASSERT_EQ(e.tokens.size(), 3u);
  EXPECT_EQ(e.tokens[0].opcode, kOpDoublePtr);
  EXPECT_EQ(e.tokens[0].pointer, &g_modelValues[0]);
  EXPECT_EQ(e.tokens[0].text, "R1.R");
  double v[2] = {0, 0};
  ASSERT_EQ(EvaluateExpression(e, v), kMsgOk);
  EXPECT_EQ(v[0], 5.0);
  // Stepping or a model update changes the working value; the operand follows it.
  g_modelValues[0] = 4;
  ASSERT_EQ(EvaluateExpression(e, v), kMsgOk);
  EXPECT_EQ(v[0], 8.0);
  // Names compare without case, as part names do.
  CompiledExpression lower;
  EXPECT_EQ(test::CompileText(lower, "r1.r", 0x11), kMsgOk);
}

struct UnknownCase {
  const char* text;
  std::uint32_t contexts;
  const char* name;  // the name the message shows
};

class ModelParameterUnknownTest : public ModelParameterOperandTest,
                                  public ::testing::WithParamInterface<UnknownCase> {};

TEST_P(ModelParameterUnknownTest, ReportsTheNameCutDown) {
  const UnknownCase& c = GetParam();
  test::RecordingUi ui;
  CompiledExpression e;
  EXPECT_EQ(test::CompileText(e, c.text, c.contexts), kMsgAlreadyReported) << c.text;
  ASSERT_EQ(ui.messages.size(), 1u) << c.text;
  EXPECT_EQ(ui.messages[0].messageId, 10402) << c.text;
  EXPECT_NE(ui.messages[0].text.find("Unknown identifier '" + std::string(c.name) + "'"), std::string::npos)
      << c.text << " -> " << ui.messages[0].text;
}

const UnknownCase kUnknown[] = {
    {"R1.ZZ", 0x11, "ZZ"},        // the model type has no such parameter
    {"R1.STATE", 0x11, "R1"},     // a parameter that is no number
    {"R2.R", 0x11, "R2"},         // a part without a model
    {"X9.R", 0x11, "X9"},         // no such part
    {"R1.R", 0x80, "R1.R"},       // outside an analysis nothing is looked up
};
INSTANTIATE_TEST_SUITE_P(Names, ModelParameterUnknownTest, ::testing::ValuesIn(kUnknown));

TEST_F(ModelParameterOperandTest, WithoutALookupTheNameIsThePart) {
  circuit_.findModelParameter = nullptr;
  test::RecordingUi ui;
  CompiledExpression e;
  EXPECT_EQ(test::CompileText(e, "R1.R", 0x11), kMsgAlreadyReported);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_NE(ui.messages[0].text.find("Unknown identifier 'R1'"), std::string::npos);
}

}  // namespace
}  // namespace qv
