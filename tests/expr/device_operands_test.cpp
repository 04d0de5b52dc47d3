// Device and node operands against a hand-built circuit and solution.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "expr/device_read_flags.h"
#include "expr_test_support.h"
#include "tests/support/recording_ui.h"
#include "core/analysis_kind.h"

namespace qv {
namespace {

// Compiles operand texts against a small hand-built circuit and compares the evaluated values with
// the numbers stored in it. SetUp fills the parts and the solution and hangs both on the run data;
// compiling resolves names through the circuit into tokens, and evaluating reads the values behind
// them. Parts hold pointers to the fixture's own members, so a test can change a member and see
// the new value. The analysis kind has to match the compile mode: kind 0 goes with mode 0x01, and
// kind 1 with 0x02. Later tests add per-pin currents and noise data.
class DeviceOperandTest : public test::ExprTest {
 protected:
  void SetUp() override {
    test::ExprTest::SetUp();
    circuit_.nodeNames = {"0", "1", "2", "OUT", "B", "E"};
    // Entries 0 to 5 follow the order of nodeNames, so OUT is entry 3 with 1.5 V. Entry 6 lies
    // past the nodes and holds a branch current.
    solution_[0] = 0;
    solution_[1] = 5;
    solution_[2] = 2;
    solution_[3] = 1.5;
    solution_[4] = 0.7;
    solution_[5] = 0.05;
    solution_[6] = 1e-3;  // branch current of V1
    ExprPart r1;
    r1.name = "R1";
    r1.electricalType = 2;
    r1.deviceKinds = 0x1 | 0x8000;
    r1.nodes[0] = 1;
    r1.nodes[1] = 2;
    r1.resistance = &resistance_;
    // Only slot 1 is filled, and its first value, 9e-3, is what PD(R1) must return. No current is
    // given for R1, so I(R1) has to be worked out from its node voltages and resistance.
    r1.powerSlots[1] = powerDissipated_;
    ExprPart c1;
    c1.name = "C1";
    c1.electricalType = 1;
    c1.deviceKinds = 0x2 | 0x8000;
    c1.nodes[0] = 3;
    c1.nodes[1] = 0;
    c1.current = &capacitorCurrent_;
    c1.capacitance = &capacitance_;
    ExprPart v1;
    v1.name = "V1";
    v1.electricalType = 1;
    v1.deviceKinds = 0x800 | 0x8000;
    v1.nodes[0] = 1;
    v1.nodes[1] = 0;
    // Index into the same solution vector as the nodes: I(V1) reads solution_[6], 1e-3.
    v1.branchIndex = 6;
    ExprPart q1;
    q1.name = "Q1";
    q1.electricalType = 6;
    q1.deviceKinds = 0x10;
    q1.nodes[0] = 3;
    q1.nodes[1] = 4;
    q1.nodes[2] = 5;
    // Each letter names the node at the same position: c is node 3, b is node 4, e is node 5.
    // VBE(Q1) is therefore 0.7 - 0.05 = 0.65.
    std::snprintf(q1.pinLetters, sizeof q1.pinLetters, "cbe");
    ExprPart l1;
    l1.name = "L1";
    l1.electricalType = 3;
    l1.deviceKinds = 0x4 | 0x8000;
    l1.nodes[0] = 2;
    l1.nodes[1] = 3;
    l1.core = &core_;
    // The order matters, because tests reach parts by position: 0 is R1, 1 is C1 and 2 is V1.
    circuit_.parts = {r1, c1, v1, q1, l1};
    ExprRunData& rd = RunData();
    rd.circuit = &circuit_;
    CurrentAnalysis().g_analysisKind = 0;
    rd.solution.solution = solution_;
    rd.solution.size = 7;
    rd.solution.exists = true;
  }
  // Compiles text in the compile mode and expects the message id it reports (0: none).
  void ExpectCompileMessage(const char* text, int mode, MessageId id) {
    test::RecordingUi ui;
    CompiledExpression e;
    // A failing compile returns the general "already reported" code, so the specific id has to be
    // read from the message the recording UI caught.
    EXPECT_EQ(test::CompileText(e, text, mode), id ? kMsgAlreadyReported : 0) << text;
    // An assertion rather than an expectation, because the next step indexes the first message.
    ASSERT_EQ(ui.messages.size(), id ? 1u : 0u) << text;
    if (id) {
      EXPECT_EQ(ui.messages[0].messageId, id) << text;
    }
  }
  // Compiles text for a transient curve whose reads mark the devices with mask.
  void CompileMarking(const char* text, std::uint32_t mask) {
    CompiledExpression e;
    CompileContext context;
    InitCompileContext(context, text, &e, 0x01, 0x840);
    // The mask must be set between initialising the context and compiling. The marks come from
    // compiling alone; this expression is never evaluated.
    context.deviceFlagMask = mask;
    ASSERT_EQ(CompileExpression(context), 0) << text;
  }
  double Value(const char* text) {
    CompiledExpression e;
    EXPECT_EQ(test::CompileText(e, text, 0x01), 0) << text;
    // Results are a real and an imaginary part; this helper returns only the real one.
    double v[2] = {0, 0};
    EXPECT_EQ(EvaluateExpression(e, v), 0) << text;
    return v[0];
  }
  ExprCircuit circuit_;
  double solution_[7] = {};
  double resistance_ = 1000;
  double capacitorCurrent_ = 2e-6;
  double capacitance_ = 1e-9;
  double powerDissipated_[2] = {9e-3, 0};
  ExprCoreState core_;
};

TEST_F(DeviceOperandTest, VoltagesCurrentsAndFields) {
  struct Case { const char* text; double expected; };
  const Case cases[] = {
      {"V(1)", 5},
      {"V(OUT)", 1.5},
      {"V(1,2)", 3},
      {"V(R1)", 3},              // plus pin minus minus pin
      {"VBE(Q1)", 0.65},         // base minus emitter
      {"VC(Q1)", 1.5},
      {"I(R1)", 3e-3},           // from the node voltages and the resistance
      {"I(C1)", 2e-6},
      {"I(V1)", 1e-3},           // branch current
      {"I(1,2)", 3e-3},
      {"I(2,1)", -3e-3},         // opposite order: the negated current
      {"R(R1)", 1000},
      {"C(C1)", 1e-9},
      {"PD(R1)", 9e-3},
      {"V(1)*I(R1) - PD(R1)", 6e-3},
  };
  // For example I(1,2) finds R1 between the nodes and gives (5 - 2) / 1000 = 3e-3, and the last
  // case is 5 * 3e-3 - 9e-3 = 6e-3.
  for (const Case& c : cases) EXPECT_NEAR(Value(c.text), c.expected, 1e-15) << c.text;
}

TEST_F(DeviceOperandTest, ACRunReadsTheComplexSolution) {
  // Real and imaginary parts alternate, so node n sits at 2n and 2n + 1: node 1 is 1 + 2j and node
  // 2 is 0.5 - 1j.
  double ac[14] = {0, 0, 1, 2, 0.5, -1};
  RunData().solution.acSolution = ac;
  CurrentAnalysis().g_analysisKind = 1;
  CompiledExpression e;
  ASSERT_EQ(test::CompileText(e, "V(1)", 0x02), 0);
  ASSERT_EQ(e.tokens.size(), 1u);
  EXPECT_EQ(e.tokens[0].opcode, kOpSolutionIndex);
  // The token keeps the node's number, not its offset of 2 in the array of pairs.
  EXPECT_EQ(e.tokens[0].index, 1);
  double v[2];
  ASSERT_EQ(EvaluateExpression(e, v), 0);
  EXPECT_EQ(v[0], 1);
  EXPECT_EQ(v[1], 2);
  CompiledExpression d;
  ASSERT_EQ(test::CompileText(d, "DB(V(1,2))", 0x02), 0);
  ASSERT_EQ(EvaluateExpression(d, v), 0);
  // The difference of the nodes is (1 - 0.5) + (2 + 1)j = 0.5 + 3j, whose magnitude is then put in
  // decibels.
  EXPECT_NEAR(v[0], 20 * std::log10(std::hypot(0.5, 3.0)), 1e-12);
}

TEST_F(DeviceOperandTest, UnboundOperandsPointAtTheDummyCell) {
  CompiledExpression e;
  CompileContext context;
  InitCompileContext(context, "V(1)", &e, 0x01, 0x840);
  // Node 1 exists and has a value, yet an unbound compile must not point the operand at the
  // solution.
  context.unbound = 1;
  ASSERT_EQ(CompileExpression(context), 0);
  ASSERT_EQ(e.tokens.size(), 1u);
  EXPECT_EQ(e.tokens[0].pointer, static_cast<void*>(g_dummyOperandCell));
}

TEST_F(DeviceOperandTest, MagneticCoreFields) {
  core_.m = 100;
  core_.hi = 20;
  core_.field = 50;
  // B adds the magnetisation and the internal field, 100 + 20 = 120, and then scales. BSI uses the
  // same sum with a factor 1e4 smaller, while H and HSI depend on field alone.
  EXPECT_NEAR(Value("B(L1)"), 120 * 0.012566370614359173, 1e-12);
  EXPECT_NEAR(Value("BSI(L1)"), 120 * 1.2566370614359173e-06, 1e-18);
  EXPECT_NEAR(Value("H(L1)"), 50 * 0.012566370614359171, 1e-12);
  EXPECT_EQ(Value("HSI(L1)"), 50);
  EXPECT_EQ(Value("M(L1)"), 100);  // M of an inductor part is its magnetisation
  EXPECT_EQ(Value("M(-3)"), 3);    // M of anything else is the magnitude
}

// Node and part names compare without case, and the first node of a name is the one read:
// the same answers from the first look-ups (a search row by row) and the later ones (the
// circuit's index of its names).
TEST_F(DeviceOperandTest, NamesAreFoundWithoutCaseFirstRowFirst) {
  circuit_.nodeNames.push_back("out");  // node 6 (branch current 1e-3) is never V(OUT)
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE(round);
    EXPECT_NEAR(Value("v(out)"), 1.5, 1e-15);
    // 1.5 - 2 = -0.5; taking the later "out" row instead would give 1e-3 - 2.
    EXPECT_NEAR(Value("V(Out, 2)"), -0.5, 1e-15);
    EXPECT_NEAR(Value("i(r1)"), 3e-3, 1e-15);
  }
}

TEST_F(DeviceOperandTest, Errors) {
  // A copy of R1 sits across the same nodes 1 and 2, which makes I(1,2) ambiguous (10414). No part
  // joins node 1 to OUT, so I(1,OUT) gets a different message (10413).
  ExprPart r2 = circuit_.parts[0];
  r2.name = "R2";
  circuit_.parts.push_back(r2);
  struct Case { const char* text; MessageId id; };
  const Case cases[] = {{"V(Q9)", 10412},  {"I(1,2)", 10414},   {"I(1,OUT)", 10413},
                        {"VBE(R1)", 10416}, {"I(1)", 10416},    {"V(1,NOPE)", 10408},
                        {"V((1))", 10418},  {"C(R1)", 10416}};
  for (const Case& c : cases) ExpectCompileMessage(c.text, 0x01, c.id);
}

TEST_F(DeviceOperandTest, ReadFlagsMarkTheDevicesRead) {
  // Reading a current marks only the first flag byte, while reading a power marks both, which is
  // why C1 and R1 differ below.
  CompileMarking("I(C1) + PD(R1)", 0x4);
  EXPECT_EQ(circuit_.parts[1].readFlags[0], 0x4);
  EXPECT_EQ(circuit_.parts[1].readFlags[1], 0);
  EXPECT_EQ(circuit_.parts[0].readFlags[0], 0x4);
  EXPECT_EQ(circuit_.parts[0].readFlags[1], 0x4);
  EXPECT_EQ(DeviceReadFlags().g_deviceReadFlags, 0x4u);
  MaskDeviceFlags(0xFF);
  EXPECT_EQ(circuit_.parts[0].readFlags[1], 0x4);
  MaskDeviceFlags(0);
  EXPECT_EQ(circuit_.parts[0].readFlags[0], 0);
  EXPECT_EQ(DeviceReadFlags().g_deviceReadFlags, 0u);
  SetDeviceFlags(0x3);
  // V1 was not read by the expression, so this shows that setting the flags reaches every part,
  // not just marked ones.
  EXPECT_EQ(circuit_.parts[2].readFlags[1], 0x3);
  ClearAllDeviceFlags();
  EXPECT_EQ(circuit_.parts[2].readFlags[1], 0);
}

// A MOSFET's four pins, each with its own present current and AC pair; the second part
// keeps no AC currents for its gate, source and bulk (as an EKV MOSFET).
class PinCurrentOperandTest : public DeviceOperandTest {
 protected:
  void SetUp() override {
    DeviceOperandTest::SetUp();
    ExprPart m1;
    m1.name = "M1";
    m1.electricalType = 9;
    m1.deviceKinds = 0x20;
    // The letters give the order of the current arrays: g is 0, d is 1, s is 2 and b is 3.
    std::snprintf(m1.currentPins, sizeof m1.currentPins, "gdsb");
    for (int i = 0; i < 4; ++i) {
      m1.pinCurrents[i] = &present_[i];
      m1.acPinCurrents[i] = ac_[i];
    }
    m1.device = &instance_;
    m1.deviceList = &list_;
    // M2 is a copy and so shares M1's present currents, device and list. Only its AC pointers for
    // gate, source and bulk are removed; the drain, index 1, stays readable.
    ExprPart m2 = m1;
    m2.name = "M2";
    m2.acPinCurrents[0] = m2.acPinCurrents[2] = m2.acPinCurrents[3] = nullptr;
    circuit_.parts.push_back(m1);
    circuit_.parts.push_back(m2);
  }
  double present_[4] = {1e-9, 2e-3, -2.1e-3, 9.9e-5};
  double ac_[4][2] = {{1, 2}, {3, 4}, {-5, -7}, {1, 1}};
  DeviceInstance instance_{};
  DeviceList list_{};
};

TEST_F(PinCurrentOperandTest, EachPinReadsItsOwnCurrentInEveryRun) {
  const char* const functions[] = {"IG", "ID", "IS", "IB"};
  for (int pin = 0; pin < 4; ++pin) {
    const std::string text = std::string(functions[pin]) + "(M1)";
    EXPECT_EQ(Value(text.c_str()), present_[pin]) << text;
    CurrentAnalysis().g_analysisKind = 1;
    CompiledExpression e;
    ASSERT_EQ(test::CompileText(e, text.c_str(), 0x02), 0) << text;
    double v[2] = {0, 0};
    ASSERT_EQ(EvaluateExpression(e, v), 0) << text;
    EXPECT_EQ(v[0], ac_[pin][0]) << text;
    EXPECT_EQ(v[1], ac_[pin][1]) << text;
    // Back to kind 0, because the next pass starts with Value(), which compiles in mode 0x01.
    CurrentAnalysis().g_analysisKind = 0;
  }
}

TEST_F(PinCurrentOperandTest, APinWithoutItsCurrentIsRefusedNotReadFromAnother) {
  EXPECT_EQ(Value("IG(M2)"), present_[0]);  // outside AC it has them all
  CurrentAnalysis().g_analysisKind = 1;
  struct Case { const char* text; MessageId id; };
  // The id 0 for ID(M2) means that it must compile without a message: a missing gate current does
  // not block the drain.
  const Case cases[] = {{"IG(M2)", 10416}, {"IS(M2)", 10416}, {"IB(M2)", 10416}, {"ID(M2)", 0}};
  for (const Case& c : cases) ExpectCompileMessage(c.text, 0x02, c.id);
}

TEST_F(PinCurrentOperandTest, ReadingAPinMarksTheDeviceSoItsModelKeepsTheCurrents) {
  // The part points to its device and list, so the mark must travel from the part to both. PD(R1)
  // marks power on R1 only.
  CompileMarking("IG(M1) + PD(R1)", 0x1);
  EXPECT_EQ(instance_.flagsA, 0x1);
  EXPECT_EQ(list_.flagsA, 0x1);
  EXPECT_EQ(instance_.flagsB, 0);  // no power of M1 is read
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

// Runs without a fixture, so it resets the global state itself before and after.
TEST(Noise, OutputAndInputNoiseFromTheDriversData) {
  ResetAllState();
  // Pairs again: node 1 is 1 + j, node 2 is 0.5 and node 3 is 2. A source names two nodes and a
  // factor.
  double ac[8] = {0, 0, 1, 1, 0.5, 0, 2, 0};
  ExprRunData& rd = RunData();
  CurrentAnalysis().g_analysisKind = 1;
  rd.solution.acSolution = ac;
  rd.solution.size = 4;
  rd.noise.sources = {{1, 2, 3.0}, {3, 0, 0.5}};
  rd.noise.inputGains = {{{2, 0}, 3}};
  rd.noise.normalisation = 0.5;
  // |(1+j - 0.5) * 3|^2 + |2 * 0.5|^2 = 9 * 1.25 + 1
  double onoise = std::sqrt(9 * 1.25 + 1);
  auto value = [](const char* text) {
    CompiledExpression e;
    EXPECT_EQ(test::CompileText(e, text, 0x12), 0) << text;
    double v[2];
    EXPECT_EQ(EvaluateExpression(e, v), 0);
    return v[0];
  };
  EXPECT_NEAR(value("ONOISE"), onoise, 1e-12);
  // Output noise is sqrt(12.25) = 3.5. The input gain is 2 times node 3's value of 2, so 4;
  // divided by the normalisation 0.5 that is 8, and the input noise is 3.5 / 8 = 0.4375.
  EXPECT_NEAR(value("INOISE"), onoise / (4 / 0.5), 1e-12);
  rd.noise.sources.clear();
  // Without sources the result is a tiny positive number, not zero.
  EXPECT_EQ(value("ONOISE"), 1e-50);
  ResetAllState();
}

}  // namespace
}  // namespace qv
