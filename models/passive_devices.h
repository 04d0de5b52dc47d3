#pragma once
// Resistors and capacitors: instance records (DeviceKind 0 and 1), their set-up, load and
// AC load routines. Values may come from expressions evaluated on every pass and from a
// separate FREQ expression in AC; parameter stepping binds to workingValue.
#include <cstdint>

#include "core/message_id.h"
#include "models/device_values.h"
#include "devices/passive_records.h"
#include "devices/device_list.h"

namespace qv {


MessageId SetUpResistors();
MessageId SetUpCapacitors();
MessageId LoadResistors();
MessageId LoadCapacitors();
MessageId LoadAcResistors(int powerPass);
MessageId LoadAcCapacitors(int powerPass);

// A model's working value (its table default when the slot is missing).
double ModelValue(const ModelInstance* model, int index, double fallback);

}  // namespace qv
