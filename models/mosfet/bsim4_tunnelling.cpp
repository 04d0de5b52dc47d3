// The BSIM4 gate tunnelling currents. Each is a density law
//   A Tox-ratio W L  Vg  Vaux  exp(-B Tox (a - b Vox)(1 + c Vox))
// in the oxide voltage of its region: the gate to channel current Igc in the inversion
// oxide voltage, split between source and drain by the drain voltage (PIGCD); the
// overlap currents Igs, Igd in the gate voltage against each diffusion over the DLCIG
// edge; the gate to bulk current Igb, accumulation plus depletion-inversion parts.
#include <cmath>

#include "devices/model_records.h"
#include "models/mosfet/bsim4_tunnelling.h"

namespace qv {

namespace {

constexpr double kExpThreshold = 34.0, kMinExp = 1.713908431e-15, kMaxExp = 5.834617425e14;
constexpr double kDelta3 = 0.02;
// Gate to bulk: the accumulation constants, scaled for the inversion part.
constexpr double kIgbA = 4.97232e-7, kIgbB = 7.45669e11, kInversionA = 0.7561, kInversionB = 1.31724;

// nvt ln(1 + e^(x / nvt)), the smooth floor of the tunnelling's supply voltage.
Dual SmoothFloor(const Dual& x, double nvt) {
  const Dual r = x / nvt;
  if (r.v > kExpThreshold) return x;
  if (r.v < -kExpThreshold) return Dual(nvt * std::log(1.0 + kMinExp));
  return nvt * log(1.0 + exp(r));
}

// exp(b (a + (a c - bb) vox - bb c vox^2)) within the exponent limits: the tunnelling
// probability with b = -B Tox (negative).
Dual TunnelFactor(double b, double a, double bb, double c, const Dual& vox) {
  const Dual x = b * (a + (a * c - bb) * vox - bb * c * vox * vox);
  if (x.v > kExpThreshold) return Dual(kMaxExp);
  if (x.v < -kExpThreshold) return Dual(kMinExp);
  return exp(x);
}

}  // namespace

void ComputeBsim4Tunnelling(const Bsim4Mosfet& d, const Bsim4Channel& c, const Dual& vgs, const Dual& vgd,
                            bool normal, Bsim4Tunnelling& out) {
  out = Bsim4Tunnelling{};
  const ModelInstance& model = *d.header.model;
  const double* v = model.working.values.data();
  const bool igc = v[kB4Igcmod] != 0.0, igb = v[kB4Igbmod] != 0.0;
  if (!igc && !igb) return;
  const Bsim4Size& s = d.size;
  const double* p = s.binned;
  const double vtm = v[kB4Vtm], toxe = v[kB4Toxe], type = v[kB4Polarity];

  // The oxide voltages: accumulation (flat band against the effective flat band) and
  // depletion plus inversion.
  const double vfbzb = s.vfbzb;
  const Dual v3 = vfbzb - c.vgsEff + c.vbseff - kDelta3;
  const Dual root = vfbzb <= 0.0 ? sqrt(v3 * v3 - 4.0 * kDelta3 * vfbzb) : sqrt(v3 * v3 + 4.0 * kDelta3 * vfbzb);
  const Dual vfbeff = vfbzb - 0.5 * (v3 + root);
  Dual voxacc = vfbzb - vfbeff;
  if (voxacc.v < 0.0) voxacc = Dual(0.0);
  const Dual t3 = c.vgsEff - vfbeff - c.vbseff - c.vgsteff;
  Dual voxdepinv = 0.0;
  if (s.k1ox != 0.0) {
    const double h = 0.5 * s.k1ox;
    voxdepinv = t3.v < 0.0 ? -t3 : s.k1ox * (sqrt(h * h + t3) - h);
  }
  voxdepinv = voxdepinv + c.vgsteff;

  if (igc) {
    // Gate to channel, in the channel's own direction.
    const Dual vaux = SmoothFloor(c.vgsEff - type * s.vth0, vtm * p[kB4Nigc]);
    const Dual igc0 = s.aechvb * c.vgsEff * vaux * TunnelFactor(s.bechvb, p[kB4Aigc], p[kB4Bigc], p[kB4Cigc], voxdepinv);
    // The share of the source end falls from 1/2 as the drain voltage rises.
    Dual pigcd;
    if (model.given[kB4Pigcd]) {
      pigcd = Dual(p[kB4Pigcd]);
    } else {
      const Dual vg = c.vgsteff + 1.0e-20;
      pigcd = (s.bechvb * toxe) / (vg * vg) * (1.0 - 0.5 * c.vdseff / vg);
    }
    const Dual x = pigcd * c.vdseff;
    const Dual e = x.v > kExpThreshold ? Dual(kMinExp) : x.v < -kExpThreshold ? Dual(kMaxExp) : exp(-x);
    const Dual den = x * x + 2.0e-4;
    const Dual sourceEnd = igc0 * (x + e - 1.0 + 1.0e-4) / den;
    const Dual drainEnd = igc0 * (1.0 - (x + 1.0) * e + 1.0e-4) / den;
    out.igcs = normal ? sourceEnd : drainEnd;
    out.igcd = normal ? drainEnd : sourceEnd;

    // The overlap currents over the DLCIG edge.
    auto overlap = [&](const Dual& vgx) {
      const Dual t = vgx - s.vfbsd;
      const Dual vox = sqrt(t * t + 1.0e-4);
      return s.aechvbEdge * vgx * vox * TunnelFactor(s.bechvbEdge, p[kB4Aigsd], p[kB4Bigsd], p[kB4Cigsd], vox);
    };
    out.igs = overlap(vgs);
    out.igd = overlap(vgd);
  }

  if (igb) {
    const double a = kIgbA * s.weff * s.leff * s.toxRatio, b = -kIgbB * toxe;
    const Dual vgb = c.vgsEff - c.vbseff;
    const Dual accumulation = a * vgb * SmoothFloor(vfbzb - vgb, vtm * p[kB4Nigbacc]) *
                              TunnelFactor(b, p[kB4Aigbacc], p[kB4Bigbacc], p[kB4Cigbacc], voxacc);
    const Dual inversion = kInversionA * a * vgb * SmoothFloor(voxdepinv - p[kB4Eigbinv], vtm * p[kB4Nigbinv]) *
                           TunnelFactor(kInversionB * b, p[kB4Aigbinv], p[kB4Bigbinv], p[kB4Cigbinv], voxdepinv);
    out.igb = accumulation + inversion;
  }
  // The widths are one finger's: the device's currents are the fingers' sum.
  for (Dual* x : {&out.igs, &out.igd, &out.igcs, &out.igcd, &out.igb}) *x = d.nf * *x;
  out.toSource = out.igs + out.igcs;
  out.toDrain = out.igd + out.igcd;
  out.toBulk = out.igb;
}

}  // namespace qv
