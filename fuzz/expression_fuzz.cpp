// The expression language: any text compiles or is refused with a message, and what
// compiles evaluates, in every analysis context, without a fault.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/analysis_kind.h"
#include "expr/compiled_expression.h"
#include "expr/compiler.h"
#include "expr/evaluator.h"
#include "expr/normalize_text.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  qv::fuzz::FreshEngine();
  // First byte: the analysis kind (-1 none .. 3) and the compile's context bits.
  const int kind = static_cast<int>(data[0] % 5) - 1;
  const std::uint32_t contexts = kind >= 0 ? (1u << kind) : 0x80u;
  qv::CurrentAnalysis().g_analysisKind = kind;
  std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  qv::NormalizeExpressionText(text);
  qv::CompiledExpression expression;
  qv::CompileContext context;
  qv::InitCompileContext(context, text, &expression, contexts | 0x40u, 0x800);
  context.silent = 1;
  if (qv::CompileExpression(context) == qv::kMsgOk) {
    double value[2] = {0, 0};
    qv::EvaluateExpression(expression, value);
  }
  qv::FreeExpression(expression);
  qv::CurrentAnalysis().g_analysisKind = -1;
  return 0;
}
