// The compile for translations and reports: it prepares, reads and flattens the circuit,
// counts its parts per electrical type and resolves models when asked, but builds no
// devices and checks no ground; a failure is reported once and leaves nothing behind.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "circuit/attribute_names.h"
#include "circuit/attribute_ops.h"
#include "circuit/circuit_model.h"
#include "circuit/electrical_types.h"
#include "core/file_base.h"
#include "core/state_registry.h"
#include "netlist/compile_pipeline.h"
#include "netlist/reader/compile_state.h"
#include "netlist/expansion/expand_records.h"
#include "netlist/models/model_document.h"
#include "netlist/models/model_statement.h"
#include "devices/device_list.h"
#include "solver/newton.h"
#include "tests/support/recording_ui.h"

namespace qv {
namespace {

// Electrical type numbers, also used below as indices into ElectricalTypeTable.
constexpr int kResistor = 2;
constexpr int kDiode = 5;
constexpr int kAndGate = 60;  // a digital primitive with TIMING MODEL and I/O MODEL

// What the flattening hook saw. The hook is a plain function with no access to the fixture, so its
// findings go into the global g_seen, which SetUp clears for each test.
struct Recorded {
  bool lookupDuringCompile = false;
  FlattenRequest flatten;
  int flattenCalls = 0;
};
Recorded g_seen;

// Samples the state from inside the compile, because the lookup flag is already false again when
// CompileForTranslation returns.
MessageId RecordFlattening(CompileDocument&) {
  g_seen.lookupDuringCompile = Compile().g_lookupCompile;
  g_seen.flatten = PipelineFlattenRequest();
  ++g_seen.flattenCalls;
  return kMsgOk;
}

class CompileTranslationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetAllState();
    FreeSimulationData();
    g_seen = Recorded{};
    PipelineHooks() = CompilePipelineHooks{};
    PipelineHooks().flattenCircuit = &RecordFlattening;
    // A trap: any call records a failure without stopping the test, and the kMsgOk result lets the
    // compile run on to its other checks.
    PipelineHooks().buildComponents = [](CompileDocument&) {
      ADD_FAILURE() << "a translation builds no devices";
      return kMsgOk;
    };
    circuit.windowKind = 2;
    document.circuit = &circuit;
    document.expansion = &expansion;
    document.models = &models;
    document.filePath = "/circuits/export.cir";
  }
  // The hooks are shared by the whole process and point at functions of this test, so they go back
  // to their defaults before another test runs.
  void TearDown() override {
    FreeSimulationData();
    PipelineHooks() = CompilePipelineHooks{};
    ResetAllState();
  }

  // Makes a part with its own definition and raises nodeCount to the highest pin number, so pins
  // {1, 2, 3} give at least 3. Tests keep the returned reference while adding more parts, so they
  // rely on emplace_back leaving earlier elements in place.
  CircuitElement& AddPart(int type, const char* name, std::vector<int> nodes) {
    definitions.push_back(std::make_unique<ComponentDefinition>());
    definitions.back()->type = type;
    CircuitElement& part = circuit.elements.emplace_back();
    part.definition = definitions.back().get();
    part.pinNodes = std::move(nodes);
    SetAttributeValue(circuit, part, kAttrPart, std::string_view(name));
    for (int n : part.pinNodes) circuit.nodeCount = std::max(circuit.nodeCount, n);
    return part;
  }
  // ASSERT_EQ returns from this helper only; after a statement that does not parse, the calling
  // test still goes on, marked as failed.
  void AddModel(const char* statement) {
    ModelSourceLocation source;
    ASSERT_EQ(ParseModelStatement(models, statement, source, 0, ""), kMsgOk);
  }
  std::vector<MessageId> MessageIds() const {
    std::vector<MessageId> ids;
    for (const auto& m : ui.messages) ids.push_back(m.messageId);
    return ids;
  }

  test::RecordingUi ui;
  CircuitModel circuit;
  ExpansionCircuit expansion;
  ModelDocument models;
  CompileDocument document;
  // Held through unique_ptr so that a growing vector does not move a definition some part already
  // points to.
  std::vector<std::unique_ptr<ComponentDefinition>> definitions;
};

// The parts use nodes 1 to 3 and never node 0, so a ground check would have something to complain
// about.
TEST_F(CompileTranslationTest, BuildsNoDevicesAndNeedsNoGround) {
  AddPart(kResistor, "R1", {1, 2});
  AddPart(kDiode, "D1", {2, 3});
  ASSERT_EQ(CompileForTranslation(document, nullptr, 0), kMsgOk);
  EXPECT_TRUE(ui.messages.empty());
  for (DeviceList* list : DeviceListTable) EXPECT_EQ(list->count, 0);
  EXPECT_TRUE(g_seen.lookupDuringCompile);
  EXPECT_FALSE(Compile().g_lookupCompile);
  // Unlike the lookup flag, the current document stays set after the compile has returned.
  EXPECT_EQ(Compile().g_currentCircuitDoc, &document);
}

TEST_F(CompileTranslationTest, FlagsReachTheFlattening) {
  CircuitElement& x1 = AddPart(kResistor, "R1", {1, 0});
  struct Case {
    int flags;
    CircuitElement* part;
    bool expand;
    bool finish;
  };
  // The flags add up: 4 asks for macro expansion and 8 for finishing, so 13 = 8 + 4 + 1 sets both.
  // Flag 1 concerns models and leaves the request alone. The part is handed on unchanged whatever
  // the flags are.
  for (const Case& c : {Case{0, nullptr, false, false}, Case{1, nullptr, false, false}, Case{4, nullptr, true, false},
                        Case{5, &x1, true, false}, Case{13, nullptr, true, true}, Case{13, &x1, true, true}}) {
    SCOPED_TRACE(c.flags);
    g_seen = Recorded{};
    ASSERT_EQ(CompileForTranslation(document, c.part, c.flags), kMsgOk);
    EXPECT_EQ(g_seen.flattenCalls, 1);
    EXPECT_EQ(g_seen.flatten.expandMacros, c.expand);
    EXPECT_EQ(g_seen.flatten.part, c.part);
    EXPECT_EQ(g_seen.flatten.finish, c.finish);
  }
  // The full compile for a run flattens the whole circuit and finishes.
  PipelineHooks().buildComponents = nullptr;
  // Component building belongs to a full compile, so the trap from SetUp was removed above. The
  // ground check is off as well, because only the flatten request matters here.
  PipelineHooks().groundCheck = false;
  ASSERT_EQ(CompileCircuit(document, false), kMsgOk);
  EXPECT_FALSE(g_seen.flatten.expandMacros);
  EXPECT_EQ(g_seen.flatten.part, nullptr);
  EXPECT_TRUE(g_seen.flatten.finish);
}

// Of three resistors, the one in protected scope 2 is left out, which gives 2; the wire adds
// nothing to the counts.
TEST_F(CompileTranslationTest, PartCountsLeaveOutProtectedScopes) {
  AddPart(kResistor, "R1", {1, 0});
  AddPart(kResistor, "R2", {1, 2});
  CircuitElement& hidden = AddPart(kResistor, "X1.R1", {2, 0});
  AddPart(kDiode, "D1", {2, 0});
  circuit.elements.emplace_back().kind = kElementWire;
  // Static, so that the captureless lambda below can use it; the assignment is separate because a
  // static initializer runs only once.
  static const CircuitElement* protectedPart = nullptr;
  protectedPart = &hidden;
  expansion.partScope = [](const CircuitElement& part) { return &part == protectedPart ? 2 : 1; };
  PipelineHooks().isScopeProtected = [](const CompileDocument&, int scope) { return scope == 2; };
  // Type 6 has no part in this circuit, so only a count that first clears the table turns the 7
  // into 0.
  ElectricalTypeTable[6].partCount = 7;  // left over from an earlier count
  ASSERT_EQ(CompileForTranslation(document, nullptr, 0), kMsgOk);
  EXPECT_EQ(ElectricalTypeTable[kResistor].partCount, 2);
  EXPECT_EQ(ElectricalTypeTable[kDiode].partCount, 1);
  EXPECT_EQ(ElectricalTypeTable[6].partCount, 0);
}

struct ModelCase {
  const char* name;
  const char* diodeModel;   // MODEL of the diode
  const char* gateIoModel;  // I/O MODEL of the gate
  // Bit 1 asks for model resolution; without it, unknown model names go unnoticed.
  int flags;
  bool onlyTheResistor;     // resolve the models of one part only
  MessageId reported;       // 0: success without a message
};

class TranslationModelTest : public CompileTranslationTest, public ::testing::WithParamInterface<ModelCase> {};

// The parts and models stay the same in each case; only the two model names, the flags and the
// chosen part vary.
TEST_P(TranslationModelTest, ResolvesTheModelsOfTheParts) {
  AddModel(".MODEL D1 D(IS=1e-14)");
  AddModel(".MODEL T1 UGATE");
  AddModel(".MODEL IO1 UIO");
  CircuitElement& r1 = AddPart(kResistor, "R1", {1, 0});  // an optional model left empty
  CircuitElement& d1 = AddPart(kDiode, "D1", {1, 0});
  SetAttributeValue(circuit, d1, kAttrModel, std::string_view(GetParam().diodeModel));
  CircuitElement& u1 = AddPart(kAndGate, "U1", {1, 2, 3});
  SetAttributeValue(circuit, u1, kAttrTimingModel, std::string_view("T1"));
  SetAttributeValue(circuit, u1, kAttrIoModel, std::string_view(GetParam().gateIoModel));
  // A library holds one more diode model, which resolving fetches into the table.
  models.hooks.findLibraryDefinition = [](ModelDocument& doc, int, std::string_view name, int*) {
    // A result of -1 means the library has no such model; otherwise the result is an index into
    // modelTable.
    if (name != "LIBD") return -1;
    ModelSourceLocation source;
    // Parsing appends the model to the table, so its index is the new size minus one.
    if (ParseModelStatement(doc, ".MODEL LIBD D(IS=2e-14)", source, 0, "nom.lib") != kMsgOk) return -1;
    return static_cast<int>(doc.modelTable.size()) - 1;
  };
  const MessageId result = CompileForTranslation(document, GetParam().onlyTheResistor ? &r1 : nullptr, GetParam().flags);
  if (GetParam().reported == kMsgOk) {
    EXPECT_EQ(result, kMsgOk);
    EXPECT_TRUE(ui.messages.empty());
  } else {
    // The returned code says only that the user has been told; the actual reason is in the one
    // recorded message.
    EXPECT_EQ(result, kMsgAlreadyReported);
    EXPECT_EQ(MessageIds(), std::vector<MessageId>{GetParam().reported});
  }
  const bool fetched = models.modelTable.back().name == "LIBD";
  // LIBD may enter the table only if the diode names it, flag 1 is set and the diode is among the
  // resolved parts. This also catches a fetch made for a part outside the request.
  EXPECT_EQ(fetched, std::string(GetParam().diodeModel) == "LIBD" && (GetParam().flags & 1) &&
                         !GetParam().onlyTheResistor);
}

// NotAsked and OnePartOnly name the missing D9 and IO9 and still succeed: the first lacks flag 1,
// the second resolves only the resistor, whose empty model is allowed.
INSTANTIATE_TEST_SUITE_P(
    Cases, TranslationModelTest,
    ::testing::Values(ModelCase{"AllFound", "D1", "IO1", 1, false, 0},
                      ModelCase{"FromTheLibrary", "LIBD", "IO1", 5, false, 0},
                      ModelCase{"MissingModel", "D9", "IO1", 13, false, 10834},
                      ModelCase{"MissingIoModel", "D1", "IO9", 1, false, 10852},
                      ModelCase{"NotAsked", "D9", "IO9", 4, false, 0},
                      ModelCase{"OnePartOnly", "D9", "IO9", 1, true, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CompileTranslationTest, FailuresAreReportedOnceAndReleaseWhatWasMade) {
  AddPart(kResistor, "R1", {1, 0});
  const std::size_t elements = circuit.elements.size();
  // Static so that the captureless hooks can read them while the loop changes them from case to
  // case.
  static MessageId flattenResult = kMsgOk;
  static MessageId spiceResult = kMsgOk;
  PipelineHooks().flattenCircuit = [](CompileDocument& doc) {
    // The part is added before the result is returned, so a failing flattening leaves a generated
    // part behind for the compile to remove.
    CircuitElement& generated = doc.circuit->elements.emplace_back();
    generated.origin = 2;
    return flattenResult;
  };
  PipelineHooks().readSpiceText = [](CompileDocument&) { return spiceResult; };
  struct Case {
    const char* name;
    MessageId spice;
    MessageId flatten;
    std::vector<MessageId> messages;
  };
  // A plain error code from a stage must become exactly one message, while kMsgAlreadyReported
  // must add none. The caller sees kMsgAlreadyReported either way.
  const Case cases[] = {
      {"TextPassFailsUnreported", kMsgNoSuchFile, kMsgOk, {kMsgNoSuchFile}},
      {"UnreportedWithASubject", 10996, kMsgOk, {10996}},
      {"TextPassReportedItself", kMsgAlreadyReported, kMsgOk, {}},
      {"FlatteningFails", kMsgOk, kMsgAlreadyReported, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ui.messages.clear();
    spiceResult = c.spice;
    flattenResult = c.flatten;
    EXPECT_EQ(CompileForTranslation(document, nullptr, 13), kMsgAlreadyReported);
    EXPECT_EQ(MessageIds(), c.messages);
    // In the flattening case this proves the clean-up: the hook raised the count from 1 to 2, and
    // it must be back at 1.
    EXPECT_EQ(circuit.elements.size(), elements);
    EXPECT_FALSE(Compile().g_lookupCompile);
  }
  // A translation compiled again replaces the parts the last one generated.
  flattenResult = kMsgOk;
  spiceResult = kMsgOk;
  ASSERT_EQ(CompileForTranslation(document, nullptr, 13), kMsgOk);
  // The first run leaves its generated part in the circuit. The second must drop it before adding
  // its own, so the total is 2 and not 3.
  ASSERT_EQ(CompileForTranslation(document, nullptr, 13), kMsgOk);
  EXPECT_EQ(circuit.elements.size(), elements + 1);
}

TEST_F(CompileTranslationTest, MissingHiddenNodeStopsBeforeAnythingIsRead) {
  circuit.windowKind = kWindowKindSchematic;
  CircuitElement& r1 = AddPart(kResistor, "R1", {1, 0});
  circuit.unresolvedHiddenName = "VDD";
  circuit.unresolvedHiddenPart = &r1;
  EXPECT_EQ(CompileForTranslation(document, nullptr, 1), kMsgAlreadyReported);
  EXPECT_EQ(MessageIds(), std::vector<MessageId>{kMsgHiddenNodeMissing});
  // Zero calls show that the compile gave up before flattening, not merely that it failed in the
  // end.
  EXPECT_EQ(g_seen.flattenCalls, 0);
}

}  // namespace
}  // namespace qv
