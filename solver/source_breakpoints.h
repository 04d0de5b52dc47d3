#pragma once
// Source breakpoints: before every (re)start of a transient run the event list is filled
// with every corner of the source waveforms, so the time loop lands a step exactly on
// each edge. The source kinds live in the device models; they register one scheduling
// routine each here.
#include <cstdint>

#include "core/message_id.h"

namespace qv {

// The slots of the scheduling routines, in the order the pass calls them.
enum class BreakpointSource : int {
  SampleAndHolds, UserSources, PulseModels, RandomSourceTables, SpiceSources, DigitalStimuli, ImportedCurves,
  Expressions, Count
};
using BreakpointRoutine = MessageId (*)();
bool RegisterBreakpointRoutine(BreakpointSource slot, BreakpointRoutine routine);

// tick = ceil(time / g_digitalTick); false with tick 0xFFFFFFFF past the tick range,
// else whether the tick lies within the run's end tick.
bool TimeToTick(double time, std::uint32_t& tick);

// A SPICE PULSE source: V1 V2 TD TR TF PW PER, and the index of the last parameter the
// source line gave (0 = V1 ... 6 = PER).
struct SpicePulse {
  double v1 = 0, v2 = 0, td = 0, tr = 0, tf = 0, pw = 0, per = 0;
  int lastGiven = 6;
};
// Fills what the line left out (TD, TR, TF = print step; PW, PER = stop time) and
// lengthens a period shorter than TR + PW + TF.
void CompleteSpicePulse(SpicePulse& pulse);
// Breakpoints at every corner of every period up to the end tick.
MessageId ScheduleSpicePulseBreakpoints(const SpicePulse& pulse);

// The pulse-period question (13544), asked once per pass when the run would need more
// than a million periods; false when the user declines.
bool ConfirmPulsePeriods(double period);

// The whole pass; 15056 when the user declines the period question.
MessageId SetUpSourceBreakpoints(bool warnings);

}  // namespace qv
