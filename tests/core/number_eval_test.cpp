/*
 * Tests how number texts are evaluated: plain numbers are read directly and other texts go to an
 * engine reached through installed function pointers. FakeEngine takes that place and records its
 * calls, so the tests can see the routing, the context values, the flags and the errors. The
 * fixture installs both hooks before each test and removes them afterwards; the last test runs
 * with none installed.
 */
#include "core/number_eval.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/last_error.h"
#include "core/state_registry.h"

namespace qv {
namespace {

// A stand-in for the expression engine: knows two expressions and records its calls.
struct FakeEngine {
  // Static because the hooks are plain functions without an object, so values outlive a test.
  // SetUp resets all but lastContexts, which is meaningful only after a call that reached
  // Evaluate.
  static inline int calls = 0;
  static inline int lastContexts = 0;
  static inline bool circuitCurrent = false;
  static inline MessageId expandError = kMsgOk;

  static MessageId Evaluate(const char* text, int contexts, double* value, unsigned* usage2,
                            unsigned* valueClasses) {
    ++calls;
    lastContexts = contexts;
    if (std::strcmp(text, "2*3") == 0) {
      *value = 6;
      *usage2 = 0x10;
      *valueClasses = 0x800;
      return kMsgOk;
    }
    // Differs from the reply to "2*3" in both flag words; for such a reply the Ex form reports a
    // variable.
    if (std::strcmp(text, "{R}*2") == 0 || std::strcmp(text, "x+1") == 0) {
      *value = 11;
      *usage2 = 0x40000;
      *valueClasses = 0x804;
      return kMsgOk;
    }
    // The text must be stored as well, since kMsgLastError only refers to it.
    SetLastErrorText("Syntax error");
    return kMsgLastError;
  }

  static bool Expand(const char* text, std::string* expanded, MessageId* error) {
    // Returning false means no circuit is current; the outputs are then left unwritten.
    if (!circuitCurrent) return false;
    *error = expandError;
    *expanded = std::strcmp(text, "{R}") == 0 ? "5K" : text;
    return true;
  }
};

class NumberEvalTest : public testing::Test {
 protected:
  void SetUp() override {
    FakeEngine::calls = 0;
    FakeEngine::circuitCurrent = false;
    FakeEngine::expandError = kMsgOk;
    SetNumberTextEvaluator(&FakeEngine::Evaluate);
    SetCircuitTextExpander(&FakeEngine::Expand);
  }
  void TearDown() override {
    SetNumberTextEvaluator(nullptr);
    SetCircuitTextExpander(nullptr);
    ResetAllState();
  }
  static const NumberEvalState& flags() { return NumberEvalGlobals(); }
};

TEST_F(NumberEvalTest, PlainNumbersNeedNoCompile) {
  // Stale flags, to show that a plain number clears them without any engine call.
  NumberEvalGlobals().g_lastExpressionFlags = 99;
  MessageId error = 123;
  EXPECT_DOUBLE_EQ(EvaluateNumberText("4K7", &error), 4700);
  EXPECT_EQ(error, kMsgOk);
  EXPECT_EQ(FakeEngine::calls, 0);
  EXPECT_EQ(flags().g_lastExpressionFlags, 0u);
  EXPECT_EQ(flags().g_lastExpressionFlags2, 0u);
}

TEST_F(NumberEvalTest, NullTextLeavesTheErrorUntouched) {
  MessageId error = 777;
  EXPECT_EQ(EvaluateNumberText(nullptr, &error), 0);
  EXPECT_EQ(error, 777);
  EXPECT_EQ(FakeEngine::calls, 0);
}

TEST_F(NumberEvalTest, ExpressionsGoToTheEngineOutsideARun) {
  MessageId error = 123;
  EXPECT_DOUBLE_EQ(EvaluateNumberText("2*3", &error), 6);
  EXPECT_EQ(error, kMsgOk);
  EXPECT_EQ(FakeEngine::lastContexts, 0x80);
  EXPECT_EQ(flags().g_lastExpressionFlags, 0x10u);
  EXPECT_EQ(flags().g_lastExpressionFlags2, 0x800u);
}

TEST_F(NumberEvalTest, BadTextsGiveTheEngineErrorAndClearTheFlags) {
  MessageId error = kMsgOk;
  // A successful call first, so that there are nonzero flags for the failing one to clear.
  EvaluateNumberText("2*3", &error);
  EXPECT_EQ(EvaluateNumberText("2*(", &error), 0);
  EXPECT_EQ(error, kMsgLastError);
  EXPECT_EQ(LastError().g_lastErrorText, "Syntax error");
  EXPECT_EQ(flags().g_lastExpressionFlags, 0u);
  EXPECT_EQ(flags().g_lastExpressionFlags2, 0u);
  EXPECT_EQ(EvaluateNumberTextOrZero("2*("), 0);
  EXPECT_EQ(EvaluateNumberTextOrZero("2*3"), 6);
}

TEST_F(NumberEvalTest, ExFormReportsVariables) {
  // Start values no case returns, so a missing write shows up.
  double value = -1;
  int variable = -1;
  EXPECT_EQ(EvaluateNumberTextEx("x+1", &value, &variable), kMsgOk);
  EXPECT_EQ(value, 11);
  EXPECT_EQ(variable, 1);
  // EvaluateNumberText passes 0x80 instead, so this also tells the two entry points apart.
  EXPECT_EQ(FakeEngine::lastContexts, 0x40);
  EXPECT_EQ(EvaluateNumberTextEx("2*3", &value, &variable), kMsgOk);
  EXPECT_EQ(value, 6);
  EXPECT_EQ(variable, 0);
  EXPECT_EQ(EvaluateNumberTextEx("1MEG", &value, &variable), kMsgOk);
  EXPECT_EQ(value, 1e6);
  EXPECT_EQ(variable, 0);
  EXPECT_EQ(EvaluateNumberTextEx("2*(", &value, &variable), kMsgLastError);
  EXPECT_EQ(value, 0);
  EXPECT_EQ(variable, 0);
}

TEST_F(NumberEvalTest, CircuitTextsNeedACurrentCircuit) {
  MessageId error = 55;
  // No current circuit gives zero but counts as success, overwriting the 55.
  EXPECT_EQ(EvaluateCircuitNumberText("10", &error), 0);
  EXPECT_EQ(error, kMsgOk);
  FakeEngine::circuitCurrent = true;
  // "{R}" expands to "5K", which reads as a plain 5000; "{R}*2" comes back unchanged and needs the
  // engine.
  EXPECT_DOUBLE_EQ(EvaluateCircuitNumberText("{R}", &error), 5000);
  EXPECT_EQ(error, kMsgOk);
  EXPECT_DOUBLE_EQ(EvaluateCircuitNumberText("{R}*2", &error), 11);
  FakeEngine::expandError = kMsgOutOfMemory;
  // A failed expansion wins even though "10" alone would be a valid number.
  EXPECT_EQ(EvaluateCircuitNumberText("10", &error), 0);
  EXPECT_EQ(error, kMsgOutOfMemory);
}

TEST(NumberEvalWithoutEngine, NonNumbersAreErrorsWithTheirText) {
  MessageId error = kMsgOk;
  EXPECT_EQ(EvaluateNumberText("abc", &error), 0);
  EXPECT_EQ(error, kMsgLastError);
  EXPECT_NE(LastError().g_lastErrorText.find("abc"), std::string::npos);
  EXPECT_DOUBLE_EQ(EvaluateNumberText("2.5", &error), 2.5);
  EXPECT_EQ(error, kMsgOk);
  ResetAllState();
}

}  // namespace
}  // namespace qv
