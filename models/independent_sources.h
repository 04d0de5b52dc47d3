#pragma once
// Independent sources: sine (kind 4), pulse (13), user (21) and SPICE-form sources (27).
// Their values are computed once per time or sweep point (EvaluateSourceValues); the load
// routine only stamps them. PWL and NOISE forms play sample tables built at run start.
#include <cstdint>

#include "core/message_id.h"
#include "models/device_values.h"
#include "devices/source_records.h"
#include "devices/device_list.h"

namespace qv {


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
MessageId LoadAcSources(int powerPass);

// The value of one SPICE source at a time (the form's waveform); 15055 after a PWL error.
MessageId SpiceSourceValue(SpiceSource* source, double t, double* value);
MessageId SampledSourceValue(SpiceSource* source, double t, double* value);

}  // namespace qv
