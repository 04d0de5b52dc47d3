#pragma once
// Instance records of the independent sources: sine (DeviceKind 4), pulse (13), user (21)
// and SPICE-form sources (27), with the source forms, PWL tokens and the release routines
// of what they own. A plain header: the compiler's builders fill these records, the
// device models load them.
#include <cstdint>
#include <cstdlib>

#include "devices/device_expression.h"
#include "devices/device_list.h"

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
  char* fileName;          // the FILE attribute, expanded (owned, malloc)
  char* expression;        // the EXPRESSION attribute, expanded (owned, malloc)
  std::int32_t repeatCount;  // REPEAT, rounded to the nearest integer
};

// Source forms of SPICE sources.
enum SourceForm : std::int32_t {
  kFormDc = 0, kFormPulse = 1, kFormSin = 2, kFormExp = 3, kFormPwl = 4, kFormSffm = 5, kFormNoise = 6,
  kFormGaussian = 7, kFormDefine = 8,
};
inline constexpr int kSourceTypeVoltage = 30;
inline constexpr int kParamDc = 7, kParamAcMagnitude = 8, kParamAcPhase = 9;
inline constexpr int kSourceParameterCount = 10;

// One PWL token.
enum PwlTokenKind : std::int32_t { kPwlRepeat = 1, kPwlEndRepeat = 2, kPwlPoint = 3 };
struct PwlToken {
  std::int32_t kind;
  std::int32_t count;              // REPEAT: the count, -1 for FOREVER
  double timeOffset;               // point: its time; REPEAT: the FOR value
  double value;                    // point: the value when it is a plain number
  DeviceExpression valueExpression;  // point: the compiled value text (count 0: use value)
};

// A LOT or DEV tolerance written after a source value (Monte Carlo varies the value).
struct SourceTolerance {
  std::int32_t lotGiven, devGiven;
  double lot, dev;                 // absolute amounts (a percentage is already applied)
  std::uint8_t lotGroup, devGroup;  // 0..9, 255 none
  std::uint8_t lotDistribution, devDistribution;
};

struct SpiceSource {
  DeviceInstance header;
  std::int32_t plus, minus, branch;
  std::int32_t typeCode;           // 30 voltage source, anything else current source
  std::int32_t form;
  double value;
  std::int32_t lastParameter;      // index of the last function parameter written, -1 none
  double parameters[kSourceParameterCount];  // [0..6] the form's, [7] DC, [8] AC mag, [9] AC phase
  double nominalParameters[kSourceParameterCount];  // as built; stepping and Monte Carlo restore
  SourceTolerance tolerances[kSourceParameterCount];
  // PWL
  PwlToken* tokens;                // owned (new[])
  std::int32_t tokenCount;
  std::int32_t repeatDepth;        // deepest REPEAT nesting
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

// A DC source's value as the next evaluation and load see it (the timer's outputs, the
// sources of an opamp macro model).
inline void SetSourceValue(SpiceSource* source, double value) {
  if (!source) return;
  source->value = value;
  source->parameters[kParamDc] = value;
}

inline void ReleaseUserSource(DeviceInstance* d) {
  auto* s = reinterpret_cast<UserSource*>(d);
  std::free(s->fileName);
  std::free(s->expression);
  s->fileName = s->expression = nullptr;
}

inline void ReleaseSourceSamples(SpiceSource* s) {
  std::free(s->sampleTimes);
  std::free(s->sampleValues);
  s->sampleTimes = s->sampleValues = nullptr;
  s->sampleCount = 0;
  s->searchIndex = 0;
}

}  // namespace qv
