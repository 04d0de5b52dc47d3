// Symbolic derivatives: checked numerically against central differences, and printed
// where the printed form is fixed.
#include <gtest/gtest.h>

#include <cmath>
#include <pthread.h>
#include <string>

#include "expr/derivative.h"
#include "expr_test_support.h"
#include "tests/support/recording_ui.h"
#include "core/analysis_kind.h"

namespace qv {
namespace {

// Derivatives are tested on two paths: DER inside a compiled text, evaluated at chosen points, and
// Differentiate, which returns printed text. The fixture supplies a local-name table whose values
// live in values_, so a test can set X and evaluate the same expression again. The paths refuse
// differently: DER reports a compile error, while Differentiate puts a sentence into the result
// and still returns 0. The last test runs Differentiate on a thread of its own to bound the stack.
class DerivativeTest : public test::ExprTest {
 protected:
  void SetUp() override {
    test::ExprTest::SetUp();
    locals_.values = values_;
    // Must not exceed the size of values_, since each local name has its value there.
    locals_.capacity = 20;
  }
  // Compiles with the calculator's local-variable table, so that X is a variable.
  MessageId Compile(CompiledExpression& e, const std::string& text) {
    return test::CompileText(e, text, 0x80, 0x840, &locals_);
  }
  double ValueAt(CompiledExpression& e, double x) {
    // Slot 0 belongs to the first name in the table, so this sets X only while X is the first
    // local name.
    values_[0] = x;
    double v[2];
    EXPECT_EQ(EvaluateExpression(e, v), 0);
    return v[0];
  }
  LocalNameTable locals_;
  double values_[20] = {};
};

struct DerivativeCase {
  const char* f;
  double points[3];
};

TEST_F(DerivativeTest, DerMatchesCentralDifferences) {
  // The points keep to each function's domain and off its kinks and jumps: ASEC starts at 1.5,
  // MIN(X, 1) avoids 1, and X MOD 1 avoids whole numbers. A central difference across such a place
  // would not match the derivative.
  const DerivativeCase cases[] = {
      {"X^3", {-1.5, 0.5, 2}},
      {"X**3 - 2*X", {-1.5, 0.5, 2}},
      {"SIN(2*X)", {-1, 0.3, 2}},
      {"COS(X*X)", {-1, 0.3, 2}},
      {"TAN(X)", {-1, 0.3, 1.2}},
      {"COT(X)", {-1, 0.3, 1.2}},
      {"SEC(X)", {-1, 0.3, 1.2}},
      {"CSC(X)", {-1, 0.3, 1.2}},
      {"ASIN(X/3)", {-1, 0.3, 2}},
      {"ACOS(X/3)", {-1, 0.3, 2}},
      {"ATAN(X)", {-1, 0.3, 2}},
      {"ACOT(X)", {-1, 0.3, 2}},
      {"ASEC(X)", {1.5, 2, 3}},
      {"ACSC(X)", {1.5, 2, 3}},
      {"SINH(X)", {-1, 0.3, 2}},
      {"COSH(X)", {-1, 0.3, 2}},
      {"TANH(X)", {-1, 0.3, 2}},
      {"COTH(X)", {-1, 0.3, 2}},
      {"SECH(X)", {-1, 0.3, 2}},
      {"CSCH(X)", {-1, 0.3, 2}},
      {"ASINH(X)", {-1, 0.3, 2}},
      {"ACOSH(X)", {1.5, 2, 3}},
      {"ATANH(X/3)", {-1, 0.3, 2}},
      {"ACOTH(X)", {1.5, 2, 3}},
      {"ASECH(X/4)", {1, 2, 3}},
      {"ACSCH(X)", {0.5, 2, 3}},
      {"LN(X)", {0.5, 1, 3}},
      {"LOG(X)", {0.5, 1, 3}},
      {"EXP(2*X)", {-1, 0.3, 2}},
      {"SQRT(X)", {0.5, 1, 3}},
      {"ABS(X)", {-1, 0.3, 2}},
      {"X/(1+X*X)", {-1, 0.3, 2}},
      {"X^X", {0.5, 1, 2}},
      {"PWR(X, 2.5)", {0.5, 1, 2}},
      {"MIN(X, 1)", {-1, 0.3, 2}},
      {"MAX(X*X, 1)", {-2, 0.3, 2}},
      {"IF(X>1, X^2, X)", {-1, 0.3, 2}},
      {"LIMIT(X, 0, 1)*3", {-1, 0.3, 2}},
      {"-X*X", {-1, 0.3, 2}},
      {"X MOD 1", {0.25, 1.3, 2.6}},
  };
  for (const DerivativeCase& c : cases) {
    // Emptying the table lets X take slot 0 again. The two compilations below then share that
    // entry, so one stored value serves both.
    locals_.count = 0;
    CompiledExpression der, f;
    ASSERT_EQ(Compile(der, std::string("DER(") + c.f + ", X)"), 0) << c.f;
    ASSERT_EQ(Compile(f, c.f), 0) << c.f;
    for (double x : c.points) {
      const double h = 1e-6;
      double numeric = (ValueAt(f, x + h) - ValueAt(f, x - h)) / (2 * h);
      double symbolic = ValueAt(der, x);
      // The tolerance is relative for large slopes and absolute below 1. EXP(2*X) at 2 has slope
      // 109.2 and may be off by about 0.001.
      EXPECT_NEAR(symbolic, numeric, 1e-5 * std::fmax(1.0, std::fabs(numeric))) << c.f << " at " << x;
    }
  }
}

TEST_F(DerivativeTest, PrintedForms) {
  struct Case { const char* f; const char* printed; };
  // Light simplification shows here: the 5 in X+5 leaves no +0 and X/X gives a plain 0, while -X
  // keeps the parentheses of -(1).
  const Case cases[] = {
      {"X^3", "3*X^2"},
      {"SIN(2*X)", "COS(2*X)*2"},
      {"X/X", "0"},
      {"X+5", "1"},
      {"-X", "-(1)"},
      {"EXP(X)", "EXP(X)"},
  };
  for (const Case& c : cases) {
    // Set anew for each case, because Differentiate takes the variable by reference and can write
    // to it.
    std::string variable = "X", result;
    ASSERT_EQ(Differentiate(c.f, variable, result), 0) << c.f;
    EXPECT_EQ(result, c.printed) << c.f;
  }
}

TEST_F(DerivativeTest, EmptyVariablePicksTheFirstVariable) {
  std::string variable, result;
  ASSERT_EQ(Differentiate("Y*Y + 1", variable, result), 0);
  EXPECT_EQ(variable, "Y");
  EXPECT_EQ(result, "Y+Y");
}

TEST_F(DerivativeTest, FunctionsWithoutARuleAreNotDifferentiable) {
  // TABLE and the Bessel functions are refused as documented; ATAN2 and the running
  // functions used to receive the previously computed derivative: now refused too.
  const char* cases[] = {"TABLE(X, 1, 2, 3, 4)", "J0(X)", "ATAN2(X, 1)", "SERIES(I, 1, 2, X)"};
  for (const char* f : cases) {
    std::string variable = "X", result;
    ASSERT_EQ(Differentiate(f, variable, result), 0) << f;
    // rfind with position 0 can match at the start alone, so this tests for a prefix.
    EXPECT_EQ(result.rfind("Can't find the derivative of ", 0), 0u) << f << " -> " << result;
  }
  test::RecordingUi ui;
  CompiledExpression e;
  EXPECT_EQ(Compile(e, "DER(ATAN2(X, 1), X)"), kMsgAlreadyReported);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].messageId, 10446);
}

TEST_F(DerivativeTest, RunningFunctionIsNotDifferentiable) {
  // SUM and T belong to a run; with kind 0 and mask 0x01 they compile, and the refusal comes from
  // the derivative itself.
  CurrentAnalysis().g_analysisKind = 0;
  test::RecordingUi ui;
  CompiledExpression e;
  EXPECT_EQ(test::CompileText(e, "DER(SUM(T, T), T)", 0x01), kMsgAlreadyReported);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].messageId, 10446);
}

TEST_F(DerivativeTest, InvalidVariables) {
  std::string variable = "SIN", result;
  ASSERT_EQ(Differentiate("X*X", variable, result), 0);
  EXPECT_EQ(result, "'SIN' is not a valid differentiation variable.");
  // An empty name asks for the first variable in the text, and 3+4 has none to offer.
  variable.clear();
  ASSERT_EQ(Differentiate("3+4", variable, result), 0);
  EXPECT_EQ(result, "Can't find a valid differentiation variable.");
}

TEST_F(DerivativeTest, SecondArgumentMustBeOneVariable) {
  test::RecordingUi ui;
  CompiledExpression e;
  EXPECT_EQ(Compile(e, "DER(X*X, X+1)"), kMsgAlreadyReported);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].messageId, 10437);
}

// A long sum differentiated on a thread with a small stack (512 kB): the builder stops
// while stack is left and the derivative is refused, where it once nested until the
// stack overflowed (as a sanitizer build's larger frames did within 8 MB); a short sum
// on the same stack is differentiated.
TEST_F(DerivativeTest, ALongSumOnASmallStackIsRefusedNotOverflowed) {
  struct Job {
    std::string expression, variable = "X", result;
    // -1 means that the thread never ran, as 0 would read as success.
    MessageId id = -1;
  };
  const auto onSmallStack = [](Job& job) {
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, 512 * 1024);
    pthread_t thread;
    // A failed ASSERT leaves just this lambda and not the test. The id then stays -1, and the
    // checks after the call fail.
    ASSERT_EQ(pthread_create(
                  &thread, &attributes,
                  [](void* p) -> void* {
                    Job& j = *static_cast<Job*>(p);
                    j.id = Differentiate(j.expression, j.variable, j.result);
                    return nullptr;
                  },
                  &job),
              0);
    // The thread writes into the caller's Job, so it must have ended before the caller reads the
    // result or the Job goes out of scope.
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
  };
  Job shortSum, longSum;
  shortSum.expression = "X*X";
  for (int k = 1; k < 3; ++k) shortSum.expression += "+X*X";
  longSum.expression = "X*X";
  // 4900 terms in all. Sums group to the left, so the tree is about as deep as the sum is long,
  // and a recursive walk needs stack for each term.
  for (int k = 1; k < 4900; ++k) longSum.expression += "+X*X";
  onSmallStack(shortSum);
  EXPECT_EQ(shortSum.id, 0);
  // Each X*X gives X+X; the second and third stand to the right of a plus and so get parentheses.
  EXPECT_EQ(shortSum.result, "X+X+(X+X)+(X+X)");
  onSmallStack(longSum);
  EXPECT_EQ(longSum.id, kMsgDerivativeTooDeep);
}

}  // namespace
}  // namespace qv
