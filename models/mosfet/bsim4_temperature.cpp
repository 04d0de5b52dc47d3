// The BSIM4 instance set-up of every temperature update: the model check of each instance,
// the model's temperature values (thermal voltages, junction saturation densities,
// capacitances and potentials at the device temperature), the instance's effective sizes
// and binned parameters, the size values at temperature, the threshold constants, the gate,
// body and diffusion resistances, the junction geometry and the diode limiting values,
// then the instance checks. Every instance's set is computed on its own (no size cache).
// Texts about clamped values go through the message reporter; none is written to a stream.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/report_message.h"
#include "devices/model_records.h"
#include "devices/model_type_lists.h"
#include "models/mosfet/bsim4.h"
#include "models/mosfet/bsim4_check.h"
#include "models/temperature_update.h"
#include "solver/solver_hooks.h"

namespace qv {

namespace {

// Boltzmann's constant over the electron charge in V/K, so at 300.15 K the thermal voltage is
// about 0.02586 V.
constexpr double kBoltzmannOverQ = 8.617087e-5;
constexpr double kEps0 = 8.854214871e-12;
constexpr double kEpsSi = 1.03594e-10;
constexpr double kCharge = 1.0 / 6.241457005723417e18;
// The two limits are e^-34 and e^34, used in place of exponentials whose argument goes beyond the
// threshold.
constexpr double kExpThreshold = 34.0, kMinExp = 1.713908431e-15, kMaxExp = 5.834617425e14;

// The binned parameters: a table parameter P with table rows LP, WP and PP.
struct BinRow {
  // Indices into the parameter table, which also index the model's value array.
  int base, l, w, p;
};
// One slot per table parameter is enough room, as each parameter adds at most one row.
struct BinRows {
  BinRow rows[kBsim4ParameterCount];
  int count = 0;
};

// Built on the first call and shared by all instances afterwards; it depends only on the parameter
// table, never on a model.
const BinRows& BinnedParameters() {
  static const BinRows table = [] {
    BinRows t;
    // The rows sorted by name (the first of a name first, as a search from the top finds
    // it): a search of the whole table for every L, W and P name took 1.2 million string
    // comparisons, 6 % of the instructions of a 17-stage BSIM4 ring's whole run.
    std::vector<std::pair<std::string_view, int>> rows(kBsim4ParameterCount);
    for (int i = 0; i < kBsim4ParameterCount; ++i) rows[static_cast<std::size_t>(i)] = {g_bsim4Parameters[i].name, i};
    std::sort(rows.begin(), rows.end());
    auto find = [&rows](const std::string& name) {
      // Index -1 sorts before every real index, so the search lands on the first row of that name,
      // the one with the lowest index.
      const auto found = std::lower_bound(rows.begin(), rows.end(), std::pair<std::string_view, int>(name, -1));
      return found != rows.end() && found->first == name ? found->second : -1;
    };
    // Parameters before kB4Toxe are never treated as binned, whatever their names.
    for (int i = kB4Toxe; i < kBsim4ParameterCount; ++i) {
      const std::string name = g_bsim4Parameters[i].name;
      const int l = find("L" + name), w = find("W" + name), p = find("P" + name);
      // A parameter with only one or two of the three companion rows is left unbinned.
      if (l >= 0 && w >= 0 && p >= 0) t.rows[t.count++] = {i, l, w, p};
    }
    return t;
  }();
  return table;
}

// 1 / (cosh-like) factor of the short-channel terms: e^x / ((e^x - 1)^2 + 2 e^x MIN_EXP).
double ShortChannelFactor(double x) {
  // Keeps the exponential from overflowing for long channels. The two branches meet here, because
  // e / (e - 1)^2 is close to 1 / (e - 2) for large e.
  if (x >= kExpThreshold) return 1.0 / (kMaxExp - 2.0);
  const double e = std::exp(x), t = e - 1.0;
  // For x = 1 this gives 2.718 / 2.952 = 0.921. At x = 0 the square vanishes and the small second
  // term keeps the result finite, about 2.9e14.
  return e / (t * t + 2.0 * e * kMinExp);
}

// Used only to fill in messages; either string may be empty.
struct Names {
  std::string part, model;
};

// A missing hook, table or valid row leaves the name empty instead of failing, so messages can
// still be made.
Names NamesOf(const Bsim4Mosfet& d) {
  Names n;
  if (Hooks().partName) n.part = std::string(Hooks().partName(&d.header));
  const std::vector<ModelEntry>* table = Temperatures().modelTable;
  const ModelInstance* m = d.header.model;
  if (table && m && m->row >= 0 && static_cast<std::size_t>(m->row) < table->size())
    n.model = (*table)[static_cast<std::size_t>(m->row)].name;
  return n;
}

// The text goes in as an argument of "%s", so a percent sign in it is not read as a format.
void Report(const Bsim4Mosfet& d, const char* text) { ReportMessage("NF", d.header.part, "%s", text); }

// Steps 2 to 6: the model values at the device temperature.
void ModelTemperatureValues(Bsim4Mosfet& d, double tk, double tnomK) {
  ModelInstance& model = *d.header.model;
  double* v = model.working.values.data();
  // The clamped value is written back, so the temperature shift further down starts from 0.1 and
  // not from the given value.
  auto clampPotential = [&](int slot, const char* text) {
    if (v[slot] < 0.1) {
      v[slot] = 0.1;
      Report(d, text);
    }
  };
  clampPotential(kB4Pbs, "Given pbs is less than 0.1. Pbs is set to 0.1.\n");
  clampPotential(kB4Pbsws, "Given pbsws is less than 0.1. Pbsws is set to 0.1.\n");
  clampPotential(kB4Pbswgs, "Given pbswgs is less than 0.1. Pbswgs is set to 0.1.\n");
  clampPotential(kB4Pbd, "Given pbd is less than 0.1. Pbd is set to 0.1.\n");
  clampPotential(kB4Pbswd, "Given pbswd is less than 0.1. Pbswd is set to 0.1.\n");
  clampPotential(kB4Pbswgd, "Given pbswgd is less than 0.1. Pbswgd is set to 0.1.\n");

  // Oxide thicknesses.
  const std::uint8_t* given = model.given.data();
  // With all three given, toxe and toxp stand and dtox only decides the warning. With one
  // thickness given the other follows: toxe 3e-9 and dtox 0.5e-9 give toxp 2.5e-9. In the
  // remaining cases both keep their stored values.
  if (given[kB4Toxe] && given[kB4Toxp] && given[kB4Dtox]) {
    if (v[kB4Toxe] != v[kB4Toxp] + v[kB4Dtox])
      Report(d, "Warning: toxe, toxp and dtox all given and toxe != toxp + dtox; dtox ignored.\n");
  } else if (given[kB4Toxe] && !given[kB4Toxp]) {
    v[kB4Toxp] = v[kB4Toxe] - v[kB4Dtox];
  } else if (!given[kB4Toxe] && given[kB4Toxp]) {
    v[kB4Toxe] = v[kB4Toxp] + v[kB4Dtox];
  }
  // Must follow the thickness step above, which may just have derived toxe or toxp. For a relative
  // permittivity of 3.9 and toxe 3e-9 m this is about 0.0115 F/m^2.
  const double coxe = v[kB4Epsrox] * kEps0 / v[kB4Toxe];
  v[kB4Coxe] = coxe;
  v[kB4Coxp] = v[kB4Epsrox] * kEps0 / v[kB4Toxp];
  // A value that was not given is derived from the overlap length when dlc is given and positive,
  // and from the junction depth otherwise. Both use the coxe computed just above.
  if (!given[kB4Cgdo])
    v[kB4Cgdo] = given[kB4Dlc] && v[kB4Dlc] > 0.0 ? v[kB4Dlc] * coxe - v[kB4Cgdl] : 0.6 * v[kB4Xj] * coxe;
  if (!given[kB4Cgso])
    v[kB4Cgso] = given[kB4Dlc] && v[kB4Dlc] > 0.0 ? v[kB4Dlc] * coxe - v[kB4Cgsl] : 0.6 * v[kB4Xj] * coxe;
  if (!given[kB4Cgbo]) v[kB4Cgbo] = 2.0 * v[kB4Dwc] * coxe;

  const double tRatio = tk / tnomK;
  const double vtm0 = kBoltzmannOverQ * tnomK, vtm = kBoltzmannOverQ * tk;
  v[kB4Vtm0] = vtm0;
  v[kB4Vtm] = vtm;
  // Multiplied later by the square root of the depletion width, this gives the characteristic
  // length of the short-channel terms.
  v[kB4Factor1] = std::sqrt(kEpsSi / (v[kB4Epsrox] * kEps0) * v[kB4Toxe]);
  // The silicon band gap in eV at the nominal temperature, then at the device temperature; at
  // 300.15 K it is about 1.115.
  const double eg0 = 1.16 - 7.02e-4 * tnomK * tnomK / (tnomK + 1108.0);
  const double eg = 1.16 - 7.02e-4 * tk * tk / (tk + 1108.0);
  double sourceFactor = 1.0, drainFactor = 1.0;
  // At the nominal temperature both factors stay exactly 1. Above it the gap shrinks and the
  // thermal voltage grows, so t0 is positive and raises the saturation densities.
  if (tk != tnomK) {
    const double t0 = eg0 / vtm0 - eg / vtm, t1 = std::log(tRatio);
    sourceFactor = std::exp((t0 + v[kB4Xtis] * t1) / v[kB4Njs]);
    drainFactor = std::exp((t0 + v[kB4Xtid] * t1) / v[kB4Njd]);
  }
  // A negative given density ends up as zero, so it cannot subtract from the junction's saturation
  // current.
  auto density = [&](int out, int in, double factor) { v[out] = std::max(v[in] * factor, 0.0); };
  density(kB4SourceJs, kB4Jss, sourceFactor);
  density(kB4SourceJsws, kB4Jsws, sourceFactor);
  density(kB4SourceJswgs, kB4Jswgs, sourceFactor);
  density(kB4DrainJs, kB4Jsd, drainFactor);
  density(kB4DrainJsws, kB4Jswd, drainFactor);
  density(kB4DrainJswgs, kB4Jswgd, drainFactor);

  const double dT = tk - tnomK;
  // Scales a source and drain pair linearly by 1 + t: a coefficient of 0.001 over 100 degrees
  // gives 1.1. Below t = -1 the factor would turn negative, so a positive capacitance is set to
  // zero and reported.
  auto capacitance = [&](int tcSlot, int sSlot, int dSlot, int sOut, int dOut, const char* sText, const char* dText) {
    const double t = v[tcSlot] * dT;
    if (t >= -1.0) {
      v[sOut] = v[sSlot] * (1.0 + t);
      v[dOut] = v[dSlot] * (1.0 + t);
      return;
    }
    if (v[sSlot] > 0.0) {
      v[sOut] = 0.0;
      Report(d, sText);
    }
    if (v[dSlot] > 0.0) {
      v[dOut] = 0.0;
      Report(d, dText);
    }
  };
  capacitance(kB4Tcj, kB4Cjs, kB4Cjd, kB4CjsTemp, kB4CjdTemp,
              "Temperature effect has caused cjs to be negative. Cjs is clamped to zero.\n",
              "Temperature effect has caused cjd to be negative. Cjd is clamped to zero.\n");
  capacitance(kB4Tcjsw, kB4Cjsws, kB4Cjswd, kB4CjswsTemp, kB4CjswdTemp,
              "Temperature effect has caused cjsws to be negative. Cjsws is clamped to zero.\n",
              "Temperature effect has caused cjswd to be negative. Cjswd is clamped to zero.\n");
  capacitance(kB4Tcjswg, kB4Cjswgs, kB4Cjswgd, kB4CjswgsTemp, kB4CjswgdTemp,
              "Temperature effect has caused cjswgs to be negative. Cjswgs is clamped to zero.\n",
              "Temperature effect has caused cjswgd to be negative. Cjswgd is clamped to zero.\n");

  // Lowers the potential linearly and keeps it at 0.01 or more: 0.8 with a coefficient of 0.001
  // over 100 degrees gives 0.7. The atMost flag matters only at exactly 0.01, where the value
  // stays the same but the message is issued.
  auto potential = [&](int out, int in, int tpSlot, bool atMost, const char* text) {
    v[out] = v[in] - v[tpSlot] * dT;
    if (atMost ? v[out] <= 0.01 : v[out] < 0.01) {
      v[out] = 0.01;
      Report(d, text);
    }
  };
  // The source and drain potentials of a pair share one temperature coefficient.
  potential(kB4PhiBs, kB4Pbs, kB4Tpb, false,
            "Temperature effect has caused pbs to be less than 0.01. Pbs is clamped to 0.01.\n");
  potential(kB4PhiBd, kB4Pbd, kB4Tpb, false,
            "Temperature effect has caused pbd to be less than 0.01. Pbd is clamped to 0.01.\n");
  potential(kB4PhiBsws, kB4Pbsws, kB4Tpbsw, true,
            "Temperature effect has caused pbsws to be less than 0.01. Pbsws is clamped to 0.01.\n");
  potential(kB4PhiBswd, kB4Pbswd, kB4Tpbsw, true,
            "Temperature effect has caused pbswd to be less than 0.01. Pbswd is clamped to 0.01.\n");
  potential(kB4PhiBswgs, kB4Pbswgs, kB4Tpbswg, true,
            "Temperature effect has caused pbswgs to be less than 0.01. Pbswgs is clamped to 0.01.\n");
  potential(kB4PhiBswgd, kB4Pbswgd, kB4Tpbswg, true,
            "Temperature effect has caused pbswgd to be less than 0.01. Pbswgd is clamped to 0.01.\n");

  // Linear in the relative temperature rise, so the nominal temperature leaves these three
  // unchanged.
  v[kB4NjtsTemp] = v[kB4Njts] * (1.0 + v[kB4Tnjts] * (tRatio - 1.0));
  v[kB4NjtsswTemp] = v[kB4Njtssw] * (1.0 + v[kB4Tnjtssw] * (tRatio - 1.0));
  v[kB4NjtsswgTemp] = v[kB4Njtsswg] * (1.0 + v[kB4Tnjtsswg] * (tRatio - 1.0));
  // The junction limiting voltage: the thermal voltage at the device temperature.
  v[kB4JunctionVcrit] = vtm * std::log(vtm * 70710678118654.75);
  d.junctionLimitVt = vtm;

  // Diode limits.
  auto reset = [&](int slot, bool when, double value, const char* text) {
    if (!when) return;
    v[slot] = value;
    char line[80];
    std::snprintf(line, sizeof line, text, value);
    Report(d, line);
  };
  const double diomod = v[kB4Diomod];
  reset(kB4Ijthdfwd, v[kB4Ijthdfwd] <= 0.0, 0.1, "Ijthdfwd reset to %g.\n");
  reset(kB4Ijthsfwd, v[kB4Ijthsfwd] <= 0.0, 0.1, "Ijthsfwd reset to %g.\n");
  reset(kB4Ijthdrev, v[kB4Ijthdrev] <= 0.0, 0.1, "Ijthdrev reset to %g.\n");
  reset(kB4Ijthsrev, v[kB4Ijthsrev] <= 0.0, 0.1, "Ijthsrev reset to %g.\n");
  // Zero is refused only with diomod 2, where the reverse limit divides by this value inside a
  // logarithm. With diomod 0 it merely multiplies the breakdown term, so zero may stay.
  reset(kB4Xjbvd, (v[kB4Xjbvd] <= 0.0 && diomod == 2.0) || (v[kB4Xjbvd] < 0.0 && diomod == 0.0), 1.0,
        "Xjbvd reset to %g.\n");
  reset(kB4Bvd, v[kB4Bvd] <= 0.0, 10.0, "BVD reset to %g.\n");
  reset(kB4Xjbvs, (v[kB4Xjbvs] <= 0.0 && diomod == 2.0) || (v[kB4Xjbvs] < 0.0 && diomod == 0.0), 1.0,
        "Xjbvs reset to %g.\n");
  reset(kB4Bvs, v[kB4Bvs] <= 0.0, 10.0, "BVS reset to %g.\n");
}

// Step 7: the effective sizes; false after the message of a size that is not positive.
bool EffectiveSizes(Bsim4Mosfet& d, const Names& names) {
  const double* v = d.header.model->working.values.data();
  Bsim4Size& s = d.size;
  s.l = d.l;
  s.w = d.w;
  s.nf = d.nf;
  // Widths are per finger from here on: 10 um on 4 fingers gives 2.5 um before the offset. Later
  // formulas bring nf back in where they need the whole device.
  const double lnew = d.l + v[kB4Xl], wnew = d.w / d.nf + v[kB4Xw];
  // The size powers are shared by the current and C-V corrections; only the coefficients differ.
  const double ll = std::pow(lnew, v[kB4Lln]), lw = std::pow(wnew, v[kB4Lwn]), lwl = ll * lw;
  const double wl = std::pow(lnew, v[kB4Wln]), ww = std::pow(wnew, v[kB4Wwn]), wwl = wl * ww;
  s.dl = v[kB4Lint] + v[kB4Ll] / ll + v[kB4Lw] / lw + v[kB4Lwl] / lwl;
  s.dlc = v[kB4Dlc] + v[kB4Llc] / ll + v[kB4Lwc] / lw + v[kB4Lwlc] / lwl;
  s.dlcig = v[kB4Dlcig];
  s.dw = v[kB4Wint] + v[kB4Wl] / wl + v[kB4Ww] / ww + v[kB4Wwl] / wwl;
  s.dwc = v[kB4Dwc] + v[kB4Wlc] / wl + v[kB4Wwc] / ww + v[kB4Wwlc] / wwl;
  // Takes the same size-dependent terms as dwc and differs only in its base value.
  s.dwj = v[kB4Dwj] + v[kB4Wlc] / wl + v[kB4Wwc] / ww + v[kB4Wwlc] / wwl;
  // The correction applies at both edges, hence the factor 2: 100 nm with dl = 5 nm leaves 90 nm.
  s.leff = lnew - 2.0 * s.dl;
  s.weff = wnew - 2.0 * s.dw;
  s.leffCV = lnew - 2.0 * s.dlc;
  s.weffCV = wnew - 2.0 * s.dwc;
  s.weffCJ = wnew - 2.0 * s.dwj;
  const struct {
    double value;
    const char* text;
  } sizes[] = {
      {s.leff, "BSIM4: mosfet %s, model %s: Effective channel length <= 0"},
      {s.weff, "BSIM4: mosfet %s, model %s: Effective channel width <= 0"},
      {s.leffCV, "BSIM4: mosfet %s, model %s: Effective channel length for C-V <= 0"},
      {s.weffCV, "BSIM4: mosfet %s, model %s: Effective channel width for C-V <= 0"},
      {s.weffCJ, "BSIM4: mosfet %s, model %s: Effective channel width for S/D junctions <= 0"},
  };
  for (const auto& size : sizes) {
    if (size.value > 0.0) continue;  // NaN sizes fail too
    ReportMessage("NF", d.header.part, size.text, names.part.c_str(), names.model.c_str());
    return false;
  }
  return true;
}

// Step 8: every parameter at the instance's size.
void Binning(Bsim4Mosfet& d) {
  const ModelInstance& model = *d.header.model;
  const double* v = model.working.values.data();
  Bsim4Size& s = d.size;
  std::copy_n(v, kBsim4ParameterCount, s.binned);
  // With BINUNIT 1 the coefficients count in micrometres: a length of 0.1e-6 m then gives invL =
  // 10 instead of 1e7.
  const double unit = v[kB4Binunit] == 1.0 ? 1e-6 : 1.0;
  double invL = unit / s.leff, invW = unit / s.weff, invLW = unit * unit / (s.leff * s.weff);
  // With both reference sizes given, the terms measure the distance from that size, so a device of
  // exactly the reference size gets the base values unchanged.
  if (v[kB4Binflag] > 0.9 && model.given[kB4Lref] && model.given[kB4Wref]) {
    invL -= unit / v[kB4Lref];
    invW -= unit / v[kB4Wref];
    // The difference of the two inverse areas, not the product of the two differences above.
    invLW -= unit * unit / (v[kB4Lref] * v[kB4Wref]);
  }
  const BinRows& rows = BinnedParameters();
  for (int i = 0; i < rows.count; ++i) {
    const BinRow& r = rows.rows[i];
    s.binned[r.base] = v[r.base] + v[r.l] * invL + v[r.w] * invW + v[r.p] * invLW;
  }
  // Added after the loop, which would otherwise overwrite it. The shift falls with the square root
  // of the area: 1e-9 over an area of 1e-14 m^2 adds 0.01.
  s.binned[kB4Vth0] += v[kB4Vth0m] / std::sqrt(s.leff * s.weff);
}

// Steps 9 and 10: the size values at the device temperature and the threshold constants;
// the notes on negative resistances and EU go to the numeric output (report).
void SizeValuesAtTemperature(Bsim4Mosfet& d, double tk, double tnomK, std::string& report) {
  const ModelInstance& model = *d.header.model;
  const double* v = model.working.values.data();
  const std::uint8_t* given = model.given.data();
  Bsim4Size& s = d.size;
  double* p = s.binned;
  const double tRatio = tk / tnomK, delTemp = tk - tnomK, t0 = tRatio - 1.0;
  const double vtm0 = v[kB4Vtm0], coxe = v[kB4Coxe];
  const double eg0 = 1.16 - 7.02e-4 * tnomK * tnomK / (tnomK + 1108.0);
  // The intrinsic carrier density per cm^3 at the nominal temperature. At 300.15 K the exponent is
  // nearly zero and the result is 1.45e10.
  const double ni = 1.45e10 * (tnomK / 300.15) * std::sqrt(tnomK / 300.15) * std::exp(21.5565981 - eg0 / (2.0 * vtm0));

  s.abulkCVfactor = 1.0 + std::pow(p[kB4Clc] / s.leffCV, p[kB4Cle]);
  // The width in micrometres to the power wr, times the fingers, so it already stands for the
  // whole device.
  const double powWeffWr = std::pow(s.weffCJ * 1.0e6, p[kB4Wr]) * d.nf;
  double t1 = 0.0, t2 = 0.0, t3 = 0.0, t4 = 0.0;
  const bool rdsMod = v[kB4Rdsmod] != 0.0;
  // TEMPMOD 0 adds coefficient times T/Tnom - 1, so a coefficient has its parameter's own unit.
  // Other modes multiply by 1 + coefficient times degrees: 0.001 over 100 degrees gives 1.1.
  if (v[kB4Tempmod] == 0.0) {
    p[kB4Ua] += p[kB4Ua1] * t0;
    p[kB4Ub] += p[kB4Ub1] * t0;
    p[kB4Uc] += p[kB4Uc1] * t0;
    s.vsattemp = p[kB4Vsat] - p[kB4At] * t0;
    const double t10 = p[kB4Prt] * t0;
    // Without RDSMOD the four values stay zero, and so do the separate drain and source
    // resistances derived from them.
    if (rdsMod) {
      t1 = p[kB4Rdw] + t10;
      t2 = v[kB4Rdwmin] + t10;
      t3 = p[kB4Rsw] + t10;
      t4 = v[kB4Rswmin] + t10;
    }
    // The factor nf cancels the one inside powWeffWr, leaving a per-finger value: 200 with a width
    // of 1 um, wr 1 and 4 fingers stays 200.
    s.rds0 = (p[kB4Rdsw] + t10) * d.nf / powWeffWr;
    s.rdswmin = (v[kB4Rdswmin] + t10) * d.nf / powWeffWr;
  } else {
    p[kB4Ua] *= 1.0 + p[kB4Ua1] * delTemp;
    p[kB4Ub] *= 1.0 + p[kB4Ub1] * delTemp;
    p[kB4Uc] *= 1.0 + p[kB4Uc1] * delTemp;
    s.vsattemp = p[kB4Vsat] * (1.0 - p[kB4At] * delTemp);
    const double t10 = 1.0 + p[kB4Prt] * delTemp;
    if (rdsMod) {
      t1 = p[kB4Rdw] * t10;
      t2 = v[kB4Rdwmin] * t10;
      t3 = p[kB4Rsw] * t10;
      t4 = v[kB4Rswmin] * t10;
    }
    s.rds0 = p[kB4Rdsw] * t10 * d.nf / powWeffWr;
    s.rdswmin = v[kB4Rdswmin] * t10 * d.nf / powWeffWr;
  }
  // Messages are collected in the report string, and the caller writes them out after all steps.
  auto notNegative = [&](double& x, const char* text) {
    if (x >= 0.0) return;
    x = 0.0;
    report += text;
  };
  notNegative(t1, "Warning: Rdw at current temperature is negative; set to 0.\n");
  notNegative(t2, "Warning: Rdwmin at current temperature is negative; set to 0.\n");
  notNegative(t3, "Warning: Rsw at current temperature is negative; set to 0.\n");
  notNegative(t4, "Warning: Rswmin at current temperature is negative; set to 0.\n");
  // Unlike rds0 these keep the division by nf, so they hold for all fingers in parallel: 100 with
  // a width of 1 um, wr 1 and 4 fingers gives 25.
  s.rd0 = t1 / powWeffWr;
  s.rdwmin = t2 / powWeffWr;
  s.rs0 = t3 / powWeffWr;
  s.rswmin = t4 / powWeffWr;

  // A mobility above 1 is taken to be in cm^2/(V s) and converted to m^2/(V s): 670 becomes 0.067.
  // Only the instance's copy changes.
  if (p[kB4U0] > 1.0) p[kB4U0] *= 1.0e-4;
  s.u0temp = p[kB4U0] * std::pow(tRatio, p[kB4Ute]);
  if (p[kB4Eu] < 0.0) {
    p[kB4Eu] = 0.0;
    report += "Warning: eu has been negative; reset to 0.0.\n";
  }
  s.tfactor = 0.0;
  s.lc = 0.0;
  // Both stay zero unless vtl is given and positive. With xn = 3, leff = 100 nm and lc = 5 nm, r
  // is 100 / 305 = 0.328 and tfactor 0.506.
  if (given[kB4Vtl] && v[kB4Vtl] > 0.0) {
    s.lc = std::max(v[kB4Lc], 0.0);
    const double r = s.leff / (p[kB4Xn] * s.leff + s.lc);
    s.tfactor = (1.0 - r) / (1.0 + r);
  }
  // The drain and source overlaps are for one finger, with the fringe capacitance added, while
  // cgbo below already counts all fingers.
  s.cgdo = (v[kB4Cgdo] + p[kB4Cf]) * s.weffCV;
  s.cgso = (v[kB4Cgso] + p[kB4Cf]) * s.weffCV;
  s.cgbo = v[kB4Cgbo] * s.leffCV * d.nf;

  // Inverts, to within about 0.3 %, the square-root relation that derives gamma1 from ndep further
  // down. It must come before phi and the depletion width, which read ndep.
  if (!given[kB4Ndep] && given[kB4Gamma1]) {
    const double g = p[kB4Gamma1] * coxe;
    p[kB4Ndep] = 3.01248e22 * g * g;
  }
  // With ndep = 1.7e17, phin = 0 and a nominal 300.15 K this is 0.421 + 0.4 = 0.821 V.
  s.phi = vtm0 * std::log(p[kB4Ndep] / ni) + p[kB4Phin] + 0.4;
  s.sqrtPhi = std::sqrt(s.phi);
  s.phis3 = s.sqrtPhi * s.phi;
  // The factor 1e6 turns the doping from per cm^3 into per m^3. The values of the example above
  // give a width of about 79 nm.
  s.xdep0 = std::sqrt(2.0 * kEpsSi / (kCharge * p[kB4Ndep] * 1.0e6)) * s.sqrtPhi;
  s.sqrtXdep0 = std::sqrt(s.xdep0);
  s.litl = std::sqrt(3.0 * p[kB4Xj] * v[kB4Toxe]);
  s.vbi = vtm0 * std::log(p[kB4Nsd] * p[kB4Ndep] / (ni * ni));
  // A gate doping of zero has no logarithm, so the term is dropped.
  s.vfbsd = p[kB4Ngate] > 0.0 ? vtm0 * std::log(p[kB4Ngate] / p[kB4Nsd]) : 0.0;
  s.cdep0 = std::sqrt(kCharge * kEpsSi * p[kB4Ndep] * 1.0e6 / 2.0 / s.phi);

  const double toxe = v[kB4Toxe], poxedge = p[kB4Poxedge];
  // A power written as exp and log: (toxref / toxe)^ntox over toxe squared. The edge value does
  // the same with the thickness scaled by poxedge.
  s.toxRatio = std::exp(p[kB4Ntox] * std::log(v[kB4Toxref] / toxe)) / (toxe * toxe);
  s.toxRatioEdge =
      std::exp(p[kB4Ntox] * std::log(v[kB4Toxref] / (toxe * poxedge))) / (toxe * toxe * poxedge * poxedge);
  const bool nmos = v[kB4Polarity] == 1.0;
  const double aechvb = nmos ? 4.97232e-7 : 3.42537e-7, bechvb = nmos ? 7.45669e11 : 1.16645e12;
  s.aechvbEdge = aechvb * s.weff * s.dlcig * s.toxRatioEdge;
  s.bechvbEdge = -bechvb * toxe * poxedge;
  s.aechvb = aechvb * s.weff * s.leff * s.toxRatio;
  s.bechvb = -bechvb * toxe;
  // The arctangent keeps the result between 0 and 1 for any minv; minv = 0 gives 0.5.
  s.mstar = 0.5 + std::atan(p[kB4Minv]) / std::numbers::pi;
  s.voffcbn = p[kB4Voff] + v[kB4Voffl] / s.leff;
  s.ldeb = std::sqrt(kEpsSi * vtm0 / (kCharge * p[kB4Ndep] * 1.0e6)) / 3.0;
  s.acde = p[kB4Acde] * std::pow(p[kB4Ndep] / 2.0e16, -0.25);

  // Giving either coefficient selects this branch: the missing one gets a fixed default and the
  // doping-based inputs are only reported as ignored. With neither given, both are derived from
  // the two gammas.
  if (given[kB4K1] || given[kB4K2]) {
    if (!given[kB4K1]) {
      Report(d, "Warning: k1 should be specified with k2.\n");
      p[kB4K1] = 0.53;
    }
    if (!given[kB4K2]) {
      Report(d, "Warning: k2 should be specified with k1.\n");
      p[kB4K2] = -0.0186;
    }
    if (given[kB4Nsub]) Report(d, "Warning: nsub is ignored because k1 or k2 is given.\n");
    if (given[kB4Xt]) Report(d, "Warning: xt is ignored because k1 or k2 is given.\n");
    if (given[kB4Vbx]) Report(d, "Warning: vbx is ignored because k1 or k2 is given.\n");
    if (given[kB4Gamma1]) Report(d, "Warning: gamma1 is ignored because k1 or k2 is given.\n");
    if (given[kB4Gamma2]) Report(d, "Warning: gamma2 is ignored because k1 or k2 is given.\n");
  } else {
    if (!given[kB4Vbx]) p[kB4Vbx] = s.phi - 7.7348e-4 * p[kB4Ndep] * p[kB4Xt] * p[kB4Xt];
    // Body biases are held as zero or negative whatever sign was entered, which keeps the
    // differences from phi under the square roots below from shrinking.
    if (p[kB4Vbx] > 0.0) p[kB4Vbx] = -p[kB4Vbx];
    if (p[kB4Vbm] > 0.0) p[kB4Vbm] = -p[kB4Vbm];
    if (!given[kB4Gamma1]) p[kB4Gamma1] = 5.753e-12 * std::sqrt(p[kB4Ndep]) / coxe;
    if (!given[kB4Gamma2]) p[kB4Gamma2] = 5.753e-12 * std::sqrt(p[kB4Nsub]) / coxe;
    const double g = p[kB4Gamma1] - p[kB4Gamma2];
    const double a = std::sqrt(s.phi - p[kB4Vbx]) - s.sqrtPhi;
    const double b = std::sqrt(s.phi * (s.phi - p[kB4Vbm])) - s.phi;
    // k2 must come first because k1 is computed from it. Equal gammas, meaning uniform doping,
    // give k2 = 0 and k1 = gamma2.
    p[kB4K2] = g * a / (2.0 * b + p[kB4Vbm]);
    p[kB4K1] = p[kB4Gamma2] - 2.0 * p[kB4K2] * std::sqrt(s.phi - p[kB4Vbm]);
  }
  s.k1 = p[kB4K1];
  s.k2 = p[kB4K2];
  // Only a negative k2 gives a bias limit of its own, held between -30 and -3. For k1 = 0.5, k2 =
  // -0.1 and phi = 0.82, r is -2.5 and the limit 0.9 * (0.82 - 6.25) = -4.89.
  if (s.k2 < 0.0) {
    const double r = 0.5 * s.k1 / s.k2;
    s.vbsc = std::clamp(0.9 * (s.phi - r * r), -30.0, -3.0);
  } else {
    s.vbsc = -30.0;
  }
  // A vbm below the limit found above wins, so vbsc never lies above vbm.
  s.vbsc = std::min(s.vbsc, p[kB4Vbm]);

  const double type = v[kB4Polarity];
  // The flat-band voltage is settled first, since the threshold below may be derived from it. With
  // vth0 = 0.7, phi = 0.821 and k1 = 0.53 on an n-channel device it is 0.7 - 0.821 - 0.480 =
  // -0.601. When both are given, neither is adjusted to the other.
  if (!given[kB4Vfb])
    p[kB4Vfb] = given[kB4Vth0] ? type * p[kB4Vth0] - s.phi - s.k1 * s.sqrtPhi : -1.0;
  if (!given[kB4Vth0]) p[kB4Vth0] = type * (p[kB4Vfb] + s.phi + s.k1 * s.sqrtPhi);
  s.vfb = p[kB4Vfb];
  s.vth0 = p[kB4Vth0];
  // Rescales the body coefficients from the thickness toxm to the actual one; equal thicknesses
  // leave them unchanged.
  s.k1ox = s.k1 * toxe / v[kB4Toxm];
  s.k2ox = s.k2 * toxe / v[kB4Toxm];

  // Equals k1 * sqrtPhi when threshold and flat band are consistent. A negative value would make
  // the two limits below negative, so they stop at zero.
  const double over = type * s.vth0 - s.vfb - s.phi;
  s.vtfbphi1 = std::max(nmos ? 2.0 * over : 2.5 * over, 0.0);
  s.vtfbphi2 = std::max(4.0 * over, 0.0);

  const double lt = std::sqrt(kEpsSi / (v[kB4Epsrox] * kEps0) * toxe * s.xdep0);
  s.theta0vb0 = ShortChannelFactor(p[kB4Dsub] * s.leff / lt);
  s.thetaRout = p[kB4Pdiblc1] * ShortChannelFactor(p[kB4Drout] * s.leff / lt) + p[kB4Pdiblc2];

  // tmp2 is the same length as lt above, put together from factor1 and the stored root of the
  // depletion width.
  const double tmp1 = s.vbi - s.phi, tmp2 = v[kB4Factor1] * s.sqrtXdep0;
  const double narrow = p[kB4Dvt0w] * ShortChannelFactor(p[kB4Dvt1w] * s.weff * s.leff / tmp2) * tmp1;
  const double shortChannel = p[kB4Dvt0] * ShortChannelFactor(p[kB4Dvt1] * s.leff / tmp2) * tmp1;
  const double width = toxe * s.phi / (s.weff + p[kB4W0]);
  const double lpe = std::sqrt(1.0 + p[kB4Lpe0] / s.leff);
  const double kt = (p[kB4Kt1] + p[kB4Kt1l] / s.leff) * (tRatio - 1.0);
  // With lpe0 = 0 the root is 1 and only the temperature shift kt remains.
  const double body = s.k1ox * (lpe - 1.0) * s.sqrtPhi + kt;
  // The zero-bias threshold with its narrow-width, short-channel, doping and temperature shifts,
  // less phi and the body term. It uses the threshold settled above and so has to come last.
  s.vfbzb = type * s.vth0 - narrow - shortChannel + p[kB4K3] * width + body - s.phi - s.k1 * s.sqrtPhi;
}

// Step 11: body, gate and diffusion resistances and the junction geometry.
void Parasitics(Bsim4Mosfet& d) {
  const double* v = d.header.model->working.values.data();
  Bsim4Size& s = d.size;
  // Below a milliohm a fixed 1e3 S is used, which also covers zero. Otherwise 50 ohm gives 0.02 S
  // plus gbmin.
  auto bodyConductance = [&](double r) { return r < 1e-3 ? 1e3 : v[kB4Gbmin] + 1.0 / r; };
  // Without the body network the five conductances are not written.
  if (d.rbodyMod != 0) {
    s.grbpb = bodyConductance(d.rbpb);
    s.grbpd = bodyConductance(d.rbpd);
    s.grbps = bodyConductance(d.rbps);
    s.grbdb = bodyConductance(d.rbdb);
    s.grbsb = bodyConductance(d.rbsb);
  }
  const double lnew = d.l + v[kB4Xl];
  const double ngcon = v[kB4Ngcon];
  // Contacts at ngcon ends shorten the current path and also act in parallel, so ngcon appears
  // twice. For rshg = 10, a width of 3 um, one contact, 2 fingers, 0.1 um length and no offsets
  // the result is 10 * 1 / 0.2 = 50 ohm.
  const double rgate = v[kB4Rshg] * (v[kB4Xgw] + s.weffCJ / (3.0 * ngcon)) / (ngcon * d.nf * (lnew - v[kB4Xgl]));
  if (rgate > 0.0) {
    s.grgeltd = 1.0 / rgate;
  } else {
    // The fallback is stored in every gate mode, but the warning appears only when a gate
    // resistance is in use.
    s.grgeltd = 1.0e3;
    if (d.rgateMod != 0) Report(d, "Warning: The gate conductance reset to 1.0e3 mho.\n");
  }

  const double dmcg = v[kB4Dmcg] - v[kB4Dmcgt], dmdg = v[kB4Dmdg] - v[kB4Dmcgt];
  double ps = 0.0, pd = 0.0, as = 0.0, ad = 0.0;
  // All four values are computed from the layout, but each is used only where the instance does
  // not give its own.
  Bsim4JunctionGeometry(MinFlag(d), d.nf, d.geoMod, s.weffCJ, dmcg, v[kB4Dmci], dmdg, &ps, &pd, &as, &ad);
  const bool perimeterIncludesGate = v[kB4Permod] != 0.0;
  // With PERMOD on, a given perimeter includes the gate edge, which is taken off here: 10 um with
  // 2 fingers of 1 um leaves 8 um. The computed perimeter is used as it is.
  s.pseff = d.psGiven ? (perimeterIncludesGate ? d.ps - s.weffCJ * d.nf : d.ps) : ps;
  s.pdeff = d.pdGiven ? (perimeterIncludesGate ? d.pd - s.weffCJ * d.nf : d.pd) : pd;
  s.aseff = d.asGiven ? d.as : as;
  s.adeff = d.adGiven ? d.ad : ad;

  // Zero means there is no resistor because the inner node is the outer node. A separate inner
  // node always gets a conductance, 1000 S when the resistance is not positive, so that it stays
  // connected. Given squares take precedence over the geometry; side is 1 for the source and 0 for
  // the drain.
  auto series = [&](bool ownNode, bool squaresGiven, double squares, int side) {
    if (!ownNode) return 0.0;
    double r = 0.0;
    if (squaresGiven) r = v[kB4Rsh] * squares;
    else if (d.rgeoMod >= 1)
      r = Bsim4RdseffGeo(d.header.part, d.nf, d.geoMod, d.rgeoMod, MinFlag(d), s.weffCJ, v[kB4Rsh], dmcg, v[kB4Dmci],
                         dmdg, side);
    return r > 0.0 ? 1.0 / r : 1000.0;
  };
  d.sourceConductance = series(d.sourceNodePrime != d.sourceNode, d.nrsGiven, d.nrs, 1);
  d.drainConductance = series(d.drainNodePrime != d.drainNode, d.nrdGiven, d.nrd, 0);
}

// The saturation current and limiting values of one junction.
struct JunctionLimits {
  // The caller zeroes this first, so whatever a diode mode does not compute stays zero.
  double satCurrent, xExpBV, vjmFwd, ivjmFwd, slpFwd, vjmRev, ivjmRev, slpRev;
};

void JunctionLimitValues(const Bsim4Mosfet& d, double nvtm, double area, double perimeter, double js, double jsws,
                         double jswgs, double bv, double xjbv, double ijthFwd, double ijthRev, bool source,
                         JunctionLimits& j) {
  const double* v = d.header.model->working.values.data();
  // A junction with neither area nor perimeter still gets a small current. Otherwise the bottom,
  // side-wall and gate-edge parts add up, the last over all fingers.
  j.satCurrent = area <= 0.0 && perimeter <= 0.0
                     ? 1.0e-14
                     : area * js + perimeter * jsws + d.size.weffCJ * d.nf * jswgs;
  // The limits below divide by this current, so without one they are left at zero.
  if (!(j.satCurrent > 0.0)) return;
  const int diomod = static_cast<int>(v[kB4Diomod]);
  switch (diomod) {
    case 0:
      // For bv = 10 and nvtm = 0.026 the ratio is about 385, so the fixed e^-34 replaces an
      // exponential that would be vanishingly small.
      j.xExpBV = bv / nvtm > kExpThreshold ? xjbv * kMinExp : xjbv * std::exp(-bv / nvtm);
      break;
    case 1:
      // This mode has no breakdown term, hence the zero as last argument.
      j.vjmFwd = Bsim4DiodeLimitVoltage(nvtm, ijthFwd, j.satCurrent, 0.0);
      j.ivjmFwd = j.satCurrent * std::exp(j.vjmFwd / nvtm);
      break;
    case 2: {
      j.xExpBV = bv / nvtm > kExpThreshold ? xjbv * kMinExp : xjbv * std::exp(-bv / nvtm);
      j.vjmFwd = Bsim4DiodeLimitVoltage(nvtm, ijthFwd, j.satCurrent, j.xExpBV);
      const double e = std::exp(j.vjmFwd / nvtm);
      j.ivjmFwd = j.satCurrent * (e - j.xExpBV / e + j.xExpBV - 1.0);
      // The derivative of the current above with respect to voltage, so a linear extension from
      // the limit point continues with the same slope.
      j.slpFwd = j.satCurrent * (e + j.xExpBV / e) / nvtm;
      double ratio = ijthRev / j.satCurrent;
      // A limit current below the saturation current would make the logarithm's argument negative,
      // so ten times the saturation current is used instead.
      if (ratio < 1.0) {
        ratio = 10.0;
        ReportMessage("NF", d.header.part, "%s",
                      source ? "Warning: ijthsrev too small and set to 10 times IsbSat.\n"
                             : "Warning: ijthdrev too small and set to 10 times IdbSat.\n");
      }
      // Solves 1 + xjbv * exp(-(bv + v) / nvtm) = ratio for v. Put back in, t equals ratio - 1, so
      // ivjmRev comes out as the saturation current times ratio; slpRev is its derivative.
      j.vjmRev = -bv - nvtm * std::log((ratio - 1.0) / xjbv);
      const double t = xjbv * std::exp(-(bv + j.vjmRev) / nvtm);
      j.ivjmRev = j.satCurrent * (1.0 + t);
      j.slpRev = -j.satCurrent * t / nvtm;
      break;
    }
    default:
      // An unknown mode is reported but does not stop the set-up; only the saturation current is
      // then filled.
      ReportMessage("NF", d.header.part, "Specified dioMod = %d not matched\n", diomod);
  }
}

// Step 12: both junctions and the trap-assisted reverse saturation currents.
void Junctions(Bsim4Mosfet& d, double tk, double tnomK) {
  const double* v = d.header.model->working.values.data();
  Bsim4Size& s = d.size;
  // Zeroed because each diode mode fills only part of the structure, and everything is copied
  // below.
  JunctionLimits js{}, jd{};
  JunctionLimitValues(d, v[kB4Vtm] * v[kB4Njs], s.aseff, s.pseff, v[kB4SourceJs], v[kB4SourceJsws],
                      v[kB4SourceJswgs], v[kB4Bvs], v[kB4Xjbvs], v[kB4Ijthsfwd], v[kB4Ijthsrev], true, js);
  JunctionLimitValues(d, v[kB4Vtm] * v[kB4Njd], s.adeff, s.pdeff, v[kB4DrainJs], v[kB4DrainJsws],
                      v[kB4DrainJswgs], v[kB4Bvd], v[kB4Xjbvd], v[kB4Ijthdfwd], v[kB4Ijthdrev], false, jd);
  s.sourceSatCurrent = js.satCurrent;
  s.xExpBVS = js.xExpBV;
  s.vjsmFwd = js.vjmFwd;
  s.ivjsmFwd = js.ivjmFwd;
  s.sslpFwd = js.slpFwd;
  s.vjsmRev = js.vjmRev;
  s.ivjsmRev = js.ivjmRev;
  s.sslpRev = js.slpRev;
  s.drainSatCurrent = jd.satCurrent;
  s.xExpBVD = jd.xExpBV;
  s.vjdmFwd = jd.vjmFwd;
  s.ivjdmFwd = jd.ivjmFwd;
  s.dslpFwd = jd.slpFwd;
  s.vjdmRev = jd.vjmRev;
  s.ivjdmRev = jd.ivjmRev;
  s.dslpRev = jd.slpRev;

  const double eg0 = 1.16 - 7.02e-4 * tnomK * tnomK / (tnomK + 1108.0);
  // Zero at the nominal temperature, so all six factors are then 1. The cap in the next line keeps
  // a factor from exceeding e^34.
  const double t7 = eg0 / v[kB4Vtm] * (tk / tnomK - 1.0);
  auto factor = [&](int slot) { return std::exp(std::min(v[slot] * t7, kExpThreshold)); };
  // Bottom parts scale with area, side-wall parts with perimeter and gate-edge parts with the
  // width of all fingers, so the geometry from Parasitics must already be in place.
  s.sjctTempRevSatCur = factor(kB4Xtss) * s.aseff * v[kB4Jtss];
  s.djctTempRevSatCur = factor(kB4Xtsd) * s.adeff * v[kB4Jtsd];
  s.sswTempRevSatCur = factor(kB4Xtssws) * s.pseff * v[kB4Jtssws];
  s.dswTempRevSatCur = factor(kB4Xtsswd) * s.pdeff * v[kB4Jtsswd];
  s.sswgTempRevSatCur = factor(kB4Xtsswgs) * s.weffCJ * d.nf * v[kB4Jtsswgs];
  s.dswgTempRevSatCur = factor(kB4Xtsswgd) * s.weffCJ * d.nf * v[kB4Jtsswgd];
}

}  // namespace

// The steps depend on one another in this order: model values, sizes, binning, temperature,
// parasitics, junctions. It can be repeated for a new temperature because Binning refreshes the
// instance's parameters.
MessageId SetUpBsim4Instance(Bsim4Mosfet& d, double runTemperature) {
  ModelInstance& model = *d.header.model;
  double* v = model.working.values.data();
  double deviceTemperature = runTemperature;
  DeviceTemperatureDelta(model, kB4TMeasured, runTemperature, &deviceTemperature);
  v[kB4DeviceTemperature] = deviceTemperature;
  // Both temperatures are stored in degrees Celsius, and the steps below take kelvin.
  const double tk = deviceTemperature + 273.15, tnomK = v[kB4TMeasured] + 273.15;
  const Names names = NamesOf(d);
  // What the load kept of its last computation belongs to the old sizes and temperature.
  d.bulk.valid = d.junctionCharge[0].valid = d.junctionCharge[1].valid = 0;
  d.evaluated = 0;
  ModelTemperatureValues(d, tk, tnomK);
  // The size message has already gone out, so this code only tells the caller to stop.
  if (!EffectiveSizes(d, names)) return kMsgAlreadyReported;
  Binning(d);
  std::string report;
  SizeValuesAtTemperature(d, tk, tnomK, report);
  Parasitics(d);
  Junctions(d, tk, tnomK);
  WriteBsim4NumericOutputText(report);
  // The checks come last because they are made on the finished instance.
  return CheckBsim4Instance(d, names.part, names.model);
}

// One check context is shared by the whole pass. Instances without a model are skipped, and the
// first failure ends the pass, leaving later instances with the values they had.
MessageId SetUpBsim4Instances(double runTemperature) {
  Bsim4CheckContext context;
  context.nominalTemperature = Temperatures().nominalTemperature;
  for (Bsim4Mosfet* d : Devices<Bsim4Mosfet>(DeviceKind::Bsim4Mosfet)) {
    if (!d->header.model) continue;
    // Runs ahead of the instance's own set-up, which reads the model's values and writes into
    // them.
    CheckBsim4Model(*d, 0, context);
    if (MessageId r = SetUpBsim4Instance(*d, runTemperature)) return r;
  }
  return kMsgOk;
}

}  // namespace qv
