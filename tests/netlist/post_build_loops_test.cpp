// The inductor and voltage-source loop check on hand-made device lists, and against an
// independent union-find on random circuits.
#include <map>
#include <random>

#include "devices/behavioural_source_records.h"
#include "devices/controlled_source_records.h"
#include "devices/timed_part_records.h"
#include "tests/netlist/post_build_fixture.h"

namespace qv::test {
namespace {

// One row of the table test. The devices are built in list order, which matters when two parts of
// one kind could both close the loop. The closing part is looked up by name among the built parts,
// so it must match a name in the same row.
struct PostBuildLoopCase {
  const char* label;
  std::vector<Device> devices;
  const char* closingPart;  // the part reported with 10853, or null for no loop
  bool skipInductorLoops = false;
};

using VoltageLoopCheckTest = PostBuildFixture;

class VoltageLoopCaseTest : public VoltageLoopCheckTest, public ::testing::WithParamInterface<PostBuildLoopCase> {};

// Building comes first because the check reads the finished device records, and the map that Build
// returns lets a row name a part instead of holding a pointer.
TEST_P(VoltageLoopCaseTest, ReportsTheBranchThatClosesTheLoop) {
  const PostBuildLoopCase& c = GetParam();
  auto parts = Build(c.devices);
  Compile().g_skipInductorLoopCheck = c.skipInductorLoops;
  ExpectReport(CheckVoltageLoops(document, circuit.nodeCount), c.closingPart ? kMsgVoltageLoop : kMsgOk,
               "Inductor/voltage source loop found.");
  if (c.closingPart) {
    // The identity of the part is compared, so a loop that is found but blamed on another member
    // of it still fails.
    EXPECT_EQ(ErrorSourcePart(), parts.at(c.closingPart));
  }
}

// ChainClosedInASecondPass shows why the order of passes decides the part named. The first pass
// from ground reaches node 1 through V1 and node 5 through V9. The second reaches 4, 3 and 2
// through V5, V4 and V3, so V2 finds both 2 and 1 already reached. Joining in plain list order
// would blame V9 instead. In SourceLoopNotSkipped the flag removes only L1: V1 then joins node 1
// to ground and V2 closes the loop.
INSTANTIATE_TEST_SUITE_P(
    Cases, VoltageLoopCaseTest,
    ::testing::Values(
        PostBuildLoopCase{"ParallelSources", {{"V", "V1", 1, 0}, {"V", "V2", 1, 0}}, "V2"},
        // Inductors come first in the branch order, so the source closes the loop.
        PostBuildLoopCase{"InductorAcrossSource", {{"V", "V1", 1, 0}, {"L", "L1", 1, 0}}, "V1"},
        PostBuildLoopCase{"InductorLoopSkipped", {{"V", "V1", 1, 0}, {"L", "L1", 1, 0}}, nullptr, true},
        PostBuildLoopCase{"SourceLoopNotSkipped", {{"V", "V1", 1, 0}, {"V", "V2", 1, 0}, {"L", "L1", 1, 0}}, "V2", true},
        PostBuildLoopCase{"LoopThroughCurrentSource", {{"V", "V1", 1, 0}, {"I", "I1", 2, 1}, {"V", "V2", 2, 0}}, nullptr},
        PostBuildLoopCase{"TriangleOfSources", {{"V", "V1", 1, 0}, {"V", "V2", 2, 1}, {"V", "V3", 2, 0}}, "V3"},
        PostBuildLoopCase{"InductorRingAwayFromGround",
                 {{"V", "V1", 1, 0}, {"L", "L1", 2, 3}, {"L", "L2", 3, 4}, {"L", "L3", 4, 2}}, "L3"},
        PostBuildLoopCase{"SourceAcrossItself", {{"V", "V1", 2, 2}}, "V1"},
        // Only the two ends touch ground: the middle of the chain is reached in a later pass.
        PostBuildLoopCase{"ChainClosedInASecondPass",
                 {{"V", "V5", 5, 4}, {"V", "V4", 4, 3}, {"V", "V3", 3, 2}, {"V", "V2", 2, 1},
                  {"V", "V1", 1, 0}, {"V", "V9", 5, 0}},
                 "V2"},
        PostBuildLoopCase{"SeparateTreesNoLoop", {{"V", "V1", 1, 0}, {"L", "L1", 2, 3}, {"L", "L2", 3, 4}}, nullptr},
        // A sine source's branch starts at its own node, after the series resistance.
        PostBuildLoopCase{"SineWithSeriesResistance", {{"S", "VS", 1, 0, 3}, {"V", "V1", 1, 0}}, nullptr},
        PostBuildLoopCase{"SineWithoutSeriesResistance", {{"S", "VS", 1, 0, 1}, {"V", "V1", 1, 0}}, "V1"},
        PostBuildLoopCase{"PulseSourcesInParallel", {{"P", "VP1", 2, 0}, {"P", "VP2", 0, 2}}, "VP2"}),
    [](const auto& info) { return std::string(info.param.label); });

// V1 and the sense source both join node 1 to ground, so a loop must be found even though one of
// the records has no part. Only the message is checked here, not the part named with it.
TEST_F(VoltageLoopCheckTest, InternalCurrentSenseSourcesAreVoltageBranches) {
  Build({{"V", "V1", 1, 0}});
  auto* sense = NewRecord<SpiceSource>(DeviceKind::SpiceSource);  // no part: built internally
  sense->plus = 1;
  sense->minus = 0;
  // The type code makes this record a voltage branch; a SpiceSource record can also hold a current
  // source, which closes no loop.
  sense->typeCode = kVoltageSourceType;
  EXPECT_EQ(CheckVoltageLoops(document, circuit.nodeCount), kMsgAlreadyReported);
  EXPECT_EQ(LastMessageId(), kMsgVoltageLoop);
}

// One device of a voltage-defining kind (or its current-output twin) with nodes 1 and 0
// as its output and 2 and 3 as its control pins, as its builder leaves it.
struct KindBranchCase {
  const char* label;
  // A plain function pointer, so the lambdas in the table must not capture anything. It attaches a
  // new record to the part and returns the record's header.
  DeviceInstance* (*make)(CircuitElement& part);
  bool outputIsBranch;  // a source across nodes 1 and 0 closes a loop
  bool senseIsBranch;   // a source across nodes 2 and 3 closes a loop
};

template <class Record>
DeviceInstance* MakeControlled(CircuitElement& part, DeviceKind kind, int pattern) {
  auto* s = NewRecord<Record>(kind, &part);
  s->pins = ControlledPins{2, 3, 1, 0, 0, pattern, 0};
  return &s->header;
}
// No control nodes are set, so a row built here can close a loop only at its output, and only with
// the voltage type.
DeviceInstance* MakeFunction(CircuitElement& part, int type) {
  auto* f = NewRecord<FunctionSource>(DeviceKind::FunctionSource, &part);
  f->plus = 1;
  f->minus = 0;
  f->electricalType = type;
  return &f->header;
}
DeviceInstance* MakePoly(CircuitElement& part, int type) {
  auto* p = NewRecord<PolySource>(DeviceKind::PolySource, &part);
  p->p = 1;
  p->m = 0;
  p->electricalType = type;
  return &p->header;
}
// The control pair is filled for both types, but only the current-controlled type turns it into a
// branch.
DeviceInstance* MakeDependent(CircuitElement& part, int type) {
  auto* d = NewRecord<DependentSource>(DeviceKind::DependentSource, &part);
  d->outputPlus = 1;
  d->outputMinus = 0;
  d->controlPlus = 2;
  d->controlMinus = 3;
  d->electricalType = type;
  return &d->header;
}

class KindBranchTest : public VoltageLoopCheckTest, public ::testing::WithParamInterface<KindBranchCase> {};

// Each kind is tried with V1 across its output and then across its control pins. For
// DependentIofI, V1 across 1 and 0 finds no second branch, while V1 across 2 and 3 meets the sense
// branch and closes a loop that never touches ground.
TEST_P(KindBranchTest, VoltageOutputsAndSenseBranchesCloseLoops) {
  const KindBranchCase& c = GetParam();
  const struct {
    int plus, minus;
    bool loop;
  } placements[] = {{1, 0, c.outputIsBranch}, {2, 3, c.senseIsBranch}};
  for (const auto& at : placements) {
    // Without this, V1 and X1 of the first placement would still be there and could close a loop
    // in the second.
    Clear();
    Build({{"V", "V1", at.plus, at.minus}});
    CircuitElement& part = AddPart(0, "X1", {1, 0, 2, 3});
    c.make(part);
    EXPECT_EQ(CheckVoltageLoops(document, 3), at.loop ? kMsgAlreadyReported : kMsgOk) << at.plus;
    // X1 is expected, not V1: the plain source joins the nodes first and the record under test
    // closes the loop.
    EXPECT_EQ(ErrorSourcePart(), at.loop ? &part : nullptr) << at.plus;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, KindBranchTest,
    ::testing::Values(
        KindBranchCase{"DependentVofV", [](CircuitElement& p) { return MakeDependent(p, kTypeVofV); }, true, false},
        KindBranchCase{"DependentIofI", [](CircuitElement& p) { return MakeDependent(p, kTypeIofI); }, false, true},
        KindBranchCase{"PolyE", [](CircuitElement& p) { return MakePoly(p, kTypeEVofV); }, true, false},
        KindBranchCase{"PolyG", [](CircuitElement& p) { return MakePoly(p, kTypeGIofV); }, false, false},
        KindBranchCase{"FunctionVoltage", [](CircuitElement& p) { return MakeFunction(p, kTypeNfv); }, true, false},
        KindBranchCase{"FunctionCurrent", [](CircuitElement& p) { return MakeFunction(p, kTypeNfi); }, false, false},
        KindBranchCase{"LaplaceIofV",
                       [](CircuitElement& p) { return MakeControlled<LaplaceSource>(p, DeviceKind::LaplaceSource, 0); },
                       false, false},
        KindBranchCase{"LaplaceIofI",
                       [](CircuitElement& p) { return MakeControlled<LaplaceSource>(p, DeviceKind::LaplaceSource, 1); },
                       false, true},
        KindBranchCase{"LaplaceVofV",
                       [](CircuitElement& p) { return MakeControlled<LaplaceSource>(p, DeviceKind::LaplaceSource, 2); },
                       true, false},
        KindBranchCase{"TableVofI",
                       [](CircuitElement& p) { return MakeControlled<TableSource>(p, DeviceKind::TableSource, 3); },
                       true, true},
        KindBranchCase{"FrequencyTableVofV",
                       [](CircuitElement& p) { return MakeControlled<Table3Source>(p, DeviceKind::Table3Source, 2); },
                       true, false},
        KindBranchCase{"SampleAndHold",
                       [](CircuitElement& p) {
                         // Only the output nodes are given, so the row expects no loop across
                         // nodes 2 and 3.
                         auto* s = NewRecord<SampleAndHold>(DeviceKind::SampleAndHold, &p);
                         s->plus = 1;
                         s->minus = 0;
                         return &s->header;
                       },
                       true, false}),
    [](const auto& info) { return std::string(info.param.label); });

// With a highest node of 1, V2 and V3 are dropped for node 7 and V4 for node -1. Were they kept,
// the parallel pair V2 and V3 would be a loop.
TEST_F(VoltageLoopCheckTest, NodesOutsideTheCircuitAreIgnored) {
  Build({{"V", "V1", 1, 0}, {"V", "V2", 7, 0}, {"V", "V3", 7, 0}, {"V", "V4", -1, 1}});
  EXPECT_EQ(CheckVoltageLoops(document, 1), kMsgOk);
}

TEST_F(VoltageLoopCheckTest, OutOfMemoryIsReportedOnce) {
  Build({{"V", "V1", 1, 0}});
  // Set after the circuit is built, just before the check whose allocation is meant to fail.
  PostBuildOptions().failAllocations = 1;
  EXPECT_EQ(CheckVoltageLoops(document, circuit.nodeCount), kMsgAlreadyReported);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(LastMessageId(), kMsgOutOfMemory);
}

// Union-find over the voltage-defined branches: a loop exists exactly when some branch
// joins two nodes that are already joined.
bool HasLoop(const std::vector<Device>& devices, int nodeCount) {
  NodeUnion nodes(nodeCount);
  // A current source is skipped before Join is called, so it does not merge its nodes. A branch
  // with both ends on one node counts as a loop at once.
  for (const Device& d : devices)
    if (std::string(d.kind) != "I" && !nodes.Join(d.a, d.b)) return true;
  return false;
}

// The fixed seed makes a failing trial repeatable. Only the existence of a loop is compared, since
// the union-find takes branches in list order and may stop at another part than the check does.
TEST_F(VoltageLoopCheckTest, AgreesWithUnionFindOnRandomCircuits) {
  std::mt19937 random(20240611);
  const char* kinds[] = {"V", "L", "I"};
  int loops = 0;
  for (int trial = 0; trial < 400; ++trial) {
    Clear();
    const int nodeCount = 2 + static_cast<int>(random() % 6);
    std::vector<Device> devices;
    std::vector<std::string> names;
    const int count = 1 + static_cast<int>(random() % 7);
    // All names are stored before any c_str() is taken, because a later push_back could move the
    // strings and leave earlier pointers dangling.
    for (int i = 0; i < count; ++i) names.push_back("X" + std::to_string(i));
    for (int i = 0; i < count; ++i)
      devices.push_back({kinds[random() % 3], names[i].c_str(), static_cast<int>(random() % (nodeCount + 1)),
                         static_cast<int>(random() % (nodeCount + 1))});
    Build(devices);
    // The random parts may not touch the highest node, so the circuit is given the same count as
    // the check and the union-find.
    circuit.nodeCount = nodeCount;
    const bool expected = HasLoop(devices, nodeCount);
    loops += expected;
    EXPECT_EQ(CheckVoltageLoops(document, nodeCount), expected ? kMsgAlreadyReported : kMsgOk)
        << "trial " << trial;
  }
  // Both outcomes were exercised.
  EXPECT_GT(loops, 50);
  EXPECT_LT(loops, 350);
}

}  // namespace
}  // namespace qv::test
