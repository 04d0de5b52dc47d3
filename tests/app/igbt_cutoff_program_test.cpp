// NOM.LIB's IGBT run by the program (quasivolt circuit /D) over its output curves from
// 0 V on the collector, the gate stepped from 0 V: every point converges, nothing flows
// with no bias, and below the threshold the collector current is the blocking leakage the
// model's equations give in closed form (worked out below, not taken from the program).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/app/program_run.h"
#include "tests/support/temp_home.h"

namespace qv {
namespace {

// GENERIC_IGBT in centimetre units: AREA 10u m^2, WB 90u m, TAU 7.1u, NB 2e14, MUN 1500,
// MUP 450, BVF 1, BVN 4, JSNE 0.65p; at 27 degrees.
struct IgbtCutoffModel {
  double q = 1.6021918e-19, eps = 1.035943139907e-12;
  double area = 0.1, width = 9e-3, tau = 7.1e-6, nb = 2e14, mun = 1500, mup = 450, bvn = 4, jsne = 0.65e-12;
  double kelvin = 300.15, vt = kelvin * 8.617086918058125e-5;
  double ni() const {
    const double eg = 1.16 - 7.02e-4 * kelvin * kelvin / (kelvin + 1108.0);
    return 1.45e10 * std::exp(21.5565981 - eg / (2.0 * 8.617087e-5 * kelvin));
  }
};

// The collector current with the channel shut and `vce` on the collector. The drain-emitter
// junction blocks, so the hole current I1 across the anode junction feeds only the
// generation current of the depleted base, multiplied by avalanche (and the 1e15 ohm leak
// across the junction); the base charge follows from I1 = Qb/TAU + JSNE A (2 NB Qb/Qbi)^2 /
// ni0^2, the electron current I2 from the anode current split I2 = I4/(1 + b) + 4 b MUP Vt
// Qb/((1 + b) Wb^2) with I4 = I1 + I2, and the anode junction's small forward voltage
// (the depletion charge) is taken off vds by repetition.
double CutoffCollectorCurrent(double vce) {
  const IgbtCutoffModel m;
  const double b = m.mun / m.mup, ni0Squared = 2.1025e20;
  const double breakdown = 5.34e13 * std::pow(m.nb, -0.75);
  double vds = vce, collector = 0.0, i2 = 0.0;
  for (int pass = 0; pass < 20; ++pass) {
    const double multiplication = 1.0 / (1.0 - std::pow(vds / breakdown, m.bvn));
    const double generation = std::sqrt(m.q * m.eps) * m.area * m.ni() / m.tau * std::sqrt(2.0 * vds / m.nb);
    const double i1 = multiplication * generation + (multiplication - 1.0) * i2 + vds / 1e15;
    const double wb = m.width - std::sqrt(2.0 * m.eps * (vds + 0.6) / (m.q * m.nb));
    const double qbi = m.q * m.area * m.nb * wb;
    // a Qb^2 + Qb / TAU - I1 = 0
    const double a = m.jsne * m.area * std::pow(2.0 * m.nb / qbi, 2) / ni0Squared;
    const double qb = (-1.0 / m.tau + std::sqrt(1.0 / (m.tau * m.tau) + 4.0 * a * i1)) / (2.0 * a);
    i2 = i1 / b + 4.0 * m.mup * m.vt * qb / (wb * wb);
    collector = i1 + i2;
    // Qb = A (sqrt(1.2 eps q NB) - sqrt(2 eps q NB (0.6 - veb))), solved for veb.
    const double root = std::sqrt(1.2 * m.eps * m.q * m.nb) - qb / m.area;
    const double veb = 0.6 - root * root / (2.0 * m.eps * m.q * m.nb);
    vds = vce - veb;
  }
  return collector;
}

TEST(IgbtCutoffProgram, OutputCurvesFromZeroVoltsConvergeAndBlockBelowThreshold) {
  test::TempHome home;
  // A Z line is an IGBT in the PSpice dialect (a GaAs FET in the others): the trailer says so.
  const std::string text =
      "IGBT output curves\n.LIB\nVCE C 0 DC 0\nVGE G 0 DC 0\nZ1 C G 0 GENERIC_IGBT\n.OPTIONS NUMDGT=10\n"
      ".DC VCE 0 25 1 VGE 0 20 5\n.PRINT DC I(VCE)\n.END\n;$SpiceType=PSPICE\n";
  const test::ProgramRun run = test::RunProgramOnText(home.path(), "igbt_curves.ckt", text, "/D");
  ASSERT_EQ(run.exitStatus, 0) << run.output << run.messages;
  EXPECT_EQ(run.messages.find("converge"), std::string::npos) << run.messages;
  const auto rows = test::ValueTableRows(run.output);
  ASSERT_EQ(rows.size(), 130u) << run.output;  // 26 collector voltages for each of five gates
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const double gate = 5.0 * static_cast<double>(i / 26), vce = rows[i][0], collector = -rows[i][1];
    SCOPED_TRACE("VGE " + std::to_string(gate) + ", VCE " + std::to_string(vce));
    ASSERT_EQ(vce, static_cast<double>(i % 26));
    ASSERT_TRUE(std::isfinite(collector)) << run.output;
    if (vce == 0.0) {
      EXPECT_LT(std::fabs(collector), 1e-15);
    } else if (gate == 0.0) {
      const double expected = CutoffCollectorCurrent(vce);
      EXPECT_NEAR(collector, expected, 1e-4 * expected);
    } else {
      EXPECT_GT(collector, 1e-2) << "the gate above its 4.7 V threshold opens the channel";
    }
  }
}

}  // namespace
}  // namespace qv
