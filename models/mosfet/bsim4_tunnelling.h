#pragma once
// The BSIM4 gate tunnelling currents over Dual (slopes by the instance's own vgs, vds,
// vbs): gate to channel split between source and drain, the gate-source and gate-drain
// overlap currents (IGCMOD), and gate to bulk in accumulation and inversion (IGBMOD).
#include "devices/bsim4_records.h"
#include "models/mosfet/bsim4_channel.h"

namespace qv {

// Each current leaves the internal gate and enters the named internal node, in the
// instance's orientation: toSource = Igs plus the channel part at the instance's source
// (the channel's Igcd when it runs reversed).
struct Bsim4Tunnelling {
  Dual toSource, toDrain, toBulk;
  // The parts, instance orientation: overlap currents, channel parts, gate to bulk.
  Dual igs, igd, igcs, igcd, igb;
};

// c: the channel computed in its own direction (normal: vds >= 0) with the instance's
// slopes; vgs, vgd: the instance's gate voltages against its source and drain.
void ComputeBsim4Tunnelling(const Bsim4Mosfet& d, const Bsim4Channel& c, const Dual& vgs, const Dual& vgd,
                            bool normal, Bsim4Tunnelling& out);

}  // namespace qv
