#pragma once
// The analysis limits of a circuit's 2D analysis document, for the four analysis kinds
// that have a limits window: per kind the limits field texts, the method selectors and
// option flags, the curve rows and the watch expressions. A plain record: the analysis
// document owns one, the SPICE reader fills it from analysis statements, the limits
// window edits it and the run drivers parse it.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "analysis/limits_fields.h"
#include "analysis/limits_row.h"
#include "core/key_writers.h"
#include "core/message_id.h"
#include "core/number_format.h"

namespace qv {

inline constexpr int kLimitsColumnCount = 5;  // P, X Expression, Y Expression, X Range, Y Range

// The watch window of one analysis kind: its value format, the width of its expression
// column (percent of the window) and whether and where it was open.
struct WatchWindowSettings {
  NumberFormat format;
  std::int32_t exprPercentWidth = 80;
  std::int32_t shown = 0;
  WindowPlacement placement;
  std::int32_t shownInProbe = 0;
  WindowPlacement placementInProbe;
};

// Indexed keys of a circuit file ("Expr[n]", "BP[n]") beyond this index are ignored, so a
// damaged file cannot make a list of billions of empty entries.
inline constexpr int kMaxIndexedListEntries = 10000;

struct AnalysisKindLimits {
  // The field texts; only the first LimitsFieldCount(kind) are used.
  std::array<std::string, kMaxLimitsFields> fields;
  std::int32_t temperatureMethod = kTemperatureLinear;
  std::int32_t runOption = 0;       // 0 Normal, 1 Save, 2 Retrieve
  std::int32_t stateVariables = 0;  // 0 Zero, 1 Read, 2 Leave, 3 Retrace (transient)
  std::int32_t optionFlags = 0;     // kOptionOperatingPoint ... and the plot's own bits
  bool present = false;             // an analysis of the kind was started or read from a file
  std::vector<LimitsRow> rows;
  std::array<std::int32_t, kLimitsColumnCount> columnWidths{};  // 0: not laid out yet
  std::int32_t visibleRows = 0;     // 0: not laid out yet
  std::vector<std::string> watchExpressions;  // the kind's watch list
  WatchWindowSettings watch;
  // Breakpoints: texts and enable flags (parallel, same length).
  std::vector<std::string> breakpoints;
  std::vector<std::uint8_t> breakpointEnabled;
};

struct AnalysisLimitsData {
  std::array<AnalysisKindLimits, kLimitsKindCount> kinds;
  std::int32_t acSweepMethod = kSweepAuto;
  std::int32_t dcSweep1Method = kSweepAuto;
  std::int32_t dcSweep2Method = kSweepNone;
  std::int32_t distortionAmplitudeMethod = 0;  // 0 Linear, 1 List, 2 Log
  std::int32_t distortionPlaceText = 0;
  // Texts of the dynamic modes (edited by the dynamic analyses; only their defaults are
  // filled here).
  std::string dynamicAcTemperature;
  std::string dynamicAcFrequencies;
  std::string dynamicAcSliderPercent;
  std::string dynamicDcTemperature;
  std::string dynamicDcSliderPercent;
  std::array<std::int32_t, 2> dynamicTemperatureMethod{};  // Dynamic AC, Dynamic DC
  // What the dynamic AC values on the schematic show: 1447 Mag, 1448 MagDB, 1449 Real,
  // 1450 None; 1451 PhaseDeg, 1452 PhaseRad, 1453 Imag, 1454 None.
  std::int32_t dynamicAcFirstValue = 1447;
  std::int32_t dynamicAcSecondValue = 1451;
  std::array<std::int32_t, 2> dynamicPlaceText{};                 // Dynamic AC, Dynamic DC
  std::array<std::array<std::int32_t, 2>, 2> dynamicTextGrid{{{-1, -1}, {-1, -1}}};

  // The kind's record; null for a kind out of range.
  AnalysisKindLimits* Kind(int kind);
  const AnalysisKindLimits* Kind(int kind) const;
  // The kind's field text; null for a kind or field out of range.
  std::string* Field(int kind, int field);

  // Every field text of the four kinds becomes empty.
  void ClearLimitsTexts();
  // Every row of the four kinds goes; the counts become 0.
  void ClearLimitsRows();
  // Shrinking drops rows n and up; growing adds rows in their new state (LimitsRow::Init).
  // 0, or 15002 with the rows unchanged when memory runs out (or the kind is unknown).
  MessageId SetLimitsRowCount(int kind, int n);
  // Removes one row; later rows move up. Nothing for a row out of range.
  void RemoveLimitsRow(int kind, int row);
  // The smallest positive integer no row of the kind uses as alias id.
  int NextFreeAliasId(int kind) const;
};

}  // namespace qv
