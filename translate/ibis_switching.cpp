// The switching coefficients of a driver model: each IBIS waveform is forced onto the
// model's tables under its own test fixture in a small simulation, and the coefficients
// of the pull-up and pull-down currents that make the tables deliver the fixture's
// current are plotted, sampled and written as triggered PWL sub-circuits.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "core/paths.h"
#include "core/report_message.h"
#include "core/temporary_file.h"
#include "core/write_failure.h"
#include "core/file_base.h"
#include "translate/ibis/ibis_table_math.h"
#include "translate/ibis_simulation_hook.h"
#include "translate/ibis_spice_model.h"

namespace qv::ibis {

// Turns a driver's waveforms and current tables into up to four coefficient sub-circuits, appended
// to the caller's text. The bench netlist grows in a string, goes to a scratch file and is run
// through an installed hook, whose curves are then resampled at a power-of-ten time step. Two
// index orders run through the code: waveforms and benches go rising 1, rising 2, falling 1,
// falling 2, while plots, curves and headings go pull-up then pull-down for rising, then the same
// for falling. The model's tables are written before any early return, so they appear even when no
// coefficients can be solved.
std::string Fmt(const char* format, ...);

// The hooks live in a function-local static, so they exist from the first call on, even during
// static initialisation. While runTransient is unset, the solver writes its bench but does not run
// it.
IbisSimulationHooks& IbisSimulation() {
  static IbisSimulationHooks hooks;
  return hooks;
}

namespace {

// The netlist pieces of one waveform's fixture. nodeSuffix repeats the digit that ends the OUTA
// node named in source, so the two must be changed together.
struct Bench {
  const char* title;
  const char* instances;
  const char* source;
  char elementSuffix, nodeSuffix;
};

// Each bench has its own node numbers and element names, because all of them may sit in one
// netlist; they share only ground and the four supplies. The XV source forces the waveform onto
// the pad node, and the 0 V source VIO carries the fixture's current, which the plot expressions
// read by that name.
const Bench kBenches[4] = {
    {"RISING CURVE 1",
     "XGPUR1 0 10 VCC 1 Pullup\nXGPCR1 0 11 PCC 1 POWER_Clamp\nXGPDR1 18 0 1 VEE Pulldown\nXGCR1  19 0 1 GCC GND_Clamp\n",
     "XVR1 1 0 PWLR1\nVIOR1 1 OUTA2 0\n", '1', '2'},
    {"RISING CURVE 2",
     "XGPUR2 0 12 VCC 3 Pullup\nXGPCR2 0 13 PCC 3 POWER_Clamp\nXGPDR2 20 0 3 VEE Pulldown\nXGCR2  21 0 3 GCC GND_Clamp\n",
     "XVR2 3 0 PWLR2\nVIOR2 3 OUTA4 0\n", '2', '4'},
    {"FALLING CURVE 1",
     "XGPUF1 0 14 VCC 6 Pullup\nXGPCF1 0 15 PCC 6 POWER_Clamp\nXGPDF1 22 0 6 VEE Pulldown\nXGCF1  23 0 6 GCC GND_Clamp\n",
     "XVF1 6 0 PWLF1\nVIOF1 6 OUTA7 0\n", '3', '7'},
    {"FALLING CURVE 2",
     "XGPUF2 0 16 VCC 9 Pullup\nXGPCF2 0 17 PCC 9 POWER_Clamp\nXGPDF2 24 0 9 VEE Pulldown\nXGCF2  25 0 9 GCC GND_Clamp\n",
     "XVF2 9 0 PWLF2\nVIOF2 9 OUTA8 0\n", '4', '8'},
};

// Ku and Kd of both directions from two fixtures each (one equation per fixture).
const char* const kTwoPairPlots[4] = {
    "+ ((-I(VIOR2)-((I(XGPUR1.G1)*(-I(VIOR2)-I(XGPCR2.G1)-I(XGCR2.G1))-I(XGPUR2.G1)*(-I(VIOR1)-I(XGPCR1.G1)\n"
    "+ -I(XGCR1.G1)))/(-I(XGPDR1.G1)*I(XGPUR2.G1)+I(XGPUR1.G1)*I(XGPDR2.G1)))*I(XGPDR2.G1)-I(XGPCR2.G1)-I(XGCR2.G1))/\n"
    "+ I(XGPUR2.G1)) 0,2.5\n",
    "+ ((I(XGPUR1.G1)*(-I(VIOR2)-I(XGPCR2.G1)-I(XGCR2.G1))-I(XGPUR2.G1)*(-I(VIOR1)-I(XGPCR1.G1)-I(XGCR1.G1)))/(\n"
    "+ -I(XGPDR1.G1)*I(XGPUR2.G1)+I(XGPUR1.G1)*I(XGPDR2.G1))) 0,2.5\n",
    "+ ((-I(VIOF1)-((I(XGPUF2.G1)*(-I(VIOF1)-I(XGPCF1.G1)-I(XGCF1.G1))-I(XGPUF1.G1)*(-I(VIOF2)-I(XGPCF2.G1)\n"
    "+ -I(XGCF2.G1)))/(-I(XGPDF2.G1)*I(XGPUF1.G1)+I(XGPUF2.G1)*I(XGPDF1.G1)))*I(XGPDF1.G1)-I(XGPCF1.G1)-I(XGCF1.G1))/\n"
    "+ I(XGPUF1.G1)) 0,2.5\n",
    "+ ((I(XGPUF2.G1)*(-I(VIOF1)-I(XGPCF1.G1)-I(XGCF1.G1))-I(XGPUF1.G1)*(-I(VIOF2)-I(XGPCF2.G1)-I(XGCF2.G1)))/(\n"
    "+ -I(XGPDF2.G1)*I(XGPUF1.G1)+I(XGPUF2.G1)*I(XGPDF1.G1))) 0,2.5\n",
};
// With one fixture per direction the pull-down coefficient is 1 - Ku.
const char* const kOnePairPlots[4] = {
    "+ ((I(VIOR1)+I(XGPCR1.G1)+I(XGCR1.G1)+I(XGPDR1.G1))/(I(XGPDR1.G1)-I(XGPUR1.G1)))\n",
    "+ (1-(I(VIOR1)+I(XGPCR1.G1)+I(XGCR1.G1)+I(XGPDR1.G1))/(I(XGPDR1.G1)-I(XGPUR1.G1)))\n",
    "+ ((I(VIOF1)+I(XGPCF1.G1)+I(XGCF1.G1)+I(XGPDF1.G1))/(I(XGPDF1.G1)-I(XGPUF1.G1)))\n",
    "+ (1-(I(VIOF1)+I(XGPCF1.G1)+I(XGCF1.G1)+I(XGPDF1.G1))/(I(XGPDF1.G1)-I(XGPUF1.G1)))\n",
};

// Format strings with two arguments, the model's prefix and then the trigger expression. Each ends
// in a "+" so that the sampled points continue the PWL statement.
const char* const kCoefficientHeads[4] = {
    "*\n.SUBCKT %sVKUR 10 IN EN\nVKUR 10 0 PWL NOBRKPNTS TRIGGER={%s}\n+",
    "*\n.SUBCKT %sVKDR 14 IN EN\nVKDR 14 0 PWL NOBRKPNTS TRIGGER={%s}\n+",
    "*\n.SUBCKT %sVKUF 11 IN EN\nVKUF 11 0 PWL NOBRKPNTS TRIGGER={%s}\n+",
    "*\n.SUBCKT %sVKDF 15 IN EN\nVKDF 15 0 PWL NOBRKPNTS TRIGGER={%s}\n+",
};

// A missing waveform gives empty text, so the second slots can be passed without a test.
std::string WaveformText(const WVFRM* w, int corner) { return w ? FormatIbisTableText(w->rows.first, corner, nullptr, false) : ""; }

// Linear interpolation over points in ascending time, holding the first and last values outside
// them; an empty curve reads as 0. With points (0,0) and (2,4), t = 0.5 gives 1. Where a time
// occurs twice, the earlier point's value is returned.
double CurveValueAt(const IbisRunCurve& curve, double t) {
  if (curve.empty()) return 0.0;
  if (t <= curve.front().first) return curve.front().second;
  for (std::size_t i = 1; i < curve.size(); ++i) {
    if (curve[i].first < t) continue;
    const double t0 = curve[i - 1].first, t1 = curve[i].first;
    const double v0 = curve[i - 1].second, v1 = curve[i].second;
    return t1 == t0 ? v1 : v0 + (v1 - v0) * (t - t0) / (t1 - t0);
  }
  return curve.back().second;
}

}  // namespace

// Works from the writer's current corner, component text, input threshold and mode flags, which
// must be set beforehand. Nothing is returned: after a failure the output simply ends without
// coefficient sub-circuits. The model itself is changed too, in its longest switching time and its
// debug corners.
void IbisSpiceWriter::SolveSwitchingCoefficients(std::string& out, MDL& m) {
  const int corner = currentCorner;
  // The scratch file's stem is this path without its last four characters, so the name needs a dot
  // and a three-letter extension.
  std::string simPath = kIbisSimulationFileName;
  CompleteFilePath(simPath, kPathData);
  std::string sim;
  double pcc = 0, vcc = 0, gcc = 0, vee = 0;
  GetCornerSupplyVoltages(m, corner, pcc, vcc, gcc, vee);
  // Only the clamp tables hand the supply voltage to the formatter. It is captured by reference,
  // so the tables must be formatted after GetCornerSupplyVoltages has filled it.
  auto tableText = [&](const IbisTable* t, bool extend) {
    return t ? FormatIbisTableText(t->first, corner, extend ? &vcc : nullptr, true) : std::string();
  };
  const std::string pulldown = tableText(m.pulldown.get(), false), pullup = tableText(m.pullup.get(), false);
  const std::string gndClamp = tableText(m.gndClamp.get(), true), powerClamp = tableText(m.powerClamp.get(), true);

  // The second slot of a direction stays null unless the model has at least two waveforms for it.
  WVFRM* waves[4] = {SelectRisingWaveform(m, 1, corner), nullptr, SelectFallingWaveform(m, 1, corner), nullptr};
  if (m.risingWaveforms.count >= 2) waves[1] = SelectRisingWaveform(m, 2, corner);
  if (m.fallingWaveforms.count >= 2) waves[3] = SelectFallingWaveform(m, 2, corner);
  double endTime = 0.0;
  int rising = 0, falling = 0;
  if (m.isDriver) {
    if (root_.header) sim += Fmt("* File %s\n", root_.header->fileName.c_str());
    sim += Fmt("* Process %s\n", IbisCornerName(corner));
    sim += Fmt("* Component %s\n", componentText.c_str());
    for (int b = 0; b < 4; ++b) {
      if (!waves[b]) continue;
      sim += Fmt("****** %s %g\n", kBenches[b].title, GetFixtureVoltage(*waves[b], corner));
      sim += kBenches[b].instances;
      WriteFixtureElements(sim, *waves[b], kBenches[b].elementSuffix, kBenches[b].nodeSuffix, 0);
      sim += kBenches[b].source;
      GetWaveformEndTime(*waves[b], corner, endTime);
      (b < 2 ? rising : falling) += 1;
    }
    sim += "************\n";
    sim += Fmt("V47 VCC 0 %g\nV46 VEE 0 %g\nV48 PCC 0 %g\nV49 GCC 0 %g\n", vcc, vee, pcc, gcc);
    sim += "************\n";
    WriteIbisTableSubckts(sim, pullup, pulldown, powerClamp, gndClamp, nullptr, m);
  }
  // The tables go to the model file as well as to the bench, and ahead of the driver test, so a
  // model that is no driver still gets them.
  WriteIbisTableSubckts(out, pullup, pulldown, powerClamp, gndClamp, &m, m);
  if (!m.isDriver) return;

  // The equations need as many rising as falling fixtures. Two rising and one falling give 0: no
  // plots are written, and the function returns before the run.
  const int pairs = rising == falling ? rising : 0;
  const std::string r1 = WaveformText(waves[0], corner), r2 = WaveformText(waves[1], corner);
  const std::string f1 = WaveformText(waves[2], corner), f2 = WaveformText(waves[3], corner);
  if (waves[0]) {
    sim += Fmt("*\n.SUBCKT PWLR1 1 2\nV1 1 2 DC  0 AC 1 0 PWL %s\n.ENDS PWLR1\n*\n", r1.c_str());
    // Golden mode adds two sub-circuits per corner that replay the raw waveforms, the first
    // fixture as _LOWVFIX and the second as _HIGHVFIX. Their names are put in upper case as a
    // whole, model name included.
    if (goldenMode) {
      const double h = vinh * 1.01;
      const std::string fixtures[2][3] = {{"_LOWVFIX", r1, f1}, {"_HIGHVFIX", r2, f2}};
      for (const auto& f : fixtures) {
        std::string d = Fmt("%s_%sVCC%s", m.name.c_str(), IbisCornerName(corner), f[0].c_str());
        for (char& c : d) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        out += Fmt("*\n.SUBCKT PWL_%s IN OUT;for debug\n", d.c_str());
        out += Fmt("V1 RISE 0 DC  0 AC 1 0 PWL NOBRKPNTS TRIGGER={V(IN)>=%g} %s\n", h, f[1].c_str());
        out += Fmt("V2 FALL 0 DC  0 AC 1 0 PWL NOBRKPNTS TRIGGER={V(IN)<%g} %s\n", h, f[2].c_str());
        out += Fmt("E1 OUT 0 VALUE = {V(RISE)*(V(IN)>=%g)+V(FALL)*(V(IN)<=%g)}\n", h, h);
        out += ".ENDS\n*\n";
      }
      // The corner value is used as a bit, so the mask gathers the corners whose debug
      // sub-circuits have been written.
      m.debugPwlCorners |= corner;
    }
  }
  if (waves[1]) sim += Fmt(".SUBCKT PWLR2 1 2\nV1 1 2 DC  0 AC 1 0 PWL %s\n.ENDS PWLR2\n*\n", r2.c_str());
  if (waves[2]) sim += Fmt(".SUBCKT PWLF1 1 2\nV1 1 2 DC  0 AC 1 0 PWL %s\n.ENDS PWLF1\n*\n", f1.c_str());
  if (waves[3]) sim += Fmt(".SUBCKT PWLF2 1 2\nV1 1 2 DC  0 AC 1 0 PWL %s\n.ENDS PWLF2\n*\n", f2.c_str());
  sim += "************\n.TEMP 27\n";
  // Kept as a maximum because the same model may be solved for several corners.
  m.maxSwitchTime = std::max(m.maxSwitchTime, endTime);
  double stop = RoundToOneDigit(5 * endTime);
  // Waveforms without a duration would give a run of zero length. The fallback of 1e-8 s makes the
  // step 5e-11 s, 200 steps in all, as for any other stop time.
  if (stop == 0) stop = 1e-8;
  sim += Fmt(".TRAN %g %g 0 %g\n", stop * 0.005, stop, stop * 0.005);
  // The plots are written in the order of the headings, since curve u is later placed under
  // heading u.
  if (pairs > 0)
    for (int u = 0; u < 4; ++u) sim += std::string(".PLOT TRAN\n") + (pairs == 2 ? kTwoPairPlots[u] : kOnePairPlots[u]);
  sim += ".END\n";

  // The simulation file has a name of this process's own (two programs translating at
  // once each ran the other's bench) and goes when its run is done.
  TemporaryFile simulation = TemporaryFile::Scratch(NativePath(simPath.substr(0, simPath.size() - 4)), "TMP");
  if (const int error = simulation.Write(sim)) {
    ReportWriteFailure(simulation.Path(), ErrnoValueToMessageId(error));
    return;
  }
  if (!IbisSimulation().runTransient || pairs == 0) return;
  std::vector<IbisRunCurve> curves;
  double t0 = 0.0;
  if (IbisSimulation().runTransient(simulation.Path(), curves, t0) != kMsgOk) return;

  // The switching threshold lies 1% above vinh. The falling trigger is the exact negation of the
  // rising one, so dropping EN starts the falling curves just as dropping IN does.
  const double h = vinh * 1.01;
  const std::string riseTrigger = Fmt("(V(IN)>=%g)*(V(EN)>=%g)", h, h);
  const std::string fallTrigger = Fmt("((V(IN)>=%g)*(V(EN)>=%g))==0", h, h);
  const std::string prefix = ModelPrefix(m);
  // Batch runs overwrite the writer's own point count, so their output does not depend on an
  // earlier setting.
  if (batchMode) points = 400;
  const int n = points;
  // Fewer than two points leave no interval, and the division by n - 1 below would fail for one.
  if (n < 2) return;
  const double spacing = std::fabs((stop - t0) / (n - 1));
  // The step is rounded to a power of ten, so the point count is only a guide. With t0 = 0, a stop
  // of 1e-8 and 400 points, the spacing is about 2.5e-11, its logarithm -10.6 rounds to -11, and
  // the step of 1e-11 gives about 1001 samples.
  const double r = spacing == 0 ? -50.0 : std::round(std::log10(spacing));
  const double k = std::pow(10.0, r);
  // Curves past the fourth have no heading and are ignored; an empty curve leaves its sub-circuit
  // out.
  for (std::size_t u = 0; u < curves.size() && u < 4; ++u) {
    if (curves[u].empty()) continue;
    std::string text = Fmt(kCoefficientHeads[u], prefix.c_str(), (u < 2 ? riseTrigger : fallTrigger).c_str());
    text.reserve(text.size() + 26 * static_cast<std::size_t>(n * 2));
    int written = 0;
    for (long i = 0;; ++i) {
      // Each time is computed from the index rather than summed, so rounding errors do not build
      // up along the curve.
      const double t = t0 + static_cast<double>(i) * k;
      // The small tolerance keeps the sample at the stop time when rounding lands it just above.
      if (t > stop * (1 + 1e-12)) break;
      text += Fmt(" (%g,%g)", t, CurveValueAt(curves[u], t));
      if (++written % 5 == 0) text += "\n+";
    }
    text += "\n.ENDS\n*\n";
    out += text;
  }
}

}  // namespace qv::ibis
