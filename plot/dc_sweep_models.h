#pragma once
// The model side of a DC sweep of the run temperature or of a model parameter, for the
// analysis document's run: the TEMP variable drives the run temperature, and before every
// point the circuit's models go back to their nominal values, the swept model parameters
// are written into every model they name and the model and device temperatures are
// updated at the run temperature. Installed into the DC sweep's hooks at start-up.
#include "core/message_id.h"

namespace qv {

struct DcSweepRecord;

// The per-point update for the current circuit's analysis document (without one, only the
// temperatures are updated).
MessageId ApplyDcSweepModels(const DcSweepRecord& record);

void InstallDcSweepModelUpdate();

}  // namespace qv
