// The analog/digital interfaces of a transient run against closed forms, point by point
// (every point the run hands over, not printed rows): an RC into an A/D threshold switches
// its digital node where the RC crosses 2.5 V and shows the new state from that point on;
// a digital change inside an analog step carries the analog values of its own time; a D/A
// output into a resistor, into an RC and in a ring with an inverter stays within its rails
// and settles to its level, with the trapezoidal rule and with Gear's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "core/analysis_kind.h"
#include "digital/digital_state.h"
#include "netlist/expr_circuit.h"
#include "tests/app/compiled_circuit_fixture.h"

namespace qv {
namespace {

constexpr double kReltol = 1e-3;  // the default RELTOL of every deck here
constexpr double kThreshold = 2.5;  // the default A/D input threshold (NOM.LIB)
constexpr double kDriveOhms = 20.0, kSwitchTime = 1e-9;  // the default D/A output
constexpr double kInterfaceFarads = 0.01e-12;  // each interface's own capacitance

// Every point with the states of a few digital nodes as they were when it was handed over.
struct MixedPoint {
  double time;
  std::vector<double> solution;
  std::string states;  // one state character per watched node
};
class MixedSink : public RunSink {
 public:
  MessageId BeginRun(RunKind) override { return 0; }
  void BeginBranch(const RunPoint&) override {}
  MessageId AcceptPoint(const RunPoint& point) override {
    MixedPoint p{point.time, std::vector<double>(point.solution, point.solution + point.unknowns + 1), ""};
    const ExprCircuit& circuit = PublishedCircuit();
    for (int node : digitalNodes) p.states += DigitalNodeStateChar(circuit.digitalStates[node]);
    points.push_back(std::move(p));
    return 0;
  }
  void SkippedPoint(const RunPoint&, MessageId) override {}
  void EndRun(MessageId) override {}
  std::vector<int> digitalNodes;
  std::vector<MixedPoint> points;
};

// A state change of watched node `column`: the last point showing the old state and the
// first showing the new one.
struct Change {
  const MixedPoint* before;
  const MixedPoint* after;
};
std::vector<Change> ChangesOf(const std::vector<MixedPoint>& points, std::size_t column) {
  std::vector<Change> out;
  for (std::size_t i = 1; i < points.size(); ++i)
    if (points[i].states[column] != points[i - 1].states[column]) out.push_back({&points[i - 1], &points[i]});
  return out;
}

// The exact voltage of an RC (time constant tau, starting at 0 V) driven by a
// piecewise-linear source (corner times and values).
double RcResponse(const std::vector<std::pair<double, double>>& corners, double tau, double t) {
  double v = corners.front().second;
  for (std::size_t i = 1; i < corners.size() && corners[i - 1].first < t; ++i) {
    const auto [t0, u0] = corners[i - 1];
    const auto [t1, u1] = corners[i];
    const double h = std::min(t, t1) - t0, slope = t1 > t0 ? (u1 - u0) / (t1 - t0) : 0.0;
    v = u0 + slope * h - slope * tau + (v - u0 + slope * tau) * std::exp(-h / tau);
  }
  if (t > corners.back().first) v = corners.back().second + (v - corners.back().second) *
                                                                std::exp(-(t - corners.back().first) / tau);
  return v;
}
// Where a continuous function crosses `level` between a and b (bisection).
template <typename F>
double Crossing(F f, double a, double b, double level) {
  const bool rising = f(b) > f(a);
  for (int i = 0; i < 100; ++i) {
    const double m = 0.5 * (a + b);
    ((f(m) < level) == rising ? a : b) = m;
  }
  return 0.5 * (a + b);
}

class MixedInterfaceTest : public test::CompiledCircuitTest {
 protected:
  // Compiles `text` with the program's library (the interfaces' subcircuits and models)
  // and runs it to `stop`, watching the digital nodes named; from the operating point, or
  // from zero initial conditions (UIC) when `operatingPoint` is false.
  void Run(std::string text, double stop, double maxStep, const std::vector<std::string>& watched,
           bool operatingPoint = true) {
    CurrentAnalysis().g_analysisKind = 0;
    // A copy in the user folder: reading a library writes its index beside it.
    const std::filesystem::path library = home.path() / "NOM.LIB";
    std::filesystem::copy_file(QV_SOURCE_DIR "/data/library/NOM.LIB", library,
                               std::filesystem::copy_options::overwrite_existing);
    text.insert(text.find('\n') + 1, ".LIB \"" + library.string() + "\"\n");
    ASSERT_EQ(CompileText(text), kMsgOk) << Messages();
    const ExprCircuit& circuit = PublishedCircuit();
    for (const std::string& name : watched) {
      const auto& names = circuit.digitalNodeNames;
      const auto at = std::find(names.begin(), names.end(), name);
      ASSERT_NE(at, names.end()) << "no digital node " << name;
      mixed.digitalNodes.push_back(static_cast<int>(at - names.begin()));
    }
    TransientLimits limits;
    limits.stopTime = stop;
    limits.maxTimeStep = maxStep;
    if (!operatingPoint) limits.flagWord &= ~0x40;
    ASSERT_EQ(RunTransient(limits, mixed), kMsgOk) << Messages();
    ASSERT_GT(mixed.points.size(), 10u);
  }
  MixedSink mixed;
};

struct Method {
  const char* option;
  double maxStep;  // 0: the default, 2 % of the run
  double stop = 80e-9;
};
void PrintTo(const Method& m, std::ostream* out) { *out << m.option << " maximum step " << m.maxStep; }
std::string MethodName(const ::testing::TestParamInfo<Method>& info) {
  return std::string(info.param.option) + (info.param.maxStep > 0 ? "HalfNanosecondStep" : "DefaultStep") +
         (info.param.stop > 100e-9 ? "To200ns" : "");
}
const Method kMethods[] = {{"TRAP", 0.5e-9}, {"GEAR", 0.5e-9}, {"TRAP", 0.0}, {"GEAR", 0.0},
                           {"TRAP", 0.0, 200e-9}, {"GEAR", 0.0, 200e-9}};

// A 5 V pulse charges 1 kohm and 10 pF (and the interface's own 0.01 pF) into an inverter
// (3 ns rising, 5 ns falling) that drives 1 kohm.
std::string RcIntoInverter(const char* method, const std::string& extra = "") {
  return std::string("RC into an inverter\nV1 IN 0 PULSE(0 5 10N 0.1N 0.1N 30N 100N)\nR1 IN RC 1K\nC1 RC 0 10P\n"
                     ".MODEL INV_DLY UGATE (TPLHTY=3NS TPHLTY=5NS)\nU1 INV $G_DPWR $G_DGND RC OUT INV_DLY IO_STD\n"
                     "RL OUT 0 1K\n") +
         extra + ".OPTIONS METHOD=" + method + "\n.END\n";
}
const std::vector<std::pair<double, double>> kPulse = {{0, 0},         {10e-9, 0},    {10.1e-9, 5},
                                                        {40.1e-9, 5},   {40.2e-9, 0},  {110e-9, 0},
                                                        {110.1e-9, 5},  {140.1e-9, 5}, {140.2e-9, 0}};
const double kRcTau = 1e3 * (10e-12 + kInterfaceFarads);

class AtodThresholdTest : public MixedInterfaceTest, public ::testing::WithParamInterface<Method> {};

// The A/D bridge takes its new state at the point where V(RC) crosses 2.5 V: that point
// lies past the threshold by no more than RELTOL x 2.5 V (the step is cut back to it), the
// digital node shows the new state from that very point on, and the inverter it feeds
// switches its own delay later. The switching lies within 10 ps of the closed form's
// crossing (2.5 mV of the RC's slope there) with a maximum step of 0.5 ns and with the
// default one (2 % of the run: 1.6 ns, and 4 ns over two periods of the pulse), where the
// waveform of V(RC) itself is integrated to a share of that tolerance.
TEST_P(AtodThresholdTest, AnAtoDInputSwitchesWhereTheRcCrossesItsThreshold) {
  const Method& m = GetParam();
  Run(RcIntoInverter(m.option), m.stop, m.maxStep, {"RC$ATOD", "OUT$DTOA"});
  if (HasFatalFailure()) return;
  const auto rc = static_cast<std::size_t>(Node("RC"));
  const std::vector<Change> input = ChangesOf(mixed.points, 0), output = ChangesOf(mixed.points, 1);
  const std::size_t periods = m.stop > 100e-9 ? 2 : 1;
  ASSERT_EQ(input.size(), 2 * periods) << "a rise and a fall each period";
  ASSERT_EQ(output.size(), 2 * periods);
  auto exact = [](double t) { return RcResponse(kPulse, kRcTau, t); };
  for (std::size_t k = 0; k < input.size(); ++k) {
    const bool rising = k % 2 == 0;
    const double start = 100e-9 * static_cast<double>(k / 2);
    const double closed = rising ? Crossing(exact, start + 10e-9, start + 40e-9, kThreshold)
                                 : Crossing(exact, start + 40.2e-9, start + 80e-9, kThreshold);
    SCOPED_TRACE(rising ? "rising" : "falling");
    const Change& c = input[k];
    EXPECT_EQ(c.after->states[0], rising ? '1' : '0');
    // The new state shows at the very point the crossing was found at.
    EXPECT_EQ(c.after->time, c.before->time);
    const double v = c.before->solution[rc];
    EXPECT_LE(std::fabs(v - kThreshold), kReltol * kThreshold) << v;
    EXPECT_EQ(rising, v >= kThreshold) << v;
    EXPECT_NEAR(c.after->time, closed, 10e-12);
    // The inverter falls 5 ns after its input rose and rises 3 ns after it fell.
    EXPECT_NEAR(output[k].after->time - c.after->time, rising ? 5e-9 : 3e-9, 1e-15);
  }
}
INSTANTIATE_TEST_SUITE_P(Methods, AtodThresholdTest, ::testing::ValuesIn(kMethods), MethodName);

// A buffer after the threshold changes inside the analog step that follows the crossing:
// the point of its change carries V(RC) of its own time, not of the step's end.
struct BufferCase {
  const char* method;
  const char* delay;
  double maxStep;
  double tolerance;  // of V(RC) against the closed form
};
void PrintTo(const BufferCase& b, std::ostream* out) {
  *out << b.method << ", buffer " << b.delay << ", maximum step " << b.maxStep;
}
class DigitalChangeTest : public MixedInterfaceTest, public ::testing::WithParamInterface<BufferCase> {};

TEST_P(DigitalChangeTest, AnalogValuesAtADigitalChangeAreThoseOfItsTime) {
  const BufferCase& b = GetParam();
  Run(RcIntoInverter(b.method, std::string(".MODEL BUF_DLY UGATE (TPLHTY=") + b.delay + " TPHLTY=" + b.delay +
                                   ")\nU2 BUF $G_DPWR $G_DGND RC MID BUF_DLY IO_STD\n"),
      80e-9, b.maxStep, {"MID"});
  if (HasFatalFailure()) return;
  const auto rc = static_cast<std::size_t>(Node("RC"));
  const std::vector<Change> changes = ChangesOf(mixed.points, 0);
  ASSERT_EQ(changes.size(), 2u);
  for (const Change& c : changes) {
    const MixedPoint& p = *c.after;
    EXPECT_NEAR(p.solution[rc], RcResponse(kPulse, kRcTau, p.time), b.tolerance) << "at " << p.time;
    // The analog point after the change, which ends the step it lies in.
    const auto next = std::find_if(mixed.points.begin(), mixed.points.end(),
                                   [&](const MixedPoint& q) { return q.time > p.time; });
    ASSERT_NE(next, mixed.points.end());
    EXPECT_NE(p.solution[rc], next->solution[rc]) << "the step's end carried back to " << p.time;
  }
}
// With steps of at most 0.5 ns the waveform is exact to a fraction of RELTOL x 2.5 V;
// with the default maximum step (4 ns here) the change lies inside a longer step and the
// analog engine's own error of that step (a few mV) comes with it.
const BufferCase kBufferCases[] = {
    {"TRAP", "1PS", 0.5e-9, 2.5e-3},  {"GEAR", "1PS", 0.5e-9, 2.5e-3},  {"TRAP", "0.3NS", 0.5e-9, 2.5e-3},
    {"GEAR", "0.3NS", 0.5e-9, 2.5e-3}, {"TRAP", "1.5NS", 0.0, 0.02}, {"GEAR", "1.5NS", 0.0, 0.04},
};
INSTANTIATE_TEST_SUITE_P(Buffers, DigitalChangeTest, ::testing::ValuesIn(kBufferCases),
                         [](const ::testing::TestParamInfo<BufferCase>& info) {
                           std::string name = std::string(info.param.method) + "Buffer" + info.param.delay +
                                              (info.param.maxStep > 0 ? "HalfNanosecondStep" : "DefaultStep");
                           std::replace(name.begin(), name.end(), '.', '_');
                           return name;
                         });

// The stimulus drives OUT through the D/A interface: 20 ohm to the 5 V rail or to ground
// over a 1 ns switching time, '0' from the start (the operating point already sees the
// stimulus's first value), then up at 100 and 160 ns, down at 130 and 190 ns. SIDE is a digital node alone, changing 0.4 ns before each switch of OUT, so
// that a digital-only point lies inside the step that ends at it.
std::string StimulusDriving(const std::string& load, const char* method) {
  return "D/A output\nU0 STIM(2,11) $G_DPWR $G_DGND OUT SIDE IO_STD\n+ 0NS 00\n+ 99.6NS 01\n+ 100NS 11\n"
         "+ 129.6NS 10\n+ 130NS 00\n+ 159.6NS 01\n+ 160NS 11\n+ 189.6NS 10\n+ 190NS 00\n"
         "U1 INV $G_DPWR $G_DGND SIDE SIDEB D0_GATE IO_STD\n" +
         load + ".OPTIONS METHOD=" + method + "\n.END\n";
}
constexpr double kStimulusEnd = 220e-9;
const double kHigh = 5.0 * 1e3 / (1e3 + kDriveOhms);  // 20 ohm to 5 V against 1 kohm

class DtoaOutputTest : public MixedInterfaceTest, public ::testing::WithParamInterface<const char*> {};

// A D/A output into 1 kohm: every point lies within the driven levels (ground and
// 5 V x 1k / 1020), the node sits at ground from the operating point to the first switch,
// and from five switching times after each switch on within RELTOL of its level.
TEST_P(DtoaOutputTest, IntoAResistorItStaysWithinItsRailsAndSettles) {
  Run(StimulusDriving("RL OUT 0 1K\n", GetParam()), kStimulusEnd, 0.0, {"OUT$DTOA"});
  if (HasFatalFailure()) return;
  const auto out = static_cast<std::size_t>(Node("OUT"));
  const std::vector<Change> switches = ChangesOf(mixed.points, 0);
  ASSERT_EQ(switches.size(), 4u) << "the four switches ('0' is there at the operating point)";
  for (const MixedPoint& p : mixed.points) {
    EXPECT_GE(p.solution[out], -kReltol * kHigh) << p.time;
    EXPECT_LE(p.solution[out], kHigh * (1 + kReltol)) << p.time;
    const Change* last = nullptr;
    for (const Change& c : switches)
      if (c.after->time <= p.time) last = &c;
    if (!last) {
      EXPECT_NEAR(p.solution[out], 0.0, kReltol * kHigh) << p.time;
    }
    if (!last || p.time - last->after->time < 5 * kSwitchTime) continue;
    EXPECT_NEAR(p.solution[out], last->after->states[0] == '1' ? kHigh : 0.0, kReltol * kHigh) << p.time;
  }
}

// A D/A output into 1 kohm and 10 pF: the capacitor charges and discharges with the time
// constant (1k + 20) x 10 pF. The output's resistances move linearly over the switching
// time: the side that lets go is 100 kohm after a thousandth of it, the side that takes
// over comes down to a few kohm only in its last thousandth, so the capacitor holds its
// charge through the switching time and the 20 ohm drive takes hold at its end. The
// digital-only change just before each switch leaves the analog step as it was. The
// capacitor starts at ground: the operating point sees the stimulus's first '0'.
TEST_P(DtoaOutputTest, IntoAnRcItFollowsTheExponential) {
  Run(StimulusDriving("R1 OUT CAP 1K\nC1 CAP 0 10P\n", GetParam()), kStimulusEnd, 0.5e-9, {"OUT$DTOA"});
  if (HasFatalFailure()) return;
  const auto cap = static_cast<std::size_t>(Node("CAP")), out = static_cast<std::size_t>(Node("OUT"));
  const double tau = (1e3 + kDriveOhms) * 10e-12, level = 5.0;
  // Switching at 100, 130, 160 and 190 ns: the capacitor holds through each switching
  // time and moves toward the new level from its end. Before the first switch it sits at
  // ground.
  const double switches[] = {100e-9, 130e-9, 160e-9, 190e-9};
  const double first = switches[0] + kSwitchTime;
  double start = -1;
  for (const MixedPoint& p : mixed.points)
    if (p.time <= first) start = p.solution[cap];
  ASSERT_LT(std::fabs(start), 1e-3);
  auto exact = [&](double t) {
    double v = start;
    for (int i = 0; i < 4; ++i) {
      const double from = switches[i] + kSwitchTime, to = i < 3 ? switches[i + 1] : 1.0;
      if (t <= from) break;
      const double target = i % 2 ? 0.0 : level;
      v = target + (v - target) * std::exp(-(std::min(t, to) - from) / tau);
    }
    return v;
  };
  for (const MixedPoint& p : mixed.points) {
    if (p.time > first) {
      EXPECT_NEAR(p.solution[cap], exact(p.time), kReltol * level) << p.time;
    }
    EXPECT_GE(p.solution[out], -kReltol * level) << p.time;
    EXPECT_LE(p.solution[out], level * (1 + kReltol)) << p.time;
  }
}

// The demo's ring: an inverter of 1 us delay drives 10 kohm into 100 pF and reads the
// capacitor back, from zero initial conditions. Every point of the output lies within the
// rails, and the capacitor swings between 2.5 V x exp(-td / tau) and 5 V less that.
TEST_P(DtoaOutputTest, InARingWithAnInverterAndAnRcItStaysWithinTheRails) {
  Run(std::string("ring\n.MODEL INV_DLY UGATE (TPLHTY=1US TPHLTY=1US)\nU1 INV $G_DPWR $G_DGND CAP OUT INV_DLY "
                  "IO_STD\nR1 OUT CAP 10K\nC1 CAP 0 100P\n.OPTIONS METHOD=") +
          GetParam() + "\n.END\n",
      20e-6, 2e-9, {}, false);
  if (HasFatalFailure()) return;
  const auto cap = static_cast<std::size_t>(Node("CAP")), out = static_cast<std::size_t>(Node("OUT"));
  const double td = 1e-6, tau = (10e3 + kDriveOhms) * 100e-12, low = 2.5 * std::exp(-td / tau);
  double capLow = 1e9, capHigh = -1e9;
  for (const MixedPoint& p : mixed.points) {
    EXPECT_GE(p.solution[out], -kReltol * 5) << p.time;
    EXPECT_LE(p.solution[out], 5 * (1 + kReltol)) << p.time;
    if (p.time > 10e-6) capLow = std::min(capLow, p.solution[cap]), capHigh = std::max(capHigh, p.solution[cap]);
  }
  EXPECT_NEAR(capLow, low, 0.01);
  EXPECT_NEAR(capHigh, 5 - low, 0.01);
}
INSTANTIATE_TEST_SUITE_P(Methods, DtoaOutputTest, ::testing::Values("TRAP", "GEAR"));

// An A/D input through a gate without delay to a D/A output: the output's transition
// starts at the point the input crossed its threshold, so the output against its 1 kohm
// load is half way up one switching time after the rising crossing (the 20 ohm to the
// rail comes down to 1 kohm in the last hundred-thousandth of it) and half way down right
// after the falling one (the 20 ohm lets go at once): within the first of the steps the
// transition allows (a twentieth of it).
TEST_F(MixedInterfaceTest, AGateWithoutDelayBetweenInterfacesSwitchesAtTheCrossing) {
  mixed = MixedSink{};
  Run("zero delay\nV1 IN 0 PULSE(0 5 10N 0.1N 0.1N 30N 100N)\nR1 IN RC 1K\nC1 RC 0 10P\n"
      ".MODEL BUF0 UGATE ()\nU1 BUF $G_DPWR $G_DGND RC OUT BUF0 IO_STD\nRL OUT 0 1K\n.END\n",
      80e-9, 0.0, {"RC$ATOD"});
  if (HasFatalFailure()) return;
  const auto out = static_cast<std::size_t>(Node("OUT"));
  const std::vector<Change> input = ChangesOf(mixed.points, 0);
  ASSERT_EQ(input.size(), 2u);
  auto halfway = [&](double from, bool rising) {
    for (std::size_t i = 1; i < mixed.points.size(); ++i) {
      const MixedPoint &a = mixed.points[i - 1], &b = mixed.points[i];
      if (b.time < from) continue;
      const double va = a.solution[out] - kHigh / 2, vb = b.solution[out] - kHigh / 2;
      if (rising ? (va < 0 && vb >= 0) : (va > 0 && vb <= 0)) return a.time + va / (va - vb) * (b.time - a.time);
    }
    return -1.0;
  };
  EXPECT_NEAR(halfway(input[0].after->time, true), input[0].after->time + kSwitchTime, 10e-12);
  EXPECT_NEAR(halfway(input[1].after->time, false), input[1].after->time, kSwitchTime / 20);
}

// Ten chains of a hundred gates (1 ns each) between an A/D input and a D/A output, their
// inputs sines of 100 kHz to 1 MHz through eight RC sections: every change of each chain's
// input reaches its output (inverted) 100 ns later, to the end of the run, and the
// output's RC then sits at its rail. The gate events of one chain come while another
// chain's output switches: a step to an event once came out a rounding short of it
// without being taken for the event's, and the chain stopped for the rest of the run.
TEST_F(MixedInterfaceTest, GateChainsBetweenInterfacesFollowTheirInputsToTheEnd) {
  std::string text = "chains\n.MODEL G1 UGATE (TPLHTY=1NS TPHLTY=1NS)\n";
  std::vector<std::string> watched;
  for (int c = 1; c <= 10; ++c) {
    const std::string n = std::to_string(c);
    text += "V" + n + " IN" + n + " 0 SIN(2.5 2.5 " + std::to_string(c * 100) + "K)\n";
    std::string previous = "IN" + n;
    for (int k = 1; k <= 8; ++k) {
      const std::string node = "A" + n + "_" + std::to_string(k);
      text += "R" + n + "_" + std::to_string(k) + " " + previous + " " + node + " 1K\nC" + n + "_" +
              std::to_string(k) + " " + node + " 0 10P\n";
      previous = node;
    }
    text += "U" + n + "_0 BUF $G_DPWR $G_DGND " + previous + " D" + n + "_0 G1 IO_STD\n";
    for (int k = 1; k < 100; ++k)
      text += "U" + n + "_" + std::to_string(k) + " INV $G_DPWR $G_DGND D" + n + "_" + std::to_string(k - 1) + " " +
              (k == 99 ? "OUT" + n : "D" + n + "_" + std::to_string(k)) + " G1 IO_STD\n";
    text += "RO" + n + " OUT" + n + " B" + n + " 1K\nCO" + n + " B" + n + " 0 10P\n";
    watched.push_back(previous + "$ATOD");
    watched.push_back("OUT" + n + "$DTOA");
  }
  // The chain starts at the tick after its input's change (one tick is 1e-9 of the run,
  // 20 fs), and each gate's 1 ns comes out a tick short of 50 000 when divided into ticks:
  // within 10 ps of 100 ns.
  constexpr double stop = 20e-6, chainDelay = 100e-9, slack = 10e-12;
  Run(text + ".END\n", stop, 0.0, watched);
  if (HasFatalFailure()) return;
  for (std::size_t c = 0; c < 10; ++c) {
    SCOPED_TRACE("chain " + std::to_string(c + 1));
    const auto b = static_cast<std::size_t>(Node("B" + std::to_string(c + 1)));
    const std::vector<Change> input = ChangesOf(mixed.points, 2 * c), output = ChangesOf(mixed.points, 2 * c + 1);
    // Two crossings per period of (c + 1) x 100 kHz.
    ASSERT_GE(input.size(), 4 * (c + 1) - 1);
    std::size_t matched = 0;
    for (const Change& in : input) {
      const double due = in.after->time + chainDelay;
      if (due >= stop) break;
      const auto out = std::find_if(output.begin(), output.end(),
                                    [&](const Change& o) { return std::fabs(o.after->time - due) <= slack; });
      ASSERT_NE(out, output.end()) << "the input's change at " << in.after->time << " never reached the output";
      const char level = out->after->states[2 * c + 1];
      EXPECT_EQ(level, in.after->states[2 * c] == '1' ? '0' : '1');
      ++matched;
      // The output's RC (10 ns) within 1 % of its rail 60 ns after the switching time.
      const double settled = due + kSwitchTime + 60e-9;
      const auto at = std::find_if(mixed.points.begin(), mixed.points.end(),
                                   [&](const MixedPoint& p) { return p.time >= settled; });
      if (at != mixed.points.end()) {
        EXPECT_NEAR(at->solution[b], level == '1' ? 5.0 : 0.0, 0.05) << "at " << settled;
      }
    }
    EXPECT_EQ(matched, output.size());
  }
}

}  // namespace
}  // namespace qv
