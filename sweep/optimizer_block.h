#pragma once
// The optimizer's set-up of one analysis kind: Find rows (which parameter, between which
// bounds), That rows (which expression is minimised, maximised or equated to a value),
// four constraints, the method and the Update Plot switch; and the program-wide
// settings of the search. The analysis document holds one block per analysis kind; the
// circuit file keeps them in its "Optimize" sections.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/number_format.h"

namespace qv {

inline constexpr int kOptimizerKindCount = 6;
inline constexpr int kOptimizerMinRows = 4;
inline constexpr int kOptimizerConstraints = 4;
inline constexpr std::int32_t kStandardPowell = 18937;
inline constexpr std::int32_t kSteppingPowell = 18938;

enum ThatType : std::int32_t { kThatMinimizes = 0, kThatMaximizes = 1, kThatEquates = 2, kThatNone = 3 };

struct FindRow {
  std::string parameter;  // empty or beginning with "*": the row takes no part
  std::string lowText, highText, stepText;
  double gridValue = 0.0;
  double optimizedValue = 0.0;
  double currentValue = 0.0;  // the value Apply writes
  std::int32_t active = 0;
  double low = 0.0, high = 0.0, step = 0.0;

  // True when the row takes part in an optimization.
  bool Takes() const;
};

struct ThatRow {
  std::int32_t type = kThatNone;
  std::string function;
  double pointX = 0.0;
  std::int32_t hasPoint = 0;
  double optimizedValue = 0.0;
  double currentValue = 0.0;
  double error = 0.0;
  double target = 0.0;
  std::int32_t functionGiven = 0;
  std::string toText;
};

struct OptimizerBlock {
  std::vector<FindRow> findRows = std::vector<FindRow>(kOptimizerMinRows);
  std::vector<ThatRow> thatRows = std::vector<ThatRow>(kOptimizerMinRows);
  std::array<std::string, kOptimizerConstraints> constraints;
  std::int32_t method = kStandardPowell;
  std::int32_t updatePlot = 0;

  void Clear() { *this = OptimizerBlock(); }
  // Grow the rows to hold row index (at least 4 rows); new rows are fresh.
  FindRow& GrowFind(int index);
  ThatRow& GrowThat(int index);
};

// The analysis document's optimizer data.
struct OptimizerData {
  std::array<std::int32_t, kOptimizerKindCount> used{};
  std::array<OptimizerBlock, kOptimizerKindCount> blocks;
  std::int32_t optimizing = 0;
  NumberFormat format;  // the display format of optimizer values ("Format" in the file)
  double rmsError = 0.0;
};

// Names of the That types and methods as the circuit file writes them.
const char* ThatTypeName(std::int32_t type);            // null for None
int ThatTypeFromName(std::string_view name);            // -1 for an unknown word
const char* OptimizerMethodName(std::int32_t method);   // null for an unknown method
std::int32_t OptimizerMethodFromName(std::string_view name);  // 0 for an unknown word

// The three settings of the search ("Optimizer Settings" of the settings file), kept as
// texts, with their values.
struct OptimizerSettings {
  std::string tolText = "1e-4";
  std::string percentTolText = ".1";
  std::string rangeFactorText = "2";
  double tolerance = 1e-4;
  double percentTolerance = 0.1;
  double rangeFactor = 2.0;
};
OptimizerSettings& OptimizerSettingsState();
void ResetOptimizerSettings();
// Recomputes the three numbers from their texts (0 for a text that is no number).
void RecomputeOptimizerSettings();

}  // namespace qv
