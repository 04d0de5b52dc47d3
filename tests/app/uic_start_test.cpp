// A transient that starts from its initial conditions (UIC), run through the program: an
// LC tank must not lose amplitude at the start. Its closed form is V(1) = cos(t / sqrt(LC))
// with the energy amplitude sqrt(V^2 + (L/C) I^2) = 1 for all time.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/app/program_run.h"
#include "tests/support/temp_home.h"

namespace qv {
namespace {

// The largest deviation seen and where.
struct Worst {
  double value = 0.0, time = 0.0;
  void Note(double deviation, double t) {
    if (deviation <= value) return;
    value = deviation;
    time = t;
  }
};

TEST(UicStart, LcTankKeepsItsAmplitudeOverAHundredPeriods) {
  test::TempHome home;
  const double l = 10e-6, c = 1e-9, omega = 1.0 / std::sqrt(l * c), period = 2.0 * M_PI / omega;
  const test::ProgramRun run = test::RunProgramOnText(home.path(), "lc_tank.ckt",
                                                      "LC tank started from its initial condition\n"
                                                      "L1 1 0 10U\n"
                                                      "C1 1 0 1N\n"
                                                      ".IC V(1)=1\n"
                                                      ".OPTIONS NUMDGT=10\n"
                                                      ".TRAN 10N 63U 0 5N UIC\n"
                                                      ".PRINT TRAN V(1) I(L1)\n"
                                                      ".END\n",
                                                      "/T");
  ASSERT_EQ(run.exitStatus, 0) << run.output;
  const auto rows = test::ValueTableRows(run.output);
  ASSERT_EQ(rows.size(), 6301u) << run.output;
  EXPECT_NEAR(rows.back()[0], 63e-6, 1e-15);
  Worst amplitude, wave;
  for (std::size_t r = 1; r < rows.size(); ++r) {  // row 0, t = 0, holds no solved point of a UIC run
    const double t = rows[r][0], v = rows[r][1], i = rows[r][2];
    ASSERT_TRUE(std::isfinite(t) && std::isfinite(v) && std::isfinite(i)) << "row " << r;
    amplitude.Note(std::fabs(std::sqrt(v * v + l / c * i * i) - 1.0), t);
    // The waveform itself over the first half period, before the trapezoidal rule's
    // phase error (about 1e-3 per period at this step) has added up.
    if (t <= 0.5 * period) wave.Note(std::fabs(v - std::cos(omega * t)), t);
  }
  EXPECT_LE(amplitude.value, 1e-3) << "at t=" << amplitude.time;
  EXPECT_LE(wave.value, 1e-3) << "at t=" << wave.time;
}

}  // namespace
}  // namespace qv
