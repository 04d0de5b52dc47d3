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

// Resets all program state before and after each test.
class ExprTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetAllState(); }
  void TearDown() override { ResetAllState(); }
};

}  // namespace qv::test
