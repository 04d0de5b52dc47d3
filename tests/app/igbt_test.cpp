// IGBTs run through the program: the operating points of a resistive load stage at three
// gate voltages satisfy the model's equations (evaluated here on their own, the anode
// hole density by bisection), and a gate pulse switches the stage on and off with the
// current tail of the stored base charge.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "tests/app/program_run.h"
#include "tests/support/temp_home.h"

namespace qv {
namespace {

// The model's parameters (the NIGBT defaults the library line restates), in cm units.
struct Parameters {
  double area = 1e-5 * 1e4, wb = 9e-5 * 100, kp = 0.38, kf = 1, theta = 0.02, vt = 4.7, nb = 2e14;
  double mun = 1500, mup = 450, tau = 7.1e-6, jsne = 6.5e-13, bvf = 1, bvn = 4;
};
constexpr double kQ = 1.6021918e-19, kEps = 1.035943139907e-12, kNi0Squared = 2.1025e20;
constexpr double kThermal = 300.15 * 8.617086918058125e-5;

// The branch currents I0 (channel, B to E), I1 (A to B), I2 (A to E) and I4 (C to A) at
// the branch voltages; avalanche and generation are left out (I3 is below 1e-6 A here).
std::vector<double> Currents(const Parameters& p, double vgs, double vds, double vae, double veb) {
  std::vector<double> i(5, 0.0);
  const double vgst = vgs - p.vt, d = 1.0 / (1.0 + p.theta * vgst);
  if (vgst >= 0)
    i[0] = vgst / p.kf < std::fabs(vds) ? p.kp * vgst * vgst * d / 2 : p.kp * p.kf * d * (vgst * vds - p.kf * vds * std::fabs(vds) / 2);
  const double wb = std::max(p.wb - std::sqrt(2 * kEps * (vds + 0.6) / (kQ * p.nb)), 0.05 * p.wb);
  const double b = p.mun / p.mup, f = 2 * p.mup / (p.mun + p.mup);
  const double l = std::sqrt(2 * p.mun * p.mup / (p.mun + p.mup) * kThermal * p.tau);
  // (NB + p0)^(1 - F) (p0 / ni0^2 + 1 / NB) = e^(veb / Vt) / NB^F by bisection in log p0.
  const double target = std::exp(veb / kThermal) / std::pow(p.nb, f);
  double lo = 1.0, hi = 1e22;
  for (int k = 0; k < 200; ++k) {
    const double mid = std::sqrt(lo * hi);
    (std::pow(p.nb + mid, 1 - f) * (mid / kNi0Squared + 1 / p.nb) > target ? hi : lo) = mid;
  }
  const double p0 = std::sqrt(lo * hi);
  const double qb = kQ * p.area * l * std::tanh(wb / (2 * l)) * p0, qbi = kQ * p.area * p.nb * wb;
  i[1] = qb / p.tau + p.jsne * p.area * std::pow(2 * p.nb * qb / qbi, 2) / kNi0Squared;
  const double mueff = p.mun + p.mup * qb / (qb + qbi);
  const double x = p0 / std::sinh(wb / l), s = std::sqrt(p.nb * p.nb + x * x), t = x + p.nb / std::tanh(wb / (2 * l));
  const double neff = (wb / (2 * l)) * s / (0.5 * std::log((1 + s / t) / (1 - s / t)));
  i[4] = vae / (wb / (kQ * p.area * mueff * neff));
  i[2] = i[4] / (1 + b) + 4 * b * p.mup * kThermal / ((1 + b) * wb * wb) * qb;
  return i;
}

// The avalanche multiplication factor at vds: 1/(1 - (vds/BV)^BVN) with the breakdown
// voltage BV = BVF 5.34e13 NB^-0.75 (about 1 kV here); 1 at or below 0 V.
double Multiplication(const Parameters& p, double vds) {
  if (vds <= 0) return 1;
  return 1 / (1 - std::pow(vds / (p.bvf * 5.34e13 * std::pow(p.nb, -0.75)), p.bvn));
}

std::string IgbtBiasStage(const std::string& library, const std::string& gate, const std::string& analysis) {
  return "igbt stage\nVCC VCC 0 DC 20\nRL VCC C 10\nVG G 0 " + gate + "\nVE E 0 DC 0\n.INCLUDE \"" + library +
         "\"\n.OPTIONS NUMDGT=10\n" + analysis + "\n.END\n";
}

// The part's library: the Z statement in a file of PSPICE dialect (the trailer says so).
std::string WriteLibrary(const test::TempHome& home) {
  const std::string path = (home.path() / "igbt.lib").string();
  std::ofstream(path) << "* IGBT stage\nZ1 C G E IGB\n"
                         ".MODEL IGB NIGBT(AGD=5E-6 AREA=1E-5 KP=0.38 TAU=7.1E-6 VT=4.7 WB=9E-5 NB=2E14)\n"
                         ";$SpiceType=PSPICE\n";
  return path;
}

TEST(Igbt, OperatingPointsSatisfyTheModelEquations) {
  test::TempHome home;
  const std::string library = WriteLibrary(home);
  for (double gate : {0.0, 10.0, 15.0}) {
    SCOPED_TRACE(gate);
    const test::ProgramRun run = test::RunProgramOnText(
        home.path(), "igbt.ckt", IgbtBiasStage(library, "DC " + std::to_string(gate), ".TRAN 1U 2U\n.PRINT TRAN V(C) V(Z1_B) V(Z1_A) I(VE)"),
        "/T");
    ASSERT_EQ(run.exitStatus, 0) << run.messages;
    std::vector<double> row;
    for (const auto& r : test::ValueTableRows(run.output))
      if (r.size() == 5) row = r;
    ASSERT_EQ(row.size(), 5u) << run.output;
    const double vc = row[1], vb = row[2], va = row[3], ie = row[4];
    const double ic = (20.0 - vc) / 10.0;
    EXPECT_NEAR(ie, ic, 1e-9 + 1e-6 * ic);
    if (gate == 0.0) {
      EXPECT_LT(ic, 1e-6);  // below the threshold the stage is off
      continue;
    }
    const std::vector<double> i = Currents(Parameters{}, gate, vb, vc - va, va - vb);
    // The collector current runs through the base (I4) and splits at the anode into the
    // recombination current into the MOS drain (I1) and the hole current (I2); the drain
    // node passes I1 on as the channel current I0.
    EXPECT_NEAR(i[4], ic, 2e-3 * ic);
    EXPECT_NEAR(i[1] + i[2], ic, 2e-3 * ic);
    EXPECT_NEAR(i[0], i[1], 2e-3 * ic);
    EXPECT_GT(i[2], 0.01 * ic);  // the PNP carries part of the current
  }
}

// A 15 V gate pulse from 1 to 11 us: on within a microsecond to the operating point's
// current, then after the gate falls a tail current of the stored base charge that decays
// over several TAU.
TEST(Igbt, GatePulseSwitchesTheStageWithACurrentTail) {
  test::TempHome home;
  const std::string library = WriteLibrary(home);
  const test::ProgramRun run = test::RunProgramOnText(
      home.path(), "igbt.ckt",
      IgbtBiasStage(library, "PULSE(0 15 1U 50N 50N 10U 40U)", ".TRAN 0.5U 30U\n.PRINT TRAN V(C) I(VE)"), "/T");
  ASSERT_EQ(run.exitStatus, 0) << run.messages;
  std::vector<std::vector<double>> rows;
  for (auto& r : test::ValueTableRows(run.output))
    if (r.size() == 3) rows.push_back(r);
  ASSERT_EQ(rows.size(), 61u) << run.output;
  double previous = 10.0;
  for (const auto& r : rows) {
    const double t = r[0], ic = r[2];
    if (t < 1e-6) {
      EXPECT_LT(ic, 1e-6) << t;
    } else if (t >= 8e-6 && t <= 11e-6) {
      EXPECT_NEAR(ic, 1.9045, 2e-3) << t;
    }
    if (t >= 12e-6) {
      EXPECT_LT(ic, previous) << t;  // the tail only decays
      previous = ic;
    }
  }
  EXPECT_GT(rows[24][2], 0.5);   // 12 us: most of the current still flows
  EXPECT_LT(rows.back()[2], 0.1);
}

// The shipped GENERIC_IGBT's model line, as the part's library.
std::string WriteGenericLibrary(const test::TempHome& home) {
  const std::string path = (home.path() / "generic_igbt.lib").string();
  std::ofstream(path) << "* IGBT stage\nZ1 C G E GENERIC_IGBT\n"
                         ".MODEL GENERIC_IGBT NIGBT(AGD=5u AREA=10u KP=0.38 TAU=7.1u VT=4.7 VTD=1m WB=90u NB=2e14\n"
                         "+ MUN=1500 MUP=450 BVF=1 BVN=4 CGS=12.4n COXD=35n JSNE=0.65p KF=1 THETA=0.02)\n"
                         ";$SpiceType=PSPICE\n";
  return path;
}

// The printed point of a driven stage satisfies the model's equations: the collector
// current I4 through the base, split at the anode into I1 and I2, and the channel's and
// the PNP's current multiplied by the avalanche factor M at the emitter (I3 = (M - 1)(I0 +
// I2); the generation current, below 1e-6 A, left out).
void ExpectOnStateCurrents(double gate, double vc, double va, double vb, double ic) {
  const std::vector<double> i = Currents(Parameters{}, gate, vb, vc - va, va - vb);
  EXPECT_NEAR(i[4], ic, 2e-3 * ic);
  EXPECT_NEAR(i[1] + i[2], ic, 2e-3 * ic);
  EXPECT_NEAR(Multiplication(Parameters{}, vb) * (i[0] + i[2]), ic, 2e-3 * ic);
}

// Output curves to 400 V: the collector on a source swept from 0 to 400 V in 10 V steps,
// the gate stepped from 4 to 20 V. From the 0 V point each first step at a strong gate
// must take the anode junction from off to conductivity modulation; every point converges,
// and each point at 10 V or more on the gate satisfies the model's equations (from the
// channel's linear region through its saturation, where most of the collector voltage
// stands across the depleted base and M grows to several percent). A 0 to 400 V supply
// pulse through 40 ohm at 15 V on the gate converges to the same equations on its top.
TEST(Igbt, AStrongGateWithALargeCollectorVoltageConverges) {
  test::TempHome home;
  const std::string library = WriteGenericLibrary(home);
  const test::ProgramRun sweep = test::RunProgramOnText(
      home.path(), "igbt.ckt",
      "igbt curves\nVDD C 0 DC 0\nVG G 0 DC 0\nVE E 0 DC 0\n.INCLUDE \"" + library +
          "\"\n.OPTIONS NUMDGT=10\n.DC VDD 0 400 10 VG 4 20 2\n.PRINT DC V(G) I(VDD) V(Z1_A) V(Z1_B)\n.END\n",
      "/D");
  ASSERT_EQ(sweep.exitStatus, 0) << sweep.messages;
  EXPECT_EQ((sweep.messages + sweep.output).find("converge"), std::string::npos) << sweep.messages << sweep.output;
  std::vector<std::vector<double>> points;
  for (const auto& r : test::ValueTableRows(sweep.output))
    if (r.size() == 5) points.push_back(r);
  ASSERT_EQ(points.size(), 9u * 41u) << sweep.output;
  int checked = 0;
  double saturated = 0;
  for (const auto& r : points) {
    const double vc = r[0], gate = r[1], ic = -r[2];
    if (gate < 10 || vc < 10) continue;
    SCOPED_TRACE(std::to_string(gate) + " V on the gate, " + std::to_string(vc) + " V on the collector");
    ExpectOnStateCurrents(gate, vc, r[3], r[4], ic);
    ++checked;
    if (gate == 20 && vc == 400) saturated = r[4];
  }
  EXPECT_EQ(checked, 6 * 40);
  EXPECT_GT(saturated, 300) << "at 400 V the channel is saturated, the base depleted";

  const test::ProgramRun pulse = test::RunProgramOnText(
      home.path(), "igbt.ckt",
      "igbt stage\nVCC VCC 0 PULSE(0 400 1U 10N 10N 10U 40U)\nRL VCC C 40\nVG G 0 DC 15\nVE E 0 DC 0\n.INCLUDE \"" +
          library + "\"\n.OPTIONS NUMDGT=10\n.TRAN 0.5U 15U\n.PRINT TRAN V(C) V(Z1_A) V(Z1_B) I(VE)\n.END\n",
      "/T");
  ASSERT_EQ(pulse.exitStatus, 0) << pulse.messages;
  std::vector<std::vector<double>> rows;
  for (const auto& r : test::ValueTableRows(pulse.output))
    if (r.size() == 5) rows.push_back(r);
  ASSERT_EQ(rows.size(), 31u) << pulse.output;
  for (const auto& r : rows) {
    if (r[0] < 8e-6 || r[0] > 11e-6) continue;
    SCOPED_TRACE(r[0]);
    const double ic = (400 - r[1]) / 40;
    EXPECT_GT(ic, 5);
    // The emitter's current is the load's but for the charge currents of a collector
    // still settling by a few microvolts per microsecond.
    EXPECT_NEAR(r[4], ic, 1e-4 * ic);
    ExpectOnStateCurrents(15, r[1], r[2], r[3], ic);
  }
}

// At 6 V on the gate the stage amplifies: its AC gain at 1 kHz is the slope of its DC
// transfer curve (the conductances are the currents' derivatives), and falls above the
// frequency of the base charge's lifetime (1/(2 pi TAU), about 22 kHz).
TEST(Igbt, SmallSignalGainIsTheSlopeOfTheTransferCurve) {
  test::TempHome home;
  const std::string library = WriteLibrary(home);
  const test::ProgramRun dc =
      test::RunProgramOnText(home.path(), "igbt.ckt", IgbtBiasStage(library, "DC 6", ".DC VG 5.99 6.01 0.01\n.PRINT DC V(C)"), "/D");
  ASSERT_EQ(dc.exitStatus, 0) << dc.messages;
  std::vector<std::vector<double>> sweep;
  for (auto& r : test::ValueTableRows(dc.output))
    if (r.size() == 2) sweep.push_back(r);
  ASSERT_GE(sweep.size(), 3u) << dc.output;
  const double slope = (sweep.back()[1] - sweep.front()[1]) / (sweep.back()[0] - sweep.front()[0]);
  const test::ProgramRun ac = test::RunProgramOnText(
      home.path(), "igbt.ckt", IgbtBiasStage(library, "DC 6 AC 1", ".AC DEC 2 1K 10MEG\n.PRINT AC VR(C) VI(C)"), "/A");
  ASSERT_EQ(ac.exitStatus, 0) << ac.messages;
  std::vector<std::vector<double>> points;
  for (auto& r : test::ValueTableRows(ac.output))
    if (r.size() == 3) points.push_back(r);
  ASSERT_GE(points.size(), 5u) << ac.output;
  EXPECT_LT(slope, -5.0);
  EXPECT_NEAR(std::hypot(points[0][1], points[0][2]), std::fabs(slope), 5e-3 * std::fabs(slope));
  EXPECT_LT(std::hypot(points[4][1], points[4][2]), 0.7 * std::fabs(slope));  // 100 kHz
}

// A stage held at its operating point through a long transient keeps the operating
// point's collector voltage and current at every printed point: switched off (0 V on the
// gate), where the anode junction is off and the loads reuse their stored point once
// nothing moves (the bypass, which lets a current sit up to RELTOL x 0.001 of itself away
// from the model's: within 1e-5 here), and fully on (15 V), where every pass computes the
// model (within 1e-6).
TEST(Igbt, AStageAtRestStaysAtItsOperatingPoint) {
  test::TempHome home;
  const std::string library = WriteLibrary(home);
  struct Case {
    const char* gate;
    double low, high;  // the range of the collector current
    double relative;   // how far a point's current may be from the operating point's
  };
  for (const Case& c : {Case{"DC 0", 1e-9, 1e-6, 1e-5}, Case{"DC 15", 1.0, 2.0, 1e-6}}) {
    SCOPED_TRACE(c.gate);
    const test::ProgramRun run = test::RunProgramOnText(
        home.path(), "igbt.ckt", IgbtBiasStage(library, c.gate, ".TRAN 1U 200U\n.PRINT TRAN V(C) I(VE)"), "/T");
    ASSERT_EQ(run.exitStatus, 0) << run.messages;
    std::vector<std::vector<double>> rows;
    for (auto& r : test::ValueTableRows(run.output))
      if (r.size() == 3) rows.push_back(r);
    ASSERT_EQ(rows.size(), 201u) << run.output;
    const double vc = rows[0][1], ic = rows[0][2];
    EXPECT_GT(ic, c.low);
    EXPECT_LT(ic, c.high);
    EXPECT_NEAR(vc, 20.0 - 10.0 * ic, 1e-9 * 20.0);  // the load line
    for (const auto& r : rows) {
      EXPECT_NEAR(r[1], vc, 1e-9 * vc) << r[0];
      EXPECT_NEAR(r[2], ic, c.relative * ic) << r[0];
    }
  }
}

// The part's own rows read what the model keeps: the branch voltages of its inner
// transistors (a the collector pin, e the inner anode, b and d the inner base, c and s the
// emitter pin), against the printed node voltages; the channel's conductances against the
// channel current's closed-form slopes at the printed voltages; the gate-source
// capacitance and charge against their closed forms; a row of another kind's part is
// refused.
TEST(Igbt, ItsRowsReadTheModelsOwnValues) {
  test::TempHome home;
  const std::string library = WriteLibrary(home);
  const test::ProgramRun run = test::RunProgramOnText(
      home.path(), "igbt.ckt",
      IgbtBiasStage(library, "DC 15",
            ".TRAN 1U 2U\n.PRINT TRAN V(C) V(Z1_A) V(Z1_B) VGS(Z1) VDS(Z1) VAE(Z1) VES(Z1) VEB(Z1) VDG(Z1) VCG(Z1) "
            "GIMGS(Z1) GIMDS(Z1) CGS(Z1) QGS(Z1)"),
      "/T");
  ASSERT_EQ(run.exitStatus, 0) << run.messages;
  std::vector<double> r;
  for (const auto& row : test::ValueTableRows(run.output))
    if (row.size() == 15) r = row;
  ASSERT_EQ(r.size(), 15u) << run.output;
  const double vc = r[1], va = r[2], vb = r[3], gate = 15.0;
  const double tolerance = 1e-6;  // the kept voltages are the last pass's, within Newton's tolerance
  EXPECT_NEAR(r[4], gate, tolerance);
  EXPECT_NEAR(r[5], vb, tolerance);
  EXPECT_NEAR(r[6], vc - va, tolerance);
  EXPECT_NEAR(r[7], va, tolerance);
  EXPECT_NEAR(r[8], va - vb, tolerance);
  EXPECT_NEAR(r[9], vb - gate, tolerance);
  EXPECT_NEAR(r[10], vc - gate, 1e-9 * gate);  // the pins' own voltages (as printed)
  // The channel below saturation (vgs - VT above vds): I0 = KP KF d (vgst vds - KF vds^2/2)
  // with d = 1/(1 + THETA vgst).
  const Parameters p;
  const double vds = r[5], vgst = r[4] - p.vt, d = 1.0 / (1.0 + p.theta * vgst);
  ASSERT_LT(vds, vgst / p.kf);
  const double i0 = p.kp * p.kf * d * (vgst * vds - p.kf * vds * vds / 2);
  EXPECT_NEAR(r[11], (p.kp * p.kf * vds - i0 * p.theta) * d, 1e-6 * r[11]);
  EXPECT_NEAR(r[12], p.kp * p.kf * d * (vgst - p.kf * vds), 1e-6 * r[12]);
  // The gate-source charge is linear: CGS (AREA - AGD) = 1.24e-8 F/cm^2 x 0.05 cm^2.
  EXPECT_NEAR(r[13], 6.2e-10, 1e-9 * 6.2e-10);
  EXPECT_NEAR(r[14], 6.2e-10 * gate, 1e-9 * 6.2e-10 * gate);

  const test::ProgramRun wrong = test::RunProgramOnText(
      home.path(), "igbt.ckt", IgbtBiasStage(library, "DC 15", ".TRAN 1U 2U\n.PRINT TRAN GIMGS(RL)"), "/T");
  EXPECT_NE(wrong.exitStatus, 0);
  EXPECT_NE(wrong.messages.find("GIMGS(RL)"), std::string::npos) << wrong.messages;
}

// The charge of the Ccer capacitance is its integral over vds: while the stage switches
// off and vds climbs from 1 V to 19 V the capacitance falls a hundredfold, and the charge's
// change equals the trapezoid sum of the printed capacitance over the printed vds (the
// charge integrates between accepted points, so the capacitance of the last accepted
// point, not of the run's first one, enters each step).
TEST(Igbt, CcerChargeIsTheIntegralOfItsCapacitance) {
  test::TempHome home;
  const std::string library = WriteLibrary(home);
  const test::ProgramRun run = test::RunProgramOnText(
      home.path(), "igbt.ckt",
      IgbtBiasStage(library, "PULSE(0 15 1U 50N 50N 10U 40U)", ".TRAN 10N 30U 0 10N\n.PRINT TRAN VDS(Z1) CCER(Z1) QCER(Z1)"),
      "/T");
  ASSERT_EQ(run.exitStatus, 0) << run.messages;
  std::vector<std::vector<double>> rows;
  for (auto& r : test::ValueTableRows(run.output))
    if (r.size() == 4 && r[0] >= 10.9e-6) rows.push_back(r);
  ASSERT_GT(rows.size(), 1000u) << run.output;
  double integral = 0.0;
  for (std::size_t k = 1; k < rows.size(); ++k)
    integral += (rows[k][2] + rows[k - 1][2]) / 2.0 * (rows[k][1] - rows[k - 1][1]);
  const double change = rows.back()[3] - rows.front()[3];
  EXPECT_GT(rows.back()[1] - rows.front()[1], 15.0);
  EXPECT_GT(rows.front()[2], 50.0 * rows.back()[2]);
  EXPECT_NEAR(change, integral, 1e-2 * std::fabs(integral));
}

}  // namespace
}  // namespace qv
