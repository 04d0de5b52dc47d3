#pragma once
// Instance record of the IGBT (DeviceKind 51), the Hefner model: a MOSFET channel feeding
// the base of a wide-base PNP transistor. A plain header: the compiler's builder fills the
// record, the device model loads it.
#include <cstdint>

#include "devices/device_list.h"

namespace qv {

// An instance value of the part's VALUE text and whether the text gave it.
struct IgbtValue {
  double value;
  std::int32_t given;
};

// Model parameter indexes of NIGBT.
enum IgbtParameter : int {
  kIgbtAgd = 0, kIgbtArea = 1, kIgbtBvf = 2, kIgbtBvn = 3, kIgbtCgs = 4, kIgbtCoxd = 5, kIgbtJsne = 6,
  kIgbtKf = 7, kIgbtKp = 8, kIgbtMun = 9, kIgbtMup = 10, kIgbtNb = 11, kIgbtTau = 12, kIgbtTheta = 13,
  kIgbtVt = 14, kIgbtVtd = 15, kIgbtWb = 16, kIgbtTMeasured = 17,
};

// Branch currents: 0 the MOS channel (B to E), 1 the base recombination (A to B), 2 the
// hole current (A to E), 3 avalanche multiplication (B to E), 4 the base (C to A).
// Conductances gKx of current K against voltage x, in this order.
enum IgbtConductance : int {
  kG0gs, kG0ds, kG1eb, kG1ds, kG2eb, kG2ds, kG2ae, kG3gs, kG3ds, kG3ae, kG3eb, kG4eb, kG4ds, kG4ae, kIgbtConductances
};

struct Igbt {
  DeviceInstance header;
  std::int32_t collector, gate, base, emitter, anode;  // C, G, B (internal), E, A (internal)
  IgbtValue area, wb, agd, kp, tau;  // instance overrides
  std::int32_t off;
  IgbtValue ic[4];                   // vds, vgs, vae, veb
  // Constants of the run temperature (cm units).
  double a, w, agdArea, kpValue, tauValue, cgs, coxd, b, vt, mua, diffusionLength, f, bv, ni;
  // Kept from the last load.
  double vgs, vds, vae, veb;
  double vAnodeEmitter, vBaseGate;   // V(A) - V(E) and V(B) - V(G) of the solution
  double current[5];
  double g[kIgbtConductances];       // before the charge currents are merged
  double chargeConductance[6];       // the equivalent conductances of the six charges
  // Gate-source, drain-source, gate-drain, base, Ccer and (M - 1) Ccer.
  double capacitance[6];
  double cPrevious;                  // Ccer of the last accepted point (0: none yet)
  // Outputs: the currents into the collector, gate and emitter (the real parts outside AC,
  // the complex AC currents in AC).
  ComplexValue terminalCurrents[3];
};

}  // namespace qv
