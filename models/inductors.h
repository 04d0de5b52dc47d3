#pragma once
// Inductors (DeviceKind 2), their couplings (5) and magnetic cores (22). Every inductor
// owns a branch-current equation (node count + its ordinal) and a flux state that follows
// the capacitors' states; couplings add mutual fluxes M I with M = K sqrt(L1 L2); windings
// of a core take flux and inductance from a Jiles-Atherton hysteresis model.
#include <cstdint>

#include "core/message_id.h"
#include "models/passive_devices.h"
#include "devices/passive_records.h"
#include "devices/device_list.h"

namespace qv {

// Branch equation and flux state of an inductor.
int InductorBranch(const Inductor* inductor);
int InductorState(const Inductor* inductor);

MessageId SetUpInductors();
MessageId LoadInductors();
MessageId LoadInductorCouplings();
MessageId CouplingValue(InductorCoupling* coupling, double* k);
void UpdateMagneticCores(int mode);
int SaveInductorCouplingStates(double* block, int mode);
MessageId LoadAcInductors(int powerPass);
MessageId LoadAcCouplings();

// The core's part of a load pass (exposed for tests).
void SolveCoreMagnetization(MagneticCore* core);

}  // namespace qv
