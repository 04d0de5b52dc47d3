// The checks of a BSIM4 instance's values after its temperature set-up: fatal lines (a
// value the equations cannot use) and warnings are collected into one text reported with
// the part and model names; with PARAMCHK 1 the size warnings and the corrections of A1,
// A2, PRWG, RDSW and the like follow. Also the writer of the model's notes of a run into
// the numeric output.
#include <cmath>
#include <cstdio>
#include <string>

#include "analysis/numeric_output.h"
#include "core/report_message.h"
#include "devices/model_records.h"
#include "models/mosfet/bsim4.h"

namespace qv {

namespace {

// Gathers the lines in the order of the checks, so the user sees the problems of an instance
// together instead of one per run. The fatal flag stays set once raised, and later warnings do not
// clear it.
class CheckText {
 public:
  // The value goes to the formatter even when the format has no %g; printf-style functions ignore
  // surplus arguments, which lets fixed texts use the default of 0.
  void Warn(bool when, const char* format, double value = 0.0) {
    if (when) Add(format, value);
  }
  void Fatal(bool when, const char* format, double value = 0.0) {
    if (!when) return;
    fatal_ = true;
    Add(format, value);
  }
  // A fatal line made by the caller.
  void FatalLine(const std::string& line) {
    // The line is appended as it stands and not used as a format, so a percent sign in it does no
    // harm.
    fatal_ = true;
    text_ += line;
  }
  bool fatal() const { return fatal_; }
  const std::string& text() const { return text_; }

 private:
  void Add(const char* format, double value) {
    // snprintf cuts a longer line at 199 characters, which would also lose its final newline. New
    // messages should stay well below that.
    char line[200];
    std::snprintf(line, sizeof line, format, value);
    text_ += line;
  }
  std::string text_;
  bool fatal_ = false;
};

// The factors the gate tunnelling laws divide by or scale with: gate to channel and the
// overlap currents (igc), gate to bulk (igb).
void TunnellingChecks(CheckText& c, const double* p, bool igc, bool igb) {
  // Called either with both flags true under PARAMCHK 1 or with the flags of the active tunnelling
  // modes otherwise, so a bad factor of an unused law is fatal only when PARAMCHK is 1.
  c.Fatal(igb && p[kB4Nigbinv] <= 0.0, "Fatal: nigbinv = %g is non-positive.\n", p[kB4Nigbinv]);
  c.Fatal(igb && p[kB4Nigbacc] <= 0.0, "Fatal: nigbacc = %g is non-positive.\n", p[kB4Nigbacc]);
  c.Fatal(igc && p[kB4Nigc] <= 0.0, "Fatal: nigc = %g is non-positive.\n", p[kB4Nigc]);
  c.Fatal(igc && p[kB4Poxedge] <= 0.0, "Fatal: poxedge = %g is non-positive.\n", p[kB4Poxedge]);
  c.Fatal(igc && p[kB4Pigcd] <= 0.0, "Fatal: pigcd = %g is non-positive.\n", p[kB4Pigcd]);
}

}  // namespace

void WriteBsim4NumericOutputText(const std::string& text) {
  // With no text or no open output nothing happens, and the flag below stays as it was. It is set
  // only after text has gone to the file.
  if (text.empty() || !NumericOutputOpen()) return;
  NumericOutputFile().WriteText(text);
  NumericOutput().g_numericOutputMessagesWritten = true;
}

// Must run after the temperature set-up, since it reads derived values such as u0temp, vsattemp
// and rds0. Besides checking, it corrects some values in place, so it has to come before the first
// load. Warnings alone still return kMsgOk; one fatal line makes it return kMsgAlreadyReported.
MessageId CheckBsim4Instance(Bsim4Mosfet& d, const std::string& partName, const std::string& modelName) {
  // These values belong to the model, so a correction made through v holds for the other instances
  // that use it. Values reached through p and s belong to the size data of this instance.
  double* v = d.header.model->working.values.data();
  Bsim4Size& s = d.size;
  double* p = s.binned;
  CheckText c;
  c.Warn((d.rgateMod == 2 || d.rgateMod == 3) && (d.trnqsMod == 1 || d.acnqsMod == 1),
         "Warning: You've selected both Rg and charge deficit NQS; select one only.\n");
  c.Fatal(v[kB4Toxe] <= 0.0, "Fatal: Toxe = %g is not positive.\n", v[kB4Toxe]);
  c.Fatal(v[kB4Toxp] <= 0.0, "Fatal: Toxp = %g is not positive.\n", v[kB4Toxp]);
  c.Fatal(v[kB4Toxm] <= 0.0, "Fatal: Toxm = %g is not positive.\n", v[kB4Toxm]);
  c.Fatal(v[kB4Toxref] <= 0.0, "Fatal: Toxref = %g is not positive.\n", v[kB4Toxref]);
  // The threshold equations take the square root of 1 + LPE0 / Leff, which turns negative below
  // this limit: LPE0 = -2e-7 with Leff = 1e-7 gives -1. The same holds for LPEB.
  c.Fatal(p[kB4Lpe0] < -s.leff, "Fatal: Lpe0 = %g is less than -Leff.\n", p[kB4Lpe0]);
  c.Fatal(p[kB4Lpeb] < -s.leff, "Fatal: Lpeb = %g is less than -Leff.\n", p[kB4Lpeb]);
  c.Fatal(p[kB4Phin] < -0.4, "Fatal: Phin = %g is less than -0.4.\n", p[kB4Phin]);
  c.Fatal(p[kB4Ndep] <= 0.0, "Fatal: Ndep = %g is not positive.\n", p[kB4Ndep]);
  c.Fatal(p[kB4Nsub] <= 0.0, "Fatal: Nsub = %g is not positive.\n", p[kB4Nsub]);
  // Zero passes this test and is the default of NGATE; a negative value is what makes it fatal.
  c.Fatal(p[kB4Ngate] < 0.0, "Fatal: Ngate = %g Ngate is not positive.\n", p[kB4Ngate]);
  c.Fatal(p[kB4Ngate] > 1.0e35, "Fatal: Ngate = %g Ngate is too high", p[kB4Ngate]);
  c.Fatal(p[kB4Xj] <= 0.0, "Fatal: Xj = %g is not positive.\n", p[kB4Xj]);
  c.Fatal(p[kB4Dvt1] < 0.0, "Fatal: Dvt1 = %g is negative.\n", p[kB4Dvt1]);
  c.Fatal(p[kB4Dvt1w] < 0.0, "Fatal: Dvt1w = %g is negative.\n", p[kB4Dvt1w]);
  // Catches the exact zero of the divisor. Sums that are merely close to zero get a warning
  // further down, under PARAMCHK 1.
  c.Fatal(p[kB4W0] == -s.weff, "Fatal: (W0 + Weff) = 0 causing divided-by-zero.\n");
  c.Fatal(p[kB4Dsub] < 0.0, "Fatal: Dsub = %g is negative.\n", p[kB4Dsub]);
  c.Fatal(p[kB4B1] == -s.weff, "Fatal: (B1 + Weff) = 0 causing divided-by-zero.\n");
  // The value at the device temperature is tested, not the parameter, because a valid U0 can still
  // be driven to zero or below by its temperature dependence.
  c.Fatal(s.u0temp <= 0.0, "Fatal: u0 at current temperature = %g is not positive.\n", s.u0temp);
  c.Fatal(p[kB4Delta] < 0.0, "Fatal: Delta = %g is less than zero.\n", p[kB4Delta]);
  c.Fatal(s.vsattemp <= 0.0, "Fatal: Vsat at current temperature = %g is not positive.\n", s.vsattemp);
  c.Fatal(p[kB4Pclm] <= 0.0, "Fatal: Pclm = %g is not positive.\n", p[kB4Pclm]);
  c.Fatal(p[kB4Drout] < 0.0, "Fatal: Drout = %g is negative.\n", p[kB4Drout]);
  c.Warn(p[kB4Pscbe2] <= 0.0, "Warning: Pscbe2 = %g is not positive.\n", p[kB4Pscbe2]);
  c.Fatal(d.nf < 1.0, "Fatal: Number of finger = %g is smaller than one.\n", d.nf);
  // The drawn length with its offset XL has to exceed XGL, otherwise the gate length used for the
  // electrode resistance would be zero or negative.
  c.Fatal(d.l + v[kB4Xl] <= v[kB4Xgl], "Fatal: The parameter xgl must be smaller than Ldrawn+XL.\n");
  c.Fatal(v[kB4Ngcon] < 1.0, "Fatal: The parameter ngcon cannot be smaller than one.\n");
  // Follows the fatal test, so NGCON = 0.5 gives both a fatal line and this warning, while 3 gives
  // the warning alone and the run goes on with 1. The reset is written to the model, so later
  // instances of it find 1 and are not warned again.
  if (v[kB4Ngcon] != 1.0 && v[kB4Ngcon] != 2.0) {
    v[kB4Ngcon] = 1.0;
    c.Warn(true, "Warning: Ngcon must be equal to one or two; reset to 1.0.\n");
  }
  c.Warn(v[kB4Gbmin] < 1.0e-20, "Warning: Gbmin = %g is too small.\n", v[kB4Gbmin]);
  c.Warn(p[kB4Noff] < 0.1, "Warning: Noff = %g is too small.\n", p[kB4Noff]);
  c.Warn(p[kB4Noff] > 4.0, "Warning: Noff = %g is too large.\n", p[kB4Noff]);
  c.Warn(p[kB4Voffcv] < -0.5, "Warning: Voffcv = %g is too small.\n", p[kB4Voffcv]);
  c.Warn(p[kB4Voffcv] > 0.5, "Warning: Voffcv = %g is too large.\n", p[kB4Voffcv]);
  c.Fatal(p[kB4Clc] < 0.0, "Fatal: Clc = %g is negative.\n", p[kB4Clc]);
  c.Warn(p[kB4Moin] < 5.0, "Warning: Moin = %g is too small.\n", p[kB4Moin]);
  c.Warn(p[kB4Moin] > 25.0, "Warning: Moin = %g is too large.\n", p[kB4Moin]);
  // ACDE is tested only for CAPMOD 2, and on the derived value in the size data, not on the model
  // parameter.
  if (v[kB4Capmod] == 2.0) {
    c.Warn(s.acde < 0.4, "Warning: Acde = %g is too small.\n", s.acde);
    c.Warn(s.acde > 1.6, "Warning: Acde = %g is too large.\n", s.acde);
  }

  // From here to the end of the block checks and corrections depend on PARAMCHK. With any other
  // setting the values below are used as they are, including a negative PRWG or RDSW.
  if (v[kB4Paramchk] == 1.0) {
    c.Warn(s.leff <= 1.0e-9, "Warning: Leff = %g <= 1.0e-9. Recommended Leff >= 1e-8 ", s.leff);
    c.Warn(s.leffCV <= 1.0e-9, "Warning: Leff for CV = %g <= 1.0e-9. Recommended LeffCV >=1e-8 ", s.leffCV);
    c.Warn(s.weff <= 1.0e-9, "Warning: Weff = %g <= 1.0e-9. Recommended Weff >=1e-7 ", s.weff);
    c.Warn(s.weffCV <= 1.0e-9, "Warning: Weff for CV = %g <= 1.0e-9. Recommended WeffCV >= 1e-7 ", s.weffCV);
    c.Warn(v[kB4Toxe] < 1.0e-10, "Warning: Toxe = %g is less than 1A. Recommended Toxe >= 5A", v[kB4Toxe]);
    c.Warn(v[kB4Toxp] < 1.0e-10, "Warning: Toxp = %g is less than 1A. Recommended Toxp >= 5A", v[kB4Toxp]);
    c.Warn(v[kB4Toxm] < 1.0e-10, "Warning: Toxm = %g is less than 1A. Recommended Toxm >= 5A", v[kB4Toxm]);
    // The two limits exclude each other, so at most one line appears for NDEP, and likewise for
    // NSUB.
    if (p[kB4Ndep] <= 1.0e12) c.Warn(true, "Warning: Ndep = %g may be too small.\n", p[kB4Ndep]);
    else c.Warn(p[kB4Ndep] >= 1.0e21, "Warning: Ndep = %g may be too large.\n", p[kB4Ndep]);
    if (p[kB4Nsub] <= 1.0e14) c.Warn(true, "Warning: Nsub = %g may be too small.\n", p[kB4Nsub]);
    else c.Warn(p[kB4Nsub] >= 1.0e21, "Warning: Nsub = %g may be too large.\n", p[kB4Nsub]);
    // Zero is left out on purpose, since an NGATE of 0 is the default and not a doping that is too
    // low.
    c.Warn(p[kB4Ngate] > 0.0 && p[kB4Ngate] <= 1.0e18, "Warning: Ngate = %g is less than 1.E18cm^-3.\n",
           p[kB4Ngate]);
    c.Warn(p[kB4Dvt0] < 0.0, "Warning: Dvt0 = %g is negative.\n", p[kB4Dvt0]);
    // Warns when W0 + Weff is smaller in size than 1e-7: a sum of 5e-8 gives 20, which is above
    // 10. An exact zero gives infinity and so warns here besides the fatal line above.
    c.Warn(std::fabs(1.0e-6 / (p[kB4W0] + s.weff)) > 10.0, "Warning: (W0 + Weff) may be too small.\n");
    c.Warn(p[kB4Nfactor] < 0.0, "Warning: Nfactor = %g is negative.\n", p[kB4Nfactor]);
    c.Warn(p[kB4Cdsc] < 0.0, "Warning: Cdsc = %g is negative.\n", p[kB4Cdsc]);
    c.Warn(p[kB4Cdscd] < 0.0, "Warning: Cdscd = %g is negative.\n", p[kB4Cdscd]);
    c.Warn(p[kB4Eta0] < 0.0, "Warning: Eta0 = %g is negative.\n", p[kB4Eta0]);
    // The same limit for B1. Its default is 0, so without a given B1 this warns for a Weff below
    // 1e-7.
    c.Warn(std::fabs(1.0e-6 / (p[kB4B1] + s.weff)) > 10.0, "Warning: (B1 + Weff) may be too small.\n");
    // Keeps A2 between 0.01 and 1. The message is built before the assignment so that it shows the
    // user's value: an A2 of 1.5 is quoted as 1.5 and then becomes 1.
    if (p[kB4A2] < 0.01) {
      c.Warn(true, "Warning: A2 = %g is too small. Set to 0.01.\n", p[kB4A2]);
      p[kB4A2] = 0.01;
    } else if (p[kB4A2] > 1.0) {
      c.Warn(true, "Warning: A2 = %g is larger than 1. A2 is set to 1 and A1 is set to 0.\n", p[kB4A2]);
      p[kB4A2] = 1.0;
      // A1 is cleared in this branch alone; raising a low A2 to 0.01 leaves it as it was.
      p[kB4A1] = 0.0;
    }
    if (p[kB4Prwg] < 0.0) {
      c.Warn(true, "Warning: Prwg = %g is negative. Set to zero.\n", p[kB4Prwg]);
      p[kB4Prwg] = 0.0;
    }
    if (p[kB4Rdsw] < 0.0) {
      c.Warn(true, "Warning: Rdsw = %g is negative. Set to zero.\n", p[kB4Rdsw]);
      p[kB4Rdsw] = 0.0;
      // rds0 was worked out before this check and is not computed again, so correcting RDSW alone
      // would leave the old resistance in use. Clearing it here also keeps the next test from
      // reporting the same cause twice.
      s.rds0 = 0.0;
    }
    // Tested separately because the resistance at the device temperature can be negative even when
    // RDSW itself is not.
    if (s.rds0 < 0.0) {
      c.Warn(true, "Warning: Rds at current temperature = %g is negative. Set to zero.\n", s.rds0);
      s.rds0 = 0.0;
    }
    if (s.rdswmin < 0.0) {
      c.Warn(true, "Warning: Rdswmin at current temperature = %g is negative. Set to zero.\n", s.rdswmin);
      s.rdswmin = 0.0;
    }
    // A value of zero or below has already raised a fatal line, so for those this adds a second,
    // weaker one.
    c.Warn(s.vsattemp < 1.0e3, "Warning: Vsat at current temperature = %g may be too small.\n", s.vsattemp);
    c.Fatal(p[kB4Fprout] < 0.0, "Fatal: fprout = %g is negative.\n", p[kB4Fprout]);
    c.Fatal(p[kB4Pdits] < 0.0, "Fatal: pdits = %g is negative.\n", p[kB4Pdits]);
    c.Fatal(v[kB4Pditsl] < 0.0, "Fatal: pditsl = %g is negative.\n", v[kB4Pditsl]);
    c.Warn(p[kB4Pdiblc1] < 0.0, "Warning: Pdibl1 = %g is negative.\n", p[kB4Pdiblc1]);
    c.Warn(p[kB4Pdiblc2] < 0.0, "Warning: Pdibl2 = %g is negative.\n", p[kB4Pdiblc2]);
    // Both groups are checked whatever IGCMOD and IGBMOD say. The call after this block is skipped
    // for PARAMCHK 1, so no line appears twice.
    TunnellingChecks(c, p, true, true);
    // Reports the old value and then sets the model's slot to zero. A NaN also fails the
    // comparison and is replaced by zero. Since the slot belongs to the model, its next instance
    // finds 0 and stays silent.
    auto notNegative = [&](int slot, const char* format) {
      if (v[slot] >= 0.0) return;
      c.Warn(true, format, v[slot]);
      v[slot] = 0.0;
    };
    notNegative(kB4Cgdo, "Warning: cgdo = %g is negative. Set to zero.\n");
    notNegative(kB4Cgso, "Warning: cgso = %g is negative. Set to zero.\n");
    notNegative(kB4Tnoia, "Warning: tnoia = %g is negative. Set to zero.\n");
    notNegative(kB4Tnoib, "Warning: tnoib = %g is negative. Set to zero.\n");
    notNegative(kB4Ntnoi, "Warning: ntnoi = %g is negative. Set to zero.\n");
  }
  // The junctions' trap-assisted tunnelling divides by its emission coefficients at the
  // device temperature wherever one of its currents is given.
  const struct {
    // The coefficient is the one already adjusted to the device temperature, which can drop to
    // zero or below although the parameter is positive.
    int slot;
    // Source and drain densities of the same junction part. The load uses one coefficient for both
    // sides, so a current on either side is enough to require it.
    double density[2];
    const char* format;
  } traps[] = {{kB4NjtsTemp, {v[kB4Jtss], v[kB4Jtsd]}, "Fatal: Njts = %g is not positive at this temperature.\n"},
               {kB4NjtsswTemp, {v[kB4Jtssws], v[kB4Jtsswd]}, "Fatal: Njtssw = %g is not positive at this temperature.\n"},
               {kB4NjtsswgTemp, {v[kB4Jtsswgs], v[kB4Jtsswgd]},
                "Fatal: Njtsswg = %g is not positive at this temperature.\n"}};
  for (const auto& t : traps)
    c.Fatal((t.density[0] != 0.0 || t.density[1] != 0.0) && !(v[t.slot] > 0.0), t.format, v[t.slot]);
  // Without PARAMCHK the tunnelling laws still divide by these: checked when they are on.
  if (v[kB4Paramchk] != 1.0) TunnellingChecks(c, p, v[kB4Igcmod] != 0.0, v[kB4Igbmod] != 0.0);
  // A parameter set the checks above let through may still leave the equations without a
  // finite value (a surface potential of 0 or below, for instance): one fatal line names
  // the first such value, so no NaN reaches a run.
  const struct {
    // A phi of zero or below is finite, so it is entered as NaN to make it fail the test that the
    // other values face directly. The rest are rejected only when infinite or NaN.
    double value;
    const char* name;
  } derived[] = {{s.phi > 0.0 ? s.phi : NAN, "phi"}, {s.xdep0, "Xdep0"}, {s.vbi, "vbi"}, {s.cdep0, "cdep0"},
                 {s.k1, "k1"}, {s.k2, "k2"}, {s.vth0, "vth0"}, {s.vfb, "vfb"}, {s.vfbzb, "vfbzb"},
                 {s.theta0vb0, "theta0vb0"}, {s.thetaRout, "thetaRout"}, {s.litl, "litl"},
                 {s.ldeb, "ldeb"}, {s.acde, "acde"}, {s.rds0, "rds0"}, {s.abulkCVfactor, "abulkCVfactor"}};
  for (const auto& x : derived) {
    if (std::isfinite(x.value)) continue;
    char line[120];
    std::snprintf(line, sizeof line, "Fatal: The parameters give no finite value of %s.\n", x.name);
    c.FatalLine(line);
    // One bad value tends to spoil others derived from it, so the first in table order is named
    // and the rest are left out.
    break;
  }
  // Warnings and fatal lines go out as one message for the part, and an instance without findings
  // reports nothing.
  if (!c.text().empty())
    ReportMessage("NF", d.header.part, "Warning(s) detected for %s in model %s\n\n%s", partName.c_str(),
                  modelName.c_str(), c.text().c_str());
  return c.fatal() ? kMsgAlreadyReported : kMsgOk;
}

}  // namespace qv
