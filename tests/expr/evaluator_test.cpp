// The evaluator's machine: fast path, stack limits, nesting, math errors, logic voltages.
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <string>

#include "core/last_error.h"
#include "expr/symbol_table.h"
#include "expr_test_support.h"
#include "core/analysis_kind.h"

namespace qv {
namespace {

// Drives the evaluator's stack machine at its edges: faults, limits, nested walks and the
// alternative logic modes. Most tests compile a text and walk its tokens, with the time variable T
// as an input that folding cannot remove; others build token lists by hand to reach states that
// are awkward to write as text. A walk returns a code and a pair of values, and the value stack,
// nesting depth and last error text are global. Several tests therefore also check that a walk,
// even a failed one, leaves the stack and depth at zero.
class EvaluatorTest : public test::ExprTest {};

TEST_F(EvaluatorTest, SingleVariableTakesTheFastPathWithoutMathCheck) {
  CurrentAnalysis().g_analysisKind = 0;
  RunData().vars.time = 2.5;
  CompiledExpression e;
  ASSERT_EQ(test::CompileText(e, "T", 0x01), 0);
  ASSERT_EQ(e.tokens.size(), 1u);
  // A single token is read directly, without looking at the floating-point flags, so this raised
  // overflow must not turn into an error.
  std::feraiseexcept(FE_OVERFLOW);  // a stale fault is not this walk's business
  double v[2];
  EXPECT_EQ(EvaluateExpression(e, v), 0);
  EXPECT_EQ(v[0], 2.5);
  // The raised flag is still pending here and would be blamed on a later walk.
  ResetMathErrors();
}

TEST_F(EvaluatorTest, DivisionByZeroGives1e50AndSetsTheFlagWithoutError) {
  CurrentAnalysis().g_analysisKind = 0;
  RunData().vars.time = 0;
  CompiledExpression e;
  ASSERT_EQ(test::CompileText(e, "1/T", 0x01), 0);
  double v[2];
  EXPECT_EQ(EvaluateExpression(e, v), 0);
  EXPECT_EQ(v[0], 1e50);
  // The flag belongs to the expression's run state and is renewed by each walk: it is back to 0
  // once T is 4.
  EXPECT_EQ(e.run.divisionByZero, 1);
  RunData().vars.time = 4;
  EXPECT_EQ(EvaluateExpression(e, v), 0);
  EXPECT_EQ(e.run.divisionByZero, 0);
}

TEST_F(EvaluatorTest, DivByZeroAndModByZero) {
  CurrentAnalysis().g_analysisKind = 0;
  RunData().vars.time = 0;
  CompiledExpression div;
  ASSERT_EQ(test::CompileText(div, "5 DIV T", 0x01), 0);
  double v[2];
  EXPECT_EQ(EvaluateExpression(div, v), 0);
  // The quotient is the dividend times 1e50 rather than infinity.
  EXPECT_EQ(v[0], 5e50);
  EXPECT_EQ(div.run.divisionByZero, 1);

  CompiledExpression mod;
  ASSERT_EQ(test::CompileText(mod, "5 MOD T + 7", 0x01), 0);
  EXPECT_EQ(EvaluateExpression(mod, v), kMsgLastMathError);
  // Unlike DIV, a zero modulus ends the walk. The value 1 is what a failed walk returns; the
  // pending + 7 is not applied.
  EXPECT_EQ(v[0], 1);
  EXPECT_NE(LastError().g_lastErrorText.find("Floating point 'invalid operation'."), std::string::npos);
}

TEST_F(EvaluatorTest, OverflowIsCollectedAsMathErrorAndTheValueStands) {
  CurrentAnalysis().g_analysisKind = 0;
  // The square would be 1e400, beyond the range of a double, so it becomes infinity. Here the
  // error code comes with the computed value, not with 1.
  RunData().vars.time = 1e200;
  CompiledExpression e;
  ASSERT_EQ(test::CompileText(e, "T*T", 0x01), 0);
  double v[2];
  EXPECT_EQ(EvaluateExpression(e, v), kMsgLastMathError);
  EXPECT_TRUE(std::isinf(v[0]));
  EXPECT_NE(LastError().g_lastErrorText.find("Floating point 'overflow'."), std::string::npos);
  // The fault was consumed: the next walk is clean.
  RunData().vars.time = 2;
  EXPECT_EQ(EvaluateExpression(e, v), 0);
}

TEST(MathErrors, OrderOfFaultsAndInexactAlone) {
  ResetMathErrors();
  std::feraiseexcept(FE_INEXACT);
  EXPECT_EQ(ReportMathError(), 0);
  std::feraiseexcept(FE_OVERFLOW | FE_DIVBYZERO | FE_INVALID);
  // Several faults are pending and division by zero wins. Asking for the code does not consume
  // them, as the report below still finds them.
  EXPECT_EQ(GetMathErrorCode(), 131);
  EXPECT_EQ(ReportMathError(), kMsgLastMathError);
  EXPECT_NE(LastError().g_lastErrorText.find("division by zero"), std::string::npos);
  std::feraiseexcept(FE_UNDERFLOW | FE_INVALID);
  // Reporting cleared the earlier faults, otherwise this would be 131 again. Underflow goes before
  // invalid operation.
  EXPECT_EQ(GetMathErrorCode(), 133);
  ResetMathErrors();
  EXPECT_EQ(ReportMathError(), 0);
}

TEST_F(EvaluatorTest, StackOverflowAtThe1050thValue) {
  // Build a list that pushes n numbers and then adds them up: n values at once.
  auto build = [](int n) {
    // The tokens are made by hand because the compiler would fold a sum of constants into one
    // number. All the numbers come first, so the stack must hold n values before the first
    // addition.
    CompiledExpression e;
    for (int i = 0; i < n; ++i) {
      ExpressionToken t;
      t.opcode = kOpNumber;
      t.isLeaf = 1;
      t.cell[0] = 1;
      e.tokens.push_back(t);
    }
    for (int i = 1; i < n; ++i) {
      ExpressionToken t;
      t.opcode = 102;
      e.tokens.push_back(t);
    }
    return e;
  };
  // 1049 ones fit and add up to 1049; one more value is refused.
  CompiledExpression ok = build(1049);
  double v[2];
  EXPECT_EQ(EvaluateExpression(ok, v), 0);
  EXPECT_EQ(v[0], 1049);
  CompiledExpression bad = build(1050);
  EXPECT_EQ(EvaluateExpression(bad, v), kMsgLastError);
  EXPECT_EQ(v[0], 1);
  EXPECT_NE(LastError().g_lastErrorText.find("stack overflow occurred"), std::string::npos);
  // The failed walk must give back its stack and depth, or every later walk would start with less
  // room.
  EXPECT_EQ(Evaluator().g_valueStackTop, 0);
  EXPECT_EQ(Evaluator().g_evaluatorDepth, 0);
}

TEST_F(EvaluatorTest, UnknownOpcodeEndsTheWalkWithCodeOne) {
  CompiledExpression e;
  ExpressionToken n;
  n.opcode = kOpNumber;
  n.isLeaf = 1;
  n.cell[0] = 3;
  ExpressionToken f;
  f.opcode = 15;  // a device quantity that should have become an operand
  e.tokens = {n, f};
  double v[2];
  // The 3 already on the stack is dropped: both the code and the value are 1.
  EXPECT_EQ(EvaluateExpression(e, v), 1);
  EXPECT_EQ(v[0], 1);
}

TEST_F(EvaluatorTest, LogicVoltageModeChangesComparisonsButNotWordOperators) {
  CurrentAnalysis().g_analysisKind = 0;
  struct Case { const char* text; double t; double expected; };
  // In this mode true is 3.5 and false is 0.3, and an input counts as true from somewhere between
  // 1 and 2: ~T is 3.5 at T=1 but 0.3 at T=2. IF uses the same threshold, while AND still yields
  // plain 1 or 0.
  const Case cases[] = {{"T > 2", 3, 3.5}, {"T > 2", 1, 0.3}, {"T AND 1", 3, 1},
                        {"T AND 0", 3, 0}, {"~T", 1, 3.5},     {"~T", 2, 0.3},
                        {"IF(T, 5, 6)", 1, 6}, {"IF(T, 5, 6)", 2, 5}, {"T & 2", 2, 3.5}};
  for (const Case& c : cases) {
    RunData().vars.time = c.t;
    CompiledExpression e;
    e.resultKind = kResultKindLogicVoltage1;
    CompileContext context;
    InitCompileContext(context, c.text, &e, 0x01, 0x840);
    ASSERT_EQ(CompileExpression(context), 0) << c.text;
    // Set again after compiling, so the walk runs in logic-voltage mode whatever the compile left
    // there.
    e.resultKind = kResultKindLogicVoltage1;
    double v[2];
    EXPECT_EQ(EvaluateExpression(e, v), 0);
    EXPECT_DOUBLE_EQ(v[0], c.expected) << c.text << " at T=" << c.t;
  }
}

TEST_F(EvaluatorTest, DigitalTablesAndBin) {
  // Digital levels: 0 "0", 1 "R", 2 "F", 3 "1", 4 "X", 5 "Z".
  using test::DigitalLevelToken;
  using test::OperatorToken;
  struct Case { int left, right, opcode, expected; };
  // For example, 0 with Z under opcode 105 gives X, while 1 with X under 107 is still 1.
  const Case cases[] = {{0, 5, 105, 4}, {3, 4, 107, 3}, {1, 2, 106, 1}, {3, 3, 105, 3}};
  for (const Case& c : cases) {
    CompiledExpression e;
    e.tokens = {DigitalLevelToken(c.left), DigitalLevelToken(c.right), OperatorToken(c.opcode)};
    double v[2];
    ASSERT_EQ(EvaluateExpression(e, v), 0);
    // The level is in the low three bits, enough for 0 to 5, so higher bits are left out of the
    // comparison.
    EXPECT_EQ(static_cast<int>(v[0]) & 7, c.expected) << c.left << " op " << c.opcode << " " << c.right;
  }
  CompiledExpression bin;
  ExpressionToken count;
  count.opcode = kOpNumber;
  count.isLeaf = 1;
  count.cell[0] = 3;
  // The count goes last, on top of the levels it covers. The levels 1, 0, X give 5, that is 4 + 0
  // + 1, so X counts as a one.
  bin.tokens = {DigitalLevelToken(3), DigitalLevelToken(0), DigitalLevelToken(4), count,
                OperatorToken(121)};
  double v[2];
  ASSERT_EQ(EvaluateExpression(bin, v), 0);
  EXPECT_EQ(v[0], 5);
}

TEST_F(EvaluatorTest, NestedWalkLeavesTheCallersStack) {
  // SERIES bodies are nested walks above the caller's values.
  test::EvalResult r = test::Evaluate("1 + 2*(3 + SERIES(I, 1, 3, I*10))");
  ASSERT_EQ(r.compile, 0);
  EXPECT_EQ(r.value.real(), 1 + 2 * (3 + 60));
  EXPECT_EQ(Evaluator().g_valueStackTop, 0);
}

TEST_F(EvaluatorTest, SeriesTermFailureIsRaisedNotAPartialSum) {
  // Mended fault: a failing term used to leave the partial sum as a successful result.
  CompiledExpression e;
  // The third term is 3 MOD 0. The terms before it, 1 MOD 2 and 2 MOD 1, already sum to 1, the
  // same as the failure value, so the code and the message are what tell the two apart.
  ASSERT_EQ(test::CompileText(e, "SERIES(I, 1, 5, I MOD (3 - I))"), 0);
  double v[2];
  MessageId r = EvaluateExpression(e, v);
  EXPECT_EQ(r, kMsgLastMathError);
  EXPECT_EQ(v[0], 1);
  EXPECT_NE(LastError().g_lastErrorText.find("invalid operation"), std::string::npos);
}

TEST_F(EvaluatorTest, RandomValuesAreDrawnAtCompileTime) {
  CompiledExpression e;
  ASSERT_EQ(test::CompileText(e, "RND"), 0);
  double a[2], b[2];
  ASSERT_EQ(EvaluateExpression(e, a), 0);
  ASSERT_EQ(EvaluateExpression(e, b), 0);
  // The number is fixed in the compiled tokens, so walking the same expression twice gives the
  // same value.
  EXPECT_EQ(a[0], b[0]);
  EXPECT_GE(a[0], 0);
  EXPECT_LE(a[0], 1);
}

TEST_F(EvaluatorTest, StepAndImpulse) {
  CurrentAnalysis().g_analysisKind = 0;
  struct Case { const char* text; double t; double expected; };
  // IMPULSE(1K) is a pulse of height 1000 and width w = 1/1000, with edges of r = 1e-7. Halfway up
  // the edge it is 500, and after 2r + w it is back to 0. STP is already 1 at exactly its step
  // time.
  const double w = 1e-3, r = w * 1e-4;
  const Case cases[] = {{"STP(1M)", 0.5e-3, 0},        {"STP(1M)", 1e-3, 1},
                        {"IMPULSE(1K)", r / 2, 500},   {"IMPULSE(1K)", r + w / 2, 1000},
                        {"IMPULSE(1K)", 2 * r + w + 1e-9, 0}};
  for (const Case& c : cases) {
    RunData().vars.time = c.t;
    CompiledExpression e;
    ASSERT_EQ(test::CompileText(e, c.text, 0x01), 0) << c.text;
    double v[2];
    ASSERT_EQ(EvaluateExpression(e, v), 0);
    EXPECT_NEAR(v[0], c.expected, 1e-6) << c.text << " at " << c.t;
  }
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

// Adds an array variable whose elements are compiled expressions of their own, so that reading an
// element starts a nested walk.
class ArrayVariableTest : public test::ExprTest {
 protected:
  void SetUp() override {
    test::ExprTest::SetUp();
    ExprArray array;
    array.name = "TAB";
    for (const char* text : {"10", "20+1", "PI"}) {
      array.elements.push_back(std::make_unique<CompiledExpression>());
      ASSERT_EQ(test::CompileText(*array.elements.back(), text), 0);
    }
    // Moved because the elements are held by unique_ptr and cannot be copied.
    circuit_.arrays.push_back(std::move(array));
    RunData().circuit = &circuit_;
  }
  ExprCircuit circuit_;
};

TEST_F(ArrayVariableTest, ElementsAreNestedWalks) {
  // Indices start at 0: element 1 is 20 + 1 = 21 and element 0 is 10, so the result is 42 + 10.
  test::EvalResult r = test::Evaluate("TAB(1)*2 + TAB(0)");
  ASSERT_EQ(r.compile, 0);
  EXPECT_EQ(r.evaluate, 0);
  EXPECT_EQ(r.value.real(), 52);
}

TEST_F(ArrayVariableTest, OutOfBoundsIsReportedUnderTheArrayName) {
  // Three elements make 2 the last valid index. The bad index compiles and is only refused when
  // evaluated.
  test::EvalResult r = test::Evaluate("TAB(3)");
  ASSERT_EQ(r.compile, 0);
  EXPECT_EQ(r.evaluate, kMsgLastError);
  EXPECT_NE(LastError().g_lastErrorText.find("array variable TAB outside its bounds"),
            std::string::npos);
}

TEST_F(ArrayVariableTest, SelfReferenceEndsWithStackOverflow) {
  auto& elements = circuit_.arrays[0].elements;
  // Element 0 now reads itself. Compiling it is harmless, since the reference is only followed
  // during a walk, where the nesting limit has to stop it.
  ASSERT_EQ(test::CompileText(*elements[0], "TAB(0)+1"), 0);
  test::EvalResult r = test::Evaluate("TAB(0)");
  ASSERT_EQ(r.compile, 0);
  EXPECT_EQ(r.evaluate, kMsgLastError);
  EXPECT_NE(LastError().g_lastErrorText.find("stack overflow occurred in an array variable"),
            std::string::npos);
  // Every nested level must have unwound, not just the innermost one that failed.
  EXPECT_EQ(Evaluator().g_evaluatorDepth, 0);
  EXPECT_EQ(Evaluator().g_valueStackTop, 0);
}

}  // namespace
}  // namespace qv
