// The BSIM4 4.4.0 defaults of the parameters a model does not give: plain values, the
// values that depend on the polarity or on MOBMOD, the oxide fringing capacitance, and the
// parameters that copy another one (applied after the plain values, in dependency order).
#include <cmath>
#include <numbers>

#include "devices/model_records.h"
#include "models/mosfet/bsim4_check.h"

namespace qv {

namespace {

// One slot and the literal it takes when the model gives nothing. No row reads another slot, so
// the order of the rows in the table has no effect.
struct PlainDefault {
  Bsim4Slot slot;
  double value;
};

// Lengths are in metres, so the TOXE default of 3.0e-9 is 3 nm. A slot with no row here or in the
// later steps keeps what the working values already held. That matters for LCKAPPAS, WCKAPPAS and
// PCKAPPAS, which have no row but are sources in the copy table.
constexpr PlainDefault kPlain[] = {
    {kB4Toxe, 3.0e-9}, {kB4Dtox, 0.0}, {kB4Epsrox, 3.9}, {kB4Cdsc, 2.4e-4}, {kB4Cdscb, 0.0}, {kB4Cdscd, 0.0},
    {kB4Cit, 0.0}, {kB4Nfactor, 1.0}, {kB4Xj, 1.5e-7}, {kB4Vsat, 8.0e4}, {kB4At, 3.3e4}, {kB4A0, 1.0},
    {kB4Ags, 0.0}, {kB4A1, 0.0}, {kB4A2, 1.0}, {kB4Keta, -0.047}, {kB4Nsub, 6.0e16}, {kB4Ndep, 1.7e17},
    {kB4Nsd, 1.0e20}, {kB4Phin, 0.0}, {kB4Ngate, 0.0}, {kB4Vbm, -3.0}, {kB4Xt, 1.55e-7}, {kB4Kt1, -0.11},
    {kB4Kt1l, 0.0}, {kB4Kt2, 0.022}, {kB4K3, 80.0}, {kB4K3b, 0.0}, {kB4W0, 2.5e-6}, {kB4Lpe0, 1.74e-7},
    {kB4Lpeb, 0.0}, {kB4Dvtp0, 0.0}, {kB4Dvtp1, 0.0}, {kB4Dvt0, 2.2}, {kB4Dvt1, 0.53}, {kB4Dvt2, -0.032},
    {kB4Dvt0w, 0.0}, {kB4Dvt1w, 5.3e6}, {kB4Dvt2w, -0.032}, {kB4Drout, 0.56}, {kB4Ua1, 1.0e-9},
    {kB4Ub, 1.0e-19}, {kB4Ub1, -1.0e-18}, {kB4Ute, -1.5}, {kB4Voff, -0.08}, {kB4Minv, 0.0}, {kB4Voffl, 0.0},
    {kB4Delta, 0.01}, {kB4Rdsw, 200.0}, {kB4Rdswmin, 0.0}, {kB4Rdwmin, 0.0}, {kB4Rswmin, 0.0},
    {kB4Rsw, 100.0}, {kB4Rdw, 100.0}, {kB4Prwg, 1.0}, {kB4Prwb, 0.0}, {kB4Prt, 0.0}, {kB4Eta0, 0.08},
    {kB4Etab, -0.07}, {kB4Pclm, 1.3}, {kB4Pdiblc1, 0.39}, {kB4Pdiblc2, 0.0086}, {kB4Pdiblcb, 0.0},
    {kB4Fprout, 0.0}, {kB4Pdits, 0.0}, {kB4Pditsd, 0.0}, {kB4Pditsl, 0.0}, {kB4Pscbe1, 4.24e8},
    {kB4Pscbe2, 1.0e-5}, {kB4Pvag, 0.0}, {kB4Wr, 1.0}, {kB4Dwg, 0.0}, {kB4Dwb, 0.0}, {kB4B0, 0.0},
    {kB4B1, 0.0}, {kB4Alpha0, 0.0}, {kB4Alpha1, 0.0}, {kB4Beta0, 30.0}, {kB4Agidl, 0.0}, {kB4Bgidl, 2.3e9},
    {kB4Cgidl, 0.5}, {kB4Egidl, 0.8}, {kB4Aigbacc, 1.36e-2}, {kB4Bigbacc, 1.71e-3}, {kB4Cigbacc, 0.075},
    {kB4Aigbinv, 1.11e-2}, {kB4Bigbinv, 9.49e-4}, {kB4Cigbinv, 0.006}, {kB4Nigc, 1.0}, {kB4Nigbacc, 1.0},
    {kB4Nigbinv, 3.0}, {kB4Ntox, 1.0}, {kB4Eigbinv, 1.1}, {kB4Pigcd, 1.0}, {kB4Poxedge, 1.0},
    {kB4Toxref, 3.0e-9}, {kB4Ijthsfwd, 0.1}, {kB4Ijthsrev, 0.1}, {kB4Xjbvs, 1.0}, {kB4Bvs, 10.0},
    {kB4Xrcrg1, 12.0}, {kB4Xrcrg2, 1.0}, {kB4Gbmin, 1.0e-12}, {kB4Rbdb, 50.0}, {kB4Rbsb, 50.0},
    {kB4Rbpb, 50.0}, {kB4Rbps, 50.0}, {kB4Rbpd, 50.0}, {kB4Tnoia, 1.5}, {kB4Tnoib, 3.5}, {kB4Ntnoi, 1.0},
    {kB4Cgsl, 0.0}, {kB4Cgdl, 0.0}, {kB4Ckappas, 0.6}, {kB4Vfbcv, -1.0}, {kB4Clc, 1.0e-7}, {kB4Cle, 0.6},
    {kB4Xw, 0.0}, {kB4Xl, 0.0}, {kB4Noff, 1.0}, {kB4Voffcv, 0.0}, {kB4Acde, 1.0}, {kB4Moin, 15.0},
    {kB4Tcj, 0.0}, {kB4Tcjsw, 0.0}, {kB4Tcjswg, 0.0}, {kB4Tpb, 0.0}, {kB4Tpbsw, 0.0}, {kB4Tpbswg, 0.0},
    {kB4Dmcg, 0.0}, {kB4Dmdg, 0.0}, {kB4Dmcgt, 0.0}, {kB4Xgw, 0.0}, {kB4Xgl, 0.0}, {kB4Rshg, 0.1},
    {kB4Ngcon, 1.0}, {kB4Xpart, 0.0}, {kB4Af, 1.0}, {kB4Kf, 0.0}, {kB4Rsh, 0.0}, {kB4Jss, 1.0e-4},
    {kB4Jsws, 0.0}, {kB4Jswgs, 0.0}, {kB4Pbs, 1.0}, {kB4Mjs, 0.5}, {kB4Mjsws, 0.33}, {kB4Pbsws, 1.0},
    {kB4Cjs, 5.0e-4}, {kB4Cjsws, 5.0e-10}, {kB4Njs, 1.0}, {kB4Xtis, 3.0}, {kB4Lint, 0.0}, {kB4Ll, 0.0},
    {kB4Lln, 1.0}, {kB4Lw, 0.0}, {kB4Lwn, 1.0}, {kB4Lwl, 0.0}, {kB4Lmin, 0.0}, {kB4Lmax, 1.0},
    {kB4Wint, 0.0}, {kB4Wl, 0.0}, {kB4Wln, 1.0}, {kB4Ww, 0.0}, {kB4Wwn, 1.0}, {kB4Wwl, 0.0},
    {kB4Wmin, 0.0}, {kB4Wmax, 1.0}, {kB4Noic, 8.75}, {kB4Em, 4.1e7}, {kB4Ef, 1.0}, {kB4Binflag, 0.0},
    {kB4Vth0m, 0.0}, {kB4Rnoia, 0.577}, {kB4Rnoib, 0.5164}, {kB4Lintnoi, 0.0}, {kB4Vtl, 2.0e5},
    {kB4Xn, 3.0}, {kB4Lc, 5.0e-9}, {kB4Saref, 1.0e-6}, {kB4Sbref, 1.0e-6}, {kB4Wlod, 0.0}, {kB4Ku0, 0.0},
    {kB4Tku0, 0.0}, {kB4Kvsat, 0.0}, {kB4Llodku0, 0.0}, {kB4Wlodku0, 0.0}, {kB4Kvth0, 0.0},
    {kB4Llodvth, 0.0}, {kB4Wlodvth, 0.0}, {kB4Stk2, 0.0}, {kB4Lodk2, 1.0}, {kB4Steta0, 0.0},
    {kB4Lodeta0, 1.0}, {kB4Vfbsdoff, 0.0}, {kB4Jtss, 0.0}, {kB4Jtssws, 0.0}, {kB4Jtsswgs, 0.0},
    {kB4Njts, 20.0}, {kB4Njtssw, 20.0}, {kB4Njtsswg, 20.0}, {kB4Xtss, 0.02}, {kB4Xtssws, 0.02},
    {kB4Xtsswgs, 0.02}, {kB4Vtss, 10.0}, {kB4Vtssws, 10.0}, {kB4Vtsswgs, 10.0}, {kB4Tnjts, 0.0},
    {kB4Tnjtssw, 0.0}, {kB4Tnjtsswg, 0.0},
};

// Values that differ for NMOS and PMOS models.
struct PolarityDefault {
  // The slot is filled from one of the two columns, picked by the polarity that was set before the
  // defaults are applied.
  Bsim4Slot slot;
  double nmos, pmos;
};
// The signs are part of the value: VTH0 becomes 0.7 for an NMOS model and -0.7 for a PMOS model.
// Several rows differ in size alone, such as U0 with 0.067 against 0.025.
constexpr PolarityDefault kByPolarity[] = {
    {kB4Vth0, 0.7, -0.7},         {kB4Eu, 1.67, 1.0},          {kB4U0, 0.067, 0.025},
    {kB4Aigc, 1.36e-2, 9.8e-3},   {kB4Bigc, 1.71e-3, 7.59e-4}, {kB4Cigc, 0.075, 0.03},
    {kB4Aigsd, 1.36e-2, 9.8e-3},  {kB4Bigsd, 1.71e-3, 7.59e-4}, {kB4Cigsd, 0.075, 0.03},
    {kB4Noia, 6.25e41, 6.188e40}, {kB4Noib, 3.125e26, 1.5e25},
};

// Parameters that take another one's value, in an order where every source is final.
struct CopyDefault {
  // The destination comes first and the source second. Swapping them would overwrite the
  // source-side parameter with the drain-side one.
  Bsim4Slot slot, from;
};
// Some rows read a slot filled by an earlier row, so the order is binding: WINT goes to DWC and
// DWC then to DWJ, and PBSWS goes to PBSWGS and then to PBSWGD. With WINT given as 1e-8 and the
// other two absent, both end at 1e-8. With the DWJ row first, DWJ would take what DWC held before
// its own default. A new row must follow the row that fills its source.
constexpr CopyDefault kCopies[] = {
    {kB4Toxp, kB4Toxe},         {kB4Toxm, kB4Toxe},         {kB4Dsub, kB4Drout},
    {kB4Ckappad, kB4Ckappas},   {kB4Lckappad, kB4Lckappas}, {kB4Wckappad, kB4Wckappas},
    {kB4Pckappad, kB4Pckappas}, {kB4Dwc, kB4Wint},          {kB4Dlc, kB4Lint},
    {kB4Dlcig, kB4Lint},        {kB4Dwj, kB4Dwc},           {kB4Dmci, kB4Dmcg},
    {kB4Llc, kB4Ll},            {kB4Lwc, kB4Lw},            {kB4Lwlc, kB4Lwl},
    {kB4Wlc, kB4Wl},            {kB4Wwc, kB4Ww},            {kB4Wwlc, kB4Wwl},
    {kB4Ijthdfwd, kB4Ijthsfwd}, {kB4Ijthdrev, kB4Ijthsrev}, {kB4Xjbvd, kB4Xjbvs},
    {kB4Bvd, kB4Bvs},           {kB4Jsd, kB4Jss},           {kB4Jswd, kB4Jsws},
    {kB4Jswgd, kB4Jswgs},       {kB4Pbd, kB4Pbs},           {kB4Pbswd, kB4Pbsws},
    {kB4Pbswgs, kB4Pbsws},      {kB4Pbswgd, kB4Pbswgs},     {kB4Mjd, kB4Mjs},
    {kB4Mjswd, kB4Mjsws},       {kB4Mjswgs, kB4Mjsws},      {kB4Mjswgd, kB4Mjswgs},
    {kB4Cjd, kB4Cjs},           {kB4Cjswd, kB4Cjsws},       {kB4Cjswgs, kB4Cjsws},
    {kB4Cjswgd, kB4Cjswgs},     {kB4Njd, kB4Njs},           {kB4Xtid, kB4Xtis},
    {kB4Jtsd, kB4Jtss},         {kB4Jtsswd, kB4Jtssws},     {kB4Jtsswgd, kB4Jtsswgs},
    {kB4Xtsd, kB4Xtss},         {kB4Xtsswd, kB4Xtssws},     {kB4Xtsswgd, kB4Xtsswgs},
    {kB4Vtsd, kB4Vtss},         {kB4Vtsswd, kB4Vtssws},     {kB4Vtsswgd, kB4Vtsswgs},
};

constexpr double kVacuumPermittivity = 8.854214871e-12;

}  // namespace

// Runs in stages, because later ones read slots filled by earlier ones: literals, polarity values,
// MOBMOD values, copies, then CF from EPSROX and TOXE. Polarity and MOBMOD are read here but have
// no default here, so they must hold their final values before the call.
void ApplyBsim4ModelDefaults(ModelInstance& model, double nominalTemperature) {
  // Points straight into the model's working values, so each fill takes effect at once and the
  // next stage sees it.
  double* v = model.working.values.data();
  const std::uint8_t* given = model.given.data();
  // A given parameter wins whatever its value, even one out of range. Range checks are left to the
  // instance check, which runs later.
  auto fill = [&](int slot, double value) {
    if (!given[slot]) v[slot] = value;
  };
  // An exact test: a polarity of 1.0 is NMOS and any other number selects the PMOS column.
  const bool nmos = v[kB4Polarity] == 1.0;
  // Must come before the copies and the CF formula, since TOXE, EPSROX and most of the copied
  // sources get their values here.
  for (const PlainDefault& d : kPlain) fill(d.slot, d.value);
  for (const PolarityDefault& d : kByPolarity) fill(d.slot, nmos ? d.nmos : d.pmos);
  const double mobmod = v[kB4Mobmod];
  // The mobility coefficients have different units in different mobility modes, so a default from
  // the wrong mode would be off by orders of magnitude. UA is 1.0e-15 for MOBMOD 2 and 1.0e-9
  // otherwise.
  fill(kB4Ua, mobmod == 2.0 ? 1.0e-15 : 1.0e-9);
  // MOBMOD 1 uses UC and UC1 without the 1e-9 scale of the other modes: -0.0465 for UC against
  // -0.0465e-9.
  fill(kB4Uc, mobmod == 1.0 ? -0.0465 : -0.0465e-9);
  fill(kB4Uc1, mobmod == 1.0 ? -0.056 : -0.056e-9);
  // Reads the source slot at the moment of the copy, so a value given for the source side also
  // reaches the drain side. With CJS given as 1e-3 and CJD absent, CJD becomes 1e-3 and not the
  // plain 5e-4.
  for (const CopyDefault& d : kCopies) fill(d.slot, v[d.from]);
  // The fringing capacitance of the gate edge from the oxide.
  fill(kB4Cf, 2.0 * v[kB4Epsrox] * kVacuumPermittivity / std::numbers::pi * std::log(1.0 + 0.4e-6 / v[kB4Toxe]));
  // The caller's nominal temperature is taken over unchanged, in whatever unit it passes, and only
  // if the model has no measurement temperature of its own.
  fill(kB4TMeasured, nominalTemperature);
}

}  // namespace qv
