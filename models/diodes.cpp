// Junction diodes: model preparation, temperature update, matrix set-up, load and AC
// load. LEVEL 1 is the classic junction with matched breakdown and an optional leakage
// resistance RL; LEVEL 2 adds recombination (ISR, NR), high injection (IKF) and the
// two-knee breakdown (IBV/NBV, IBVL/NBVL).
#include <algorithm>
#include <cmath>

#include "core/guarded_math.h"
#include "devices/model_type_table.h"
#include "devices/semiconductor_records.h"
#include "models/junction_temperature.h"
#include "models/semiconductor_devices.h"
#include "models/semiconductor_load.h"
#include "models/temperature_update.h"
#include "solver/ac_stamping.h"
#include "solver/integration.h"
#include "solver/limiting.h"
#include "solver/newton.h"
#include "solver/solver_options.h"
#include "solver/stamping.h"

namespace qv {

namespace {

// Volts per kelvin: at 27 degrees Celsius, 300.15 K gives a thermal voltage of about 0.02586 V.
constexpr double kBoltzmannOverCharge = 8.617086918058125e-5;
constexpr int kMatchRepetitions = 26;
constexpr int kCodeJunctionNotConverged = 6;
constexpr int kCodeCurrentNotConverged = 7;

// A magnitude of at least 1e-50 with its sign; 0 becomes -1e-50.
double FloorMagnitude(double x) {
  if (x > 0.0) return std::max(x, 1e-50);
  return std::min(x, -1e-50);
}

// LEVEL 1 breakdown matching: the breakdown voltage x at which the junction (with GMIN)
// carries IBV, solved by fixed-point repetition on the model's own IS, RS, IBV and BV.
void MatchBreakdownVoltage(double* v) {
  const SolverOptions& o = Options();
  // Written back to the model rather than kept local, so later readers of this slot find a real
  // temperature.
  if (IsNotGiven(v[kDioTMeasured])) v[kDioTMeasured] = Temperatures().nominalTemperature;
  const double vt = (v[kDioTMeasured] + 273.15) * kBoltzmannOverCharge;
  const double is = v[kDioIs], bv = v[kDioBv], ibv = v[kDioIbv], rs = v[kDioRs];
  // BV stays as given when IBV is below the reverse current IS * BV / vt, or when GMIN alone would
  // already carry IBV, which would leave the logarithm below without a positive argument.
  if (!(is * bv / vt <= ibv) || !(ibv - o.GMIN * bv > 0.0)) return;
  const double tol = o.RELTOL * ibv + o.ABSTOL;
  const double m = bv - ibv * rs;
  // Example with IS 1e-14, BV 100, IBV 1e-3, RS 0, a tiny GMIN and vt 0.02586: ln(1e11) is 25.33,
  // so x is about 99.345. The breakdown exponential then starts 0.655 V early and reaches IBV at
  // 100 V.
  double x = m - vt * std::log((ibv - o.GMIN * bv) / is);
  for (int i = 0; i < kMatchRepetitions; ++i) {
    // GMIN's share of the current depends on x itself, which is why the solution has to be
    // repeated instead of taken in one step.
    const double y = ibv - o.GMIN * x;
    if (y <= 0.0) break;
    x = m - vt * std::log(y / is);
    if (std::fabs(is * ClampedExp((bv - x) / vt) + o.GMIN * x - ibv) <= tol) break;
  }
  v[kDioBv] = x;
}

// Scales the working values in place, so it expects values not yet shifted; a second run on the
// same values would apply the temperature factors twice.
void UpdateDiodeModelTemperature(ModelInstance& model, double runTemperature) {
  double* v = model.working.values.data();
  double deviceTemperature = runTemperature;
  DeviceTemperatureDelta(model, kDioTMeasured, runTemperature, &deviceTemperature);
  v[kDioDeviceTemperature] = deviceTemperature;
  // Read before the junction adjustment, which is handed the VJ slot to work on; r below needs the
  // old value.
  const double vjOld = v[kDioVj];
  const JunctionTemperature t =
      AdjustJunctionForTemperature(v, kDioCjo, kDioVj, v[kDioM], deviceTemperature, v[kDioTMeasured]);
  v[kDioVt] = t.vt;
  v[kDioIs] *= SaturationCurrentFactor(t.ratio, v[kDioN], t.vt, v[kDioEg], v[kDioXti]);
  // FC and F4 follow VJ and F3 goes against it: if VJ drops from 0.8 to 0.72, r is 0.9, FC and F4
  // shrink to 0.9 of their value and F3 grows by 1/0.9.
  const double r = v[kDioVj] / vjOld;
  v[kDioFc] *= r;
  v[kDioF4] *= r;
  v[kDioF3] /= r;
  // Must follow the update of IS, because the critical voltage is taken from the saturation
  // current at device temperature.
  v[kDioVcrit] = CriticalVoltage(v[kDioN] * t.vt, v[kDioIs]);
  v[kDioBv] *= 1.0 + v[kDioTbv1] * t.dT + v[kDioTbv2] * t.dT2;
  v[kDioIkf] *= 1.0 + v[kDioTikf] * t.dT;
  v[kDioIsr] *= SaturationCurrentFactor(t.ratio, v[kDioNr], t.vt, v[kDioEg], v[kDioXti]);
  v[kDioRs] *= 1.0 + v[kDioTrs1] * t.dT + v[kDioTrs2] * t.dT2;
  // Applied after the temperature coefficients, so they cannot push a non-zero RS under RMIN. An
  // RS of exactly 0 stays 0 and means that there is no series resistor.
  if (v[kDioRs] != 0.0 && std::fabs(v[kDioRs]) < Options().RMIN) v[kDioRs] = std::copysign(Options().RMIN, v[kDioRs]);
}

// A result of 0 tells set-up, load and AC load alike to leave out the series elements. All three
// must use this same test, or the stamping cursor would lose step with the matrix. RS 2 with area
// 4 gives 2 siemens.
double SeriesConductance(const Diode& d, const double* v) { return v[kDioRs] != 0.0 ? d.area / v[kDioRs] : 0.0; }

// What one load of a diode computes from its junction voltage.
struct DiodeCurrent {
  double id = 0.0;
  double gd = 0.0;
};

// Chooses between three regions: the exponential down to -5 nVt, a flat reverse current of -IS,
// and the breakdown exponential below -BV. A BV of 0 extends the flat region without end.
DiodeCurrent Level1Current(double vd, double is, double nVt, double bv, double gmin) {
  DiodeCurrent c;
  if (vd >= -5.0 * nVt) {
    const double ev = ClampedExp(vd / nVt);
    c.id = is * (ev - 1.0) + gmin * vd;
    c.gd = is * ev / nVt + gmin;
  } else if (bv == 0.0 || vd >= -bv) {
    c.id = gmin * vd - is;
    // vd is negative here, so -is / vd is a small positive conductance, the slope of the line from
    // the origin to the saturation current.
    c.gd = gmin - is / vd;
  } else {
    // At vd = -BV the exponential is 1 and the current is -IS plus the GMIN term, the same as in
    // the flat region, so the current has no jump at the knee.
    const double eb = SafeExp(-(bv + vd) / nVt);
    c.id = gmin * vd - is * eb;
    c.gd = is * eb / nVt + gmin;
  }
  return c;
}

// Sums the current parts and their exact derivatives side by side; a change to one part of id
// needs the matching change in gd, or Newton gets a wrong slope. Takes unscaled model values and
// applies the area itself, unlike Level1Current, whose caller scales IS.
DiodeCurrent Level2Current(double vd, const double* v, double area, double nVt, double gmin) {
  const double vt = v[kDioVt];
  const double is = v[kDioIs] * area, isr = v[kDioIsr] * area, ikf = v[kDioIkf] * area;
  const double ibv = v[kDioIbv] * area, ibvl = v[kDioIbvl] * area, bv = v[kDioBv];
  const double ev = ClampedExp(vd / nVt);
  const double forward = is * (ev - 1.0);
  const double g = is * ev / nVt;
  DiodeCurrent c;
  if (ikf > 0.0) {
    // High injection bends the current down: when the plain current equals IKF, k is 0.707.
    const double k = std::sqrt(ikf / (ikf + std::fabs(forward)));
    c.id = k * forward;
    // Product rule on k * forward; the last factor is the sign left by the derivative of fabs. At
    // forward = IKF this gives 0.707 g - 0.177 g = 0.530 g.
    c.gd = k * g - forward * g * k * k * k / (2.0 * ikf) * (forward < 0.0 ? -1.0 : 1.0);
  } else {
    c.id = forward;
    c.gd = g;
  }
  if (isr > 0.0) {
    const double nrVt = v[kDioNr] * vt, vj = v[kDioVj], m = v[kDioM];
    const double u = 1.0 - vd / vj;
    // The 0.005 keeps the base of the power positive even where vd passes VJ; at vd = VJ and M 0.5
    // the factor is 0.005^0.25, about 0.27.
    const double s = u * u + 0.005;
    const double kgen = std::pow(s, m / 2.0);
    const double er = ClampedExp(vd / nrVt);
    const double recombination = isr * (er - 1.0);
    c.id += kgen * recombination;
    c.gd += kgen * isr * er / nrVt - (m / vj) * u * kgen / s * recombination;
  }
  if (bv != 0.0) {
    const double nbvVt = v[kDioNbv] * vt;
    // Equals IBV times area exactly at vd = -BV. It flows against the forward direction, so it is
    // subtracted from id, yet its slope adds to gd.
    const double ib = ibv * ClampedExp(-(bv + vd) / nbvVt);
    c.id -= ib;
    c.gd += ib / nbvVt;
    if (ibvl > 0.0) {
      const double nbvlVt = v[kDioNbvl] * vt;
      const double ibl = ibvl * SafeExp(std::clamp(-(bv + vd) / nbvlVt, -600.0, 600.0));
      c.id -= ibl;
      c.gd += ibl / nbvlVt;
    }
  }
  c.id += gmin * vd;
  c.gd += gmin;
  return c;
}

// Limiting of the junction voltage against the stored one; returns whether anything was
// limited.
bool LimitDiodeVoltage(double* vd, double vdOld, const double* v, double area, bool level2, double nVt) {
  const double bv = v[kDioBv], vcrit = v[kDioVcrit];
  int check = 1;
  // Only voltages near or beyond the knee take this path: with BV 100 and nVt 0.0259, those below
  // about -99.74 V.
  if (bv != 0.0 && *vd < std::min(0.0, 10.0 * nVt - bv)) {
    // Mirrors the voltage about -BV so that breakdown looks like a forward junction to the
    // limiter: -100.5 V with BV 100 becomes 0.5 V, and the same formula turns it back at the end.
    double u = -(*vd + bv);
    const double uOld = -(vdOld + bv);
    LimitJunctionVoltageInPlace(&u, &check, uOld, nVt, vcrit);
    bool limited = check != 0;
    if (level2) {
      const double vt = v[kDioVt];
      const double nbvVt = v[kDioNbv] * vt, nbvlVt = v[kDioNbvl] * vt;
      double second = u;
      int c2 = 1;
      LimitJunctionVoltageInPlace(&second, &c2, uOld, nbvVt, CriticalVoltage(nbvVt, v[kDioIbv] * area));
      limited = limited || c2;
      // LEVEL 2 has several exponentials of different steepness, so the smallest u wins, which is
      // the voltage least deep in breakdown. One limited step is enough to report limiting.
      u = std::min(u, second);
      double third = u;
      int c3 = 1;
      LimitJunctionVoltageInPlace(&third, &c3, uOld, nbvlVt, CriticalVoltage(nbvlVt, v[kDioIbvl] * area));
      limited = limited || c3;
      u = std::min(u, third);
    }
    *vd = -(u + bv);
    return limited;
  }
  LimitJunctionVoltageInPlace(vd, &check, vdOld, nVt, vcrit);
  bool limited = check != 0;
  // The recombination exponential has its own slope voltage, so the voltage already limited for IS
  // is limited once more for ISR.
  if (level2 && v[kDioIsr] > 0.0) {
    const double nrVt = v[kDioNr] * v[kDioVt];
    int c2 = 1;
    LimitJunctionVoltageInPlace(vd, &c2, vdOld, nrVt, CriticalVoltage(nrVt, v[kDioIsr] * area));
    limited = limited || c2;
  }
  return limited;
}

// id includes the charge current, which is stored rather than dissipated and so is taken out of
// the junction's loss, while the series resistor heats with the full current. With vd 0.7, id
// 1e-3, charge current 2e-4 and gspr 0.1, pd is 5.6e-4 + 1e-5 and ps is 1.4e-4.
void DiodePower(Diode& d, double id, double vd, double gspr, double chargeCurrent) {
  SolverState& s = Solver();
  DeviceInstance& h = d.header;
  double pd = vd * (id - chargeCurrent);
  if (gspr != 0.0) pd += id * id / gspr;
  const double ps = vd * chargeCurrent;
  h.powers->dissipatedPower.real = pd;
  h.powers->storedPower.real = ps;
  s.g_dissipatedTotal.real += pd;
  s.g_storedTotal.real += ps;
  const double bv = d.header.model->working.values[kDioBv];
  // The order of the tests decides: exceeding the power limit gives 4 whatever the voltage is.
  h.region = pd > h.powerLimit ? 4 : vd > 0.5 ? 2 : (bv != 0.0 && vd < -bv) ? 5 : 3;
}

}  // namespace

MessageId UpdateDiodeModels() {
  ForEachDeviceModel(DeviceKind::Diode, [](ModelInstance& model) {
    double* v = model.working.values.data();
    // The depletion charge formula divides by 1 - M, so a grading coefficient of 1 is moved off
    // that point.
    if (v[kDioM] > 0.999 && v[kDioM] < 1.001) v[kDioM] = 0.999;
    v[kDioAf] = std::max(v[kDioAf], 0.1);
    v[kDioFc] = std::min(v[kDioFc], 0.95);
    static constexpr int kPositions[4] = {kDioFc, kDioF2, kDioF3, kDioF4};
    // Comes after the clamps because the coefficients are derived from the limited FC and M.
    JunctionCapCoefficients(v[kDioFc], v[kDioVj], v[kDioM], v, kPositions);
    if (v[kDioLevel] == 1.0 && v[kDioBv] != 0.0) MatchBreakdownVoltage(v);
  });
  return 0;
}

MessageId UpdateDiodeTemperatures(double runTemperature) {
  ForEachDeviceModel(DeviceKind::Diode,
                     [runTemperature](ModelInstance& model) { UpdateDiodeModelTemperature(model, runTemperature); });
  return 0;
}

// The order of these requests is the order in which LoadDiodes stamps: the optional four series
// elements first, then the two off-diagonal and the two diagonal junction elements. Change both
// together.
MessageId SetUpDiodes() {
  for (Diode* d : Devices<Diode>(DeviceKind::Diode)) {
    const double* v = d->header.model->working.values.data();
    if (SeriesConductance(*d, v) != 0.0)
      if (MessageId e = SetUpConductance(d->anode, d->internalAnode)) return e;
    MessageId e;
    if ((e = MatrixElement(d->internalAnode, d->cathode)) || (e = MatrixElement(d->cathode, d->internalAnode)) ||
        (e = MatrixElement(d->internalAnode, d->internalAnode)) || (e = MatrixElement(d->cathode, d->cathode)))
      return e;
  }
  return 0;
}

MessageId LoadDiodes() {
  SolverState& s = Solver();
  const double gmin = Options().GMIN;
  const double* x = s.g_solution.data();
  const auto [uicOperatingPoint, chargeStep] = CurrentChargePasses();
  // Index into the charge and current histories, moved on by kHistorySlots for every diode, also
  // on the path that ends early.
  int state = ComputeStateLayout().diodeBase;
  for (Diode* d : Devices<Diode>(DeviceKind::Diode)) {
    const double* v = d->header.model->working.values.data();
    const bool level2 = v[kDioLevel] == 2.0;
    const double nVt = v[kDioN] * v[kDioVt];
    const double area = d->area;
    const double gspr = SeriesConductance(*d, v);
    const int a = d->internalAnode, k = d->cathode;
    bool limitingMode = false;
    double vd = 0.0;
    switch (s.g_initMode) {
      case kInitJunction:
        vd = uicOperatingPoint ? d->initialVoltage : d->off ? 0.0 : v[kDioVcrit];
        break;
      case kInitFix:
        // A diode marked off is held at 0 V in this pass, without limiting or a convergence test.
        if (d->off) break;
        vd = x[a] - x[k];
        limitingMode = true;
        break;
      case kInitSmallSignal:
      case kInitFirstTimePoint:
        vd = d->vd;
        break;
      case kInitPredict: {
        const double accepted = s.g_acceptedSolution[a] - s.g_acceptedSolution[k];
        const double prior = s.g_priorAcceptedSolution[a] - s.g_priorAcceptedSolution[k];
        // The accepted voltage becomes the reference for the limiting and the current prediction
        // below.
        d->vd = accepted;
        // Linear extrapolation: accepted 0.6, prior 0.5 and factor 0.5 give 0.65.
        vd = (1.0 + s.g_predictorFactor) * accepted - s.g_predictorFactor * prior;
        limitingMode = true;
        break;
      }
      default:
        vd = x[a] - x[k];
        limitingMode = true;
        break;
    }
    // Stays true in the modes that set vd without limiting, so such a pass counts as not converged
    // and a further iteration follows, apart from the exceptions tested below.
    bool limited = true;
    double cdhat = 0.0;
    bool bypass = false;
    if (limitingMode) {
      // The current that the last linearisation predicts at the new voltage. If voltage and
      // current both barely moved, the stored id and gd are stamped again without evaluating the
      // junction.
      cdhat = d->id.real + d->gd * (vd - d->vd);
      if (s.g_deviceChecksEnabled && TestVoltageConvergence(vd, d->vd) && TestCurrentConvergence(cdhat, d->id.real))
        bypass = true;
      else
        limited = LimitDiodeVoltage(&vd, d->vd, v, area, level2, nVt);
    }
    double id = d->id.real, gd = d->gd;
    double chargeCurrent = 0.0;
    if (bypass) {
      vd = d->vd;
    } else {
      const DiodeCurrent c = level2 ? Level2Current(vd, v, area, nVt, gmin)
                                    : Level1Current(vd, v[kDioIs] * area, nVt, v[kDioBv], gmin);
      id = c.id;
      gd = c.gd;
      bool finished = false;
      if (chargeStep) {
        // Called while id and gd still hold the junction's conduction alone; the charge current
        // and the RL leakage are added afterwards and must not enter the transit-time charge.
        double capacitance = 0.0;
        JunctionCharge(v, kDioFc, kDioF2, state, vd, v[kDioVj], v[kDioM], v[kDioTt], id, v[kDioCjo] * area, gd,
                       &capacitance, false);
        if (!uicOperatingPoint) {
          d->capacitance = capacitance;
          // The capacitance stored just above is what LoadAcDiodes reads, so nothing needs
          // integrating in this pass.
          if (s.g_initMode == kInitSmallSignal) {
            finished = true;
          } else {
            // There is no earlier charge at the first time point, so the present one is copied
            // back and the integration sees no change.
            if (s.g_initMode == kInitFirstTimePoint) s.g_chargeHistory[state + 1] = s.g_chargeHistory[state];
            double geq = 0.0;
            IntegrateChargeConductance(&geq, state, capacitance);
            gd += geq;
            chargeCurrent = s.g_currentHistory[state];
            id += chargeCurrent;
            if (s.g_initMode == kInitFirstTimePoint) s.g_currentHistory[state + 1] = s.g_currentHistory[state];
          }
        }
      }
      if (!level2 && v[kDioRl] > 0.0) {
        // RL is not scaled by the area. Being added after the charge current, it counts as
        // dissipated power.
        id += vd / v[kDioRl];
        gd += 1.0 / v[kDioRl];
      }
      if (!finished && !(s.g_initMode == kInitFix && d->off)) {
        if (limited) {
          ++s.g_nonConvergedCount;
          RecordNonConvergence(d, kCodeJunctionNotConverged, 0.0);
        } else if (CountCurrentNonConvergence(id, cdhat)) {
          RecordNonConvergence(d, kCodeCurrentNotConverged, cdhat);
        }
      }
      // Floored before it is stored, so the next prediction and the AC load use the same
      // conductance that is stamped.
      gd = FloorMagnitude(gd);
      d->vd = vd;
      d->gd = gd;
      d->id.real = id;
      d->idCopy = id;
      if (d->header.flagsB) DiodePower(*d, id, vd, gspr, chargeCurrent);
      if (finished) {
        // The small-signal pass only refreshes the capacitance; its matrix is not solved,
        // but the cursor still walks the diode's elements.
        for (int i = gspr != 0.0 ? 8 : 4; i > 0; --i) StampNext(0.0);
        if (d->header.flagsA) d->header.deviceCurrent = d->id;
        state += kHistorySlots;
        continue;
      }
    }
    // Constant part of the tangent id + gd * (v - vd): id 1e-3, gd 0.04 and vd 0.6 give -0.023.
    // The current leaves the internal anode and enters the cathode, hence the opposite signs.
    const double ceq = FloorMagnitude(id - gd * vd);
    s.g_rhsVector[k] += ceq;
    s.g_rhsVector[a] -= ceq;
    if (gspr != 0.0) {
      StampNext(-gspr);
      StampNext(-gspr);
      StampNext(gspr);
      StampNext(gspr);
    }
    StampNext(-gd);
    StampNext(-gd);
    StampNext(gd);
    StampNext(gd);
    if (d->header.flagsA) d->header.deviceCurrent = d->id;
    state += kHistorySlots;
  }
  return 0;
}

// Relies on gd and capacitance left by LoadDiodes. A non-zero powerPass computes powers and
// currents from the solved voltages and stamps nothing.
MessageId LoadAcDiodes(int powerPass) {
  SolverState& s = Solver();
  for (Diode* d : Devices<Diode>(DeviceKind::Diode)) {
    const double* v = d->header.model->working.values.data();
    const double gspr = SeriesConductance(*d, v);
    const double gd = d->gd, b = s.g_omega * d->capacitance;
    const int a = d->internalAnode, k = d->cathode, p = d->anode;
    if (powerPass) {
      DeviceInstance& h = d->header;
      h.powers->acDissipatedPower = h.powers->acStoredPower = h.powers->acGeneratedPower = h.acDeviceCurrent = ComplexValue{0.0, 0.0};
      ComplexValue series{}, conduction{}, displacement{};
      AcConductancePower(&h.powers->acDissipatedPower, a, p, &series, gspr);
      AcConductancePower(&h.powers->acDissipatedPower, k, a, &conduction, gd);
      AcSusceptancePower(&h.powers->acStoredPower, k, a, &displacement, b);
      // The series resistor's current is left out of the sum, since it carries this same current
      // and would count twice.
      h.acDeviceCurrent = {conduction.real + displacement.real, conduction.imaginary + displacement.imaginary};
      // Overwrites the operating point's current in id; idCopy still holds it.
      d->id = h.acDeviceCurrent;
      continue;
    }
    MessageId e;
    if ((e = StampAcReal(gd, k, k)) || (e = StampAcImaginary(b, k, k)) || (e = StampAcReal(gd, a, a)) ||
        (e = StampAcImaginary(b, a, a)) || (e = StampAcReal(-gd, k, a)) || (e = StampAcImaginary(-b, k, a)) ||
        (e = StampAcReal(-gd, a, k)) || (e = StampAcImaginary(-b, a, k)))
      return e;
    if (gspr != 0.0) {
      if ((e = StampAcReal(gspr, a, a)) || (e = StampAcReal(gspr, p, p)) || (e = StampAcReal(-gspr, a, p)) ||
          (e = StampAcReal(-gspr, p, a)))
        return e;
    }
  }
  return 0;
}

}  // namespace qv
