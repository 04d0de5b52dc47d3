#pragma once
// Instance records of the independent sources: sine (DeviceKind 4), pulse (13), user (21)
// and SPICE-form sources (27), with the source forms and PWL tokens. A plain header: the
// compiler's builders fill these records, the device models load them.
#include <cstdint>

#include "models/device_expression.h"
#include "solver/device_list.h"

namespace qv {

struct SineSource {
  DeviceInstance header;  // header.model: the SIN model
  std::int32_t minus, branch, plus;
  double value;
};

struct PulseSource {
  DeviceInstance header;  // header.model: the PUL model
  std::int32_t plus, minus, branch;
  double value;
};

struct UserSource {
  DeviceInstance header;
  std::int32_t plus, minus, branch;
  double value;
  ComplexValue acValue;
};

// Source forms of SPICE sources.
enum SourceForm : std::int32_t {
  kFormDc = 0, kFormPulse = 1, kFormSin = 2, kFormExp = 3, kFormPwl = 4, kFormSffm = 5, kFormNoise = 6,
  kFormGaussian = 7, kFormDefine = 8,
};
inline constexpr int kSourceTypeVoltage = 30;
inline constexpr int kParamDc = 7, kParamAcMagnitude = 8, kParamAcPhase = 9;

// One PWL token.
enum PwlTokenKind : std::int32_t { kPwlRepeat = 1, kPwlEndRepeat = 2, kPwlPoint = 3 };
struct PwlToken {
  std::int32_t kind;
  std::int32_t count;              // REPEAT: the count, -1 for FOREVER
  double timeOffset;               // point
  double value;                    // point: the value when it is a plain number
  DeviceExpression valueExpression;  // point: the compiled value text (count 0: use value)
};

struct SpiceSource {
  DeviceInstance header;
  std::int32_t plus, minus, branch;
  std::int32_t typeCode;           // 30 voltage source, anything else current source
  std::int32_t form;
  double value;
  std::int32_t lastParameter;      // index of the last parameter written in the source line
  double parameters[10];
  // PWL
  PwlToken* tokens;                // owned (new[])
  std::int32_t tokenCount;
  double timeScale, valueScale;
  DeviceExpression trigger;
  std::int32_t noBreakpoints;
  // PWL and NOISE samples (owned, malloc)
  std::int32_t sampleCount;
  double* sampleTimes;
  double* sampleValues;
  std::int32_t searchIndex;
  double triggerTime;
  std::int32_t triggerActive;
};

}  // namespace qv
