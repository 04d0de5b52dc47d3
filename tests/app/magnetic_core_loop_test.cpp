// The hysteresis loop of a magnetic core (the Jiles-Atherton model without inter-domain
// coupling) driven through its winding by a triangular current, read from the core and
// through the program's B and H functions of the winding, against an independent
// fine-step integration of the model's equation dM/dH = max((Man - M)/delta, 0) + R with
// Man = MS H/(|H| + A), delta = +-K (C + 1) and R = C/(C + 1) dMan/dH: coercivity and
// remanence of the descending branch within 2 %.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "devices/passive_records.h"
#include "tests/app/compiled_circuit_fixture.h"
#include "tests/app/program_run.h"
#include "tests/support/temp_home.h"

namespace qv {
namespace {

struct Loop {
  double coercivity = 0.0;  // |H| where B = mu0 (H + M) crosses 0 on the descending branch
  double remanence = 0.0;   // M where H crosses 0 on the descending branch
};

// The descending branch's crossings of a sequence of (H, M) points.
Loop Crossings(const std::vector<std::pair<double, double>>& hm) {
  Loop loop;
  for (std::size_t i = 1; i < hm.size(); ++i) {
    const auto [h0, m0] = hm[i - 1];
    const auto [h1, m1] = hm[i];
    if (!(h1 < h0)) continue;
    if (h0 >= 0.0 && h1 < 0.0 && loop.remanence == 0.0) loop.remanence = m0 + (m1 - m0) * (0.0 - h0) / (h1 - h0);
    const double b0 = h0 + m0, b1 = h1 + m1;
    if (b0 >= 0.0 && b1 < 0.0 && loop.coercivity == 0.0) loop.coercivity = -(h0 + (h1 - h0) * b0 / (b0 - b1));
  }
  return loop;
}

struct CoreSink : test::RecordingSink {
  std::vector<std::pair<double, double>> hm;
  MessageId AcceptPoint(const RunPoint& point) override {
    for (MagneticCore* core : Devices<MagneticCore>(DeviceKind::MagneticCore)) hm.emplace_back(core->H, core->M);
    return RecordingSink::AcceptPoint(point);
  }
};

using MagneticCoreTest = test::CompiledCircuitTest;

// The descending branch of the model's loop for H sweeping +-2000 A/m twice, by an
// independent integration in steps of 0.01 A/m.
Loop ReferenceLoop() {
  const double ms = 4e5, a = 25.0, c = 0.001, k = 25.0;
  std::vector<std::pair<double, double>> reference;
  double m = 0.0, h = 0.0;
  const double turns[] = {2000.0, -2000.0, 2000.0, -2000.0};
  for (int leg = 0; leg < 4; ++leg) {
    const double step = turns[leg] > h ? 0.01 : -0.01;
    while ((step > 0 && h < turns[leg]) || (step < 0 && h > turns[leg])) {
      const double e = std::fabs(h) + a, man = ms * h / e, slope = ms * a / (e * e);
      const double delta = step > 0 ? k * (c + 1) : -k * (c + 1);
      m += step * (std::max((man - m) / delta, 0.0) + c / (c + 1) * slope);
      h += step;
      if (leg == 3) reference.emplace_back(h, m);
    }
  }
  return Crossings(reference);
}

constexpr const char* kCoreCircuit =
    "core loop\nI1 0 N PWL(0 0 1M 2 3M -2 5M 2 7M -2)\nL1 N 0 100\nR1 N 0 1MEG\nK1 L1 1 KMOD\n"
    ".MODEL KMOD CORE(AREA=1 PATH=10 MS=4E5 A=25 C=0.001 K=25)\n";

// The same loop through the program, read from the printed H(L1) and B(L1) of the winding
// (in oersted and gauss: 4 pi 1e-3 times H, and times H + M, in A/m).
TEST(MagneticCoreProgram, PrintedLoopFollowsTheModelEquation) {
  test::TempHome home;
  const test::ProgramRun run = test::RunProgramOnText(
      home.path(), "core.ckt",
      std::string(kCoreCircuit) + ".OPTIONS NUMDGT=10\n.TRAN 2U 7M 0 2U\n.PRINT TRAN H(L1) B(L1)\n.END\n", "/T");
  ASSERT_EQ(run.exitStatus, 0) << run.messages;
  std::vector<std::pair<double, double>> hm;
  for (const auto& row : test::ValueTableRows(run.output)) {
    if (row.size() != 3 || row[0] < 5e-3) continue;
    const double h = row[1] / 0.012566370614359173, b = row[2] / 0.012566370614359173;
    hm.emplace_back(h, b - h);
  }
  ASSERT_GT(hm.size(), 500u) << run.output;
  const Loop simulated = Crossings(hm), expected = ReferenceLoop();
  EXPECT_NEAR(simulated.coercivity, expected.coercivity, 0.02 * expected.coercivity);
  EXPECT_NEAR(simulated.remanence, expected.remanence, 0.02 * expected.remanence);
}

TEST_F(MagneticCoreTest, HysteresisLoopFollowsTheModelEquation) {
  // 100 turns on a 10 cm path: H = 1000 I; the current sweeps +-2 A (H +-2000 A/m), up,
  // down, up and down again so that the second descending branch is on the loop.
  ASSERT_EQ(CompileText(std::string(kCoreCircuit) + ".END\n"), kMsgOk)
      << Messages();
  CoreSink sink;
  TransientLimits limits;
  limits.stopTime = 7e-3;
  limits.maxTimeStep = 2e-6;
  ASSERT_EQ(RunTransient(limits, sink), kMsgOk) << Messages();
  ASSERT_GT(sink.hm.size(), 1000u);
  // Only the second descending branch (after the second maximum at 5 ms).
  std::vector<std::pair<double, double>> last;
  for (std::size_t i = 0; i < sink.hm.size(); ++i)
    if (sink.points[i].point.time >= 5e-3) last.push_back(sink.hm[i]);
  const Loop simulated = Crossings(last);

  const Loop expected = ReferenceLoop();
  ASSERT_GT(expected.coercivity, 0.0);
  ASSERT_GT(expected.remanence, 0.0);
  EXPECT_NEAR(simulated.coercivity, expected.coercivity, 0.02 * expected.coercivity);
  EXPECT_NEAR(simulated.remanence, expected.remanence, 0.02 * expected.remanence);
}

}  // namespace
}  // namespace qv
