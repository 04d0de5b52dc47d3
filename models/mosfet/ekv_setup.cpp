// The EKV instances before each run. The model set-up gives every parameter that was not
// given its EKV 2.6 default, derives COX, GAMMA, KP, UCRIT, PHI, VTO and E0 from the given
// ones and sizes the instance; the instance set-up scales VTO, KP, UCRIT, THETA, PHI, IBB,
// the junctions and the series resistances to the device temperature and builds the
// junction capacitances, saturation currents, critical voltages and series conductances.
// Values that depend on the instance (matching, its own temperature) or that a repeated
// preparation would change again (scaling by SCALM, smoothing, signs) live in the
// instance's EkvParams; the model's own values receive only defaults and clamps, which
// come out the same however often the update runs.
#include <algorithm>
#include <cmath>

#include "devices/ekv_records.h"
#include "devices/model_records.h"
#include "devices/model_type_table.h"
#include "models/mosfet/ekv.h"
#include "models/mosfet/mosfet_frame.h"
#include "models/mosfet/mosfet_junction_temperature.h"
#include "models/temperature_update.h"

namespace qv {

namespace {

constexpr double kBoltzmannOverCharge = 8.617086918058125e-5;
constexpr double kSiliconPermittivity = 1.03594314e-10;
constexpr double kOxidePermittivity = 3.45314379969e-11;

// A slot beyond the end of the table counts as not given.
bool Given(const ModelInstance& m, int slot) {
  return static_cast<std::size_t>(slot) < m.given.size() && m.given[static_cast<std::size_t>(slot)] != 0;
}

// The EKV 2.6 defaults of parameters the model does not give.
struct EkvDefault {
  int slot;
  double value;
};
// SetUpEkvModel writes these into slots that were not given and leaves the given flags alone, so
// another run writes the same values again. Some entries are superseded later: without UCRIT, the
// instance's ucrit comes from VMAX or a fixed value, not from the 1e8 here.
constexpr EkvDefault kDefaults[] = {
    {kEkvEkvint, 0.0}, {kEkvTheta, 0.0}, {kEkvUcrit, 1e8},  {kEkvDw, 0.0},     {kEkvDl, 0.0},    {kEkvLambda, 0.5},
    {kEkvWeta, 0.25},  {kEkvLeta, 0.1},  {kEkvIba, 0.0},    {kEkvIbb, 3e8},    {kEkvIbn, 1.0},   {kEkvQ0, 0.0},
    {kEkvLk, 2.9e-7},  {kEkvTcv, 0.001}, {kEkvSatlim, 54.59815}, {kEkvKf, 0.0}, {kEkvAf, 1.0},  {kEkvJs, 1e-4},
    {kEkvN, 1.0},      {kEkvCbd, 0.0},   {kEkvCbs, 0.0},    {kEkvCj, 0.0},     {kEkvCjsw, 0.0},  {kEkvMj, 0.5},
    {kEkvMjsw, 0.33},  {kEkvFc, 0.5},    {kEkvPb, 0.8},     {kEkvTt, 0.0},     {kEkvCgso, 0.0},  {kEkvCgdo, 0.0},
    {kEkvCgbo, 0.0},   {kEkvRd, 0.0},    {kEkvRs, 0.0},     {kEkvRg, 0.0},     {kEkvRgsh, 0.0},  {kEkvRb, 0.0},
    {kEkvRbsh, 0.0},   {kEkvRsh, 0.0},   {kEkvRsc, 0.0},    {kEkvRdc, 0.0},    {kEkvXti, 3.0},   {kEkvTr1, 0.0},
    {kEkvTr2, 0.0},    {kEkvNlevel, 1.0}, {kEkvNlev, 0.0},  {kEkvWmlt, 1.0},   {kEkvHdif, 0.0},  {kEkvLdif, 0.0},
    {kEkvLd, 0.0},     {kEkvAcm, 0.0},   {kEkvUpdate, 0.0}, {kEkvScalm, 1.0},  {kEkvCjgate, 0.0}, {kEkvEkvdyn, 1.0},
    {kEkvAvto, 0.0},   {kEkvAgamma, 0.0}, {kEkvAkp, 0.0},
};

// Works in degrees Celsius and returns them; the instance's own field is in kelvin. An instance
// with a given temperature keeps it, so the model slot and the returned value may then differ from
// what the instance uses.
double SetEkvDeviceTemperature(EkvMosfet& d, double runTemperature) {
  ModelInstance& model = *d.header.model;
  double t = runTemperature;
  DeviceTemperatureDelta(model, kEkvTMeasured, runTemperature, &t);
  model.working.values[kEkvDeviceTemperature] = t;
  if (!d.temperature.given) d.deviceTemperature = t + 273.15;
  return t;
}

// LD and DL defaults from XJ, then the diffusion resistances at the temperature.
void PrepareEkvDiffusion(const ModelInstance& model, double* v, EkvMosfet& d, double kelvin) {
  const bool xj = Given(model, kEkvXj), ld = Given(model, kEkvLd), dl = Given(model, kEkvDl);
  // LD and DL are tied by DL = -2 * LD: an XJ of 1e-7 gives 7.5e-8 and -1.5e-7. The choice rests
  // on the given flags, which the writes do not change, so repeated calls agree.
  if (xj && !ld && !dl) {
    v[kEkvLd] = 0.75 * v[kEkvXj];
    v[kEkvDl] = -1.5 * v[kEkvXj];
  } else if (!ld && dl) {
    v[kEkvLd] = -0.5 * v[kEkvDl];
  } else if (ld && !dl) {
    v[kEkvDl] = -2.0 * v[kEkvLd];
  }
  const double tn = v[kEkvTnom] + 273.15;
  // TR1 and TR2 act on the relative temperature rise, not on degrees. From 300.15 K to 400.15 K, b
  // is about 0.333, and TR1 = 0.3 raises the resistances by a tenth.
  const double b = tn == 0.0 ? 0.0 : (kelvin - tn) / tn;
  const double c = 1.0 + v[kEkvTr1] * b + v[kEkvTr2] * b * b;
  d.trs = c * v[kEkvRs];
  d.trd = c * v[kEkvRd];
  d.trsh = c * v[kEkvRsh];
  d.trsc = c * v[kEkvRsc];
  d.trdc = c * v[kEkvRdc];
}

// The same width as effectiveWidth, parallel count included: W = 10 um, DW = -0.1 um, unit scales
// and two devices in parallel give 19.8 um.
double DiffusionWidth(const double* v, const EkvMosfet& d) {
  return d.parallelCount.value * (d.scale.value * v[kEkvWmlt] * d.width.value + v[kEkvScalm] * v[kEkvDw]);
}

// ACM selects the formula. Terms divided by wd already contain the parallel count through that
// width, so the contact and squares terms alone are divided by m. The result is in ohms, and 0
// means no resistor.
double EkvSeriesResistance(EkvMosfet& d, double r, double nr, bool nrGiven, double rc, double kelvin) {
  ModelInstance& model = *d.header.model;
  double* v = model.working.values.data();
  PrepareEkvDiffusion(model, v, d, kelvin);
  const double m = d.parallelCount.value, scalm = v[kEkvScalm], acm = v[kEkvAcm];
  const double wd = DiffusionWidth(v, d), ld = scalm * (v[kEkvLd] + v[kEkvLdif]);
  if (acm == 1.0) {
    if (v[kEkvUpdate] == 0.0) return r * ld / wd + (rc + nr * d.trsh) / m;
    return v[kEkvLdif] != 0.0 ? 0.0 : (rc + r + nr * d.trsh) / m;
  }
  if (acm == 2.0 || acm == 3.0) {
    // Given squares take precedence; otherwise the sheet resistance is spread over HDIF by wd.
    // With unit multipliers, HDIF = 1 um, wd = 10 um and 10 ohms per square add 1 ohm.
    if (nrGiven) return r * ld / wd + (rc + nr * d.trsh) / m;
    if (wd == 0.0) return 0.0;
    return (r * ld + scalm * v[kEkvWmlt] * v[kEkvHdif] * d.trsh) / wd + rc / m;
  }
  // A positive sheet term replaces r instead of adding to it: two squares of 5 ohms with a contact
  // of 1 ohm give 11 ohms for one device, whatever r is.
  return nr * d.trsh > 0.0 ? (rc + nr * d.trsh) / m : (r + rc) / m;
}

// The effective area and perimeter of one side and its bottom and sidewall capacitances.
void EkvJunctionGeometry(EkvMosfet& d, const ModelInstance& model, bool source, double* sidewall, double* bottom) {
  const double* v = model.working.values.data();
  const EkvValue& a = source ? d.sourceArea : d.drainArea;
  const EkvValue& p = source ? d.sourcePerimeter : d.drainPerimeter;
  const double m = d.parallelCount.value, scale = d.scale.value, wmlt = v[kEkvWmlt], scalm = v[kEkvScalm];
  const double wd = DiffusionWidth(v, d), hd = scalm * wmlt * v[kEkvHdif];
  // Without CJGATE, the edge along the gate takes the ordinary sidewall value.
  const double cw = d.tcjsw / scalm, cg = Given(model, kEkvCjgate) ? v[kEkvCjgate] / scalm : cw;
  const int g = static_cast<int>(d.geometry.value);
  const double acm = v[kEkvAcm];
  const double givenP = m * scale * wmlt * p.value, givenA = m * scale * scale * wmlt * wmlt * a.value;
  double pe, ae, side;
  if (acm == 1.0) {
    pe = wd;
    ae = a.given ? a.value : wmlt * wd;
    side = cw * pe;
  } else if (acm == 2.0) {
    pe = p.given ? givenP : 2.0 * wd + 4.0 * hd;
    ae = a.given ? givenA : 2.0 * wd * hd;
    // The edge of length wd along the gate is charged at cg and the rest at cw. With wd = 10 um
    // and hd = 1 um, the default perimeter is 24 um, of which 14 um counts at cw. A given
    // perimeter shorter than wd counts wholly at cg.
    side = pe < wd ? cg * pe : cw * (pe - wd) + cg * wd;
  } else if (acm == 3.0) {
    // Geometry codes 1 and 3 halve the default area and leave out the wd edge. With wd = 10 um and
    // hd = 1 um the area is 10 instead of 20 square um, and the perimeter 2 instead of 14 um.
    const bool shared = g == 1 || g == 3;
    pe = p.given ? givenP : (shared ? 2.0 * hd : 4.0 * hd + wd);
    ae = a.given ? givenA : (shared ? hd * wd : 2.0 * hd * wd);
    side = cg * wd + cw * pe;
  } else {
    pe = givenP;
    ae = givenA;
    side = cw * pe;
  }
  // A given CBD or CBS overrides the area-based value, even at zero. The sidewall part is computed
  // separately and is kept in both cases.
  const int cbSlot = source ? kEkvCbs : kEkvCbd;
  const double cb = source ? d.tcbs : d.tcbd;
  *bottom = Given(model, cbSlot) ? cb : (Given(model, kEkvCj) ? d.tcj * ae / (scalm * scalm) : 0.0);
  *sidewall = side;
  (source ? d.effectiveSourceArea : d.effectiveDrainArea) = ae;
  (source ? d.effectiveSourcePerimeter : d.effectiveDrainPerimeter) = pe;
}

// Follows the ACM geometry with the temperature-scaled current densities, which are first brought
// to the model's length unit by SCALM. It needs tjs, tjsw and tis, so SetUpInstance calls it after
// the temperature scaling.
double EkvJunctionSatCurrent(const EkvMosfet& d, const double* v, const EkvValue& p, const EkvValue& a) {
  const double m = d.parallelCount.value, scale = d.scale.value, wmlt = v[kEkvWmlt], scalm = v[kEkvScalm];
  const double wd = DiffusionWidth(v, d), hd = scalm * wmlt * v[kEkvHdif];
  const double js = d.tjs / (scalm * scalm), jw = d.tjsw / scalm;
  const int g = static_cast<int>(d.geometry.value);
  const bool shared = g == 1 || g == 3;
  const double givenP = m * scale * wmlt * p.value, givenA = m * scale * scale * wmlt * wmlt * a.value;
  const double acm = v[kEkvAcm];
  double is;
  if (acm == 1.0)
    is = js * wmlt * wd + jw * wd;
  else if (acm == 2.0)
    is = js * (a.given ? givenA : 2.0 * wd * hd) + jw * (p.given ? givenP : 2.0 * wd + 4.0 * hd);
  else if (acm == 3.0)
    is = js * (a.given ? givenA : (shared ? wd * hd : 2.0 * wd * hd)) +
         jw * (p.given ? givenP : (shared ? 2.0 * hd : wd + 4.0 * hd));
  else
    is = js * givenA + jw * givenP;
  // With no area and no perimeter the sum is zero; the junction then takes IS for each parallel
  // device, so the load still has a saturation current.
  return is > 0.0 ? is : m * d.tis;
}

// The junction charge coefficients above the depletion threshold of one side.
void DepletionCoefficients(double cb, double csw, double fc, double mj, double mjsw, double pb, double v0, double* f2,
                           double* f3, double* f4) {
  // Above the threshold the capacitance becomes the line f2 + f3 * V. For FC = MJ = 0.5, PB = 0.8
  // and no sidewall, f2 is 0.707 cb and f3 is 1.768 cb, so at 0.4 V the line gives 1.414 cb, the
  // value of the depletion formula there. The charge offset f4 likewise removes the line's own
  // charge at v0.
  const double arg = 1.0 - fc, sarg = std::pow(arg, -mj), sargsw = std::pow(arg, -mjsw);
  *f2 = (cb * (1.0 - fc * (1.0 + mj)) * sarg + csw * (1.0 - fc * (1.0 + mjsw)) * sargsw) / arg;
  *f3 = (cb * mj * sarg + csw * mjsw * sargsw) / (arg * pb);
  *f4 = cb * pb * (1.0 - arg * sarg) / (1.0 - mj) + csw * pb * (1.0 - arg * sargsw) / (1.0 - mjsw) -
        *f3 * v0 * v0 / 2.0 - v0 * *f2;
}

// One instance at the run temperature; 15055 after a reported size error.
MessageId SetUpInstance(EkvMosfet& d, double runTemperature) {
  ModelInstance& model = *d.header.model;
  double* v = model.working.values.data();
  EkvParams& p = d.p;
  SetEkvDeviceTemperature(d, runTemperature);
  v[kEkvPhi] = std::max(v[kEkvPhi], 0.1);
  // PB is a divisor further down, so it must stay away from zero.
  v[kEkvPb] = std::max(v[kEkvPb], 0.1);
  v[kEkvPbsw] = std::max(v[kEkvPbsw], 0.1);
  // Keeps 1 - FC positive for the powers and divisions in DepletionCoefficients.
  if (v[kEkvFc] >= 1.0) v[kEkvFc] = 0.99;
  d.depCapThreshold = v[kEkvPb] * v[kEkvFc];
  const double tnom = v[kEkvTMeasured] + 273.15, vtnom = kBoltzmannOverCharge * tnom;
  const double egnom = SiliconBandGap(tnom);
  const double scale2 = d.scale.value * d.scale.value;
  // The geometry routines multiply areas by the square of the scale, so the default is divided by
  // it first. With a scale of 0.5, a default of 1e-10 is stored as 4e-10.
  if (!d.drainArea.given) d.drainArea.value = d.defaultDrainArea / scale2;
  if (!d.sourceArea.given) d.sourceArea.value = d.defaultSourceArea / scale2;
  // Sizes that are not positive stop the run: no infinite or undefined mismatch factor
  // reaches the equations.
  if (MessageId r = CheckMosfetSizes(d.header, d.effectiveWidth, d.effectiveLength)) return r;

  const double t = d.deviceTemperature, vt = kBoltzmannOverCharge * t, egt = SiliconBandGap(t);
  const double ratio = t / tnom, dt = t - tnom, delta = dt / tnom, x = d.mismatchFactor;
  // TCV carries the sign of the polarity already (the model set-up): the threshold moves
  // toward 0 with heat for NMOS and PMOS alike.
  d.tvto = p.vto + v[kEkvAvto] * x - p.tcv * dt;
  d.tkp = p.kp * (1.0 + v[kEkvAkp] * x) * std::pow(ratio, p.bex);
  d.tucrit = p.ucrit * std::pow(ratio, p.ucex);
  // THETA with this instance's own temperature ratio.
  p.theta = p.theta / (ratio * ratio);
  // Zero at the nominal temperature, where the ratio is 1 and the band gaps are equal, so PHI, PB
  // and PBSW come out unchanged there.
  const double shift = egt - 3.0 * vt * std::log(ratio) - ratio * egnom;
  d.tphi = ratio * p.phi + shift;
  d.tpb = ratio * v[kEkvPb] + shift;
  d.tpbsw = ratio * v[kEkvPbsw] + shift;
  d.tibb = p.ibb * (1.0 + p.ibbt * dt);
  // One factor serves all three saturation currents; it is 1 at the nominal temperature.
  const double e = std::exp(egnom / vtnom - egt / vt) * std::pow(ratio, v[kEkvXti]);
  d.tis = e * v[kEkvIs];
  d.tjs = e * v[kEkvJs];
  d.tjsw = e * v[kEkvJsw];
  // The term s is zero at the nominal temperature. With a 50 degree rise and PB falling from 0.8
  // to 0.7, s = 1.02 - 0.875 = 0.145, and MJ = 0.5 raises the capacitances by about 7 percent.
  const double h = 1.0 + 4e-4 * dt, s = h - d.tpb / v[kEkvPb];
  d.tcbd = v[kEkvCbd] * (1.0 + v[kEkvMj] * s);
  d.tcbs = v[kEkvCbs] * (1.0 + v[kEkvMj] * s);
  d.tcj = v[kEkvCj] * (1.0 + v[kEkvMj] * s);
  d.tcjsw = v[kEkvCjsw] * (1.0 + v[kEkvMjsw] * s);
  // The gate and bulk resistances keep this scaling. Those of the drain and source are written
  // again by PrepareEkvDiffusion when the series resistances are computed below.
  const double j = 1.0 + v[kEkvTr1] * delta + v[kEkvTr2] * delta * delta;
  d.trs = j * v[kEkvRs];
  d.trd = j * v[kEkvRd];
  d.trsh = j * v[kEkvRsh];
  d.trsc = j * v[kEkvRsc];
  d.trdc = j * v[kEkvRdc];
  d.trg = j * v[kEkvRg];
  d.trb = j * v[kEkvRb];
  d.trgsh = j * v[kEkvRgsh];
  d.trbsh = j * v[kEkvRbsh];
  d.taf = v[kEkvAf] * d.tpb / v[kEkvPb];

  const double ad = d.drainArea.value, as = d.sourceArea.value;
  // One missing area sends both sides to IS, because a zero product would make the logarithm
  // infinite. At vt = 0.02585 and tis = 1e-14 the critical voltage is about 0.73 V.
  if (d.tjs == 0.0 || ad == 0.0 || as == 0.0) {
    d.vcritSource = d.vcritDrain = vt * std::log(vt / (std::sqrt(2.0) * d.tis));
  } else {
    d.vcritDrain = vt * std::log(vt / (std::sqrt(2.0) * d.tjs * ad));
    d.vcritSource = vt * std::log(vt / (std::sqrt(2.0) * d.tjs * as));
  }
  EkvJunctionGeometry(d, model, false, &d.czbdsw, &d.czbd);
  EkvJunctionGeometry(d, model, true, &d.czbssw, &d.czbs);
  const double fc = v[kEkvFc], mj = v[kEkvMj], mjsw = v[kEkvMjsw];
  DepletionCoefficients(d.czbd, d.czbdsw, fc, mj, mjsw, d.tpb, d.depCapThreshold, &d.f2d, &d.f3d, &d.f4d);
  DepletionCoefficients(d.czbs, d.czbssw, fc, mj, mjsw, d.tpb, d.depCapThreshold, &d.f2s, &d.f3s, &d.f4s);

  // A given resistance decides even when it is zero; the sheet value times the squares comes next.
  // Zero resistance is returned as zero conductance: 50 ohms give 0.02 S, and three squares of 10
  // ohms give 0.033 S.
  auto lead = [&](int rSlot, double r, int shSlot, double squares, double sheet) {
    if (Given(model, rSlot)) return r != 0.0 ? 1.0 / r : 0.0;
    if (Given(model, shSlot)) return squares * sheet != 0.0 ? 1.0 / (squares * sheet) : 0.0;
    return 0.0;
  };
  d.gateConductance = lead(kEkvRg, d.trg, kEkvRgsh, d.gateSquares.value, d.trgsh);
  d.bulkConductance = lead(kEkvRb, d.trb, kEkvRbsh, d.bulkSquares.value, d.trbsh);
  const double rd = EkvDrainResistance(d, t), rs = EkvSourceResistance(d, t);
  d.drainConductance = rd != 0.0 ? 1.0 / rd : 0.0;
  d.sourceConductance = rs != 0.0 ? 1.0 / rs : 0.0;
  d.sourceSatCurrent = EkvJunctionSatCurrent(d, v, d.sourcePerimeter, d.sourceArea);
  d.drainSatCurrent = EkvJunctionSatCurrent(d, v, d.drainPerimeter, d.drainArea);
  // Keeps its polarity sign; the load multiplies it by pol when it starts a junction.
  d.vt0 = d.tvto;
  return kMsgOk;
}

}  // namespace

// Although d is const, the call rewrites the instance's scaled resistances and may rewrite the
// model's LD and DL, so the object itself must not be const. The preparation has to come first,
// because trd and trdc are passed by value and would otherwise still belong to another
// temperature.
double EkvDrainResistance(const EkvMosfet& d, double kelvin) {
  EkvMosfet& m = const_cast<EkvMosfet&>(d);
  PrepareEkvDiffusion(*m.header.model, m.header.model->working.values.data(), m, kelvin);
  return EkvSeriesResistance(m, m.trd, d.drainSquares.value, d.drainSquares.given != 0, m.trdc, kelvin);
}

double EkvSourceResistance(const EkvMosfet& d, double kelvin) {
  EkvMosfet& m = const_cast<EkvMosfet&>(d);
  PrepareEkvDiffusion(*m.header.model, m.header.model->working.values.data(), m, kelvin);
  return EkvSeriesResistance(m, m.trs, d.sourceSquares.value, d.sourceSquares.given != 0, m.trsc, kelvin);
}

// Rebuilds d.p from the model's values, which is what lets SetUpInstance scale some of it in
// place. The order inside matters: COX precedes GAMMA and KP, KP precedes UCRIT, and the sizes
// precede the mismatch terms.
MessageId SetUpEkvModel(EkvMosfet& d, bool /*createNodes: the builder makes the nodes*/, double runTemperature) {
  ModelInstance& model = *d.header.model;
  double* v = model.working.values.data();
  EkvParams& p = d.p;
  const double tnomOption = d.nominalTemperature;
  if (!Given(model, kEkvTMeasured)) v[kEkvTMeasured] = tnomOption;
  // A given TNOM also sets the measurement temperature, overriding one that was given separately.
  if (!Given(model, kEkvTnom)) v[kEkvTnom] = tnomOption;
  else v[kEkvTMeasured] = v[kEkvTnom];
  const bool pmos = model.type == kModelEkvP;
  v[kEkvPolarity] = pmos ? -1.0 : 1.0;
  for (const EkvDefault& entry : kDefaults)
    if (!Given(model, entry.slot)) v[entry.slot] = entry.value;
  if (!Given(model, kEkvIs) || !(v[kEkvIs] > 0.0)) v[kEkvIs] = 1e-14;
  // These two copy other parameters, so they must follow the loop that fills in JS and PB.
  if (!Given(model, kEkvJsw)) v[kEkvJsw] = v[kEkvJs];
  if (!Given(model, kEkvPbsw)) v[kEkvPbsw] = v[kEkvPb];
  // Rounded before the later integer casts, which would truncate: 2.6 counts as 3. Values outside
  // 0 to 3 move to the nearest end.
  d.geometry.value = std::clamp(std::round(d.geometry.value), 0.0, 3.0);

  const double s = Given(model, kEkvScalm) && v[kEkvScalm] > 0.0 ? v[kEkvScalm] : 1.0;
  v[kEkvScalm] = s;
  p.scalm = s;
  p.xqc = !Given(model, kEkvXqc) ? 0.0 : (v[kEkvXqc] >= 0.5 ? 1.0 : 0.4);
  p.ekvint = v[kEkvEkvint] == 1.0 ? 1 : 0;
  p.ekvdyn = v[kEkvEkvdyn];
  // Oxide capacitance and body factor.
  double cox = v[kEkvCox];
  // With SCALM = 1, a TOX of 1e-8 gives about 3.45e-3. The result goes into p.cox and not back
  // into the model, so SCALM is not applied again on the next run.
  if (!Given(model, kEkvCox)) {
    if (!Given(model, kEkvTox)) cox = s * s * 7e-4;
    else if (v[kEkvTox] > 0.0) cox = s / v[kEkvTox] * kOxidePermittivity;
  } else if (!(cox > 0.0)) {
    cox = s * s * 7e-4;
  }
  p.cox = cox;
  double gamma = v[kEkvGamma];
  if (!Given(model, kEkvGamma)) {
    // The body factor is derived when both COX and NSUB are given; a COX obtained from TOX does
    // not count. The 1e6 turns NSUB from per cubic centimetre into per cubic metre.
    gamma = Given(model, kEkvCox) && Given(model, kEkvNsub) && v[kEkvNsub] >= 0.0 && cox > 0.0
                ? std::sqrt(v[kEkvNsub] * 1e6 * 3.319559208348504e-29) / cox
                : 1.0;
  }
  gamma = std::max(gamma, 0.0);
  // Sizes.
  if (!d.width.given) d.width.value = Given(model, kEkvW) ? v[kEkvW] : d.defaultWidth;
  if (!d.length.given) d.length.value = Given(model, kEkvL) ? v[kEkvL] : d.defaultLength;
  if (!d.parallelCount.given) d.parallelCount.value = 1.0;
  if (!d.seriesCount.given) d.seriesCount.value = 1.0;
  if (!(d.scale.value > 0.0)) d.scale.value = 1.0;
  d.effectiveWidth = (s * v[kEkvDw] + v[kEkvWmlt] * d.width.value * d.scale.value) * d.parallelCount.value;
  d.effectiveLength = (s * v[kEkvDl] + d.scale.value * d.length.value) * d.seriesCount.value;
  const double area = d.effectiveLength * d.effectiveWidth;
  // Mismatch shrinks with the root of the gate area. For 10 um by 1 um the factor is 3.16e5, so
  // AVTO = 1e-8 shifts the threshold by about 3.2 mV.
  d.mismatchFactor = area > 0.0 ? 1.0 / std::sqrt(area) : 0.0;
  p.gamma = gamma + d.mismatchFactor * v[kEkvAgamma];
  double xj = Given(model, kEkvXj) ? std::max(v[kEkvXj], 1e-9) : 1e-7;
  p.xj = xj / s;
  double kp = v[kEkvKp];
  // The 1e-4 converts UO from square centimetres to square metres: 500 with a COX of 3.45e-3 gives
  // about 1.73e-4.
  if (!Given(model, kEkvKp)) kp = Given(model, kEkvUo) && v[kEkvUo] > 0.0 ? v[kEkvUo] * 1e-4 * cox : 5e-5;
  else if (!(kp > 0.0)) kp = 5e-5;
  p.kp = kp;
  if (!Given(model, kEkvUcrit)) {
    // VMAX = 1e5 with the KP of a mobility of 500 gives 1e5 / 0.05 = 2e6, since COX cancels.
    p.ucrit = Given(model, kEkvVmax) && v[kEkvVmax] > 0.0 ? v[kEkvVmax] * cox / kp : s * 2e6;
  } else {
    p.ucrit = (v[kEkvUcrit] > 0.0 ? v[kEkvUcrit] : 1e8) * s;
  }
  // Device temperature and surface potential.
  const double celsius = SetEkvDeviceTemperature(d, runTemperature);
  (void)celsius;
  const double t = d.deviceTemperature, vt = kBoltzmannOverCharge * t;
  double phi = v[kEkvPhi];
  const bool phiGiven = Given(model, kEkvPhi);
  if (!phiGiven && Given(model, kEkvNsub) && v[kEkvNsub] > 0.0) {
    // 2 Vt ln(NSUB / ni(T)), ni scaled from 1.45e10 per cm^3 at 300.15 K with the band gap.
    const double tr = 300.15, vtr = kBoltzmannOverCharge * tr;
    const double ni = 1.45e10 * std::pow(t / tr, 1.5) *
                      std::exp(SiliconBandGap(tr) / (2.0 * vtr) - SiliconBandGap(t) / (2.0 * vt));
    // NSUB = 1e17 at 300.15 K gives about 0.81 V. Doping below ni makes this negative, and the
    // next check turns it into 0.7.
    phi = 2.0 * vt * std::log(v[kEkvNsub] / ni);
  } else if (!phiGiven) {
    phi = 0.0;
  }
  if (!(phi > 0.0)) phi = 0.7;
  // A smooth lower bound at 0.2 that keeps the square roots of PHI real: at room temperature 0.7
  // stays near 0.7003, while 0.1 becomes about 0.2016.
  p.phi = 0.2 + ((phi - 0.2) + std::sqrt((phi - 0.2) * (phi - 0.2) + vt * vt)) / 2.0;
  const double pol = pmos ? -1.0 : 1.0;
  // A given VTO wins over VFB. From VFB = -0.8, PHI = 0.7 and GAMMA = 0.5, an NMOS gets about
  // 0.32; the mirrored PMOS with VFB = 0.8 gets -0.32.
  if (Given(model, kEkvVto)) p.vto = v[kEkvVto];
  else if (Given(model, kEkvVfb)) p.vto = pol * (pol * v[kEkvVfb] + p.phi + p.gamma * std::sqrt(p.phi));
  else p.vto = pmos ? -0.5 : 0.5;
  // Giving THETA without E0 is the one way to reach e0 = 0, since a given E0 of zero or less takes
  // the default.
  if (!Given(model, kEkvE0)) p.e0 = Given(model, kEkvTheta) ? 0.0 : s * 1e12;
  else p.e0 = v[kEkvE0] > 0.0 ? v[kEkvE0] : s * 1e12;
  p.theta = std::max(v[kEkvTheta], 0.0);
  if (v[kEkvWeta] < 0.0) v[kEkvWeta] = 0.25;
  if (v[kEkvLeta] < 0.0) v[kEkvLeta] = 0.1;
  // The effective width contains the parallel count, so multiplying by it again leaves the factor
  // of a single device. The length factor does the same with the series count.
  d.narrowChannelFactor =
      d.effectiveWidth > 0.0
          ? 3.0 * v[kEkvWeta] * (kSiliconPermittivity / cox) * d.parallelCount.value / d.effectiveWidth
          : 0.0;
  d.shortChannelFactor =
      d.effectiveLength > 0.0 ? v[kEkvLeta] * (kSiliconPermittivity / cox) * d.seriesCount.value / d.effectiveLength
                              : 0.0;
  p.iba = std::max(v[kEkvIba], 0.0);
  p.ibb = v[kEkvIbb] < 0.0 ? s * 3e8 : v[kEkvIbb];
  p.ibn = v[kEkvIbn];
  p.q0 = std::max(v[kEkvQ0], 0.0);
  p.lk = v[kEkvLk] > 0.0 ? v[kEkvLk] : 2.9e-7 / s;
  p.lambda = v[kEkvLambda];
  p.tcv = pmos ? -v[kEkvTcv] : v[kEkvTcv];
  p.bex = Given(model, kEkvBex) ? v[kEkvBex] : -1.5;
  p.ucex = Given(model, kEkvUcex) ? v[kEkvUcex] : 0.8;
  p.ibbt = Given(model, kEkvIbbt) ? v[kEkvIbbt] : 9e-4;
  p.satlim = v[kEkvSatlim] < 0.0 ? 54.59815 : v[kEkvSatlim];
  // Instance values not given.
  for (EkvValue* x : {&d.drainPerimeter, &d.sourcePerimeter, &d.icVbs, &d.icVds, &d.icVgs, &d.gateSquares,
                      &d.bulkSquares})
    if (!x->given) x->value = 0.0;
  // One square is assumed, so RSH alone yields a resistance. The given flag stays clear, and ACM 2
  // and 3 still use HDIF.
  for (EkvValue* x : {&d.drainSquares, &d.sourceSquares})
    if (!x->given) x->value = 1.0;
  // Clears the threshold left by an earlier run, which the load's limiting would otherwise use at
  // its first step.
  d.von = d.vdsat = 0.0;
  return kMsgOk;
}

// The second pass relies on the parameters and sizes the first one wrote. SetUpEkvModel returns
// kMsgOk on its one path, so its result is dropped; a size error in the second pass leaves the
// instances after it without their temperature set-up.
MessageId SetUpEkvInstances(double runTemperature) {
  for (EkvMosfet* d : Devices<EkvMosfet>(DeviceKind::EkvMosfet)) SetUpEkvModel(*d, false, runTemperature);
  for (EkvMosfet* d : Devices<EkvMosfet>(DeviceKind::EkvMosfet))
    if (MessageId r = SetUpInstance(*d, runTemperature)) return r;
  return kMsgOk;
}

}  // namespace qv
