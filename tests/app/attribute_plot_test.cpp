// The characteristic curves of the part attribute dialog: the test circuit of a diode and
// of an NPN transistor, built on the hidden schematic from the shipped component library
// and run, plot the curves the devices' closed forms give.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>

#include "analysis/limits_fields.h"
#include "circuit/attribute_names.h"
#include "circuit/attribute_ops.h"
#include "app/attribute_plot.h"
#include "editor/characteristic_curves.h"
#include "plot/g2d_doc.h"
#include "sweep/user_waveform_file.h"
#include "tests/app/program_run.h"
#include "tests/app/schematic_fixture.h"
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
  double WorstError(const std::function<double(double x, int branch)>& expected, int* points, int panel = 0) {
    CG2DDoc& doc = plot->Plot();
    double worst = 0, scale = 0;
    *points = 0;
    for (int b = 0; b < doc.BranchCount(); ++b)
      for (int i = 0; i < doc.BranchPointCount(panel, b); ++i) {
        const double x = doc.BranchPointValue(panel, b, kAxisX, i), y = doc.BranchPointValue(panel, b, kAxisY, i);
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

// Function sources need no model: the expression over the default 3 us, a current
// source's current through the one ohm it drives.
TEST_F(AttributePlotTest, FunctionSourcesShowTheirExpressionOverTime) {
  const double w = 2 * std::acos(-1.0) * 1e6;
  struct Case {
    const char* component;
    const char* value;
    const char* yText;
    std::function<double(double)> wave;
  };
  const Case cases[] = {
      {"NFV", "1+SIN(6.283185307179586E6*T)", "V(E4)", [w](double t) { return 1 + std::sin(w * t); }},
      {"NFI", "2M*T/1U", "I(E4)", [](double t) { return 2e-3 * t / 1e-6; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.component);
    SetText("* no model\r\n");
    CircuitElement& source = ShippedLibraryTest::Part(c.component, "E4", "");
    SetAttributeValue(circuit->circuit, source, kAttrValue, std::string_view(c.value));
    ASSERT_EQ(Compute(source, "", 0), kMsgOk) << Messages();
    CG2DDoc& doc = plot->Plot();
    EXPECT_EQ(*doc.limits.Field(kLimitsTransient, kTranTimeRange), "3u");
    EXPECT_EQ(doc.Panel(0).yText, c.yText);
    int points = 0;
    EXPECT_LT(WorstError([&](double t, int) { return c.wave(t); }, &points), 1e-3);
    EXPECT_GT(points, 100);
    EXPECT_NEAR(doc.BranchPointValue(0, 0, kAxisX, doc.BranchPointCount(0, 0) - 1), 3e-6, 1e-12);
    plot.reset();
    circuit->circuit.elements.clear();
  }
}

// The opamp's open-loop gain: the linear model's two poles, GBW/A and GBW/tan(pi - atan A
// - PM), whatever the model's offset voltage (left out of the test circuit).
TEST_F(AttributePlotTest, OpampBodePlotFollowsTheTwoPolesOfTheLinearModel) {
  CircuitElement& x = Part("Opamp", "X2", "OA2", ".MODEL OA2 OPA (LEVEL=2 A=1e5 GBW=1e6 PM=60 VOFF=5m)");
  ASSERT_EQ(Compute(x, "OA2", 0), kMsgOk) << Messages();
  CG2DDoc& doc = plot->Plot();
  EXPECT_EQ(*doc.limits.Field(kLimitsAc, kAcFrequencyRange), "1E9,.1");
  EXPECT_EQ(doc.Panel(0).yText, "DB(V(OUT))");
  const double pi = std::acos(-1.0), a = 1e5, gbw = 1e6;
  const double p1 = gbw / a, p2 = gbw / std::tan(pi - std::atan(a) - pi / 3);
  auto gain = [&](double f, int) {
    return 20 * std::log10(a) - 10 * std::log10(1 + f * f / (p1 * p1)) - 10 * std::log10(1 + f * f / (p2 * p2));
  };
  int points = 0;
  EXPECT_LT(WorstError(gain, &points), 1e-3);
  EXPECT_GT(points, 50);
}

// Laplace sources: gain and phase of the transfer function over frequency, and the
// answer to the pulse at the input, each against the first-order lag's closed form.
TEST_F(AttributePlotTest, LaplaceSourceBodeAndStepFollowTheFirstOrderLag) {
  const double tau = 1e-7, pi = std::acos(-1.0);
  SetText("* no model\r\n");
  CircuitElement& e = ShippedLibraryTest::Part("LFVofV", "E1", "");
  SetAttributeValue(circuit->circuit, e, AttributeIdFromName("LAPLACE"), std::string_view("1/(1+1E-7*S)"));
  ASSERT_EQ(Compute(e, "", 0), kMsgOk) << Messages();
  {
    CG2DDoc& doc = plot->Plot();
    ASSERT_EQ(doc.PanelCount(), 2);
    EXPECT_EQ(doc.Panel(0).yText, "DB(V(OUT))");
    EXPECT_EQ(doc.Panel(1).yText, "PH(V(OUT))");
    int points = 0;
    auto wt = [&](double f) { return 2 * pi * f * tau; };
    EXPECT_LT(WorstError([&](double f, int) { return -10 * std::log10(1 + wt(f) * wt(f)); }, &points, 0), 1e-3);
    EXPECT_GT(points, 100);
    EXPECT_LT(WorstError([&](double f, int) { return -std::atan(wt(f)) * 180 / pi; }, &points, 1), 1e-3);
  }
  ASSERT_EQ(Compute(e, "", 1), kMsgOk) << Messages();
  CG2DDoc& doc = plot->Plot();
  ASSERT_EQ(doc.PanelCount(), 2);
  EXPECT_EQ(doc.Panel(0).yText, "V(IN)");
  EXPECT_EQ(*doc.limits.Field(kLimitsTransient, kTranTimeRange), "1u");
  // While the input stays at 1 after its rise, the lag's output closes on 1 as
  // 1 - (1 - y0) exp(-(t - t0) / tau) from where it stood when the input got there.
  const int n = doc.BranchPointCount(0, 0);
  ASSERT_GT(n, 100);
  ASSERT_EQ(doc.BranchPointCount(1, 0), n);
  int first = 0;
  while (first < n && doc.BranchPointValue(0, 0, kAxisY, first) < 1) ++first;
  ASSERT_LT(first, n);
  const double t0 = doc.BranchPointValue(1, 0, kAxisX, first), y0 = doc.BranchPointValue(1, 0, kAxisY, first);
  EXPECT_LT(y0, 0.1) << "the rise is quick beside the lag";
  double worst = 0;
  int points = 0;
  for (int i = first; i < n && doc.BranchPointValue(0, 0, kAxisY, i) == 1; ++i, ++points) {
    const double t = doc.BranchPointValue(1, 0, kAxisX, i);
    worst = std::max(worst, std::abs(doc.BranchPointValue(1, 0, kAxisY, i) - (1 - (1 - y0) * std::exp(-(t - t0) / tau))));
  }
  EXPECT_GT(points, 50);
  EXPECT_LT(worst, 1e-3);
}

// A current-controlled current source under test: named OUT, driven by a current source,
// its current plotted against the input current.
TEST_F(AttributePlotTest, CurrentControlledLaplaceSourceIsNamedOutAndDrivenByACurrent) {
  SetText("* no model\r\n");
  CircuitElement& f = ShippedLibraryTest::Part("LFIofI", "F1", "");
  SetAttributeValue(circuit->circuit, f, AttributeIdFromName("LAPLACE"), std::string_view("2"));
  ASSERT_EQ(Compute(f, "", 1), kMsgOk) << Messages();
  CG2DDoc& doc = plot->Plot();
  ASSERT_EQ(doc.PanelCount(), 2);
  EXPECT_EQ(doc.Panel(0).yText, "I(IN)");
  EXPECT_EQ(doc.Panel(1).yText, "I(OUT)");
  // A gain of 2: the output current is twice the input current wherever the input stands
  // still (the steps' edges are a few solver points wide).
  const int n = doc.BranchPointCount(0, 0);
  ASSERT_EQ(doc.BranchPointCount(1, 0), n);
  double worst = 0, largest = 0;
  int still = 0;
  for (int i = 0; i < n; ++i) {
    const double in = doc.BranchPointValue(0, 0, kAxisY, i), out = doc.BranchPointValue(1, 0, kAxisY, i);
    largest = std::max(largest, std::abs(in));
    bool settled = true;
    for (int j = std::max(i - 3, 0); j <= std::min(i + 3, n - 1); ++j) settled = settled && doc.BranchPointValue(0, 0, kAxisY, j) == in;
    if (!settled) continue;
    worst = std::max(worst, std::abs(std::abs(out) - 2 * std::abs(in)));
    ++still;
  }
  EXPECT_NEAR(largest, 1, 1e-9);
  EXPECT_GT(still, 100);
  EXPECT_LT(worst / 2, 1e-3);
}

// The IGBT's output curves against the same circuit run as a netlist by the program:
// the collector current of two gate steps at every whole volt on the collector.
TEST_F(AttributePlotTest, IgbtOutputCurvesMatchTheSameCircuitAsANetlist) {
  const std::string model =
      ".MODEL IGB NIGBT(AGD=5u AREA=10u KP=0.38 TAU=7.1u VT=4.7 VTD=1m WB=90u NB=2e14 MUN=1500 MUP=450 BVF=1 BVN=4)";
  CircuitElement& z = Part("IGBT", "Z1", "IGB", model);
  ASSERT_EQ(Compute(z, "IGB", 0), kMsgOk) << Messages();
  CG2DDoc& doc = plot->Plot();
  ASSERT_EQ(doc.BranchCount(), 9) << "VG from 4 to 20 in steps of 2";
  EXPECT_EQ(doc.Panel(0).yText, "IC(Z1)");
  for (int gate : {8, 14}) {
    SCOPED_TRACE(gate);
    const std::string text = "IGBT curve\nVDD C 0 DC 300\nVG G 0 DC " + std::to_string(gate) + "\nZ1 C G 0 IGB\n" + model +
                             "\n.OPTIONS NUMDGT=10\n.DC VDD 0 25 .1\n.PRINT DC I(VDD)\n.END\n;$SpiceType=PSPICE\n";
    const ProgramRun run = RunProgramOnText(home.path(), "igbt_curve.ckt", text, "/D");
    ASSERT_EQ(run.exitStatus, 0) << run.output << run.messages;
    const auto rows = ValueTableRows(run.output);
    ASSERT_EQ(rows.size(), 251u) << run.output;
    const int branch = (gate - 4) / 2;
    double scale = 0, worst = 0;
    int matched = 0;
    for (const auto& row : rows) {
      scale = std::max(scale, std::abs(row[1]));
      for (int i = 0; i < doc.BranchPointCount(0, branch); ++i)
        if (std::abs(doc.BranchPointValue(0, branch, kAxisX, i) - row[0]) < 1e-6) {
          worst = std::max(worst, std::abs(doc.BranchPointValue(0, branch, kAxisY, i) + row[1]));
          ++matched;
          break;
        }
    }
    EXPECT_GT(scale, 0.1) << "the gate opens the channel";
    EXPECT_EQ(matched, 251);
    EXPECT_LT(worst / scale, 1e-3);
  }
}

// A user source plays its waveform file: the time range is the file's last time, the
// curve the straight lines between its points; a file that cannot be read gives no plot.
TEST_F(AttributePlotTest, UserSourcePlaysItsWaveformFileOverItsSpan) {
  const std::string file = (home.path() / "wave.usr").string();
  UserWaveformBlock block;
  block.label = "Ramp vs T";
  block.labelX = "T";
  block.labelY = "V(OUT)";
  block.rows = {{0, 0}, {1e-3, 2}, {3e-3, -1}, {4e-3, 0}};
  ASSERT_EQ(SaveUserWaveform(file, block), kMsgOk);
  SetText("* no model\r\n");
  CircuitElement& u = ShippedLibraryTest::Part("User Source", "U1", "");
  SetAttributeValue(circuit->circuit, u, kAttrFile, std::string_view(file));
  SetAttributeValue(circuit->circuit, u, AttributeIdFromName("EXPRESSION"), std::string_view("Ramp vs T"));
  ASSERT_EQ(Compute(u, "", 0), kMsgOk) << Messages();
  CG2DDoc& doc = plot->Plot();
  EXPECT_EQ(*doc.limits.Field(kLimitsTransient, kTranTimeRange), "0.004");
  auto wave = [](double t, int) {
    if (t < 1e-3) return 2 * t / 1e-3;
    if (t < 3e-3) return 2 - 3 * (t - 1e-3) / 2e-3;
    return -1 + (t - 3e-3) / 1e-3;
  };
  int points = 0;
  EXPECT_LT(WorstError(wave, &points), 1e-3);
  EXPECT_GT(points, 100);
  SetAttributeValue(circuit->circuit, u, kAttrFile, std::string_view((home.path() / "none.usr").string()));
  EXPECT_EQ(Compute(u, "", 0), AttributePlotDocument::kMsgNoCurve);
  EXPECT_EQ(plot->Plot().PanelCount(), 0);
}

// A user source whose EXPRESSION is a name the circuit's text page defines (.DEFINE) plays
// the waveform the name stands for, as a run of the circuit does: "Steep" (0, 4, 0 V at 0,
// 2, 4 ms) over its 4 ms, not "Ramp" (0, 1 V over 1 ms). The plot equals the closed form
// of Steep and the V(OUT) the program prints for the same part and definition.
TEST_F(AttributePlotTest, UserSourceExpressionTakesTheCircuitsDefinitions) {
  const std::string file = (home.path() / "waves.usr").string();
  std::ofstream(file, std::ios::binary)
      << "[Main]\nFileType=USR\nVersion=2.00\nProgram=Quasivolt\n\n[Menu]\nWaveformMenu=Ramp\nWaveformMenu=Steep\n\n"
         "[Waveform]\nLabel=Ramp\nMainX=T\nLabelX=T\nLabelY=V(OUT)\nFormat=SimpleNoX\nData Point Count=2\n"
         "0,0\n0.001,1\n\n"
         "[Waveform]\nLabel=Steep\nMainX=T\nLabelX=T\nLabelY=V(OUT)\nFormat=SimpleNoX\nData Point Count=3\n"
         "0,0\n0.002,4\n0.004,0\n";
  const char* definition = ".DEFINE WAVE Steep\r\n";
  SetText(definition);
  CircuitElement& u = ShippedLibraryTest::Part("User Source", "U1", "");
  SetAttributeValue(circuit->circuit, u, kAttrFile, std::string_view(file));
  SetAttributeValue(circuit->circuit, u, AttributeIdFromName("EXPRESSION"), std::string_view("WAVE"));
  ASSERT_EQ(Compute(u, "", 0), kMsgOk) << Messages();
  CG2DDoc& doc = plot->Plot();
  EXPECT_EQ(*doc.limits.Field(kLimitsTransient, kTranTimeRange), "0.004");
  int points = 0;
  EXPECT_LT(WorstError([](double t, int) { return t < 2e-3 ? 2000 * t : 4 - 2000 * (t - 2e-3); }, &points), 1e-3);
  EXPECT_GT(points, 100);

  // The program's run of a schematic with the same source and definition.
  const std::vector<test::SchematicPart> parts = {
      {"User source", "U1", {"OUT", "0"}, {{"FILE", file}, {"EXPRESSION", "WAVE"}}},
      {"Resistor", "R1", {"OUT", "0"}, {{"VALUE", "1K"}}},
  };
  std::string text = test::SchematicFileText(parts, definition);
  text.insert(text.find("[Page]"),
              "[Limits]\r\nAnalysis=Transient\r\nTRange=4m\r\nTStep=4u\r\nNPts=11\r\nTemp=27\r\nOPT=64\r\n"
              "StateVar=Zero\r\nRunOption=Normal\r\nTemperature Type=Linear\r\n\r\n"
              "[WaveForm]\r\nAnalysis=Transient\r\nPlt=1\r\nAliasID=1\r\nXExp=T\r\nYExp=V(OUT)\r\nXRng=Auto\r\n"
              "YRng=Auto\r\nOptions=OUTPUT,LINEARX,LINEARY\r\n\r\n");
  const test::ProgramRun run = test::RunProgramOnText(home.path(), "played.cir", text, "/T");
  ASSERT_EQ(run.exitStatus, 0) << run.messages << run.output;
  const auto rows = test::ValueTableRows(run.output);
  ASSERT_EQ(rows.size(), 11u) << run.output;
  for (const auto& printed : rows) {
    // The table prints the time in ms.
    const std::vector<double> row = {printed[0] * 1e-3, printed[1]};
    // The plotted curve between its two points around the printed time.
    double plotted = NAN;
    for (int i = 1; i < doc.BranchPointCount(0, 0); ++i) {
      const double t0 = doc.BranchPointValue(0, 0, kAxisX, i - 1), t1 = doc.BranchPointValue(0, 0, kAxisX, i);
      if (row[0] < t0 - 1e-12 || row[0] > t1 + 1e-12) continue;
      const double v0 = doc.BranchPointValue(0, 0, kAxisY, i - 1), v1 = doc.BranchPointValue(0, 0, kAxisY, i);
      plotted = t1 > t0 ? v0 + (v1 - v0) * (row[0] - t0) / (t1 - t0) : v0;
      break;
    }
    // Both sample the same straight lines; at the 2 ms corner each run's steps cut it
    // by a few mV (the table shows 3.997 V).
    EXPECT_NEAR(plotted, row[1], 1e-2) << "T " << row[0];
  }
}

// A digital stimulus shows its output's state over the default 10 us: the states its
// command gives, one curve per output.
TEST_F(AttributePlotTest, DigitalStimulusShowsTheStatesOfItsCommand) {
  SetText("* no model\r\n");
  Paths().userPaths[kPathLibrary] = ProgramDataFile("Demo.cmp").parent_path().string() + "/library/";
  CircuitElement& u = ShippedLibraryTest::Part("Digital Stimulus", "U5", "");
  SetAttributeValue(circuit->circuit, u, std::string_view("FORMAT"), std::string_view("1"));
  SetAttributeValue(circuit->circuit, u, std::string_view("COMMAND"), std::string_view("0NS 0 2US 1 6US 0"));
  ASSERT_EQ(Compute(u, "", 0), kMsgOk) << Messages();
  CG2DDoc& doc = plot->Plot();
  ASSERT_EQ(doc.PanelCount(), 1);
  EXPECT_EQ(doc.Panel(0).yText, "D(1)");
  EXPECT_EQ(*doc.limits.Field(kLimitsTransient, kTranTimeRange), "10u");
  // The plotted value is the state's code, held from each point of the curve to the next:
  // one code before 2 us and after 6 us (the 0s), another between (the 1).
  auto codeAt = [&](double t) {
    double code = NAN;
    for (int i = 0; i < doc.BranchPointCount(0, 0) && doc.BranchPointValue(0, 0, kAxisX, i) <= t; ++i)
      code = doc.BranchPointValue(0, 0, kAxisY, i);
    return code;
  };
  std::vector<double> codes[3];
  for (double t = 0.5e-6; t < 10e-6; t += 0.5e-6) {
    // The edges are left out.
    if (std::abs(t - 2e-6) < 1e-7 || std::abs(t - 6e-6) < 1e-7) continue;
    codes[t < 2e-6 ? 0 : t < 6e-6 ? 1 : 2].push_back(codeAt(t));
  }
  for (const auto& part : codes) {
    ASSERT_FALSE(part.empty());
    EXPECT_EQ(*std::min_element(part.begin(), part.end()), *std::max_element(part.begin(), part.end()));
  }
  EXPECT_EQ(codes[0][0], codes[2][0]);
  EXPECT_NE(codes[0][0], codes[1][0]);
  EXPECT_NEAR(doc.BranchPointValue(0, 0, kAxisX, doc.BranchPointCount(0, 0) - 1), 10e-6, 1e-12);
}

// The magnetic core's loop: flux density over field strength of one winding driven by a
// slow sine, the copied texts cut at their first blank or comma.
TEST_F(AttributePlotTest, MagneticCoreDrawsTheLoopOfItsWinding) {
  CircuitElement& k = Part("K", "K1", "CORE1", ".MODEL CORE1 CORE (MS=420K A=26 C=1.1 K=18 AREA=1.17 PATH=8.49)");
  SetAttributeValue(circuit->circuit, k, std::string_view("INDUCTORS"), std::string_view("LA LB"));
  SetAttributeValue(circuit->circuit, k, std::string_view("COUPLING"), std::string_view("1, 0.5"));
  ASSERT_EQ(Compute(k, "CORE1", 0), kMsgOk) << Messages();
  CG2DDoc& doc = plot->Plot();
  ASSERT_EQ(doc.PanelCount(), 1);
  EXPECT_EQ(doc.Panel(0).xText, "H(L1)");
  EXPECT_EQ(doc.Panel(0).yText, "B(L1)");
  const CircuitElement* dut = nullptr;
  for (const auto& e : plot->Schematic().circuit.elements)
    if (GetAttributeValue(&e, kAttrPart) == "K1") dut = &e;
  ASSERT_NE(dut, nullptr);
  EXPECT_EQ(GetAttributeValue(dut, std::string_view("INDUCTORS")), "L1");
  EXPECT_EQ(GetAttributeValue(dut, std::string_view("COUPLING")), "1");
  // The field follows the winding's current both ways: the loop spans both signs.
  double lowest = 0, highest = 0;
  for (int i = 0; i < doc.BranchPointCount(0, 0); ++i) {
    lowest = std::min(lowest, doc.BranchPointValue(0, 0, kAxisX, i));
    highest = std::max(highest, doc.BranchPointValue(0, 0, kAxisX, i));
  }
  EXPECT_LT(lowest, 0);
  EXPECT_GT(highest, 0);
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
