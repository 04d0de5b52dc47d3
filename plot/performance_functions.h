#pragma once
// Performance functions: one feature of one plotted curve on one run branch, measured over
// the points the plot document stored (a rise time, the N'th peak, a period, the X where
// the curve crosses a level, the slope at an X, a phase margin). The catalogue gives each
// function's name, parameters and defaults; the row number is the function's index
// everywhere (opcode 520 + index in expressions).
#include <string_view>

#include "core/message_id.h"
#include "expr/compiled_expression.h"

namespace qv {

class CAPDoc;
struct PlotPanel;

inline constexpr int kPerformanceFunctionCount = 22;

enum PerformanceFunction : int {
  kRiseTime = 0, kFallTime, kPeakX, kPeakY, kValleyX, kValleyY, kPeakValley, kPeriod,
  kFrequency, kWidth, kHighX, kHighY, kLowX, kLowY, kXLevel, kYLevel, kXDelta, kYDelta,
  kXRange, kYRange, kSlope, kPhaseMargin,
};

struct PerformanceFunctionEntry {
  const char* name;
  const char* labels[3];  // null past the function's parameters; the first is always "N"
  int defaults[3];        // N, level 1, level 2
  int cursors;            // cursors the Go To command places (1 or 2)
  int arguments;          // arguments of the call text: curve, condition, parameters
};
extern const PerformanceFunctionEntry PerformanceFunctionTable[kPerformanceFunctionCount];

// Catalogue index of a name (case ignored); "Peak", "Valley", "High" and "Low" name the
// Y forms. -1 for none.
int FindPerformanceFunction(std::string_view name);

// What a measurement found: the two points the cursors go to (equal indices: one point),
// the value and an auxiliary second value.
struct PerformanceResult {
  int firstIndex = 0;
  int secondIndex = 0;
  double value = 0;
  double secondValue = 0;
  double firstX = 0, secondX = 0;
  double firstY = 0, secondY = 0;
};

struct PerformanceContext {
  const CAPDoc* document = nullptr;   // its run store holds the curve
  const PlotPanel* panel = nullptr;   // the curve
  CompiledExpression* condition = nullptr;  // a point counts where it is non-zero; null: all
  int branch = 0;                     // the run branch examined
  PerformanceResult result;
};

// Evaluates one function on the context's curve and branch: 0 with the result filled,
// 15055 when the feature is not there (nothing reported), or the condition's error.
// Phase_Margin reports a missing companion curve itself and gives 15055.
MessageId EvaluatePerformanceFunction(PerformanceContext& context, int function, const double values[3]);

// The plotted curve that completes a phase margin: the PH curve of a DB(x) curve, or the DB
// curve of a PH(x) one, plotted in the same document; null after reporting 5450 (companion
// not plotted) or 5451 (the curve is neither).
const PlotPanel* FindPhaseMarginCompanion(const CAPDoc& document, const PlotPanel& panel);

}  // namespace qv
