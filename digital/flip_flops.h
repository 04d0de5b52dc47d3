#pragma once
// The storage primitives JKFF and DFF (edge-triggered, timing model UEFF) and SRFF and
// DLTCH (gated, UGFF): next-state rules, preset and clear, the 'R' and 'F' values while a
// clock or gate edge is in progress, delays chosen by what caused a change, timing checks
// and initial states.
#include <cstdint>

#include "core/message_id.h"

namespace qv {

// Cause codes returned with a flip-flop output value.
enum FlipFlopCause : int {
  kCauseNone = -1, kCauseDc = 1, kCausePreset = 2, kCauseClear = 3, kCauseClock = 4,
  kCauseGateClosing = 5, kCauseDataThroughGate = 7, kCauseOwnOutput = 8,
  kCausePresetPulse = 10, kCauseClearPulse = 11, kCauseGateWidth = 13, kCauseDataSetup = 14,
  kCausePresetClearSetup = 15,
};

// The new values of flip-flop p after `changedNode` changed: Q (its last output) and QB
// (the one before) with strengths, the cause of the change (kCauseNone: nothing changes)
// and the strengths the outputs drive with.
struct FlipFlopOutputs {
  int q = 0, qb = 0;
  int cause = kCauseNone;
  int low = 0, high = 0;
};
FlipFlopOutputs EvaluateFlipFlop(int changedNode, int p, int type, std::int32_t tick);

// Schedules a flip-flop's or latch's new value on output node n (its output slot `slot`).
MessageId ScheduleEdgeFlipFlopOutput(int p, int value, int n, int slot, int low, int high, std::int32_t tick, int cause,
                                     bool differs);
MessageId ScheduleGatedFlipFlopOutput(int p, int value, int n, int slot, int low, int high, std::int32_t tick, int cause,
                                      bool differs);

// The gate-level latch model of SRFF and DLTCH: levels in, Q and QB levels out.
void LatchSettle(int s, int g, int preset, int clear, int r, int previousQ, int previousQb, int& q, int& qb);

// The next state of a JK flip-flop; each argument 0 low, 1 high, 2 unknown; 2 when the
// unknown inputs allow both results.
int JkNextState(int j, int q, int k);

// Start of a run: the change ticks of every flip-flop record cleared; with outputs, Q and
// QB set from DIGINITSTATE.
void InitFlipFlopStates(bool withOutputs);

}  // namespace qv
