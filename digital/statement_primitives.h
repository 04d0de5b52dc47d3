#pragma once
// The primitives programmed by a statement text: LOGICEXP (Boolean assignments), PINDLY
// (delays chosen by Boolean rules, with enables) and CONSTRAINT (timing checks). Their
// records, parsers and run-time steps.
#include <cstdint>

#include "core/message_id.h"

namespace qv {

struct DigitalPartInput;

// Parsers: 0, 15055 after the reported error, or 15002.
MessageId BuildLogicExpression(int primitive, const DigitalPartInput& part);
MessageId BuildPinDelay(int primitive, const DigitalPartInput& part);
MessageId BuildConstraint(int primitive, const DigitalPartInput& part);

// Start of a run.
void ResetPinDelays();
void ResetConstraints();
// An accepted time point: every pin's current history becomes the committed one.
void AdvanceConstraintHistory();
void AdvancePinDelayHistory();

// Schedules one PINDLY output with the delay triplet its record holds for it.
MessageId SchedulePinDelayOutput(int p, int value, int n, int low, int high, std::int32_t tick, bool differs);

}  // namespace qv
