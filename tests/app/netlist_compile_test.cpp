// A SPICE text document compiled through the whole pipeline as a run compiles it: parts
// from the statements, final node numbers, the ground check.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "app/engine_startup.h"
#include "circuit/attribute_names.h"
#include "circuit/attribute_ops.h"
#include "circuit/cir_doc.h"
#include "core/state_registry.h"
#include "netlist/circuit_compile.h"
#include "netlist/expansion/expand_scopes.h"
#include "expr/compiler.h"
#include "expr/evaluator.h"
#include "models/temperature_update.h"
#include "netlist/compile_pipeline.h"
#include "devices/device_list.h"
#include "solver/newton.h"
#include "solver/stamping.h"
#include "solver/transient_run.h"
#include "netlist/statements/text_node.h"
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

// Numbered by hand: nodes take 1, 2, ... in the order the text first names them; "0010"
// and "10" are different names, "abc" and "ABC" the same.
TEST_F(NetlistCompileTest, NodeNumbersFollowTheOrderOfFirstUse) {
  ASSERT_EQ(Compile("numbers\r\nV1 7 0 DC 1\r\nR1 7 3 1k\r\nR2 3 0010 1k\r\nR3 0010 0 1k\r\nR4 10 0 1k\r\n"
                    "R5 10 7 1k\r\nR6 abc 7 1k\r\nR7 ABC 0 1k\r\n.END\r\n"),
            kMsgOk)
      << (ui.messages.empty() ? "" : ui.messages[0].text);
  EXPECT_EQ(doc.circuit.nodeCount, 5);
  const struct {
    const char* part;
    int first, second;
  } pins[] = {{"V1", 1, 0}, {"R1", 1, 2}, {"R2", 2, 3}, {"R3", 3, 0}, {"R4", 4, 0}, {"R5", 4, 1}, {"R6", 5, 1}, {"R7", 5, 0}};
  for (const auto& p : pins) {
    const CircuitElement* part = Part(p.part);
    ASSERT_TRUE(part) << p.part;
    EXPECT_EQ(part->pinNodes[0], p.first) << p.part;
    EXPECT_EQ(part->pinNodes[1], p.second) << p.part;
  }
}

// Names are kept once and compared whole: the same local names in two instances of a
// subcircuit are different nodes and parts, a part's source line and scope stay with it,
// and two parts whose names differ only in case are one name twice.
TEST_F(NetlistCompileTest, ScopedNamesStayApartAndCaseDoesNot) {
  ASSERT_EQ(Compile("scopes\r\nV1 a 0 DC 1\r\nX1 a b SUB\r\nx2 B c sub\r\nR9 C 0 1k\r\n"
                    ".SUBCKT SUB p q\r\nR1 p m 1k\r\nR2 m q 1k\r\n.ENDS\r\n.END\r\n"),
            kMsgOk)
      << (ui.messages.empty() ? "" : ui.messages[0].text);
  // A B C first, then the inner node M of each instance.
  EXPECT_EQ(doc.circuit.nodeCount, 5);
  std::map<std::string, const CircuitElement*> byScopedName;
  const ExpansionCircuit* expansion = &CompileDataOf(doc).expansion;
  for (const CircuitElement& e : doc.circuit.elements)
    if (e.kind == kElementPart && e.nameRegistered) byScopedName[GetScopedPartName(expansion, &e)] = &e;
  ASSERT_TRUE(byScopedName.count("X1.R1") && byScopedName.count("X2.R1") && byScopedName.count("R9"));
  EXPECT_EQ(byScopedName["X1.R1"]->pinNodes[0], 1);
  EXPECT_EQ(byScopedName["X1.R1"]->pinNodes[1], 4);
  EXPECT_EQ(byScopedName["X2.R1"]->pinNodes[0], 2);
  EXPECT_EQ(byScopedName["X2.R1"]->pinNodes[1], 5);
  EXPECT_EQ(byScopedName["X2.R2"]->pinNodes[1], 3);

  const auto top = FindTextPartOrigin(byScopedName["R9"]);
  ASSERT_TRUE(top);
  EXPECT_EQ(top->line, 4);
  EXPECT_EQ(top->scope, 1);
  const auto first = FindTextPartOrigin(byScopedName["X1.R1"]);
  const auto second = FindTextPartOrigin(byScopedName["X2.R1"]);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->line, 6);
  EXPECT_EQ(second->line, 6);
  EXPECT_GE(first->scope, 2);
  EXPECT_GE(second->scope, 2);
  EXPECT_NE(first->scope, second->scope);
  CircuitElement drawn;  // an element not read from text has no origin
  EXPECT_FALSE(FindTextPartOrigin(&drawn));

  ui.messages.clear();
  EXPECT_EQ(Compile("case\r\nV1 1 0 DC 1\r\nR1 1 0 1k\r\nr1 1 0 1k\r\n.END\r\n"), kMsgAlreadyReported);
  ASSERT_FALSE(ui.messages.empty());
  EXPECT_EQ(ui.messages.back().messageId, 10898);  // duplicate definition of part
}

// Library look-ups ask the file system once per compile, and again at the next compile: a
// model added to a library between two compiles is found by the second.
TEST_F(NetlistCompileTest, LibrariesAreLookedAtAgainByEachCompile) {
  namespace fs = std::filesystem;
  const fs::path library = home.path() / "parts.lib";
  const auto write = [&](const std::string& text) {
    std::ofstream(library, std::ios::binary) << text;
  };
  const std::string head = "diodes\r\n.LIB \"" + library.string() + "\"\r\nV1 1 0 DC 1\r\nR1 1 2 1k\r\n";
  write(".MODEL DOLD D (IS=1e-14)\n");
  ASSERT_EQ(Compile(head + "D1 2 0 DOLD\r\nD2 2 0 DOLD\r\n.END\r\n"), kMsgOk) << Messages();
  EXPECT_EQ(DeviceCount(DeviceKind::Diode), 2);

  write(".MODEL DOLD D (IS=1e-14)\n.MODEL DNEW D (IS=2e-14)\n");
  fs::last_write_time(library, fs::last_write_time(library) + std::chrono::seconds(5));
  ASSERT_EQ(Compile(head + "D1 2 0 DNEW\r\n.END\r\n"), kMsgOk) << Messages();
  EXPECT_EQ(DeviceCount(DeviceKind::Diode), 1);

  fs::remove(library);
  EXPECT_EQ(Compile(head + "D1 2 0 DNEW\r\n.END\r\n"), kMsgAlreadyReported);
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
