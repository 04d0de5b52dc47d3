#pragma once
// Helpers shared by the expression tests: compile a text in a given context and evaluate it.
#include <complex>
#include <string>

#include <gtest/gtest.h>

#include "core/state_registry.h"
#include "expr/compiler.h"
#include "expr/evaluator.h"
#include "expr/math_errors.h"
#include "expr/normalize_text.h"
#include "expr/run_data.h"

namespace qv::test {

// Compiles a normalised text; contexts 0x80 (outside a run) unless given.
inline MessageId CompileText(CompiledExpression& e, std::string text, std::uint32_t contexts = 0x80,
                             std::uint32_t classes = 0x840, LocalNameTable* locals = nullptr) {
  NormalizeExpressionText(text);
  CompileContext context;
  InitCompileContext(context, text, &e, contexts, classes);
  context.locals = locals;
  return CompileExpression(context);
}

struct EvalResult {
  MessageId compile = 0;
  MessageId evaluate = 0;
  std::complex<double> value;
};

inline EvalResult Evaluate(const std::string& text, std::uint32_t contexts = 0x80) {
  EvalResult r;
  CompiledExpression e;
  r.compile = CompileText(e, text, contexts);
  if (r.compile) return r;
  double v[2] = {0, 0};
  r.evaluate = EvaluateExpression(e, v);
  r.value = {v[0], v[1]};
  return r;
}

// The token texts of a compiled expression, blank-separated; state cells show as "#".
inline std::string PostfixText(const CompiledExpression& e) {
  std::string s;
  for (const ExpressionToken& t : e.tokens) {
    if (!s.empty()) s += " ";
    s += t.opcode == kOpStateCell ? "#" : t.text;
  }
  return s;
}

// Hand-made tokens for evaluator tests: a digital level leaf (0 "0", 1 "R", 2 "F", 3 "1",
// 4 "X", 5 "Z") and an operator or function of the given opcode.
inline ExpressionToken DigitalLevelToken(int level) {
  ExpressionToken t;
  t.opcode = kOpDigitalLevel;
  t.isLeaf = 1;
  t.valueKind = 1;
  t.index = level;
  return t;
}
inline ExpressionToken OperatorToken(int opcode) {
  ExpressionToken t;
  t.opcode = static_cast<std::int16_t>(opcode);
  return t;
}

// Resets all program state before and after each test.
class ExprTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetAllState(); }
  void TearDown() override { ResetAllState(); }
};

}  // namespace qv::test
