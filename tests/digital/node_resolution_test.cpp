// Resolution of several drivers on one node, pull-ups, the edge hazard, the store's output
// accessors and the changed-node list, on small stores built by the digital netlist pass.
#include <gtest/gtest.h>

#include "core/state_registry.h"
#include "digital/digital_netlist.h"
#include "digital/digital_state.h"
#include "digital/digital_store.h"
#include "digital/node_resolution.h"

namespace qv {
namespace {

DigitalPartInput Part(int type, std::vector<int> pins) {
  DigitalPartInput p;
  p.type = type;
  p.pins = std::move(pins);
  p.name = "U" + std::to_string(type);
  return p;
}

class Resolution : public ::testing::Test {
 protected:
  void SetUp() override { ResetAllState(); }
  void TearDown() override { ResetAllState(); }
  // Two buffers (inputs 1 and 2) drive node 3.
  void TwoDrivers() {
    DigitalCircuitInput in;
    in.nodeCount = 3;
    in.nodeNames = {"", "A", "B", "BUS"};
    in.parts = {Part(kBufType, {1, 3}), Part(kBufType, {2, 3})};
    ASSERT_EQ(BuildDigitalNetlist(in), kMsgOk);
  }
};

TEST_F(Resolution, TwoDriversTable) {
  struct Case { int s1; char l1; int s2; char l2; char level; int strength; };
  const Case cases[] = {
      {34, '0', 34, '1', 'X', 34},  // equally strong and different: X
      {40, '0', 34, '1', '0', 40},  // 6 steps stronger than DIGOVRDRV 3: the stronger wins
      {37, '0', 34, '1', 'X', 37},  // within DIGOVRDRV: X at the stronger one's strength
      {34, '1', 20, '1', '1', 34},  // agreeing drivers
      {0, '1', 0, '0', '0', 0},     // nobody drives: the new value's level without strength
      {0, '1', 34, '0', '0', 34},
  };
  for (const Case& c : cases) {
    TwoDrivers();
    const int l1 = std::string("0RF1XZ?").find(c.l1), l2 = std::string("0RF1XZ?").find(c.l2);
    int v1 = l1, v2 = l2;
    ASSERT_EQ(ResolveNodeState(3, c.s1, c.s1, 1, v1, 0), kMsgOk);
    ASSERT_EQ(ResolveNodeState(3, c.s2, c.s2, 2, v2, 0), kMsgOk);
    EXPECT_EQ(LevelOf(v2), static_cast<int>(std::string("0RF1XZ?").find(c.level))) << c.s1 << c.l1 << c.s2 << c.l2;
    EXPECT_EQ(StrengthOf(v2), c.strength) << c.s1 << c.l1 << c.s2 << c.l2;
    EXPECT_EQ(Digital().states[3], v2);
  }
}

TEST_F(Resolution, UndrivenNodeShowsZ) {
  TwoDrivers();
  int v = kLevel1;
  ASSERT_EQ(ResolveNodeState(3, 0, 0, 1, v, 0), kMsgOk);
  v = kLevel0;
  ASSERT_EQ(ResolveNodeState(3, 0, 0, 2, v, 0), kMsgOk);
  EXPECT_EQ(DigitalNodeStateChar(Digital().states[3]), 'Z');
}

TEST_F(Resolution, PullupKeepsDrivingOne) {
  DigitalCircuitInput in;
  in.nodeCount = 2;
  in.nodeNames = {"", "A", "Y"};
  in.parts = {Part(kPullupType, {2}), Part(kBufType, {1, 2})};
  ASSERT_EQ(BuildDigitalNetlist(in), kMsgOk);
  EXPECT_EQ(DigitalNodeStateChar(Digital().states[2]), '1');
  SetOutputDriveValue(1, 2, MakeState(kLevel0, 34));
  EXPECT_EQ(LevelOf(GetOutputDriveValue(1, 2)), kLevel1);  // a pull-up's value never changes
  int v = kLevel1;
  ASSERT_EQ(ResolveNodeState(2, 34, 34, 1, v, 0), kMsgOk);
  EXPECT_EQ(LevelOf(GetOutputDriveValue(1, 2)), kLevel1);
  ForceOutputValues(1, 2, MakeState(kLevel0, 34));
  EXPECT_EQ(LevelOf(GetOutputDriveValue(1, 2)), kLevel0);  // forced, as a run's start does
}

TEST_F(Resolution, HazardOfEdges) {
  TwoDrivers();
  struct Case { char projected, edge, result; };
  const Case cases[] = {{'1', 'R', 'X'}, {'F', 'R', 'X'}, {'X', 'R', 'X'}, {'0', 'R', 'R'},
                        {'0', 'F', 'X'}, {'R', 'F', 'X'}, {'1', 'F', 'F'}, {'1', '0', '0'}};
  for (const Case& c : cases) {
    Digital().projectedStates[3] = static_cast<std::int16_t>(MakeState(std::string("0RF1XZ?").find(c.projected), 34));
    const int v = CheckTransitionHazard(MakeState(std::string("0RF1XZ?").find(c.edge), 34), 3);
    EXPECT_EQ(LevelOf(v), static_cast<int>(std::string("0RF1XZ?").find(c.result))) << c.projected << c.edge;
    if (c.result == 'X') {
      EXPECT_EQ(StrengthOf(v), 0);  // the bare level
    }
  }
}

TEST_F(Resolution, OutputsOnTheSameNodeAndTheChangedList) {
  DigitalCircuitInput in;
  in.nodeCount = 2;
  in.nodeNames = {"", "A", "Y"};
  DigitalPartInput logic = Part(kLogicExpType, {1, 2, 2});  // two outputs on node 2
  logic.inputCount = 1;
  logic.outputCount = 2;
  logic.pinNames = {"A", "Y1", "Y2"};
  logic.statement = "LOGIC: Y1 = {A} Y2 = {~A}";
  in.parts = {logic};
  ASSERT_EQ(BuildDigitalNetlist(in), kMsgOk);
  SetOutputScheduledValue(1, 2, 507);
  EXPECT_EQ(Digital().outputs[0].scheduled, 507);  // both slots set
  EXPECT_EQ(Digital().outputs[1].scheduled, 507);
  Digital().outputs[0].scheduled = 504;
  EXPECT_EQ(GetOutputScheduledValue(1, 2), 507);  // the one nearer the end of the pin list
  ClearChangedNodes();
  ASSERT_EQ(AddChangedNode(1), kMsgOk);
  ASSERT_EQ(AddChangedNode(2), kMsgOk);
  ASSERT_EQ(AddChangedNode(1), kMsgOk);  // still waiting at or after the scan position
  EXPECT_EQ(Digital().changedNodes.size(), 2u);
  Digital().scanPosition = 1;              // node 1 was evaluated already
  ASSERT_EQ(AddChangedNode(1), kMsgOk);
  EXPECT_EQ(Digital().changedNodes.size(), 3u);
}

TEST_F(Resolution, EmptyCircuitBuildsEmptyArrays) {
  DigitalCircuitInput in;
  ASSERT_EQ(BuildDigitalNetlist(in), kMsgOk);
  EXPECT_EQ(Digital().primitiveCount, 0);
  EXPECT_EQ(Digital().nodeCount, 0);
}

}  // namespace
}  // namespace qv
