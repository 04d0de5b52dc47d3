/*
 * Compiles user expressions for one analysis kind and evaluates them. Watch expressions are
 * compiled afresh on each update and kept only as result texts, while breakpoints are compiled
 * once by CompileBreakpoints and stay in compiledBreakpoints for TestBreakpoints to evaluate
 * repeatedly. Both go through CompileForKind, which gives the compiler a kind mask and an AC flag.
 */
#include "plot/watch_values.h"

#include <memory>

#include "core/digital_text.h"
#include "core/number_text.h"
#include "core/report_message.h"
#include "expr/compiler.h"
#include "expr/evaluator.h"
#include "expr/normalize_text.h"
#include "plot/g2d_doc.h"

namespace qv {
namespace {

constexpr std::uint32_t kAnalogClass = 2048;

MessageId CompileForKind(const std::string& text, int kind, CompiledExpression& expression, const void* owner,
                         bool silent) {
  std::string normalized = text;
  NormalizeExpressionText(normalized);
  CompileContext context;
  // The kind becomes a one-bit mask, so kind 2 gives 4; a negative kind gives 0 because it cannot
  // be a shift count.
  InitCompileContext(context, normalized, &expression, kind >= 0 ? 1u << kind : 0u, kAnalogClass);
  context.owner = owner;
  context.silent = silent ? 1 : 0;
  context.acMode = kind == kLimitsAc ? 1 : 0;
  return CompileExpression(context);
}

}  // namespace

std::string EvaluateWatchExpression(const std::string& expression, int analysisKind, const NumberFormat& format) {
  CompiledExpression compiled;
  if (CompileForKind(expression, analysisKind, compiled, nullptr, true) != kMsgOk) return "error";
  double value[2] = {0.0, 0.0};
  if (EvaluateExpression(compiled, value) != kMsgOk) return "error";
  if (compiled.usage & kUsageDigital)
    return GetNodeStateText(compiled.usage2, static_cast<std::uint32_t>(value[0]), 1);
  char text[101];
  FormatNumber(text, sizeof text, value[0], format.digits, format.kind, 0);
  return text;
}

void UpdateWatchValues(CG2DDoc& doc) {
  const int kind = doc.analysisKind;
  AnalysisKindLimits* k = doc.limits.Kind(kind);
  doc.watchValues.clear();
  if (!k) return;
  // Blank expressions still add an empty text, so index i here matches index i of
  // watchExpressions.
  for (const std::string& expression : k->watchExpressions)
    doc.watchValues.push_back(expression.empty() ? std::string() : EvaluateWatchExpression(expression, kind, k->watch.format));
}

void CG2DDoc::FreeBreakpoints() { compiledBreakpoints.clear(); }

MessageId CG2DDoc::CompileBreakpoints() {
  FreeBreakpoints();
  AnalysisKindLimits* k = limits.Kind(analysisKind);
  if (!k || k->breakpoints.empty()) return kMsgOk;
  try {
    compiledBreakpoints.resize(k->breakpoints.size());
  } catch (const std::bad_alloc&) {
    ReportMessage("E", kMsgOutOfMemory);
    return kMsgAlreadyReported;
  }
  for (std::size_t i = 0; i < k->breakpoints.size(); ++i) {
    // Skipped entries stay null, which keeps compiledBreakpoints in step with the breakpoint list;
    // an entry without an enabled flag counts as disabled.
    if (i >= k->breakpointEnabled.size() || !k->breakpointEnabled[i] || k->breakpoints[i].empty()) continue;
    auto compiled = std::make_unique<CompiledExpression>();
    if (CompileForKind(k->breakpoints[i], analysisKind, *compiled, this, true) != kMsgOk) {
      // Disabled and reported: the run does not start; the next one skips it.
      k->breakpointEnabled[i] = 0;
      ReportMessage("BtE", "Breakpoint", k->breakpoints[i].c_str(), kMsgLastError);
      // Entries compiled before the failure go too, so no partial set remains to be tested.
      FreeBreakpoints();
      return kMsgAlreadyReported;
    }
    compiledBreakpoints[i] = std::move(compiled);
  }
  return kMsgOk;
}

int CG2DDoc::TestBreakpoints() {
  for (auto& compiled : compiledBreakpoints) {
    if (!compiled) continue;
    double value[2] = {0.0, 0.0};
    // A breakpoint whose evaluation fails counts as not hit, and the first non-zero value[0] ends
    // the search.
    if (EvaluateExpression(*compiled, value) == kMsgOk && value[0] != 0.0) return 1;
  }
  return 0;
}

}  // namespace qv
