// The characteristic curves of the part attribute dialog: the test circuit of a diode and
// of an NPN transistor, built on the hidden schematic from the shipped component library
// and run, plot the curves the devices' closed forms give.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>

#include "analysis/limits_fields.h"
#include "circuit/attribute_names.h"
#include "circuit/attribute_ops.h"
#include "app/attribute_plot.h"
#include "editor/characteristic_curves.h"
#include "plot/g2d_doc.h"
#include "tests/app/shipped_library_fixture.h"

namespace qv::test {
namespace {

constexpr double kThermalVoltage = 1.380649e-23 * 300.15 / 1.602176634e-19;
constexpr double kGmin = 1e-12;

class AttributePlotTest : public ShippedLibraryTest {
 protected:
  void TearDown() override {
    plot.reset();
    ShippedLibraryTest::TearDown();
  }
  CircuitElement& Part(const char* component, const char* name, const char* model, const std::string& statement) {
    SetText(statement + "\r\n");
    return ShippedLibraryTest::Part(component, name, model);
  }
  MessageId Compute(const CircuitElement& part, const char* model, int curve) {
    plot = std::make_unique<AttributePlotDocument>();
    AttributePlotInput input;
    input.circuit = circuit.get();
    input.part = &part;
    input.modelName = model;
    input.curve = curve;
    input.curveName = CharacteristicCurveNames(part.ElectricalType())[static_cast<std::size_t>(curve)];
    return plot->ComputePlotData(input);
  }
  // The largest distance of the plotted points from the closed form, over the largest
  // magnitude of the closed form (the plot's scale); the point count through `points`.
  double WorstError(const std::function<double(double x, int branch)>& expected, int* points) {
    CG2DDoc& doc = plot->Plot();
    double worst = 0, scale = 0;
    *points = 0;
    for (int b = 0; b < doc.BranchCount(); ++b)
      for (int i = 0; i < doc.BranchPointCount(0, b); ++i) {
        const double x = doc.BranchPointValue(0, b, kAxisX, i), y = doc.BranchPointValue(0, b, kAxisY, i);
        const double want = expected(x, b);
        scale = std::max(scale, std::abs(want));
        worst = std::max(worst, std::abs(y - want));
        ++*points;
      }
    return scale > 0 ? worst / scale : 1;
  }
  std::unique_ptr<AttributePlotDocument> plot;
};

TEST_F(AttributePlotTest, DiodeForwardCurveFollowsTheJunctionLaw) {
  const char* statement = ".MODEL DTEST D (IS=2e-14 N=1.3 RS=0)";
  CircuitElement& d = Part("Diode", "D7", "DTEST", statement);
  ASSERT_EQ(Compute(d, "DTEST", 0), kMsgOk) << Messages();
  CG2DDoc& doc = plot->Plot();
  EXPECT_EQ(*doc.limits.Field(kLimitsDc, kDcRange1), ".9,.4,.001");
  EXPECT_EQ(doc.Panel(0).yText, "I(D7)");
  int points = 0;
  const double error = WorstError(
      [](double v, int) { return 2e-14 * std::expm1(v / (1.3 * kThermalVoltage)) + kGmin * v; }, &points);
  EXPECT_GT(points, 400);
  EXPECT_LT(error, 1e-3);
}

// The output curves of an NPN transistor at stepped base currents: Ebers-Moll transport
// equations (no resistances, Early voltage or high injection), the base-emitter voltage
// solved for the base current and the collector-emitter voltage of each point.
double EbersMollCollectorCurrent(double is, double bf, double br, double ib, double vce) {
  const double vt = kThermalVoltage;
  auto base = [&](double vbe) {
    const double vbc = vbe - vce;
    return is / bf * std::expm1(vbe / vt) + is / br * std::expm1(vbc / vt) + kGmin * (vbe + vbc) - ib;
  };
  double lo = -1, hi = 1.2;
  for (int i = 0; i < 200; ++i) {
    const double mid = (lo + hi) / 2;
    (base(mid) > 0 ? hi : lo) = mid;
  }
  const double vbe = (lo + hi) / 2, vbc = vbe - vce;
  return is * (std::expm1(vbe / vt) - std::expm1(vbc / vt)) - is / br * std::expm1(vbc / vt) - kGmin * vbc;
}

TEST_F(AttributePlotTest, NpnOutputCurvesFollowTheTransportModel) {
  const char* statement = ".MODEL QTEST NPN (IS=1e-15 BF=80 BR=2)";
  CircuitElement& q = Part("NPN", "Q3", "QTEST", statement);
  ASSERT_EQ(Compute(q, "QTEST", 0), kMsgOk) << Messages();
  CG2DDoc& doc = plot->Plot();
  ASSERT_EQ(doc.BranchCount(), 11);
  int points = 0;
  const double error = WorstError(
      [](double vce, int branch) { return EbersMollCollectorCurrent(1e-15, 80, 2, 0.5e-3 * branch, vce); }, &points);
  EXPECT_GT(points, 50);
  EXPECT_LT(error, 1e-3);
}

TEST_F(AttributePlotTest, NpnCurrentGainIsTheForwardBetaAtLowLevels) {
  CircuitElement& q = Part("NPN", "Q1", "QB", ".MODEL QB NPN (IS=1e-15 BF=120)");
  ASSERT_EQ(Compute(q, "QB", 1), kMsgOk) << Messages();
  int points = 0;
  EXPECT_LT(WorstError([](double, int) { return 120.0; }, &points), 1e-3);
  EXPECT_GT(points, 10);
}

// A pulse source shows two periods of its model's trapezoid: the plotted voltage at every
// time point is the closed form's, the time range twice P5.
TEST_F(AttributePlotTest, PulseSourceShowsTwoPeriodsOfItsTrapezoid) {
  CircuitElement& v = Part("Pulse Source", "V3", "PTEST", ".MODEL PTEST PUL (VZERO=0 VONE=2 P1=100n P2=200n P3=500n P4=600n P5=1u)");
  ASSERT_EQ(Compute(v, "PTEST", 0), kMsgOk) << Messages();
  CG2DDoc& doc = plot->Plot();
  EXPECT_EQ(*doc.limits.Field(kLimitsTransient, kTranTimeRange), "2e-06");
  EXPECT_EQ(*doc.limits.Field(kLimitsTransient, kTranMaxTimeStep), "5e-09");
  auto trapezoid = [](double t, int) {
    const double p = std::fmod(t, 1e-6);
    if (p < 100e-9) return 0.0;
    if (p < 200e-9) return 2 * (p - 100e-9) / 100e-9;
    if (p < 500e-9) return 2.0;
    if (p < 600e-9) return 2 * (600e-9 - p) / 100e-9;
    return 0.0;
  };
  int points = 0;
  EXPECT_LT(WorstError(trapezoid, &points), 1e-3);
  EXPECT_GT(points, 300);
  EXPECT_NEAR(doc.BranchPointValue(0, 0, kAxisX, doc.BranchPointCount(0, 0) - 1), 2e-6, 1e-12);
}

// The drain curves of an N-channel JFET at stepped gate voltages follow the square law
// (linear region below saturation, no channel-length modulation).
TEST_F(AttributePlotTest, JfetDrainCurvesFollowTheSquareLaw) {
  CircuitElement& j = Part("NJFET", "J2", "JT", ".MODEL JT NJF (VTO=-2 BETA=1m LAMBDA=0 IS=1e-14)");
  ASSERT_EQ(Compute(j, "JT", 0), kMsgOk) << Messages();
  CG2DDoc& doc = plot->Plot();
  ASSERT_EQ(doc.BranchCount(), 5) << "VGG from 0 to -2 in steps of 0.5";
  auto drain = [&](double vds, int branch) {
    const double over = doc.store.branches[static_cast<std::size_t>(branch)].dcSource2 + 2;
    if (over <= 0) return 0.0;
    return vds >= over ? 1e-3 * over * over : 1e-3 * vds * (2 * over - vds);
  };
  int points = 0;
  EXPECT_LT(WorstError(drain, &points), 1e-3);
  EXPECT_GT(points, 50);
}

// Batteries and SPICE sources need no model: the source alone (a current source into one
// ohm) over the time its waveform needs, checked against the waveform's closed form.
TEST_F(AttributePlotTest, SpiceSourcesShowTheirWaveformOverItsOwnSpan) {
  const double pi = std::acos(-1.0);
  struct Case {
    const char* component;
    const char* value;
    const char* timeRange;
    const char* yText;
    std::function<double(double)> wave;
  };
  const Case cases[] = {
      {"Voltage Source", "SIN(0 1 1K)", "0.002", "V(X1)", [pi](double t) { return std::sin(2 * pi * 1e3 * t); }},
      {"Current Source", "PULSE(0 2 1u 1u 1u 3u 10u)", "2e-05", "I(X1)",
       [](double t) {
         const double p = std::fmod(t, 10e-6);
         if (p < 1e-6) return 0.0;
         if (p < 2e-6) return 2 * (p - 1e-6) / 1e-6;
         if (p < 5e-6) return 2.0;
         if (p < 6e-6) return 2 * (6e-6 - p) / 1e-6;
         return 0.0;
       }},
      {"Voltage Source", "EXP(0 1 1u 2u 10u 3u)", "3.6e-05", "V(X1)",
       [](double t) {
         double v = t < 1e-6 ? 0 : -std::expm1(-(t - 1e-6) / 2e-6);
         if (t >= 10e-6) v += std::expm1(-(t - 10e-6) / 3e-6);
         return v;
       }},
      {"Battery", "5", "100", "V(X1)", [](double) { return 5.0; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    SetText("* sources need no model\r\n");
    CircuitElement& source = ShippedLibraryTest::Part(c.component, "X1", "");
    SetAttributeValue(circuit->circuit, source, kAttrValue, std::string_view(c.value));
    ASSERT_EQ(Compute(source, "", 0), kMsgOk) << Messages();
    CG2DDoc& doc = plot->Plot();
    EXPECT_EQ(*doc.limits.Field(kLimitsTransient, kTranTimeRange), c.timeRange);
    EXPECT_EQ(doc.Panel(0).yText, c.yText);
    int points = 0;
    EXPECT_LT(WorstError([&](double t, int) { return c.wave(t); }, &points), 1e-3);
    EXPECT_GT(points, 100);
    const double last = doc.BranchPointValue(0, 0, kAxisX, doc.BranchPointCount(0, 0) - 1);
    EXPECT_NEAR(last, std::stod(c.timeRange), 1e-9 * std::stod(c.timeRange));
    plot.reset();
    circuit->circuit.elements.clear();
  }
}

TEST_F(AttributePlotTest, AModelTheCircuitDoesNotDefineGivesNoPlot) {
  CircuitElement& d = Part("Diode", "D1", "NOWHERE", "* no model here");
  EXPECT_EQ(Compute(d, "NOWHERE", 0), AttributePlotDocument::kMsgNoCurve);
  EXPECT_EQ(plot->Plot().PanelCount(), 0);
  EXPECT_FALSE(plot->Busy());
}

TEST(CharacteristicCurves, TheCurveListFollowsTheElectricalType) {
  EXPECT_EQ(CharacteristicCurveNames(5), (std::vector<std::string>{"If vs. Vf", "Ir vs. Vr"}));
  EXPECT_EQ(CharacteristicCurveNames(38).size(), 4u);
  EXPECT_EQ(CharacteristicCurveNames(133), (std::vector<std::string>{"Bode", "Step Response"}));
  EXPECT_EQ(CharacteristicCurveNames(147), (std::vector<std::string>{"Ic vs. Vce"}));
  EXPECT_TRUE(CharacteristicCurveNames(2).empty());
}

}  // namespace
}  // namespace qv::test
