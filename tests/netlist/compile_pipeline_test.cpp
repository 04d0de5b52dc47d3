// The compile pipeline driven end to end with a small component loop of our own: device
// lists and node numbers, internal nodes, repeated compiles, failures that release what
// the compile made, and the post-build checks.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <tuple>
#include <vector>

#include "circuit/attribute_names.h"
#include "circuit/attribute_ops.h"
#include "circuit/circuit_model.h"
#include "circuit/compiler_node_names.h"
#include "circuit/node_names.h"
#include "core/state_registry.h"
#include "netlist/compile_pipeline.h"
#include "netlist/reader/compile_state.h"
#include "netlist/builders/device_instance.h"
#include "netlist/expansion/expand_records.h"
#include "devices/device_list.h"
#include "solver/newton.h"
#include "solver/solver_state.h"
#include "tests/support/recording_ui.h"

// Every operator new and delete of this test program passes through here, so a test can
// tell whether repeating an operation leaves more heap blocks alive than it found.
namespace {
// Only the difference between two readings has meaning, since allocations made before the tests
// start are counted as well.
std::atomic<long> g_liveHeapBlocks{0};

// A request for zero bytes takes one byte, because malloc(0) may return null and that would look
// like a failed allocation. Failed requests leave the count as it was.
void* CountedTryAllocate(std::size_t size) noexcept {
  void* block = std::malloc(size ? size : 1);
  if (block) ++g_liveHeapBlocks;
  return block;
}

void* CountedAllocate(std::size_t size) {
  void* block = CountedTryAllocate(size);
  if (!block) throw std::bad_alloc();
  return block;
}

// Deleting a null pointer is legal and matches no counted block, so it must return before the
// count goes down.
void CountedFree(void* block) noexcept {
  if (!block) return;
  --g_liveHeapBlocks;
  std::free(block);
}
}  // namespace

// The forms below are replaced as a set: a block taken with malloc here has to come back to free,
// and a form left out would unbalance the count.
void* operator new(std::size_t size) { return CountedAllocate(size); }
void* operator new[](std::size_t size) { return CountedAllocate(size); }
void operator delete(void* block) noexcept { CountedFree(block); }
void operator delete[](void* block) noexcept { CountedFree(block); }
void operator delete(void* block, std::size_t) noexcept { CountedFree(block); }
void operator delete[](void* block, std::size_t) noexcept { CountedFree(block); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return CountedTryAllocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return CountedTryAllocate(size); }
void operator delete(void* block, const std::nothrow_t&) noexcept { CountedFree(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { CountedFree(block); }

namespace qv {
namespace {

// BuildTestComponents switches on these types, while the LoopCase table further down writes them
// as plain numbers, so the two have to change together.
constexpr int kResistorType = 2;
constexpr int kInductorType = 3;

// Each part: electrical type, PART name, nodes, value. R parts with a value of 0 get an
// internal node "_INT" between their pins, split into two resistors.
MessageId BuildTestComponents(CompileDocument& document) {
  CompileState& c = Compile();
  for (CircuitElement& part : document.circuit->elements) {
    if (part.kind != kElementPart) continue;
    // LoadPinNodes takes no argument, so the current part has to be set before the call; the pins
    // are then read from g_pinNodes.
    c.g_currentCompilePart = &part;
    LoadPinNodes();
    // The component loop has to note the ground itself. If no pin is on node 0 the flag stays
    // unset and the compile ends with kMsgMissingSpiceGround.
    for (int pin = 0; pin < part.PinCount(); ++pin)
      if (part.pinNodes[pin] == 0) c.g_groundFound = true;
    MessageId error = kMsgOk;
    const double value = EvaluatePartAttribute(part, kAttrValue, error);
    if (error != kMsgOk) return error;
    DeviceInstance* device = nullptr;
    switch (part.ElectricalType()) {
      case kResistorType: {
        // With a count of 0 the call hands back pin 1's own node, which is how the code below
        // tells that there is no split. A zero-valued R1 on nodes {1, 0} in a circuit whose
        // highest node is 1 gets node 2, giving 50 from 1 to 2 and 50 from 2 to 0.
        const int middle = NewNamedInternalNode(value == 0 ? 1 : 0, c.g_pinNodes[1], "_INT", part);
        auto* r = NewResistor(c.g_pinNodes[0], middle, value == 0 ? 50 : value, 1, error);
        if (r && middle != c.g_pinNodes[1]) NewResistor(middle, c.g_pinNodes[1], 50, 0, error);
        // Only the first half of a split resistor is handed to LinkDeviceToPart, so part.device
        // refers to the half at pin 0.
        device = r ? &r->header : nullptr;
        break;
      }
      case kInductorType: {
        auto* l = NewInductor(value, c.g_pinNodes[0], c.g_pinNodes[1], error);
        device = l ? &l->header : nullptr;
        break;
      }
      case kSpiceVoltageSourceType: {
        auto* v = NewVoltageSource(c.g_pinNodes[0], c.g_pinNodes[1], kSpiceVoltageSourceType, value, error);
        device = v ? &v->header : nullptr;
        break;
      }
      default:
        // This continues the loop over the elements, not the switch, so a part of another type
        // gets no device and skips the linking below.
        continue;
    }
    if (error != kMsgOk) return error;
    const MessageId linked = LinkDeviceToPart(device, part.ElectricalType(), nullptr, nullptr, part);
    if (linked != kMsgOk) return linked;
  }
  return kMsgOk;
}

// A flattening stand-in that adds one generated part (as a subcircuit expansion would).
MessageId AddGeneratedResistor(CompileDocument& document);

class CompilePipelineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetAllState();
    FreeSimulationData();
    // Hooks left by another test would change the compile, so they go back to their defaults
    // before the test loop is installed.
    PipelineHooks() = CompilePipelineHooks{};
    PipelineHooks().buildComponents = &BuildTestComponents;
    circuit.windowKind = 2;
    document.circuit = &circuit;
    document.expansion = &expansion;
    document.filePath = "/circuits/divider.cir";
    document.title = "divider";
  }
  void TearDown() override {
    FreeSimulationData();
    PipelineHooks() = CompilePipelineHooks{};
    ResetAllState();
  }

  // A null name leaves the PART attribute unset, which the missing-name test needs. The node count
  // rises to the highest pin node.
  CircuitElement& AddPart(int type, const char* name, std::vector<int> nodes, const char* value) {
    definitions.push_back(std::make_unique<ComponentDefinition>());
    definitions.back()->type = type;
    CircuitElement& part = circuit.elements.emplace_back();
    part.definition = definitions.back().get();
    part.pinNodes = std::move(nodes);
    if (name) SetAttributeValue(circuit, part, kAttrPart, std::string_view(name));
    SetAttributeValue(circuit, part, kAttrValue, std::string_view(value));
    for (int n : part.pinNodes) circuit.nodeCount = std::max(circuit.nodeCount, n);
    return part;
  }

  // kind, nodes and value of every device, in list order.
  using DeviceRow = std::tuple<int, int, int, double, const void*>;
  // Rows are grouped by list: resistors, then inductors, then sources, whatever order the parts
  // were added in. Expected tables have to follow that order.
  std::vector<DeviceRow> DeviceRows() {
    std::vector<DeviceRow> rows;
    for (auto* r : Devices<Resistor>(DeviceKind::Resistor))
      rows.emplace_back(0, r->p, r->m, r->v.value, r->header.part);
    for (auto* l : Devices<Inductor>(DeviceKind::Inductor))
      rows.emplace_back(2, l->p, l->m, l->v.value, l->header.part);
    for (auto* v : Devices<SpiceSource>(DeviceKind::SpiceSource))
      rows.emplace_back(27, v->plus, v->minus, v->parameters[kParamDc], v->header.part);
    return rows;
  }
  MessageId LastMessage() const { return ui.messages.empty() ? 0 : ui.messages.back().messageId; }

 public:
  // These members are public because the free function AddGeneratedResistor reaches the
  // definitions through g_fixture.
  test::RecordingUi ui;
  CircuitModel circuit;
  ExpansionCircuit expansion;
  CompileDocument document;
  std::vector<std::unique_ptr<ComponentDefinition>> definitions;
};

// AddGeneratedResistor receives only the document, so a test that installs it has to set this
// pointer before compiling.
CompilePipelineTest* g_fixture = nullptr;
MessageId AddGeneratedResistor(CompileDocument& document) {
  CircuitElement& part = document.circuit->elements.emplace_back();
  // The electrical type comes from the definition added first, not from the name RGEN: the part is
  // a resistor only when the test's first part is one.
  part.definition = g_fixture->definitions.front().get();
  part.pinNodes = {2, 0};
  // BuildAndCount recognises generated parts by this origin value.
  part.origin = 2;
  SetAttributeValue(*document.circuit, part, kAttrPart, std::string_view("RGEN"));
  SetAttributeValue(*document.circuit, part, kAttrValue, std::string_view("2k"));
  return kMsgOk;
}

TEST_F(CompilePipelineTest, DividerBuildsDeviceListsWithNodesAndPartLinks) {
  CircuitElement& v1 = AddPart(kSpiceVoltageSourceType, "V1", {1, 0}, "5");
  CircuitElement& r1 = AddPart(kResistorType, "R1", {1, 2}, "1k");
  AddPart(kResistorType, "R2", {2, 0}, "3k");
  ASSERT_EQ(CompileCircuit(document, true), kMsgOk) << LastMessage();
  // V1 was added first but is expected last, because DeviceRows lists the sources after the
  // resistors.
  const std::vector<DeviceRow> expected = {{0, 1, 2, 1000.0, &r1}, {0, 2, 0, 3000.0, &circuit.elements.back()},
                                           {27, 1, 0, 5.0, &v1}};
  EXPECT_EQ(DeviceRows(), expected);
  EXPECT_EQ(r1.device, DeviceListOf(DeviceKind::Resistor).head);
  EXPECT_TRUE(r1.nameRegistered);
  EXPECT_EQ(r1.deviceKind, kResistorType);
  // No POWER attribute is set here, so this is the default limit.
  EXPECT_DOUBLE_EQ(DeviceListOf(DeviceKind::Resistor).head->powerLimit, 0.1);
  EXPECT_EQ(Solver().g_solution.size(), Solver().g_previousSolution.size());
  EXPECT_GE(Solver().g_solution.size(), 3u + 2u);
  EXPECT_FALSE(Compile().g_noAnalogNodes);
  EXPECT_TRUE(ui.messages.empty());
}

TEST_F(CompilePipelineTest, InternalNodesAreNumberedAfterTheCircuitAndNamedUniquely) {
  AddPart(kSpiceVoltageSourceType, "V1", {1, 0}, "5");
  CircuitElement& r1 = AddPart(kResistorType, "R1", {1, 0}, "0");
  ASSERT_EQ(CompileCircuit(document, true), kMsgOk) << LastMessage();
  auto rows = DeviceRows();
  ASSERT_EQ(rows.size(), 3u);
  // R1 has the value 0, so it becomes two resistors that meet at the new node; the circuit itself
  // uses only nodes 0 and 1.
  EXPECT_EQ(std::get<2>(rows[0]), 2);  // R1 pin 0 to the new node 2
  EXPECT_EQ(std::get<1>(rows[1]), 2);
  EXPECT_EQ(circuit.nodeCount, 2);
  // Naming twice more for the same part and suffix: base, base_1, base_2.
  Compile().g_currentCircuitDoc = &document;
  // NameInternalNode is not given a document, so the current one has to be set before these calls.
  ASSERT_EQ(NameInternalNode(r1, "_INT", 7), kMsgOk);
  ASSERT_EQ(NameInternalNode(r1, "_INT", 8), kMsgOk);
  std::vector<std::pair<std::string, int>> generated;
  const auto& names = CompilerNodes().g_nodeNames;
  // IsGeneratedNodeName takes an index into the name table, not a node number, hence the loop by
  // index.
  for (int i = 0; i < static_cast<int>(names.size()); ++i)
    if (IsGeneratedNodeName(i)) generated.emplace_back(NodeEntryName(names[i]), names[i].node);
  const std::vector<std::pair<std::string, int>> expected = {{"R1_INT", 2}, {"R1_INT_1", 7}, {"R1_INT_2", 8}};
  EXPECT_EQ(generated, expected);
}

TEST_F(CompilePipelineTest, CompilingTwiceGivesTheSameDevicesWithoutAView) {
  g_fixture = this;
  // R1 has to come first so that the generated part, which borrows the first definition, is a
  // resistor.
  AddPart(kResistorType, "R1", {1, 2}, "0");
  AddPart(kSpiceVoltageSourceType, "V1", {1, 0}, "5");
  PipelineHooks().flattenCircuit = &AddGeneratedResistor;
  ASSERT_FALSE(circuit.hasView);
  ASSERT_EQ(CompileCircuit(document, true), kMsgOk) << LastMessage();
  const auto first = DeviceRows();
  // Both counts are taken after the first compile, so they include its additions: R1's internal
  // node makes 3 nodes, and RGEN makes 3 elements. If the second compile kept those and added its
  // own, each count would reach 4.
  const int nodes = circuit.nodeCount;
  const std::size_t elements = circuit.elements.size();
  ASSERT_EQ(CompileCircuit(document, true), kMsgOk) << LastMessage();
  EXPECT_EQ(DeviceRows().size(), first.size());
  EXPECT_EQ(circuit.nodeCount, nodes);
  EXPECT_EQ(circuit.elements.size(), elements);
  // The same nodes and values (the part pointers of generated parts are new records).
  auto strip = [](std::vector<DeviceRow> rows) {
    // The rows are passed by value, so clearing the pointers leaves the caller's rows as they
    // were.
    for (auto& row : rows) std::get<4>(row) = nullptr;
    return rows;
  };
  EXPECT_EQ(strip(DeviceRows()), strip(first));
}

TEST_F(CompilePipelineTest, TemporaryAttributesGoWithOrWithoutAView) {
  CircuitElement& r1 = AddPart(kResistorType, "R1", {1, 0}, "1k");
  AddPart(kSpiceVoltageSourceType, "V1", {1, 0}, "5");
  PipelineHooks().flattenCircuit = [](CompileDocument& doc) {
    // A new record each time, as a flattening adds its temporary attributes.
    AttributeRecord* temp = doc.circuit->NewAttribute(doc.circuit->elements.front());
    if (!temp) return kMsgOutOfMemory;
    temp->keyName = "TEMPX";
    temp->value = "1";
    temp->displayFlags |= kAttrTemporary;
    return kMsgOk;
  };
  ASSERT_EQ(CompileCircuit(document, true), kMsgOk);
  const std::size_t afterFirst = r1.attributes.size();
  EXPECT_EQ(afterFirst, 3u);  // PART, VALUE and the temporary one, kept for the run
  ASSERT_EQ(CompileCircuit(document, true), kMsgOk);
  // The hook adds another record on the second compile, so the count stays at 3 only if the first
  // temporary attribute was dropped; otherwise it would be 4.
  EXPECT_EQ(r1.attributes.size(), afterFirst);
}

TEST_F(CompilePipelineTest, FailingStepReleasesEverythingTheCompileMade) {
  g_fixture = this;
  AddPart(kSpiceVoltageSourceType, "V1", {1, 0}, "5");
  AddPart(kResistorType, "R1", {1, 0}, "0");
  // Taken before the compile, so the later comparison shows that the generated part is gone too.
  const std::size_t elements = circuit.elements.size();
  PipelineHooks().flattenCircuit = &AddGeneratedResistor;
  // The step returns kMsgAlreadyReported without recording a message, as a step does that has told
  // the user itself.
  PipelineHooks().checkCoreTurns = [](CompileDocument&) { return kMsgAlreadyReported; };
  EXPECT_EQ(CompileCircuit(document, true), kMsgAlreadyReported);
  for (DeviceList* list : DeviceListTable) EXPECT_EQ(list->count, 0);
  EXPECT_TRUE(Solver().g_solution.empty());
  EXPECT_EQ(circuit.elements.size(), elements);
  // R1's zero value asks for an internal node, so the count is back at 1 only if that node was
  // taken away again.
  EXPECT_EQ(circuit.nodeCount, 1);
  for (const CircuitElement& part : circuit.elements) EXPECT_FALSE(part.nameRegistered);
  EXPECT_TRUE(CompilerNodes().g_nodeNames.empty() || !IsGeneratedNodeName(1));
}

TEST_F(CompilePipelineTest, DeviceAllocationFailureReportsOnceAndReleases) {
  AddPart(kSpiceVoltageSourceType, "V1", {1, 0}, "5");
  AddPart(kResistorType, "R1", {1, 0}, "1k");
  DeviceHooks().failAllocations = 1;
  // The caller gets kMsgAlreadyReported rather than the actual message number, so that it does not
  // report a second time; the number itself is found in the recorded messages.
  EXPECT_EQ(CompileCircuit(document, true), kMsgAlreadyReported);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].messageId, kMsgOutOfMemory);
  for (DeviceList* list : DeviceListTable) EXPECT_EQ(list->count, 0);
}

TEST_F(CompilePipelineTest, FailedVectorAllocationStopsTheSequence) {
  AddPart(kSpiceVoltageSourceType, "V1", {1, 0}, "5");
  AddPart(kResistorType, "R1", {1, 0}, "1k");
  // The hook is a lambda without captures and can reach only static variables. They are set again
  // on each run, because a static keeps its value when the test is repeated in one process.
  static int calls = 0;
  calls = 0;
  PipelineHooks().allocateVector = [](std::vector<double>&, std::size_t) {
    ++calls;
    return false;
  };
  static bool expressionsCompiled = false;
  expressionsCompiled = false;
  PipelineHooks().compileDeviceExpressions = [](CompileDocument&) {
    expressionsCompiled = true;
    return kMsgOk;
  };
  EXPECT_EQ(CompileCircuit(document, true), kMsgAlreadyReported);
  // One call means that the first refusal ended the sequence and no further vector was requested.
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(expressionsCompiled);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].messageId, kMsgOutOfMemory);
}

TEST_F(CompilePipelineTest, CircuitFileIsRegisteredByItsFullPathWithoutAView) {
  ASSERT_EQ(PrepareCircuit(document, true, 0), kMsgOk);
  EXPECT_EQ(document.libraryFiles, std::vector<std::string>{"/circuits/divider.cir"});
  document.filePath.clear();
  circuit.windowKind = kWindowKindSchematic;
  ASSERT_EQ(PrepareCircuit(document, true, 0), kMsgOk);
  // The second call builds the list afresh: the path from the first call is gone and the title now
  // stands first.
  EXPECT_EQ(document.libraryFiles, (std::vector<std::string>{"divider", ""}));
}

TEST_F(CompilePipelineTest, MissingPartNameStopsWith10841) {
  AddPart(kSpiceVoltageSourceType, "V1", {1, 0}, "5");
  // The null name makes AddPart leave PART out altogether instead of storing an empty text.
  AddPart(kResistorType, nullptr, {1, 0}, "1k");
  EXPECT_EQ(CompileCircuit(document, true), kMsgAlreadyReported);
  EXPECT_EQ(LastMessage(), kMsgMustSpecifyPartName);
}

TEST_F(CompilePipelineTest, PowerLimitDefaultsAndBadPowerText) {
  AddPart(kSpiceVoltageSourceType, "V1", {1, 0}, "5");
  CircuitElement& r1 = AddPart(kResistorType, "R1", {1, 0}, "1k");
  SetAttributeValue(circuit, r1, "POWER", std::string_view("0.25"));
  ASSERT_EQ(CompileCircuit(document, true), kMsgOk) << LastMessage();
  EXPECT_DOUBLE_EQ(static_cast<DeviceInstance*>(r1.device)->powerLimit, 0.25);
  // The same circuit is compiled again, now with a text that does not evaluate to a number. The
  // check accepts any message number, as long as one was reported.
  SetAttributeValue(circuit, r1, "POWER", std::string_view("lots"));
  EXPECT_EQ(CompileCircuit(document, true), kMsgAlreadyReported);
  EXPECT_NE(LastMessage(), 0);
}

TEST_F(CompilePipelineTest, MissingGroundInSpiceText) {
  // Neither part touches node 0, so BuildTestComponents leaves g_groundFound unset.
  AddPart(kSpiceVoltageSourceType, "V1", {1, 2}, "5");
  AddPart(kResistorType, "R1", {1, 2}, "1k");
  EXPECT_EQ(CompileCircuit(document, true), kMsgAlreadyReported);
  EXPECT_EQ(LastMessage(), kMsgMissingSpiceGround);
}

// One circuit given as bare branches, with the message number its compile should report, or 0 when
// it should succeed.
struct LoopCase {
  const char* name;
  std::vector<std::tuple<int, int, int>> parts;  // type, node a, node b
  bool skipInductorLoop;
  MessageId expected;
};

class VoltageLoopTest : public CompilePipelineTest, public ::testing::WithParamInterface<LoopCase> {};

TEST_P(VoltageLoopTest, LoopsOfVoltageDefinedBranches) {
  int index = 0;
  for (auto [type, a, b] : GetParam().parts) {
    // The running index is shared by the part types, so a source followed by an inductor become V1
    // and L2 and no two names clash.
    const std::string name = std::string(type == kInductorType ? "L" : type == kResistorType ? "R" : "V") +
                             std::to_string(++index);
    // The value must not be 0, or BuildTestComponents would split a resistor with an internal node
    // and change the circuit under test.
    AddPart(type, name.c_str(), {a, b}, "1");
  }
  if (GetParam().skipInductorLoop)
    PipelineHooks().processInitialConditions = [](CompileDocument&) {
      // The flag is set by a hook that runs within the compile, not by the test beforehand.
      Compile().g_skipInductorLoopCheck = true;
      return kMsgOk;
    };
  // A reported problem comes back as kMsgAlreadyReported, so the table's number is compared with
  // the recorded message instead.
  EXPECT_EQ(CompileCircuit(document, true), GetParam().expected == kMsgOk ? kMsgOk : kMsgAlreadyReported);
  EXPECT_EQ(LastMessage(), GetParam().expected);
}

// A loop counts when it closes through sources or inductors alone. In the triangle, 1-0 and 2-1
// already join nodes 2 and 0, so the source 2-0 closes it; with a resistor in that place the
// circuit is accepted. The two inductor cases use the same circuit and differ only in the skip
// flag.
INSTANTIATE_TEST_SUITE_P(
    Cases, VoltageLoopTest,
    ::testing::Values(
        LoopCase{"ParallelSources", {{30, 1, 0}, {30, 1, 0}}, false, 10853},
        LoopCase{"InductorAcrossSource", {{30, 1, 0}, {3, 1, 0}}, false, 10853},
        LoopCase{"InductorLoopSkipped", {{30, 1, 0}, {3, 1, 0}}, true, 0},
        LoopCase{"SeriesSourcesAndResistor", {{30, 1, 0}, {30, 2, 1}, {2, 2, 0}}, false, 0},
        LoopCase{"TriangleOfSources", {{30, 1, 0}, {30, 2, 1}, {30, 2, 0}}, false, 10853}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- A compile that fails late keeps nothing ----------------------------------------

enum class LateFailure { kNone, kNoGround, kBuilderFails, kLateStep, kOutOfMemoryAtEnd };
// The hooks read this when they run, so a test can switch the failure off between compiles without
// installing them again.
LateFailure g_lateFailure = LateFailure::kNone;
// Both counters add up over the compiles of one test; SetUp of LateFailureTest sets them back to
// zero.
int g_devicesBuilt = 0;
int g_devicesDestroyed = 0;

int LiveDeviceCount() {
  int count = 0;
  for (DeviceList* list : DeviceListTable) count += list->count;
  return count;
}

// The flattening stand-in for these tests: its generated part lands at another address
// each time (a placeholder is made first and dropped), as parts of a real flattening do.
MessageId AddGeneratedResistorElsewhere(CompileDocument& document) {
  auto& elements = document.circuit->elements;
  // If the new part reused the address of the one removed before it, a stale pointer to the old
  // part would go unnoticed.
  elements.emplace_back();
  // This iterator is used after another element has been appended, so the container must keep
  // iterators valid while it grows.
  auto placeholder = std::prev(elements.end());
  const MessageId result = AddGeneratedResistor(document);
  elements.erase(placeholder);
  return result;
}

// The test component loop, counting what it builds and failing as the case asks.
MessageId BuildAndCount(CompileDocument& document) {
  const MessageId result = BuildTestComponents(document);
  // Counted before the result is looked at, because devices built ahead of a failure have to be
  // destroyed as well. The sum is right only if the lists were empty when the build began.
  g_devicesBuilt += LiveDeviceCount();
  // Generated parts keep instance data, as transmission lines do.
  for (CircuitElement& part : document.circuit->elements)
    if (part.origin == 2) SetPartInstanceData(part, part.device);
  if (result != kMsgOk) return result;
  // The circuit does have pins on node 0; clearing the flag makes the pipeline's own ground check
  // fail after the devices are built.
  if (g_lateFailure == LateFailure::kNoGround) Compile().g_groundFound = false;
  return g_lateFailure == LateFailure::kBuilderFails ? kMsgAlreadyReported : kMsgOk;
}

struct LateFailureCase {
  const char* name;
  LateFailure failure;
  MessageId reported;  // the one message of a failing compile, 0 when the failing step reported
};

class LateFailureTest : public CompilePipelineTest, public ::testing::WithParamInterface<LateFailureCase> {
 protected:
  void SetUp() override {
    // The base set-up has to run first, since it resets the hooks and would wipe out those
    // installed below.
    CompilePipelineTest::SetUp();
    g_fixture = this;
    g_devicesBuilt = g_devicesDestroyed = 0;
    // These are the three kinds BuildTestComponents can make. The callback only counts, so each
    // released device adds one to the total that is compared with the number built.
    for (DeviceKind kind : {DeviceKind::Resistor, DeviceKind::Inductor, DeviceKind::SpiceSource})
      DeviceListOf(kind).destroy = [](DeviceInstance*) { ++g_devicesDestroyed; };
    PipelineHooks().buildComponents = &BuildAndCount;
    PipelineHooks().flattenCircuit = &AddGeneratedResistorElsewhere;
    PipelineHooks().processInitialConditions = [](CompileDocument&) {
      return g_lateFailure == LateFailure::kLateStep ? kMsgAlreadyReported : kMsgOk;
    };
    // This stands in for the real allocation, so it has to size and zero each vector it accepts.
    // The vector to refuse is recognised by its address, not by its size or by the number of
    // calls.
    PipelineHooks().allocateVector = [](std::vector<double>& vector, std::size_t size) {
      if (g_lateFailure == LateFailure::kOutOfMemoryAtEnd && &vector == &Solver().g_rhsVector) return false;
      vector.assign(size, 0.0);
      return true;
    };
  }
  void TearDown() override {
    g_lateFailure = LateFailure::kNone;
    // The callbacks sit in global lists and would otherwise stay for later tests. They go before
    // the base tear-down, so devices released there are no longer counted.
    for (DeviceList* list : DeviceListTable) list->destroy = nullptr;
    CompilePipelineTest::TearDown();
  }

  // A resistor and an inductor to ground, a source and a resistor split by an internal
  // node; the flattening adds a generated resistor.
  void Populate(CircuitModel& model) {
    // R2 comes first: its component is the one the flattening stand-in generates.
    for (auto [type, name, a, b, value] : {std::tuple{kResistorType, "R2", 2, 0, "3k"},
                                           std::tuple{kSpiceVoltageSourceType, "V1", 1, 0, "5"},
                                           std::tuple{kResistorType, "R1", 1, 2, "0"},
                                           std::tuple{kInductorType, "L1", 2, 0, "1m"}}) {
      // A second call for another model appends to the same vector, so the front definition
      // remains the first R2's and the generated part is a resistor in both circuits.
      definitions.push_back(std::make_unique<ComponentDefinition>());
      definitions.back()->type = type;
      CircuitElement& part = model.elements.emplace_back();
      part.definition = definitions.back().get();
      part.pinNodes = {a, b};
      SetAttributeValue(model, part, kAttrPart, std::string_view(name));
      SetAttributeValue(model, part, kAttrValue, std::string_view(value));
      model.nodeCount = std::max({model.nodeCount, a, b});
    }
  }

  // Kind, nodes, value and part name of every device, in list order.
  using NamedRow = std::tuple<int, int, int, double, std::string>;
  // Part names replace the pointers used in DeviceRows, so that rows from two separate circuits
  // can be compared. A device without a part gets an empty name.
  static std::vector<NamedRow> NamedRows() {
    std::vector<NamedRow> rows;
    auto name = [](const DeviceInstance& d) { return d.part ? GetAttributeValue(d.part, kAttrPart) : std::string(); };
    for (auto* r : Devices<Resistor>(DeviceKind::Resistor))
      rows.emplace_back(0, r->p, r->m, r->v.value, name(r->header));
    for (auto* l : Devices<Inductor>(DeviceKind::Inductor))
      rows.emplace_back(2, l->p, l->m, l->v.value, name(l->header));
    for (auto* v : Devices<SpiceSource>(DeviceKind::SpiceSource))
      rows.emplace_back(27, v->plus, v->minus, v->parameters[kParamDc], name(v->header));
    return rows;
  }

  // What a failed compile must have released, checked after each one.
  void ExpectNothingLeft(std::size_t elements, int nodeCount) {
    EXPECT_EQ(LiveDeviceCount(), 0);
    // Both totals cover the attempts so far: a full build makes 6 devices, so after the second
    // failure each stands at 12.
    EXPECT_EQ(g_devicesDestroyed, g_devicesBuilt);
    EXPECT_GT(g_devicesBuilt, 0);  // the compile got as far as building
    const SolverState& s = Solver();
    for (const std::vector<double>* v : {&s.g_solution, &s.g_previousSolution, &s.g_rhsVector, &s.g_chargeHistory})
      EXPECT_TRUE(v->empty());
    EXPECT_EQ(circuit.elements.size(), elements);
    EXPECT_EQ(circuit.nodeCount, nodeCount);
    for (int i = 0; i < static_cast<int>(CompilerNodes().g_nodeNames.size()); ++i) EXPECT_FALSE(IsGeneratedNodeName(i));
    for (const CircuitElement& part : circuit.elements) {
      EXPECT_EQ(part.device, nullptr);
      EXPECT_EQ(PartInstanceData(part), nullptr);
      EXPECT_FALSE(part.nameRegistered);
    }
  }
};

TEST_P(LateFailureTest, FailedCompileLeavesNothingAndTheNextCompileIsLikeAFreshOne) {
  Populate(circuit);
  const std::size_t elements = circuit.elements.size();
  const int nodeCount = circuit.nodeCount;
  g_lateFailure = GetParam().failure;
  long heapAfterFirst = 0;
  for (int attempt = 1; attempt <= 2; ++attempt) {
    SCOPED_TRACE(attempt);
    const MessageId result = CompileCircuit(document, true);
    const MessageId reported = LastMessage();
    const std::size_t messages = ui.messages.size();
    // The result is copied out first, then the messages are dropped, because their texts hold heap
    // blocks that would blur the count taken next.
    ui.messages.clear();
    ui.statusTexts.clear();
    // Counted before any assertion: the test framework keeps its failure records.
    const long live = g_liveHeapBlocks;
    EXPECT_EQ(result, kMsgAlreadyReported);
    EXPECT_EQ(reported, GetParam().reported);
    // Where the failing step claims to have reported already, the pipeline must add no message of
    // its own; otherwise exactly one is expected.
    EXPECT_EQ(messages, GetParam().reported == 0 ? 0u : 1u);
    ExpectNothingLeft(elements, nodeCount);
    // Failing again holds no more heap blocks than failing once.
    if (attempt == 1) heapAfterFirst = live;
    else EXPECT_EQ(live, heapAfterFirst);
  }

  g_lateFailure = LateFailure::kNone;
  ASSERT_EQ(CompileCircuit(document, true), kMsgOk) << LastMessage();
  const auto afterFailures = NamedRows();
  // The parts use nodes up to 2, and the zero-valued R1 adds node 3, running 50 from 1 to 3 and 50
  // from 3 to 2.
  const int nodesAfterFailures = circuit.nodeCount;

  // The first circuit's devices are released and the global state is reset, so the next compile
  // starts without traces of the failures. The hooks are not installed again, though the fresh
  // compile still needs them to build its parts and add RGEN.
  FreeSimulationData();
  ResetAllState();
  CircuitModel fresh;
  fresh.windowKind = circuit.windowKind;
  Populate(fresh);
  ExpansionCircuit freshExpansion;
  // The copy carries over the path and title, but also the pointers to the old circuit and
  // expansion, so both have to be redirected before compiling.
  CompileDocument freshDocument = document;
  freshDocument.circuit = &fresh;
  freshDocument.expansion = &freshExpansion;
  ASSERT_EQ(CompileCircuit(freshDocument, true), kMsgOk) << LastMessage();
  EXPECT_EQ(NamedRows(), afterFailures);
  EXPECT_EQ(fresh.nodeCount, nodesAfterFailures);
  EXPECT_EQ(afterFailures.size(), 6u);  // V1, R1 as two resistors, R2, L1 and the generated one
}

// The two cases with 0 fail inside a hook that returns kMsgAlreadyReported and records nothing. In
// the other two the pipeline itself finds the missing ground or the refused vector and has to
// report it once.
INSTANTIATE_TEST_SUITE_P(
    Cases, LateFailureTest,
    ::testing::Values(LateFailureCase{"MissingGround", LateFailure::kNoGround, kMsgMissingSpiceGround},
                      LateFailureCase{"BuilderFails", LateFailure::kBuilderFails, 0},
                      LateFailureCase{"LateStepFails", LateFailure::kLateStep, 0},
                      LateFailureCase{"OutOfMemoryAtTheEnd", LateFailure::kOutOfMemoryAtEnd, kMsgOutOfMemory}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qv
