#pragma once
// The limits fields of the four analysis kinds that have a limits window: per kind a
// small fixed set of free texts (time range, number of points, temperature ...) with
// their window labels, circuit-file keys and defaults. Fields are expanded and evaluated
// only when a run parses them.
#include <string_view>

namespace qv {

// Analysis kinds with limits (g_analysisKind).
inline constexpr int kLimitsTransient = 0;
inline constexpr int kLimitsAc = 1;
inline constexpr int kLimitsDc = 2;
inline constexpr int kLimitsDistortion = 3;
inline constexpr int kLimitsKindCount = 4;

// Field indexes per kind.
enum TransientField : int {
  kTranTimeRange = 0, kTranMaxTimeStep, kTranPointCount, kTranTemperature, kTranRetraceRuns,
  kTranFieldCount
};
enum AcField : int {
  kAcFrequencyRange = 0, kAcPointCount, kAcTemperature, kAcMaxChange, kAcNoiseInput,
  kAcNoiseOutput, kAcFieldCount
};
enum DcField : int {
  kDcRange2 = 0, kDcName2, kDcRange1, kDcName1, kDcPointCount, kDcTemperature, kDcMaxChange,
  kDcFieldCount
};
enum DistortionField : int {
  kDistFundamental = 0, kDistInputSource, kDistInputAmplitude, kDistOutputExpression,
  kDistTemperature, kDistCycles, kDistMaxTimeStep, kDistFieldCount
};

inline constexpr int kLimitsFieldCounts[kLimitsKindCount] = {kTranFieldCount, kAcFieldCount,
                                                             kDcFieldCount, kDistFieldCount};
inline constexpr int kMaxLimitsFields = 7;

// The temperature field of each kind.
inline constexpr int kTemperatureField[kLimitsKindCount] = {kTranTemperature, kAcTemperature,
                                                            kDcTemperature, kDistTemperature};

struct LimitsFieldInfo {
  const char* label;         // in the window; empty for the DC sweep fields
  const char* key;           // circuit file key of the [Limits] section
  const char* defaultText;   // empty: the field stays empty
};

// The field's description; null for a kind or index out of range.
const LimitsFieldInfo* FindLimitsField(int kind, int field);

// The field count of a kind (0 for another kind).
int LimitsFieldCount(int kind);

// Sweep methods (AC frequency, DC variable 1): 0 Auto, 1 Linear, 2 Log, 3 List. DC
// variable 2: 0 None (no second variable), then the same.
inline constexpr int kSweepAuto = 0;
inline constexpr int kSweepNone = 0;
inline constexpr int kSweepLinear = 1;
inline constexpr int kSweepLog = 2;
inline constexpr int kSweepList = 3;

// Temperature methods of every kind (and amplitude method of distortion): 0 Linear,
// 1 List, 2 Log.
inline constexpr int kTemperatureLinear = 0;
inline constexpr int kTemperatureList = 1;
inline constexpr int kTemperatureLog = 2;

// Bits of each kind's option word.
inline constexpr int kOptionOperatingPoint = 0x40;
inline constexpr int kOptionOperatingPointOnly = 0x80;
inline constexpr int kOptionAutoScaleRanges = 0x8000;

// Dialog templates of the limits window.
inline constexpr int kTemplateTransient = 16072;
inline constexpr int kTemplateAc = 16073;
inline constexpr int kTemplateDc = 16074;
inline constexpr int kTemplateDistortion = 277;
inline constexpr int kTemplateProbeOffset = 3;  // probe mode: 16075, 16076, 16077

}  // namespace qv
