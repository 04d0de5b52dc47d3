// The BSIM3 instance set-up of every run temperature: the junction values at the device
// temperature, the effective sizes of one device, Berkeley or HSpice-style binning with
// the VTH0M matching term, the temperature-dependent mobility, velocity and resistance,
// the checks, the threshold quantities and the record the load reads. M devices of an
// instance are M devices of its W in parallel: the record holds one device's values and
// every current, charge and stamp of the load is M times one device's.
#include <algorithm>
#include <array>
#include <cmath>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

#include "core/guarded_math.h"
#include "core/report_message.h"
#include "devices/bsim3_records.h"
#include "devices/model_records.h"
#include "devices/model_type_table.h"
#include "devices/semiconductor_records.h"
#include "models/mosfet/bsim3.h"
#include "models/mosfet/bsim3_constants.h"
#include "models/mosfet/bsim3_equations.h"
#include "models/mosfet/bsim3_setup.h"
#include "models/temperature_update.h"

namespace qv {

namespace {

// Turns model parameters and drawn sizes into the per-device numbers the load needs, once per run
// temperature. SetUpBsim3Instances walks the MOSFETs and hands each BSIM3 one to SetUpInstance,
// which works in a fixed order: junctions, effective sizes, binning, temperature scaling, checks,
// threshold quantities, then the copy into the record. Binned values pass through the array p, and
// each stage reads what earlier ones left there, so steps cannot be swapped freely. The model's
// working values are shared state that is both read and partly written. A failure is reported
// against the part and ends the walk.
constexpr MessageId kMsgNgateNotPositive = 14401, kMsgPscbe2NotPositive = 14402;
constexpr MessageId kMsgLeff = 14548, kMsgWeff = 14549, kMsgLeffCv = 14550, kMsgWeffCv = 14551;
constexpr MessageId kMsgNqsmodRange = 14561, kMsgCapmodRange = 14562;

// The order must match the enum Bsim3BinnedParameter, because the position here is the index into
// p; a name inserted in one list alone shifts every later parameter.
constexpr const char* kBinnedNames[kBsim3BinnedCount] = {
    "CDSC", "CDSCB", "CDSCD", "CIT", "NFACTOR", "XJ", "VSAT", "AT", "A0", "AGS", "A1", "A2", "KETA",
    "NCH", "NGATE", "VTH0", "VFB", "GAMMA1", "GAMMA2", "NSUB", "VBX", "VBM", "XT", "K1", "K2",
    "KT1", "KT1L", "KT2", "K3", "K3B", "W0", "NLX", "DVT0", "DVT1", "DVT2", "DVT0W", "DVT1W", "DVT2W",
    "DROUT", "DSUB", "UA", "UA1", "UB", "UB1", "UC", "UC1", "U0", "UTE", "VOFF", "DELTA", "RDSW",
    "PRWG", "PRWB", "PRT", "ETA0", "ETAB", "PCLM", "PDIBLC1", "PDIBLC2", "PDIBLCB", "PSCBE1", "PSCBE2",
    "PVAG", "WR", "DWG", "DWB", "B0", "B1", "ALPHA0", "ALPHA1", "NOFF", "MOIN", "ACDE", "VOFFCV",
    "BETA0", "ELM", "CGSL", "CGDL", "CKAPPA", "CF", "CLC", "CLE", "VFBCV"};

// The slots of each binned parameter: the value and its length, width and cross terms.
using BinSlots = std::array<std::array<int, 4>, kBsim3BinnedCount>;
// Looks up the slots by composed name, for example VTH0, LVTH0, WVTH0 and PVTH0, and keeps them
// for the whole process. The call_once makes the first fill happen exactly once, even with several
// threads.
const BinSlots& BinnedSlots() {
  static BinSlots slots;
  static std::once_flag once;
  std::call_once(once, [] {
    for (int i = 0; i < kBsim3BinnedCount; ++i) {
      const std::string name = kBinnedNames[i];
      int k = 0;
      for (const char* prefix : {"", "L", "W", "P"})
        slots[static_cast<std::size_t>(i)][static_cast<std::size_t>(k++)] =
            FindModelParameter(kModelBsim3N, prefix + name);
    }
  });
  return slots;
}

// A negative slot counts as not given, so a parameter without an L, W or P variant simply
// contributes the fallback.
double ValueOr(const double* v, int slot, double fallback) {
  return slot < 0 || IsNotGiven(v[slot]) ? fallback : v[slot];
}

// Whether the model statement gave the value (its given flag, else its not-given mark).
bool StatementGave(const ModelInstance& model, int slot) {
  // The flag wins over the mark because set-up writes defaults into the working values, as it does
  // for the version, and such a value no longer carries the mark. The slot must be zero or more.
  if (static_cast<std::size_t>(slot) < model.given.size()) return model.given[static_cast<std::size_t>(slot)] != 0;
  return !IsNotGiven(model.working.values[static_cast<std::size_t>(slot)]);
}

// Silicon band gap in eV for t in kelvin; at 300.15 K it gives about 1.115.
double BandGap(double t) { return 1.16 - 7.02e-4 * t * t / (t + 1108.0); }

// The first instance of a model in this update writes its model warnings: a model's
// instances of different sizes have model instances of their own, one model-table row.
struct WarnedModels {
  std::vector<const ModelInstance*> seen;
  std::vector<int> rows;
  // Asking also records the model, so a second call for the same one returns false; call it once
  // per instance and keep the answer. Models with a table row are matched by row, the others by
  // address.
  bool First(const ModelInstance* m) {
    if (m->row >= 0) {
      if (std::find(rows.begin(), rows.end(), m->row) != rows.end()) return false;
      rows.push_back(m->row);
      return true;
    }
    if (std::find(seen.begin(), seen.end(), m) != seen.end()) return false;
    seen.push_back(m);
    return true;
  }
};

// Fills the device, its record and some working values of its model. The caller guarantees that
// the model and the record exist. Returns kMsgOk, or an error code as soon as a step fails,
// leaving the later fields unset for this temperature.
MessageId SetUpInstance(Mosfet& d, double runTemperature, WarnedModels& warned) {
  ModelInstance& model = *d.header.model;
  double* v = model.working.values.data();
  Bsim3Record& r = *d.bsim3;
  const double pol = v[kB3Polarity];

  // Modes: values outside their ranges would leave the load without charges or with a
  // charge node the builder did not make.
  const double nqsmod = v[kB3Nqsmod], capmod = v[kB3Capmod];
  if (nqsmod != 0.0 && nqsmod != 1.0) {
    ReportMessage("NE", d.header.part, kMsgNqsmodRange, nqsmod);
    return kMsgAlreadyReported;
  }
  if (capmod != 0.0 && capmod != 1.0 && capmod != 2.0 && capmod != 3.0) {
    ReportMessage("NE", d.header.part, kMsgCapmodRange, capmod);
    return kMsgAlreadyReported;
  }
  // Stored in the working values, so the parameter checks further down receive it through v.
  if (IsNotGiven(v[kB3Version])) v[kB3Version] = 3.2;

  // 1. Temperatures and the model-level junction values.
  double temperature = runTemperature;
  DeviceTemperatureDelta(model, kB3TMeasured, runTemperature, &temperature);
  const double tk = temperature + 273.15, tnom = v[kB3TMeasured] + 273.15;
  const double tox = v[kB3Tox], cox = v[kB3Cox];
  const double factor1 = std::sqrt(kSiliconPermittivity3 / kOxidePermittivity * tox);
  // The channel and the junctions use separate Boltzmann constants; vtm0 is the thermal voltage at
  // the measurement temperature, vtm the one at the device temperature.
  const double vtm0 = tnom * kBsim3BoltzmannOverCharge, vtm = tk * kBsim3BoltzmannOverCharge;
  const double n = v[kB3N];
  v[kB3DeviceTemperature] = temperature;
  v[kB3Factor1] = factor1;
  v[kB3Vtm] = vtm;
  d.junctionNVt = tk * kJunctionBoltzmannOverCharge * n;
  const double eg0 = BandGap(tnom);
  // Intrinsic density at the measurement temperature, not the device's, so phi and vbi below do
  // not move with the run temperature. At 300.15 K the exponent is nearly zero and the result is
  // about 1.45e10 per cubic centimetre. The clamp keeps exp finite at extreme temperatures.
  const double ni = 1.45e10 * (tnom / 300.15) * std::sqrt(tnom / 300.15) *
                    std::exp(std::clamp(21.5565981 - eg0 / (2.0 * vtm0), -350.0, 350.0));
  double js = v[kB3Js], jssw = v[kB3Jssw];
  // Skipped at equal temperatures so the currents stay exactly as given: the two band-gap terms
  // use different constants and need not cancel to zero.
  if (tk != tnom) {
    const double t0 = eg0 / vtm0 - BandGap(tk) / (tk * kJunctionBoltzmannOverCharge) + v[kB3Xti] * std::log(tk / tnom);
    const double f = SafeExp(t0 / n);
    js *= f;
    jssw *= f;
  }
  const double pb = std::max(v[kB3Pb], 0.1), pbsw = std::max(v[kB3Pbsw], 0.1);
  const double pbswg = StatementGave(model, kB3Pbswg) ? v[kB3Pbswg] : pbsw;
  const double dT = tk - tnom;
  // Linear scaling with temperature: a coefficient of 1e-3 over 100 degrees gives a factor of 1.1.
  // A change below -1 would turn the capacitance negative, so the result is 0 and a positive
  // working value is cleared as well.
  auto capacitanceAt = [&](int slot, int coefficient) {
    const double t = dT * v[coefficient];
    if (t >= -1.0) return (1.0 + t) * v[slot];
    if (v[slot] > 0.0) v[slot] = 0.0;
    return 0.0;
  };
  const double cjT = capacitanceAt(kB3Cj, kB3Tcj), cjswT = capacitanceAt(kB3Cjsw, kB3Tcjsw);
  const double cjswgT = capacitanceAt(kB3Cjswg, kB3Tcjswg);
  // The built-in potentials are floored at 0.01 V: 0.8 V with a coefficient of 0.002 over 400
  // degrees would otherwise reach 0.
  r.pb = std::max(pb - v[kB3Tpb] * dT, 0.01);
  r.pbsw = pbsw - v[kB3Tpbsw] * dT;
  if (r.pbsw <= 0.01) r.pbsw = 0.01;
  r.pbswg = pbswg - v[kB3Tpbswg] * dT;
  if (r.pbswg <= 0.01) r.pbswg = 0.01;
  const double vtJunction = tk * kJunctionBoltzmannOverCharge;
  // About 0.73 V at 27 degrees C; it depends on temperature alone, not on the saturation currents
  // below.
  d.vcritSource = d.vcritDrain = vtJunction * std::log(vtJunction * 70710678118654.75);

  // 4. The junctions of one device.
  const double ad = d.ad, as = d.as, pd = d.pd, ps = d.ps;
  // A nonzero CBD or CBS replaces the area product entirely; the sidewall parts are still computed
  // separately from the perimeters.
  d.czbd = v[kB3Cbd] != 0.0 ? v[kB3Cbd] : cjT * ad;
  d.czbs = v[kB3Cbs] != 0.0 ? v[kB3Cbs] : cjT * as;
  // Each junction by its own area and perimeter.
  d.sourceSatCurrent = as <= 0.0 && ps <= 0.0 ? 1e-14 : as * js + ps * jssw;
  // A junction with neither area nor perimeter gets 1e-14 A. One that has a size but zero current
  // densities gets 0, which is why the limits in step 9 test for a positive current.
  d.drainSatCurrent = ad <= 0.0 && pd <= 0.0 ? 1e-14 : ad * js + pd * jssw;
  d.vbs1 = d.vgs1 = d.vds1 = d.vbs2 = d.vgs2 = d.vds2 = 0.0;

  // 5. One device's effective sizes.
  const double l = d.l, w = d.w;
  // A capacitance size coefficient that was not given falls back to its current-equation
  // counterpart, so LLC takes LL.
  auto given = [&](int slot, int fallback) { return IsNotGiven(v[slot]) ? v[fallback] : v[slot]; };
  const double t0 = std::pow(l, v[kB3Lln]), t1 = std::pow(w, v[kB3Lwn]);
  const double dl = v[kB3Lint] + v[kB3Ll] / t0 + v[kB3Lw] / t1 + v[kB3Lwl] / (t0 * t1);
  const double dlc = v[kB3Dlc] + given(kB3Llc, kB3Ll) / t0 + given(kB3Lwc, kB3Lw) / t1 +
                     given(kB3Lwlc, kB3Lwl) / (t0 * t1);
  const double t2 = std::pow(l, v[kB3Wln]), t3 = std::pow(w, v[kB3Wwn]);
  const double dw = v[kB3Wint] + v[kB3Wl] / t2 + v[kB3Ww] / t3 + v[kB3Wwl] / (t2 * t3);
  const double dwc = v[kB3Dwc] + given(kB3Wlc, kB3Wl) / t2 + given(kB3Wwc, kB3Ww) / t3 +
                     given(kB3Wwlc, kB3Wwl) / (t2 * t3);
  Bsim3SizeValues s{};
  // The offsets apply to both edges: a length of 0.18 um with LINT 0.01 um and no other terms
  // leaves 0.16 um.
  s.leff = l - 2.0 * dl;
  s.weff = w - 2.0 * dw;
  s.leffCV = l - 2.0 * dlc;
  s.weffCV = w - 2.0 * dwc;
  const double weffAll = s.weff;
  // A junction's perimeter beside the gate is at most the width; the rest is isolation.
  auto sidewalls = [&](double perimeter, double* isolation, double* gateEdge) {
    // With an effective width of 1 um, a 3 um perimeter splits into 1 um of gate edge and 2 um of
    // isolation; a 0.5 um perimeter is all gate edge.
    const double edge = std::min(perimeter, weffAll);
    *isolation = (perimeter - edge) * cjswT;
    *gateEdge = cjswgT * edge;
  };
  sidewalls(pd, &d.czbdsw, &r.czbdswg);
  sidewalls(ps, &d.czbssw, &r.czbsswg);
  // Must precede binning, which divides by these sizes and takes the root of their product. Only
  // the first failure is reported, widths before lengths within each pair.
  for (auto [failed, id, value] : {std::tuple{s.weff <= 0.0, kMsgWeff, s.weff}, std::tuple{s.leff <= 0.0, kMsgLeff, s.leff},
                                    std::tuple{s.weffCV <= 0.0, kMsgWeffCv, s.weffCV},
                                    std::tuple{s.leffCV <= 0.0, kMsgLeffCv, s.leffCV}}) {
    if (!failed) continue;
    ReportMessage("NE", d.header.part, id, value);
    return kMsgAlreadyReported;
  }

  // 6. Binning, by the sizes of one device.
  const double unit = v[kB3Binunit] == 1.0 ? 1e-6 : 1.0;
  double invL = unit / s.leff, invW = unit / s.weff, invLW = unit * unit / (s.leff * s.weff);
  // With both references given, the bin terms vanish at the reference size. For LREF 1 um and 0.5
  // um effective in micrometre units, invL is 2 - 1 = 1. The cross term is a difference of
  // products, not the product of the two differences.
  if (v[kB3Binflag] > 0.9 && StatementGave(model, kB3Lref) && StatementGave(model, kB3Wref)) {
    invL -= unit / v[kB3Lref];
    invW -= unit / v[kB3Wref];
    invLW -= unit * unit / (v[kB3Lref] * v[kB3Wref]);
  }
  const BinSlots& slots = BinnedSlots();
  double* p = s.p;
  for (int i = 0; i < kBsim3BinnedCount; ++i) {
    const auto& k = slots[static_cast<std::size_t>(i)];
    double base = ValueOr(v, k[0], 0.0);
    switch (i) {
      case kPNch:
        // A value above 1e20 is taken as per cubic metre: 1.7e23 becomes 1.7e17. The L, W and P
        // terms are added unscaled. These defaults stay out of the working values, so the later
        // not-given tests still hold.
        base = IsNotGiven(v[kB3Nch]) ? 1.7e17 : v[kB3Nch] > 1e20 ? v[kB3Nch] * 1e-6 : v[kB3Nch];
        break;
      case kPVth0:
        base = IsNotGiven(v[kB3Vth0]) ? (pol == 1.0 ? 0.7 : -0.7) : v[kB3Vth0];
        break;
      case kPNsub: base = ValueOr(v, k[0], 6e16); break;
      case kPVbm: base = ValueOr(v, k[0], -3.0); break;
      case kPXt: base = ValueOr(v, k[0], 1.55e-7); break;
      default: break;
    }
    // Left out of binning when not given: NGATE stays 0 whatever its size terms, and VBX can be
    // derived from the doping in step 8.
    if ((i == kPNgate || i == kPVbx) && IsNotGiven(v[k[0]])) {
      p[i] = 0.0;
      continue;
    }
    p[i] = base + ValueOr(v, k[1], 0.0) * invL + ValueOr(v, k[2], 0.0) * invW + ValueOr(v, k[3], 0.0) * invLW;
  }
  s.ngateGiven = !IsNotGiven(v[kB3Ngate]);
  v[kB3NgateGiven] = s.ngateGiven ? 1.0 : 0.0;
  // The shift falls with the root of the gate area: 5e-9 on a 1 um by 1 um device is 5 mV.
  p[kPVth0] += v[kB3Vth0m] / std::sqrt(s.weff * s.leff);

  // 7. Temperature-dependent values of the device.
  const double tRatio = tk / tnom, tr1 = tRatio - 1.0;
  p[kPUa] += p[kPUa1] * tr1;
  p[kPUb] += p[kPUb1] * tr1;
  p[kPUc] += p[kPUc1] * tr1;
  // A binned mobility above 1 is read as square centimetres: 400 becomes 0.04. This has to come
  // before the temperature power; with UTE -1.5, going from 27 to 127 degrees C then gives about
  // 0.026.
  if (p[kPU0] > 1.0) p[kPU0] *= 1e-4;
  s.u0temp = p[kPU0] * std::pow(tRatio, p[kPUte]);
  s.vsattemp = p[kPVsat] - p[kPAt] * tr1;
  // The width enters in micrometres: RDSW 500 at 2 um with WR 1 gives 250 when the temperature
  // ratio is 1.
  s.rds0 = (p[kPRdsw] + p[kPPrt] * tr1) / std::pow(s.weff * 1e6, p[kPWr]);
  if (s.ngateGiven && p[kPNgate] <= 0.0) {
    ReportMessage("NE", d.header.part, kMsgNgateNotPositive, p[kPNgate]);
    return kMsgAlreadyReported;
  }
  if (StatementGave(model, FindModelParameter(kModelBsim3N, "PSCBE2")) && p[kPPscbe2] <= 0.0) {
    ReportMessage("NE", d.header.part, kMsgPscbe2NotPositive, p[kPPscbe2]);
    return kMsgAlreadyReported;
  }
  // Runs after binning and scaling because it judges the final values, and before the record is
  // filled because it may correct A1, A2, RDSW and rds0 in s and set negative overlap capacitances
  // in v to 0.
  if (MessageId e = CheckBsim3Parameters(d, s, v)) return e;

  r.mobMod = static_cast<std::int32_t>(std::trunc(v[kB3Mobmod]));
  // The cast loses nothing, since the modes were limited to whole values at the top; MOBMOD has no
  // such test here and is truncated.
  r.capMod = static_cast<std::int32_t>(capmod);
  r.nqsMod = static_cast<std::int32_t>(nqsmod);
  r.xpart = v[kB3Xpart];
  r.tox = tox;
  r.cox = cox;
  r.factor1 = factor1;
  r.vtm = vtm;
  r.tempRatio = tr1;
  r.m = d.m;
  r.leff = s.leff;
  r.weff = s.weff;
  r.leffCV = s.leffCV;
  r.weffCV = s.weffCV;
  r.abulkCVfactor = 1.0 + std::pow(p[kPClc] / s.leffCV, p[kPCle]);
  r.cgdo = (v[kB3Cgdo] + p[kPCf]) * s.weffCV;
  r.cgso = (v[kB3Cgso] + p[kPCf]) * s.weffCV;
  r.cgbo = v[kB3Cgbo] * s.leffCV;
  r.u0temp = s.u0temp;
  r.vsattemp = s.vsattemp;
  r.rds0 = s.rds0;
  r.elm = p[kPElm];
  r.tconst = s.u0temp * r.elm / (cox * s.weffCV * s.leffCV * s.leffCV * s.leffCV);

  // 8. Threshold quantities.
  double npeak = p[kPNch];
  // Inverts the GAMMA1 formula used below: 3.021e22 is 1 / 5.753e-12 squared. It applies only when
  // GAMMA1 is given without NCH.
  if (IsNotGiven(v[kB3Nch]) && !IsNotGiven(v[kB3Gamma1])) npeak = 3.021e22 * (cox * p[kPGamma1]) * (cox * p[kPGamma1]);
  if (npeak <= 0.0) npeak = 1.7e17;
  // With 1.7e17 at 27 degrees C this is about 0.84 V. A doping at or below ni makes phi zero or
  // negative, hence the small substitute for its root.
  r.phi = 2.0 * vtm0 * std::log(npeak / ni);
  r.sqrtPhi = r.phi > 0.0 ? std::sqrt(r.phi) : 0.001;
  r.phis3 = r.sqrtPhi * r.phi;
  r.xdep0 = std::sqrt(2.0 * kSiliconPermittivity3 / (kBsim3Charge * npeak * 1e6)) * r.sqrtPhi;
  r.xj = p[kPXj];
  r.litl = std::sqrt(3.0 * r.xj * tox);
  r.vbi = vtm0 * std::log(1e20 * npeak / (ni * ni));
  r.cdep0 = std::sqrt(kBsim3Charge * kSiliconPermittivity3 * npeak * 1e6 / 2.0 / r.phi);
  r.ldeb = std::sqrt(kSiliconPermittivity3 * vtm0 / (kBsim3Charge * npeak * 1e6)) / 3.0;
  // The doping factor is 1 at 2e16; at 3.2e17 it is 16 to the power -0.25, or 0.5.
  r.acde = p[kPAcde] * std::pow(npeak / 2e16, -0.25);
  double k1 = p[kPK1], k2 = p[kPK2], vbx = p[kPVbx], vbm = p[kPVbm];
  const bool k1Given = !IsNotGiven(v[kB3K1]), k2Given = !IsNotGiven(v[kB3K2]);
  // With neither K1 nor K2 given, both follow from the doping data; k2 comes first because k1 is
  // computed from it.
  if (!k1Given && !k2Given) {
    // With phi 0.842, 1.7e17 and XT 1.55e-7 this gives about -2.32 V. Forcing both bulk voltages
    // to be non-positive keeps phi - vbx and phi - vbm from falling below phi under the roots.
    if (IsNotGiven(v[kB3Vbx])) vbx = r.phi - 7.7348e-4 * npeak * p[kPXt] * p[kPXt];
    if (vbx > 0.0) vbx = -vbx;
    if (vbm > 0.0) vbm = -vbm;
    const double gamma1 = IsNotGiven(v[kB3Gamma1]) ? 5.753e-12 * std::sqrt(npeak) / cox : p[kPGamma1];
    const double gamma2 = IsNotGiven(v[kB3Gamma2]) ? 5.753e-12 * std::sqrt(p[kPNsub]) / cox : p[kPGamma2];
    const double a = gamma1 - gamma2, b = std::sqrt(r.phi - vbx) - r.sqrtPhi;
    const double c = std::sqrt(r.phi * (r.phi - vbm)) - r.phi;
    k2 = a * b / (2.0 * c + vbm);
    k1 = gamma2 - 2.0 * k2 * std::sqrt(r.phi - vbm);
  } else {
    // Asked once here and captured, so that all warnings of this model appear for its first
    // instance and none for the later ones.
    const bool first = warned.First(&model);
    auto warn = [&](bool condition, MessageId id) {
      if (first && condition) WriteBsim3ModelWarning(id, model);
    };
    if (!k1Given) {
      warn(true, 13680);
      k1 = 0.53;
    } else if (!k2Given) {
      warn(true, 13681);
      k2 = -0.0186;
    }
    // These inputs do not affect K1 and K2 in this branch. VBM still bounds vbsc below, and GAMMA1
    // may already have set the doping.
    warn(!IsNotGiven(v[kB3Nsub]), 13682);
    warn(!IsNotGiven(v[kB3Xt]), 13683);
    warn(!IsNotGiven(v[kB3Vbx]), 13684);
    warn(!IsNotGiven(v[kB3Vbm]), 13685);
    warn(!IsNotGiven(v[kB3Gamma1]), 13686);
    warn(!IsNotGiven(v[kB3Gamma2]), 13687);
  }
  // K1 0.53 and K2 -0.0186 give t = -14.2 and about -182 V, which is limited to -30. K2 of zero
  // takes the other branch, so nothing divides by it.
  if (k2 < 0.0) {
    const double t = 0.5 * k1 / k2;
    r.vbsc = 0.9 * (r.phi - t * t);
    if (r.vbsc > -3.0) r.vbsc = -3.0;
    else if (r.vbsc < -30.0) r.vbsc = -30.0;
  } else {
    r.vbsc = -30.0;
  }
  if (r.vbsc > vbm) r.vbsc = vbm;
  double vfb = p[kPVfb], vth0 = p[kPVth0];
  const bool vth0Given = !IsNotGiven(v[kB3Vth0]);
  // Whichever of VFB and VTH0 is missing is derived from the other; with both missing the flat
  // band is -1. For VTH0 0.7, phi 0.842 and K1 0.53 an n-channel device gets about -0.63 V. The
  // order matters: the second line needs the finished vfb.
  if (IsNotGiven(v[kB3Vfb])) vfb = vth0Given ? pol * vth0 - r.phi - k1 * r.sqrtPhi : -1.0;
  if (!vth0Given) vth0 = pol * (vfb + r.phi + k1 * r.sqrtPhi);
  r.vth0 = pol * vth0;  // in the n-channel sense
  r.vfb = vfb;
  r.k1 = k1;
  r.k1ox = k1 * tox / v[kB3Toxm];
  r.k2ox = k2 * tox / v[kB3Toxm];

  // 9. Junction limits, DIBL terms and the zero-bias flat band.
  r.nvtm = vtm * n;
  r.ijth = v[kB3Ijth];
  // The voltage at which the diode current reaches IJTH: for 1e-14 A, 0.1 A and nvtm 0.02587 V it
  // is about 0.77 V. Without a positive current and IJTH the two limit fields keep their earlier
  // contents.
  if (d.sourceSatCurrent > 0.0 && r.ijth > 0.0) {
    r.vjsm = r.nvtm * std::log(r.ijth / d.sourceSatCurrent + 1.0);
    r.isEvjsm = d.sourceSatCurrent * SafeExp(r.vjsm / r.nvtm);
  }
  if (d.drainSatCurrent > 0.0 && r.ijth > 0.0) {
    r.vjdm = r.nvtm * std::log(r.ijth / d.drainSatCurrent + 1.0);
    r.isEvjdm = d.drainSatCurrent * SafeExp(r.vjdm / r.nvtm);
  }
  const double lt = std::sqrt(kSiliconPermittivity3 / kOxidePermittivity * tox * r.xdep0);
  // Two-term form of the short-channel decay: e = 0.1 gives 0.12, and a long channel tends to 0.
  auto shortChannel = [](double e) { return e + 2.0 * e * e; };
  r.theta0vb0 = shortChannel(SafeExp(-0.5 * p[kPDsub] * s.leff / lt));
  r.thetaRout = p[kPPdiblc1] * shortChannel(SafeExp(-0.5 * p[kPDrout] * s.leff / lt)) + p[kPPdiblc2];
  const double tmp2 = factor1 * std::sqrt(r.xdep0);
  auto limited = [](double x) { return x > -kExpThreshold ? SafeExp(x) : kMinExp; };
  const double ew = shortChannel(limited(-0.5 * p[kPDvt1w] * s.weff * s.leff / tmp2));
  const double el = shortChannel(limited(-0.5 * p[kPDvt1] * s.leff / tmp2));
  const double t5 = r.k1ox * (std::sqrt(1.0 + p[kPNlx] / s.leff) - 1.0) * r.sqrtPhi +
                    (p[kPKt1] + p[kPKt1l] / s.leff) * tr1;
  // The zero-bias threshold with its narrow-width, short-channel, pocket and temperature terms,
  // less phi and the body term, all in the n-channel sense.
  r.vfbzb = pol * vth0 - p[kPDvt0w] * ew * (r.vbi - r.phi) - p[kPDvt0] * el * (r.vbi - r.phi) +
            p[kPK3] * tox * r.phi / (s.weff + p[kPW0]) + t5 - r.phi - k1 * r.sqrtPhi;

  // The rest of the binned values the load reads.
  r.k3 = p[kPK3];
  r.k3b = p[kPK3b];
  r.w0 = p[kPW0];
  r.nlx = p[kPNlx];
  r.kt1 = p[kPKt1];
  r.kt1l = p[kPKt1l];
  r.kt2 = p[kPKt2];
  r.dvt0 = p[kPDvt0];
  r.dvt1 = p[kPDvt1];
  r.dvt2 = p[kPDvt2];
  r.dvt0w = p[kPDvt0w];
  r.dvt1w = p[kPDvt1w];
  r.dvt2w = p[kPDvt2w];
  r.eta0 = p[kPEta0];
  r.etab = p[kPEtab];
  r.vfbcv = p[kPVfbcv];
  r.ngate = p[kPNgate];
  r.nfactor = p[kPNfactor];
  r.cdsc = p[kPCdsc];
  r.cdscb = p[kPCdscb];
  r.cdscd = p[kPCdscd];
  r.cit = p[kPCit];
  r.voff = p[kPVoff];
  r.noff = p[kPNoff];
  r.voffcv = p[kPVoffcv];
  r.dwg = p[kPDwg];
  r.dwb = p[kPDwb];
  r.prwg = p[kPPrwg];
  r.prwb = p[kPPrwb];
  r.a0 = p[kPA0];
  r.ags = p[kPAgs];
  r.b0 = p[kPB0];
  r.b1 = p[kPB1];
  r.keta = p[kPKeta];
  // Already scaled in step 7, while A1 and A2 below may carry corrections from the checks; copying
  // any of them earlier would lose that.
  r.ua = p[kPUa];
  r.ub = p[kPUb];
  r.uc = p[kPUc];
  r.a1 = p[kPA1];
  r.a2 = p[kPA2];
  r.delta = p[kPDelta];
  r.pclm = p[kPPclm];
  r.pdiblb = p[kPPdiblcb];
  r.pvag = p[kPPvag];
  r.pscbe1 = p[kPPscbe1];
  r.pscbe2 = p[kPPscbe2];
  r.alpha0 = p[kPAlpha0];
  r.alpha1 = p[kPAlpha1];
  r.beta0 = p[kPBeta0];
  r.moin = p[kPMoin];
  r.ckappa = p[kPCkappa];
  r.cgdl = p[kPCgdl];
  r.cgsl = p[kPCgsl];
  r.mj = v[kB3Mj];
  r.mjsw = v[kB3Mjsw];
  r.mjswg = v[kB3Mjswg];
  r.tt = v[kB3Tt];

  // Series conductances of one device (the model's values are conductances already, RSH a
  // sheet conductance).
  const double gmax = Temperatures().g_maxConductance;
  // A positive model value, capped at gmax, wins; otherwise the sheet value is divided by the
  // squares, so 0.1 over 2 squares gives 0.05. A result of 0 means neither source supplied a
  // conductance.
  auto series = [&](int slot, double squares) {
    double g = v[slot];
    if (g != 0.0) g = std::min(g, gmax);
    if (g > 0.0) return g;
    if (squares > 0.0 && v[kB3Rsh] > 0.0) return v[kB3Rsh] / squares;
    return 0.0;
  };
  // Zero squares count as one for drain and source and are written back to the device; the gate
  // and bulk counts keep their 0 and then get no sheet conductance.
  if (d.nrd == 0.0) d.nrd = 1.0;
  if (d.nrs == 0.0) d.nrs = 1.0;
  d.drainConductance = series(kB3Rd, d.nrd);
  d.sourceConductance = series(kB3Rs, d.nrs);
  d.gateConductance = series(kB3Rg, d.nrg);
  d.bulkConductance = series(kB3Rb, d.nrb);
  if (v[kB3Rds] != 0.0) v[kB3Rds] = std::min(v[kB3Rds], gmax);
  // Takes the completed record, so a new field must be set above this call.
  PrepareBsim3Constants(r);
  return kMsgOk;
}

}  // namespace

// One WarnedModels serves the whole walk, so model warnings come once per model at each run
// temperature. The first failing instance stops it, and those after it keep their previous values.
MessageId SetUpBsim3Instances(double runTemperature) {
  WarnedModels warned;
  for (Mosfet* d : Devices<Mosfet>(DeviceKind::Mosfet)) {
    if (d->level != kBsim3Level || !d->bsim3 || !d->header.model) continue;
    if (MessageId r = SetUpInstance(*d, runTemperature, warned)) return r;
  }
  return kMsgOk;
}

}  // namespace qv
