#pragma once
// What expressions need of the curves a plot document keeps: performance functions name a
// plotted curve and measure it over a finished run, and their conditions read the stored
// points of plotted curves. The plot side owns the curves, so it installs these hooks at
// start-up; without them curves are not found and read as 0.
#include <cstdint>

#include "core/message_id.h"
#include "expr/compiled_expression.h"

namespace qv {

// A curve reference names one axis of one plot panel: 2 * panel + axis (0 X, 1 Y).
inline constexpr int CurveCode(int panel, int axis) { return 2 * panel + axis; }

// One performance-function call as the evaluator hands it on.
struct PerformanceCall {
  int function = 0;                     // catalogue index: opcode - 520
  int curveCode = 0;                    // the measured curve
  CompiledExpression* condition = nullptr;  // counts a point where non-zero; null: every point
  double values[3] = {0, 0, 0};         // N and the levels, as many as the function takes
  int branch = 0;                       // the run branch measured
};

struct PlotCurveHooks {
  // Replaces every stretch of the argument's tokens that equals a plotted curve's compiled
  // X or Y expression by one token of the reference opcode (517 for the measured curve,
  // 516 for a curve a condition reads) whose index is the curve code. 0 or 15002.
  MessageId (*resolvePlotCurve)(CompiledExpression& argument, int referenceOpcode) = nullptr;
  // PHASE_MARGIN's curve must be DB(x) or PH(x) over F with the partner curve plotted too:
  // 0, 10438 (for the compiler to report) or 15055 (the missing partner was reported).
  MessageId (*checkPhaseMargin)(int curveCode) = nullptr;
  // The stored value of a curve at a point of the current analysis document, or null.
  const double* (*curveValue)(int curveCode, int pointIndex) = nullptr;
  // Measures the call's curve: 0 with the value, 15055 when the feature is not found, or
  // the error of the condition.
  MessageId (*evaluatePerformance)(const PerformanceCall& call, double* value) = nullptr;
};
PlotCurveHooks& PlotCurves();

// The resolve hook, or nothing changed when none is installed.
MessageId ResolvePlotCurve(CompiledExpression& argument, int referenceOpcode);

// The first token that reads the running simulation (a solution entry, T, F, DCINPUT1; with
// `temperature` also TEMP): 13781 with its text, or 0.
MessageId FindRunDependentToken(const CompiledExpression& expression, std::string* text,
                                bool temperature = false);

// The evaluator's case of the performance opcodes 520 to 541: the call's slots (curve
// code, condition, numbers) are replaced by the measured value. Returns the error.
MessageId ApplyPerformanceFunction(CompiledExpression& expression, int opcode, int base);

}  // namespace qv
