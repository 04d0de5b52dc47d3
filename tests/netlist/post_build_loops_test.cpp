// The inductor and voltage-source loop check on hand-made device lists, and against an
// independent union-find on random circuits.
#include <map>
#include <random>

#include "tests/netlist/post_build_fixture.h"

namespace qv::test {
namespace {

struct LoopCase {
  const char* label;
  std::vector<Device> devices;
  const char* closingPart;  // the part reported with 10853, or null for no loop
  bool skipInductorLoops = false;
};

using VoltageLoopCheckTest = PostBuildFixture;

class VoltageLoopCaseTest : public VoltageLoopCheckTest, public ::testing::WithParamInterface<LoopCase> {};

TEST_P(VoltageLoopCaseTest, ReportsTheBranchThatClosesTheLoop) {
  const LoopCase& c = GetParam();
  auto parts = Build(c.devices);
  Compile().g_skipInductorLoopCheck = c.skipInductorLoops;
  ExpectReport(CheckVoltageLoops(document, circuit.nodeCount), c.closingPart ? kMsgVoltageLoop : kMsgOk,
               "Inductor/voltage source loop found.");
  if (c.closingPart) {
    EXPECT_EQ(ErrorSourcePart(), parts.at(c.closingPart));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, VoltageLoopCaseTest,
    ::testing::Values(
        LoopCase{"ParallelSources", {{"V", "V1", 1, 0}, {"V", "V2", 1, 0}}, "V2"},
        // Inductors come first in the branch order, so the source closes the loop.
        LoopCase{"InductorAcrossSource", {{"V", "V1", 1, 0}, {"L", "L1", 1, 0}}, "V1"},
        LoopCase{"InductorLoopSkipped", {{"V", "V1", 1, 0}, {"L", "L1", 1, 0}}, nullptr, true},
        LoopCase{"SourceLoopNotSkipped", {{"V", "V1", 1, 0}, {"V", "V2", 1, 0}, {"L", "L1", 1, 0}}, "V2", true},
        LoopCase{"LoopThroughCurrentSource", {{"V", "V1", 1, 0}, {"I", "I1", 2, 1}, {"V", "V2", 2, 0}}, nullptr},
        LoopCase{"TriangleOfSources", {{"V", "V1", 1, 0}, {"V", "V2", 2, 1}, {"V", "V3", 2, 0}}, "V3"},
        LoopCase{"InductorRingAwayFromGround",
                 {{"V", "V1", 1, 0}, {"L", "L1", 2, 3}, {"L", "L2", 3, 4}, {"L", "L3", 4, 2}}, "L3"},
        LoopCase{"SourceAcrossItself", {{"V", "V1", 2, 2}}, "V1"},
        // Only the two ends touch ground: the middle of the chain is reached in a later pass.
        LoopCase{"ChainClosedInASecondPass",
                 {{"V", "V5", 5, 4}, {"V", "V4", 4, 3}, {"V", "V3", 3, 2}, {"V", "V2", 2, 1},
                  {"V", "V1", 1, 0}, {"V", "V9", 5, 0}},
                 "V2"},
        LoopCase{"SeparateTreesNoLoop", {{"V", "V1", 1, 0}, {"L", "L1", 2, 3}, {"L", "L2", 3, 4}}, nullptr},
        // A sine source's branch starts at its own node, after the series resistance.
        LoopCase{"SineWithSeriesResistance", {{"S", "VS", 1, 0, 3}, {"V", "V1", 1, 0}}, nullptr},
        LoopCase{"SineWithoutSeriesResistance", {{"S", "VS", 1, 0, 1}, {"V", "V1", 1, 0}}, "V1"},
        LoopCase{"PulseSourcesInParallel", {{"P", "VP1", 2, 0}, {"P", "VP2", 0, 2}}, "VP2"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(VoltageLoopCheckTest, SilentChecksRecordTheLoopWithoutAMessage) {
  auto parts = Build({{"V", "V1", 1, 0}, {"V", "V2", 1, 0}});
  PostBuildOptions().silentChecks = true;
  EXPECT_EQ(CheckVoltageLoops(document, circuit.nodeCount), kMsgAlreadyReported);
  EXPECT_TRUE(ui.messages.empty());
  EXPECT_EQ(PostBuildOptions().silentLoopPart, parts.at("V2"));
}

TEST_F(VoltageLoopCheckTest, InternalCurrentSenseSourcesAreVoltageBranches) {
  Build({{"V", "V1", 1, 0}});
  auto* sense = NewRecord<SpiceSource>(DeviceKind::SpiceSource);  // no part: built internally
  sense->plus = 1;
  sense->minus = 0;
  sense->typeCode = kVoltageSourceType;
  EXPECT_EQ(CheckVoltageLoops(document, circuit.nodeCount), kMsgAlreadyReported);
  EXPECT_EQ(LastMessageId(), kMsgVoltageLoop);
}

// A dependent source's record as its owner would describe it to the check.
struct TestDependentSource {
  DeviceInstance header;
  int outPlus, outMinus;
};

TEST_F(VoltageLoopCheckTest, KindsOfOtherOwnersJoinThroughTheirCollector) {
  Build({{"V", "V1", 1, 0}});
  auto* e = NewRecord<TestDependentSource>(DeviceKind::DependentSource, &AddPart(28, "E1", {1, 0, 2, 0}));
  e->outPlus = 1;
  e->outMinus = 0;
  EXPECT_EQ(CheckVoltageLoops(document, circuit.nodeCount), kMsgOk) << "no collector: not a branch";

  SetVoltageBranchCollector(DeviceKind::DependentSource, [](std::vector<VoltageBranch>& branches) {
    for (auto* d : Devices<TestDependentSource>(DeviceKind::DependentSource))
      branches.push_back({d->outPlus, d->outMinus, d->header.part});
  });
  EXPECT_EQ(CheckVoltageLoops(document, circuit.nodeCount), kMsgAlreadyReported);
  EXPECT_EQ(ErrorSourcePart(), e->header.part);
}

TEST_F(VoltageLoopCheckTest, NodesOutsideTheCircuitAreIgnored) {
  Build({{"V", "V1", 1, 0}, {"V", "V2", 7, 0}, {"V", "V3", 7, 0}, {"V", "V4", -1, 1}});
  EXPECT_EQ(CheckVoltageLoops(document, 1), kMsgOk);
}

TEST_F(VoltageLoopCheckTest, OutOfMemoryIsReportedOnce) {
  Build({{"V", "V1", 1, 0}});
  PostBuildOptions().failAllocations = 1;
  EXPECT_EQ(CheckVoltageLoops(document, circuit.nodeCount), kMsgAlreadyReported);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(LastMessageId(), kMsgOutOfMemory);
}

// Union-find over the voltage-defined branches: a loop exists exactly when some branch
// joins two nodes that are already joined.
bool HasLoop(const std::vector<Device>& devices, int nodeCount) {
  NodeUnion nodes(nodeCount);
  for (const Device& d : devices)
    if (std::string(d.kind) != "I" && !nodes.Join(d.a, d.b)) return true;
  return false;
}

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
    for (int i = 0; i < count; ++i) names.push_back("X" + std::to_string(i));
    for (int i = 0; i < count; ++i)
      devices.push_back({kinds[random() % 3], names[i].c_str(), static_cast<int>(random() % (nodeCount + 1)),
                         static_cast<int>(random() % (nodeCount + 1))});
    Build(devices);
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
