// Opamps of levels 1, 2 and 3 in schematic circuits, against closed forms of their model
// equations: the level-1 stage behind its output resistance, the two poles and the slew
// limit of level 2, and the gain, unity-gain frequency and slew rates of the level-3
// (Boyle) macro model; the parameter checks of the model; the report naming the opamp
// when its circuit does not converge.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <string>

#include "core/report_message.h"
#include "devices/opamp_records.h"
#include "devices/source_records.h"
#include "devices/passive_records.h"
#include "solver/solver_hooks.h"
#include "tests/app/schematic_fixture.h"

namespace qv {
namespace {

using test::SchematicPart;
using Complex = std::complex<double>;

class OpampTest : public test::SchematicCircuitTest {
 protected:
  // Supplies of +-15 V and the opamp X1 (+ input, - input, output) with the model OA.
  static std::vector<SchematicPart> WithOpamp(std::vector<SchematicPart> parts, const std::string& plus,
                                              const std::string& minus, const std::string& out) {
    parts.push_back({"VSpice", "VP", {"VCC", "0"}, {{"VALUE", "DC 15"}}});
    parts.push_back({"VSpice", "VN", {"0", "VEE"}, {{"VALUE", "DC 15"}}});
    parts.push_back({"Opamp", "X1", {plus, minus, "VEE", out, "VCC"}, {{"MODEL", "OA"}}});
    return parts;
  }
  // The open-loop circuit: V1 (AC 1) on the + input; the - input follows the output at DC
  // through 1 Mohm and is held at AC ground by 1 kF, so the DC point stays near 0.
  MessageId CompileOpenLoop(const std::string& model) {
    return CompileSchematic(WithOpamp({{"VSpice", "V1", {"IN", "0"}, {{"VALUE", "DC 0 AC 1"}}},
                                       {"Resistor", "RF", {"OUT", "M"}, {{"VALUE", "1MEG"}}},
                                       {"Capacitor", "CF", {"M", "0"}, {{"VALUE", "1K"}}}},
                                      "IN", "M", "OUT"),
                            model);
  }
  // A follower driven by a 0-5 V pulse rising at 1 us and falling at 21 us.
  MessageId CompileFollower(const std::string& model) {
    return CompileSchematic(
        WithOpamp({{"VSpice", "V1", {"IN", "0"}, {{"VALUE", "PULSE(0 5 1U 1N 1N 20U 40U)"}}}}, "IN", "OUT", "OUT"),
        model);
  }
  // The open-loop circuit's output for an opamp of gain h at f: the - input sees the output
  // through RF CF, whose corner (0.16 nHz) leaves a loop gain of h / (j 2 pi f RF CF).
  static Complex ClosedThroughFeedback(Complex h, double f) {
    return h / (1.0 + h / (1.0 + Complex(0, 2 * std::numbers::pi * f * 1e6 * 1e3)));
  }
  Complex Ac(std::size_t point, int node) const {
    return {sink.points[point].solution[2 * node], sink.points[point].solution[2 * node + 1]};
  }
  // The output's slopes between 2 V and 4 V: rising after the pulse's rise, falling after
  // its fall (linear between accepted points).
  void Slopes(double& rise, double& fall) {
    const int out = Node("OUT");
    double up2 = 0, up4 = 0, down4 = 0, down2 = 0;
    for (std::size_t i = 1; i < sink.points.size(); ++i) {
      const double t0 = sink.points[i - 1].point.time, t1 = sink.points[i].point.time;
      const double v0 = sink.points[i - 1].solution[out], v1 = sink.points[i].solution[out];
      auto crossing = [&](double level) { return t0 + (level - v0) * (t1 - t0) / (v1 - v0); };
      if (t1 < 20e-6) {
        if (!up2 && v0 < 2 && v1 >= 2) up2 = crossing(2);
        if (!up4 && v0 < 4 && v1 >= 4) up4 = crossing(4);
      } else {
        if (!down4 && v0 > 4 && v1 <= 4) down4 = crossing(4);
        if (!down2 && v0 > 2 && v1 <= 2) down2 = crossing(2);
      }
    }
    rise = 2.0 / (up4 - up2);
    fall = 2.0 / (down2 - down4);
  }
  const Opamp& TheOpamp() { return **Devices<Opamp>(DeviceKind::Opamp).begin(); }
};

// A level-1 opamp is a Thevenin source A (V+ - V-) behind ROUTAC + ROUTDC.
TEST_F(OpampTest, LevelOneGainIsThatOfItsStageBehindTheOutputResistance) {
  const double a = 2e5, rout = 200.0, vd = 10e-6;
  for (double load : {200.0, 50.0, 1e9}) {
    SCOPED_TRACE(load);
    sink = test::RecordingSink{};
    auto parts = WithOpamp({{"VSpice", "V1", {"IN", "0"}, {{"VALUE", "DC 10U AC 1"}}},
                            {"Resistor", "RL", {"OUT", "0"}, {{"VALUE", std::to_string(load)}}}},
                           "IN", "0", "OUT");
    ASSERT_EQ(CompileSchematic(parts, ".MODEL OA OPA(LEVEL=1 A=200000 ROUTAC=75 ROUTDC=125)\n"), kMsgOk) << Messages();
    EXPECT_DOUBLE_EQ(TheOpamp().stageTransconductance, a / rout);
    ASSERT_EQ(OperatingPoint(), kMsgOk) << Messages();
    EXPECT_NEAR(sink.points.back().solution[Node("OUT")], a * vd * load / (load + rout), 1e-9);
    // No pole: the same gain at 10 MHz.
    sink = test::RecordingSink{};
    ASSERT_EQ(AcDecades("10MEG,10MEG", "1"), kMsgOk) << Messages();
    EXPECT_NEAR(std::abs(Ac(0, Node("OUT"))), a * load / (load + rout), 1e-6 * a);
  }
}

// Three stages of A^(1/3), the first two with the poles GBW / A and GBW / tan(pi - atan A - PM).
TEST_F(OpampTest, LevelTwoOpenLoopResponseHasTheTwoPoles) {
  const double a = 2e5, gbw = 1e6, pm = 60.0;
  ASSERT_EQ(CompileOpenLoop(".MODEL OA OPA(LEVEL=2 A=200000 GBW=1MEG PM=60 ROUTAC=75 ROUTDC=125)\n"), kMsgOk)
      << Messages();
  ASSERT_EQ(AcDecades("100MEG,0.1", "46"), kMsgOk) << Messages();
  const double f1 = gbw / a, f2 = gbw / std::tan(std::numbers::pi - std::atan(a) - pm * std::numbers::pi / 180.0);
  const double loaded = 1e6 / (1e6 + 200.0);  // the output stage's 200 ohm into RF
  ASSERT_EQ(sink.points.size(), 46u);
  for (std::size_t i = 0; i < sink.points.size(); ++i) {
    const double f = sink.points[i].point.frequency;
    const Complex expected =
        ClosedThroughFeedback(loaded * a / ((1.0 + Complex(0, f / f1)) * (1.0 + Complex(0, f / f2))), f);
    EXPECT_NEAR(std::abs(Ac(i, Node("OUT")) / expected - 1.0), 0.0, 1e-5) << f;
  }
  // At GBW the phase margin is PM.
  for (std::size_t i = 0; i < sink.points.size(); ++i) {
    if (std::fabs(sink.points[i].point.frequency - gbw) < 1.0) {
      EXPECT_NEAR(180.0 + std::arg(Ac(i, Node("OUT"))) * 180.0 / std::numbers::pi, pm, 1e-3);
    }
  }
}

// In the time loop the first stage slews: the output ramps at SRP up and SRN down. A DC
// sweep of the same follower sees no slew limit.
TEST_F(OpampTest, LevelTwoSlewsInTheTimeLoopOnly) {
  ASSERT_EQ(CompileFollower(".MODEL OA OPA(LEVEL=2 SRP=1MEG SRN=500K)\n"), kMsgOk) << Messages();
  ASSERT_EQ(Transient(40e-6, 20e-9), kMsgOk) << Messages();
  double rise = 0, fall = 0;
  Slopes(rise, fall);
  EXPECT_NEAR(rise, 1e6, 1e6 * 1e-3);
  EXPECT_NEAR(fall, 5e5, 5e5 * 1e-3);
  sink = test::RecordingSink{};
  ASSERT_EQ(DcSweep("V1", "10,0,2"), kMsgOk) << Messages();
  ASSERT_EQ(sink.points.size(), 6u);
  for (const test::RecordedPoint& p : sink.points)
    EXPECT_NEAR(p.solution[Node("OUT")], p.point.sweep1 * 2e5 / (1.0 + 2e5), 1e-9);
}

// The Boyle model's open-loop response: the DC gain A, the dominant pole GBW / A from the
// compensation capacitor, and the excess-phase pole GBW / tan(90 - PM) between the input
// collectors; the unity-gain frequency where that two-pole response crosses 1.
TEST_F(OpampTest, LevelThreeGainAndUnityGainFrequencyFollowTheModel) {
  const double a = 2e5, gbw = 1e6, pm = 60.0;
  ASSERT_EQ(CompileOpenLoop(".MODEL OA OPA(LEVEL=3 TYPE=1 A=200000 GBW=1MEG PM=60)\n"), kMsgOk) << Messages();
  ASSERT_EQ(AcDecades("10MEG,0.1", "81"), kMsgOk) << Messages();
  const double f1 = gbw / a, f2 = gbw / std::tan((90.0 - pm) * std::numbers::pi / 180.0);
  auto model = [&](double f) {
    return ClosedThroughFeedback(a / ((1.0 + Complex(0, f / f1)) * (1.0 + Complex(0, f / f2))), f);
  };
  const int out = Node("OUT");
  EXPECT_NEAR(std::abs(Ac(0, out)), a, 0.01 * a);
  for (std::size_t i = 0; i < sink.points.size(); ++i) {
    const double f = sink.points[i].point.frequency;
    if (f > 3e6) continue;
    EXPECT_NEAR(std::abs(Ac(i, out)) / std::abs(model(f)), 1.0, 0.01) << f;
    EXPECT_NEAR(std::arg(Ac(i, out)), std::arg(model(f)), 1.0 * std::numbers::pi / 180.0) << f;
  }
  // |H| = 1 at u GBW with 1/u^2 = 1 + u^2 tan^2(90 - PM) (f1 << u GBW).
  const double t2 = std::pow(std::tan((90.0 - pm) * std::numbers::pi / 180.0), 2);
  const double u = std::sqrt((-1.0 + std::sqrt(1.0 + 4.0 * t2)) / (2.0 * t2));
  double crossing = 0;
  for (std::size_t i = 1; i < sink.points.size() && crossing == 0; ++i) {
    const double m0 = std::abs(Ac(i - 1, out)), m1 = std::abs(Ac(i, out));
    if (m0 >= 1 && m1 < 1) {
      const double l0 = std::log(sink.points[i - 1].point.frequency), l1 = std::log(sink.points[i].point.frequency);
      crossing = std::exp(l0 + (l1 - l0) * std::log(m0) / (std::log(m0) - std::log(m1)));
    }
  }
  EXPECT_NEAR(crossing / (u * gbw), 1.0, 0.01);
}

struct SlewCase {
  const char* model;
  double srp, srn;
};

class OpampSlewTest : public OpampTest, public ::testing::WithParamInterface<SlewCase> {};

// The tail current charges the compensation capacitor C at 2 ic / C = SRP; the negative
// swing also charges the emitter capacitance C (SRP / SRN - 1) and slews at SRN. The
// follower starts from the input offset VOFF (its sign is the input type's).
TEST_P(OpampSlewTest, LevelThreeSlewRates) {
  const SlewCase& c = GetParam();
  ASSERT_EQ(CompileFollower(c.model), kMsgOk) << Messages();
  ASSERT_EQ(Transient(40e-6, 20e-9), kMsgOk) << Messages();
  double rise = 0, fall = 0;
  Slopes(rise, fall);
  EXPECT_NEAR(rise / c.srp, 1.0, 0.03);
  EXPECT_NEAR(fall / c.srn, 1.0, 0.03);
  EXPECT_NEAR(std::fabs(sink.points.front().solution[Node("OUT")]), 1e-3, 0.03e-3);
}

// With SRP above SRN (NPN inputs) a step at the + input charges the emitter capacitance
// through the input pair at once: the output jumps by (SRP / SRN - 1) times the step, 1 V
// here, before it slews at SRP.
INSTANTIATE_TEST_SUITE_P(
    Inputs, OpampSlewTest,
    ::testing::Values(SlewCase{".MODEL OA OPA(LEVEL=3 TYPE=1 SRP=500K SRN=500K)\n", 5e5, 5e5},
                      SlewCase{".MODEL OA OPA(LEVEL=3 TYPE=2 SRP=500K SRN=500K)\n", 5e5, 5e5},
                      SlewCase{".MODEL OA OPA(LEVEL=3 TYPE=3 SRP=500K SRN=500K)\n", 5e5, 5e5},
                      SlewCase{".MODEL OA OPA(LEVEL=3 TYPE=1 SRP=600K SRN=500K)\n", 6e5, 5e5}));

// Fifteen internal nodes; the tail current source and the collector resistors change
// supplies with the input type.
TEST_F(OpampTest, LevelThreeBuildsTheMacroModelBetweenTheSupplies) {
  for (int type : {1, 2}) {
    SCOPED_TRACE(type);
    ASSERT_EQ(CompileOpenLoop(".MODEL OA OPA(LEVEL=3 TYPE=" + std::to_string(type) + ")\n"), kMsgOk) << Messages();
    const Opamp& o = TheOpamp();
    const int tail = type == 1 ? Node("VEE") : Node("VCC"), load = type == 1 ? Node("VCC") : Node("VEE");
    EXPECT_EQ(o.boyle.emitterSource->minus, tail);
    EXPECT_EQ(o.boyle.resistors[0]->p, load);
    EXPECT_EQ(doc->circuit.nodeCount, 5 + 15);  // IN, M, OUT, VCC, VEE and the model's
    // TYPE 2 turns the tail current around.
    EXPECT_EQ(o.boyle.emitterSource->value < 0, type == 2);
  }
}

struct BadModel {
  const char* parameters;
  MessageId id;
  const char* text;
};

class OpampModelCheckTest : public OpampTest, public ::testing::WithParamInterface<BadModel> {};

// Parameters a macro model cannot be made from stop the compile with the rule, naming
// the opamp.
TEST_P(OpampModelCheckTest, BrokenRuleNamesThePart) {
  const BadModel& c = GetParam();
  EXPECT_EQ(CompileOpenLoop(std::string(".MODEL OA OPA(LEVEL=3 ") + c.parameters + ")\n"), kMsgAlreadyReported);
  ASSERT_FALSE(ui.messages.empty());
  EXPECT_EQ(ui.messages.back().messageId, c.id);
  EXPECT_NE(ui.messages.back().text.find(c.text), std::string::npos) << ui.messages.back().text;
}

INSTANTIATE_TEST_SUITE_P(
    Rules, OpampModelCheckTest,
    ::testing::Values(BadModel{"ROUTDC=50 ROUTAC=75", 15018, "In the OPAMP 'X1', ZoDC must be greater than ZoAC."},
                      BadModel{"IBIAS=1N IOFF=2N", 15016, "In the OPAMP 'X1', Ibias must be > Ioff/2."},
                      BadModel{"TYPE=1 SRP=400K SRN=500K", 15019, "which has NPN inputs, SRP >= SRN."},
                      BadModel{"TYPE=2 SRP=600K SRN=500K", 15020, "which has PNP inputs, SRN >= SRP."},
                      BadModel{"TYPE=3 SRP=600K SRN=500K", 15020, "which has PNP inputs, SRN >= SRP."},
                      BadModel{"TYPE=1 SRP=10 SRN=10", 15017, "SRP must be > 4*PI*gbw*VT."},
                      BadModel{"TYPE=2 SRP=10 SRN=10", 15027, "SRN must be > 4*PI*gbw*VT."},
                      BadModel{"VNS=-16", 15029, "Vee must be <= VNS."},
                      BadModel{"VPS=16", 15028, "Vcc must be >= VPS."},
                      BadModel{"PD=1U", 15050, "In the OPAMP 'X1', PD must be larger than 0.000456."}));

// A level-2 phase margin that puts the second pole below zero frequency stops the run's
// set-up; the message names the opamp.
TEST_F(OpampTest, LevelTwoNegativeSecondPoleIsRefusedBeforeTheRun) {
  const MessageId result = CompileOpenLoop(".MODEL OA OPA(LEVEL=2 PM=0.0001)\n");
  ASSERT_EQ(result, 15015);
  ReportMessage("E", result);
  EXPECT_EQ(ui.messages.back().text, "The OPAMP 'X1', has a negative value for C2.");
}

// A sweep whose points cannot converge in the allowed iterations reports the devices of
// the macro model by the opamp's name.
TEST_F(OpampTest, NonConvergenceNamesTheOpamp) {
  const auto comparator = WithOpamp({{"VSpice", "V1", {"IN", "0"}, {{"VALUE", "DC 0"}}}}, "IN", "0", "OUT");
  ASSERT_EQ(CompileSchematic(comparator, ".MODEL OA OPA(LEVEL=3)\n.OPTIONS ITL1=2 ITL2=2\n"), kMsgOk) << Messages();
  test::CapturedReportLines().clear();
  Hooks().writeReportLine = test::CaptureReportLine;
  DcSweep("V1", "1,-1,0.5");
  EXPECT_NE(test::CapturedReportLines().find(" X1 "), std::string::npos) << test::CapturedReportLines();
}

}  // namespace
}  // namespace qv
