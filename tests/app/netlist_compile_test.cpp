// A SPICE text document compiled through the whole pipeline as a run compiles it: parts
// from the statements, final node numbers, the ground check.
#include <gtest/gtest.h>

#include <string>

#include "app/engine_startup.h"
#include "circuit/attribute_names.h"
#include "circuit/attribute_ops.h"
#include "circuit/cir_doc.h"
#include "core/state_registry.h"
#include "netlist/circuit_compile.h"
#include "expr/compiler.h"
#include "expr/evaluator.h"
#include "models/temperature_update.h"
#include "netlist/compile_pipeline.h"
#include "devices/device_list.h"
#include "solver/newton.h"
#include "solver/stamping.h"
#include "solver/transient_run.h"
#include "tests/app/engine_fixture.h"
#include "tests/support/recording_sink.h"
#include "tests/support/recording_ui.h"

namespace qv {
namespace {

class NetlistCompileTest : public test::EngineFixture {
 protected:
  void TearDown() override {
    ReleaseCompileData(doc);
    EngineFixture::TearDown();
  }
  MessageId Compile(const std::string& text) {
    doc.PageText(0)->SetText(text);
    return CompileCircuitDocument(doc, true);
  }
  const CircuitElement* Part(const std::string& name) {
    for (const CircuitElement& e : doc.circuit.elements)
      if (e.kind == kElementPart && GetAttributeValue(&e, kAttrPart) == name) return &e;
    return nullptr;
  }
  CTxtDoc doc;
};

TEST_F(NetlistCompileTest, NodesOfATextGetFinalNumbersInOrderOfUse) {
  ASSERT_EQ(Compile("divider\r\nV1 IN 0 DC 10\r\nR1 IN OUT 1K\r\nR2 OUT 0 3K\r\n.END\r\n"), kMsgOk)
      << (ui.messages.empty() ? "" : ui.messages[0].text);
  EXPECT_EQ(doc.circuit.nodeCount, 2);
  const CircuitElement* r1 = Part("R1");
  const CircuitElement* r2 = Part("R2");
  ASSERT_TRUE(r1 && r2);
  EXPECT_EQ(r1->pinNodes[0], 1);
  EXPECT_EQ(r1->pinNodes[1], 2);
  EXPECT_EQ(r2->pinNodes[0], 2);
  EXPECT_EQ(r2->pinNodes[1], 0);
}

TEST_F(NetlistCompileTest, TextWithoutGroundIsRefused) {
  EXPECT_EQ(Compile("no ground\r\nV1 A B DC 1\r\nR1 A B 1K\r\n"), kMsgAlreadyReported);
  ASSERT_FALSE(ui.messages.empty());
  EXPECT_EQ(ui.messages.back().messageId, kMsgMissingSpiceGround);
}

TEST_F(NetlistCompileTest, DividerBuildsItsDevicesAndSolves) {
  ASSERT_EQ(Compile("divider\r\nV1 IN 0 DC 10\r\nR1 IN OUT 1K\r\nR2 OUT 0 3K\r\n.END\r\n"), kMsgOk)
      << (ui.messages.empty() ? "" : ui.messages[0].text);
  EXPECT_EQ(DeviceCount(DeviceKind::Resistor), 2);
  EXPECT_EQ(DeviceCount(DeviceKind::SpiceSource), 1);
  double temperature = 27.0;
  ASSERT_EQ(UpdateModelTemperatures(temperature), kMsgOk);
  ASSERT_EQ(UpdateDeviceTemperatures(temperature), kMsgOk);
  TransientLimits limits;
  limits.stopTime = 1e-3;
  limits.flagWord = 0xC0;  // operating point only
  test::RecordingSink sink;
  ASSERT_EQ(RunTransient(limits, sink), kMsgOk) << (ui.messages.empty() ? "" : ui.messages[0].text);
  ASSERT_FALSE(sink.points.empty());
  EXPECT_NEAR(sink.points[0].solution[1], 10.0, 1e-12);
  EXPECT_NEAR(sink.points[0].solution[2], 7.5, 1e-12);

  // Expressions resolve names of the compiled circuit to the solution and device values.
  struct ExpressionCase {
    const char* text;
    double value;
  };
  const ExpressionCase cases[] = {
      {"V(OUT)", 7.5}, {"V(IN,OUT)", 2.5}, {"V(R1)", 2.5}, {"I(R1)", 2.5e-3}, {"R(R2)", 3000.0},
      {"I(V1)", -2.5e-3},
  };
  for (const ExpressionCase& c : cases) {
    CompiledExpression e;
    CompileContext context;
    InitCompileContext(context, c.text, &e, 0x11, 0x7C840);
    ASSERT_EQ(CompileExpression(context), kMsgOk) << c.text;
    double value[2] = {0, 0};
    ASSERT_EQ(EvaluateExpression(e, value), kMsgOk) << c.text;
    EXPECT_NEAR(value[0], c.value, 1e-12 * std::abs(c.value)) << c.text;
  }
}

TEST_F(NetlistCompileTest, ControlledSourceCurrentsResolveInExpressions) {
  // E1 drives 10 x V(IN) = 10 V into 1K: its output current is -10 mA (into its + node).
  ASSERT_EQ(Compile("vcvs\r\nV1 IN 0 1\r\nR1 IN 0 1K\r\nE1 OUT 0 IN 0 10\r\nR2 OUT 0 1K\r\n"), kMsgOk);
  double temperature = 27.0;
  ASSERT_EQ(UpdateModelTemperatures(temperature), kMsgOk);
  ASSERT_EQ(UpdateDeviceTemperatures(temperature), kMsgOk);
  TransientLimits limits;
  limits.stopTime = 1e-3;
  limits.flagWord = 0xC0;
  test::RecordingSink sink;
  ASSERT_EQ(RunTransient(limits, sink), kMsgOk);
  for (const auto& [text, value] : {std::pair<const char*, double>{"V(OUT)", 10.0}, {"I(E1)", -10e-3}}) {
    CompiledExpression e;
    CompileContext context;
    InitCompileContext(context, text, &e, 0x11, 0x7C840);
    ASSERT_EQ(CompileExpression(context), kMsgOk) << text;
    double result[2] = {0, 0};
    ASSERT_EQ(EvaluateExpression(e, result), kMsgOk) << text;
    EXPECT_NEAR(result[0], value, 1e-9) << text;
  }
}

}  // namespace
}  // namespace qv
