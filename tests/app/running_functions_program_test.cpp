// Functions that follow a whole run, printed by the program: running integrals, averages,
// RMS values, differences, unwrapped phase and group delay in .PRINT, T and DELAY in a
// function source, and a PWL source that starts when its trigger becomes true. Every
// value is checked against the closed form of the waveform it measures, from the second
// printed row on (the first point of a run has no history to difference against).
#include <gtest/gtest.h>
#include <numbers>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "tests/app/program_run.h"
#include "tests/support/temp_home.h"

namespace qv {
namespace {


using Rows = std::vector<std::vector<double>>;

Rows RunPrintedRows(test::TempHome& home, const std::string& netlist, const char* analysisSwitch,
                 std::size_t columns) {
  const test::ProgramRun run = test::RunProgramOnText(home.path(), "running.ckt", netlist, analysisSwitch);
  EXPECT_EQ(run.exitStatus, 0) << run.messages;
  Rows rows = test::ValueTableRows(run.output);
  std::erase_if(rows, [columns](const std::vector<double>& row) { return row.size() != columns; });
  return rows;
}

struct ExpectedColumn {
  const char* name;
  std::function<double(double x)> exact;
  double tolerance;  // absolute
};

// Checks every column of every row but the first against its closed form.
void ExpectColumns(const Rows& rows, const std::vector<ExpectedColumn>& columns, double fromX = -1e300) {
  ASSERT_GE(rows.size(), 3u);
  for (std::size_t r = 1; r < rows.size(); ++r) {
    const double x = rows[r][0];
    if (x < fromX) continue;
    for (std::size_t c = 0; c < columns.size(); ++c) {
      const double exact = columns[c].exact(x);
      if (std::isnan(exact)) continue;  // a corner that falls between the run's points
      EXPECT_NEAR(rows[r][c + 1], exact, columns[c].tolerance) << columns[c].name << " at " << x;
    }
  }
}

// A 1 kHz sine of amplitude 1 over one period, 1 us steps: SD integrates it, DD and DDT
// differentiate it (backward differences: within h w^2 / 2 of the derivative), AVG and
// RMS follow their running definitions; T and DELAY of function sources read the point
// being solved, not the one before.
TEST(RunningFunctionsProgram, TransientRunningFunctionsFollowTheWaveform) {
  test::TempHome home;
  const double w = 2 * std::numbers::pi * 1e3;
  const Rows rows = RunPrintedRows(home,
                                "running functions\n"
                                "V1 IN 0 SIN(0 1 1K)\nR1 IN 0 1K\n"
                                "B1 TIME 0 V=T*1000\nR2 TIME 0 1K\n"
                                "B2 LATE 0 V=DELAY(V(IN),0.25M)\nR3 LATE 0 1K\n"
                                "B3 DIFF 0 V=DDT(V(IN))\nR4 DIFF 0 1K\n"
                                "B4 INTEG 0 V=SDT(V(IN))\nR5 INTEG 0 1K\n"
                                ".TRAN 1U 1M 0 1U\n"
                                ".PRINT TRAN DD(V(IN)) SD(V(IN)) AVG(V(IN)) RMS(V(IN)) V(TIME) V(LATE) V(DIFF) V(INTEG)\n"
                                ".OPTIONS NUMDGT=10\n.END\n",
                                "/T", 9);
  ASSERT_EQ(rows.size(), 1001u);
  const double slopeError = 1e-6 * w * w / 2 * 1.1;
  ExpectColumns(rows, {
      {"DD", [w](double t) { return w * std::cos(w * t); }, slopeError},
      {"SD", [w](double t) { return (1 - std::cos(w * t)) / w; }, 5e-9},
      {"AVG", [w](double t) { return (1 - std::cos(w * t)) / (w * t); }, 4e-3},
      {"RMS", [w](double t) { return std::sqrt(0.5 - std::sin(2 * w * t) / (4 * w * t)); }, 5e-3},
      {"T", [](double t) { return t * 1000; }, 1e-9},
      // Linear interpolation in the kept history: within h^2 w^2 / 8.
      {"DELAY",
       [w](double t) {
         if (std::fabs(t - 0.25e-3) < 2e-6) return std::nan("");
         return t <= 0.25e-3 ? 0.0 : std::sin(w * (t - 0.25e-3));
       },
       1e-5},
      {"DDT in a source", [w](double t) { return w * std::cos(w * t); }, slopeError},
      {"SDT in a source", [w](double t) { return (1 - std::cos(w * t)) / w; }, 5e-9},
  });
}

// Three buffered RC poles at 1 kHz: the phase falls to -270 degrees without jumping back
// at -180, and the group delay is the sum of the poles' 3 RC / (1 + (w RC)^2).
TEST(RunningFunctionsProgram, AcPhaseUnwrapsAndGroupDelayFollowsThePoles) {
  test::TempHome home;
  const double rc = 1e3 * 159.154943e-9;
  const Rows rows = RunPrintedRows(home,
                                "three poles\nV1 IN 0 AC 1\n"
                                "R1 IN A 1K\nC1 A 0 159.154943N\nE1 B 0 A 0 1\n"
                                "R2 B C 1K\nC2 C 0 159.154943N\nE2 D 0 C 0 1\n"
                                "R3 D OUT 1K\nC3 OUT 0 159.154943N\n"
                                ".AC DEC 200 10 100K\n.PRINT AC PH(V(OUT)) GD(V(OUT))\n"
                                ".OPTIONS NUMDGT=10\n.END\n",
                                "/A", 3);
  ASSERT_EQ(rows.size(), 801u);
  EXPECT_LT(rows.back()[1], -265.0);
  // The group delay is a difference over one frequency step: within 2 % of the exact one.
  for (std::size_t r = 1; r < rows.size(); ++r) {
    const double f = rows[r][0];
    const double phase = -3 * std::atan(2 * std::numbers::pi * f * rc) * 180 / std::numbers::pi;
    EXPECT_NEAR(rows[r][1], phase, 1e-6) << f;
    const double f0 = rows[r - 1][0], fm = std::sqrt(f * f0);
    const double delay = 3 * rc / (1 + std::pow(2 * std::numbers::pi * fm * rc, 2));
    EXPECT_NEAR(rows[r][2], delay, 0.02 * delay) << f;
  }
}

// A DC sweep integrates and differentiates along its sweep variable; its rows lie on the
// swept values (0, 0.1, ... 1), and a sweep of a single value prints that one row.
TEST(RunningFunctionsProgram, DcSweepRunsAlongTheSweptValues) {
  test::TempHome home;
  const std::string circuit = "sweep\nV1 IN 0 0\nR1 IN 0 1K\nB1 SQ 0 V=V(IN)*V(IN)\nR2 SQ 0 1K\n";
  const std::string print = ".PRINT DC V(SQ) SD(V(IN)) DD(V(SQ))\n.OPTIONS NUMDGT=10\n.END\n";
  const Rows rows = RunPrintedRows(home, circuit + ".DC V1 0 1 0.1\n" + print, "/D", 4);
  ASSERT_EQ(rows.size(), 11u);
  for (std::size_t r = 0; r < rows.size(); ++r) EXPECT_NEAR(rows[r][0], 0.1 * r, 1e-12);
  // The trapezoidal integral of x is exact, the backward difference of x^2 is 2x - h.
  ExpectColumns(rows, {{"V(SQ)", [](double x) { return x * x; }, 1e-9},
                       {"SD", [](double x) { return x * x / 2; }, 1e-9},
                       {"DD", [](double x) { return 2 * x - 0.1; }, 1e-7}});

  const Rows one = RunPrintedRows(home, circuit + ".DC V1 0.5 0.5 1\n" + print, "/D", 4);
  ASSERT_EQ(one.size(), 1u);
  EXPECT_NEAR(one[0][0], 0.5, 1e-12);
  EXPECT_NEAR(one[0][1], 0.25, 1e-9);
}

// Every case of a stepped run starts its running functions afresh: the integral of the
// second case (amplitude 2) is twice the first's, not a continuation of it.
TEST(RunningFunctionsProgram, EachSteppedCaseStartsAfresh) {
  test::TempHome home;
  const double w = 2 * std::numbers::pi * 1e3;
  const Rows rows = RunPrintedRows(home,
                                "stepped\n.PARAM A=1\nV1 IN 0 SIN(0 {A} 1K)\nR1 IN 0 1K\n"
                                ".STEP PARAM A LIST 1 2\n.TRAN 1U 1M 0 1U\n.PRINT TRAN SD(V(IN))\n"
                                ".OPTIONS NUMDGT=10\n.END\n",
                                "/T", 2);
  ASSERT_EQ(rows.size(), 2002u);
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const double amplitude = r < 1001 ? 1.0 : 2.0;
    EXPECT_NEAR(rows[r][1], amplitude * (1 - std::cos(w * rows[r][0])) / w, 5e-9) << r;
  }
}

// A PWL source with a trigger waits at its first value until the trigger turns true
// (V(C) rises at 2 ms) and then plays its points from that moment: 0.25 at 2.25 ms, 0.75 at
// 2.75 ms, 1 from 3 ms to 4 ms, down to 0.5 at 5 ms.
TEST(RunningFunctionsProgram, TriggeredPwlPlaysFromItsTrigger) {
  test::TempHome home;
  const Rows rows = RunPrintedRows(home,
                                "triggered pwl\n"
                                "V1 A 0 PWL TRIGGER {V(C)>0.5} 0 0 1M 1 2M 1 3M 0.5\n"
                                "VC C 0 PULSE(0 1 2M 1U 1U 10M 20M)\nR1 A 0 1K\nR2 C 0 1K\n"
                                ".TRAN 10U 6M 0 10U\n.PRINT TRAN V(A)\n.OPTIONS NUMDGT=10\n.END\n",
                                "/T", 2);
  ASSERT_EQ(rows.size(), 601u);
  const auto expected = [](double t) {
    const double s = t - 2e-3;  // time since the trigger
    if (s <= 0) return 0.0;
    if (s <= 1e-3) return s / 1e-3;
    if (s <= 2e-3) return 1.0;
    if (s <= 3e-3) return 1.0 - 0.5 * (s - 2e-3) / 1e-3;
    return 0.5;
  };
  // The trigger is seen at the first accepted point past the pulse's half-way level, a
  // fraction of a microsecond after 2 ms; corners fall between printed rows.
  ExpectColumns(rows, {{"V(A)", expected, 2e-3}});
  for (double t : {2.25e-3, 2.75e-3, 3.5e-3})
    EXPECT_NEAR(rows[static_cast<std::size_t>(std::lround(t / 1e-5))][1], expected(t), 1e-3) << t;
}

}  // namespace
}  // namespace qv
