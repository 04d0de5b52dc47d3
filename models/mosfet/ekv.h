#pragma once
// The EKV 2.6 MOSFET (the EkvMosfet kind): the model set-up of each instance, the
// instance set-up at the run temperature, the static current with its derivatives, the
// intrinsic capacitances, the set-up, load, AC load and accepted-point history.
#include "core/message_id.h"
#include "devices/ekv_records.h"

namespace qv {

inline constexpr int kEkvStateCount = 5;

struct ModelInstance;

// Test seams: the two interpolation functions of the normalized current, i(v) and its
// square root, which the model computes inline with their derivatives.
struct EkvInterpolation {
  double current, root;
};
EkvInterpolation EkvInterpolationSimple(double v);
EkvInterpolation EkvInterpolationCharge(double v);

// What the static computation returns (n-channel sense, bulk-referenced derivatives):
// cd = channel + substrate current, gm = d/dVG, gds = d/dVD, gms = -d/dVS, gmbs = gms - gm - gds.
struct EkvOutput {
  double cd = 0.0, substrateCurrent = 0.0, gm = 0.0, gds = 0.0, gms = 0.0, gmbs = 0.0;
  double von = 0.0, vdsat = 0.0;
  double cgs = 0.0, cgd = 0.0, cgb = 0.0;  // intrinsic gate capacitances (whole values)
  double vp = 0.0, slope = 0.0, beta = 0.0, forward = 0.0, reverse = 0.0;
  double reverseUnsaturated = 0.0;   // ir, before velocity saturation (reverse is ir')
  double vgPrime = 0.0, vgEff = 0.0;  // VG' and its smoothed VG''
};
// vds at or above 0 (the swapped voltages for a reversed instance).
EkvOutput ComputeEkv(double vds, double vgs, double vbs, const EkvMosfet& d, double polarity, bool capacitances);

// Defaults, derived process values, sizes and (with createNodes) the internal nodes of one
// instance; options are the TNOM, DEFW and DEFL the builder resolved.
MessageId SetUpEkvModel(EkvMosfet& d, bool createNodes, double runTemperature);
// Every EKV instance at the run temperature (a registered temperature step): the model
// set-up, then the temperature values, junctions and series conductances. A non-positive
// effective width or length is reported and stops the run (15055).
MessageId SetUpEkvInstances(double runTemperature);
double EkvDrainResistance(const EkvMosfet& d, double kelvin);
double EkvSourceResistance(const EkvMosfet& d, double kelvin);

MessageId SetUpEkvDevices();
MessageId LoadEkvDevices();
// The instance's charge states as its last load stored them: charge and current of the
// gate-source, gate-drain, gate-bulk, bulk-drain and bulk-source states, in this order.
struct EkvStateValues {
  double charge[kEkvStateCount], current[kEkvStateCount];
};
EkvStateValues EkvStates(const EkvMosfet& d);
MessageId LoadEkvAc(int powerPass);
void AcceptEkvPoint();

}  // namespace qv
