#pragma once
// What the level-2 and level-3 drain-current laws share: their inputs from the instance
// and its model, the guarded square root, and the hand-over of a Dual current to the
// instance's conductances.
#include <cmath>

#include "devices/model_records.h"
#include "devices/model_type_table.h"
#include "devices/semiconductor_records.h"
#include "models/mosfet/dual_number.h"

namespace qv {

inline constexpr double kSiliconPermittivity = 1.0359431399069999e-10;  // F/m
inline constexpr double kElectronCharge = 1.6021918e-19;                // C

// The square root of a computed quantity is taken of its magnitude; at 0 its derivatives
// are 0 (the quantity is a limit there, not a slope).
inline Dual SqrtMagnitude(const Dual& x) {
  if (x.v == 0.0) return Dual(0.0);
  return sqrt(fabs(x));
}
inline double SqrtMagnitude(double x) { return std::sqrt(std::fabs(x)); }
// e^x with x limited to -350..350 (no slope beyond the limits).
inline Dual LimitedExp(const Dual& x) {
  if (x.v > 350.0 || x.v < -350.0) return Dual(std::exp(x.v > 0.0 ? 350.0 : -350.0));
  return exp(x);
}
inline Dual Larger(const Dual& a, const Dual& b) { return a.v >= b.v ? a : b; }
inline Dual Smaller(const Dual& a, const Dual& b) { return a.v <= b.v ? a : b; }

// A model value that may be not given (the depletion-width coefficient without NSUB): 0.
inline double ValueOrZero(double x) { return IsNotGiven(x) || !std::isfinite(x) ? 0.0 : x; }

// What both laws read: the channel's own voltages (source and drain exchanged for mode
// -1) as the three independent variables, and the instance's and model's common values.
struct ChannelInputs {
  Dual vgs, vds, vbs;
  double pol, nsub, xj, nfs, vmax;
  double xd;          // depletion-width coefficient, 0 without NSUB
  double leff, weff;  // effective sizes (the width of all units of the multiplier)
};
inline ChannelInputs ReadChannelInputs(const Mosfet& d, const double* v, double vgs, double vgd, double vds,
                                       double vbs, double vbd) {
  const bool normal = d.mode > 0.0;
  const double nsub = v[kMNsub];
  return {Dual(normal ? vgs : vgd, 1.0, 0.0, 0.0),
          Dual(vds * d.mode, 0.0, 1.0, 0.0),
          Dual(normal ? vbs : vbd, 0.0, 0.0, 1.0),
          v[kMPolarity],
          nsub,
          v[kMXj],
          v[kMNfs],
          v[kMVmax],
          nsub > 0.0 ? ValueOrZero(v[kMDepletion]) : 0.0,
          d.effectiveLength,
          d.effectiveWidth};
}

// Stores the conductances of a channel current and returns its value.
inline double StoreChannelCurrent(Mosfet& d, const Dual& cdrain) {
  d.gm = cdrain.dg;
  d.gds = cdrain.dd;
  d.gmbs = cdrain.db;
  return cdrain.v;
}

}  // namespace qv
