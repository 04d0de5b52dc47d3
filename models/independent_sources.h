#pragma once
// Independent sources: sine (kind 4), pulse (13), user (21) and SPICE-form sources (27).
// Their values are computed once per time or sweep point (EvaluateSourceValues); the load
// routine only stamps them. PWL and NOISE forms play sample tables built at run start.
#include <cstdint>

#include "core/message_id.h"
#include "models/device_values.h"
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

// Run values the sources read that the transient driver owns.
struct SourceRunState {
  double g_startTime = 0.0;
  bool g_pwlWarningPreference = true;  // ask before a PWL of more than a million samples
  bool g_pwlQuestionAsked = false;
};
SourceRunState& SourceGlobals();

MessageId SetUpIndependentSources();
MessageId LoadIndependentSources();
MessageId EvaluateSourceValues();
void EvaluateSourceExpressions();
void ResetPwlSources();
MessageId RegenerateRandomSources();
MessageId BuildSourceSamples(SpiceSource* source, bool preview);
double SourceTimeStepLimit();
void SetPulseFromCorners(SpiceSource* source, const double corners[7]);
MessageId LoadAcSources(int powerPass);

// The value of one SPICE source at a time (the form's waveform); 15055 after a PWL error.
MessageId SpiceSourceValue(SpiceSource* source, double t, double* value);
MessageId SampledSourceValue(SpiceSource* source, double t, double* value);

// Frees what a SPICE source owns (destroy routine).
void FreeSpiceSource(DeviceInstance* instance);

}  // namespace qv
