/*
 * Checks the agreement between set-up, which records a handle for each matrix element it asks for,
 * and loading, which writes values through those handles in the same order by moving a cursor.
 * UseNewMatrix points the solver's globals at the fixture's matrix and handle list, after which a
 * test can run set-up, put the cursor back to the head and stamp. Further tests cover branch
 * numbering, device lists and the layout of state slots. Kind registrations and state claims are
 * shared by the whole process, so the tests that change them set them again at the end.
 */
#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <vector>

#include "core/state_registry.h"
#include "devices/device_list.h"
#include "solver/newton.h"
#include "solver/stamping.h"
#include "expr/device_read_flags.h"
#include "tests/solver/device_fixture.h"

namespace qv {
namespace {

using test::TestDevices;

class StampingTest : public test::DeviceMatrixTest {
 protected:
  // A fresh matrix and handle list as the globals' pair, with vectors for n unknowns.
  void UseNewMatrix(int unknowns) {
    // The new matrix replaces the pointer in the holder, so a matrix made earlier has to be freed
    // before a second call.
    SolverState& s = Solver();
    ASSERT_EQ(CreateCircuitMatrix(&holder.matrix), 0);
    s.g_circuitMatrix = holder.matrix;
    s.g_elementHandles = &holder.handles;
    s.g_equationCount = unknowns;
    // Two doubles per unknown leave room for complex values in the AC passes, and the extra pair
    // at index 0 belongs to ground.
    s.g_rhsVector.assign(2 * (unknowns + 1), 0.0);
    s.g_solution.assign(unknowns + 1, 0.0);
  }

  // Every matrix value by external (row, column).
  std::map<std::pair<int, int>, double> Values() const {
    std::map<std::pair<int, int>, double> values;
    for (const SparseEntry& e : SparseEntries(holder.matrix)) values[{e.row, e.column}] = *e.value;
    return values;
  }
};

// Recorded handle i points at the element of the i-th allocation.
TEST_F(StampingTest, PatternsAllocateInTheirOrder) {
  // One matrix serves all the cases. Its elements stay from case to case while the handle list is
  // cleared, so a pattern may meet elements that exist already.
  UseNewMatrix(6);
  struct Case {
    const char* name;
    MessageId (*setUp)();
    std::vector<std::pair<int, int>> expected;
  };
  // In the VofI pattern equation 6 is a second branch, one past the given 5, which is why the
  // matrix needs six unknowns.
  const Case cases[] = {
      {"Conductance", [] { return SetUpConductance(1, 2); }, {{1, 2}, {2, 1}, {1, 1}, {2, 2}}},
      {"Transconductance", [] { return SetUpTransconductance(1, 2, 3, 4); }, {{3, 1}, {3, 2}, {4, 1}, {4, 2}}},
      {"Branch", [] { return SetUpBranch(5, 1, 2); }, {{5, 1}, {5, 2}, {1, 5}, {2, 5}}},
      {"IofI", [] { return SetUpControlledSource(1, 5, 1, 2, 3, 4); },
       {{5, 1}, {5, 2}, {1, 5}, {2, 5}, {3, 5}, {4, 5}}},
      {"VofV", [] { return SetUpControlledSource(2, 5, 1, 2, 3, 4); },
       {{5, 1}, {5, 2}, {5, 3}, {5, 4}, {3, 5}, {4, 5}}},
      {"VofI", [] { return SetUpControlledSource(3, 5, 1, 2, 3, 4); },
       {{5, 1}, {5, 2}, {1, 5}, {2, 5}, {6, 3}, {6, 4}, {3, 6}, {4, 6}, {6, 5}}},
  };
  for (const Case& c : cases) {
    holder.handles.Clear();
    ASSERT_EQ(c.setUp(), 0) << c.name;
    std::vector<double*> expected;
    // Relies on SparseGetElement returning the existing element for a known position: equal
    // pointers then mean equal positions.
    for (auto [row, column] : c.expected) expected.push_back(SparseGetElement(holder.matrix, row, column));
    std::vector<double*> recorded;
    for (ElementHandle* h = holder.handles.head(); h != holder.handles.end(); ++h) recorded.push_back(h->value);
    EXPECT_EQ(recorded, expected) << c.name;
    // Set-up leaves the cursor at tail(), whereas a load ends at end(), one past the last handle.
    EXPECT_EQ(Solver().g_stampCursor, holder.handles.tail()) << c.name;
  }
}

TEST_F(StampingTest, ControlledSourceStampsWriteTheirEquations) {
  struct Case {
    int type;
    std::vector<double> expected;
  };
  // Values stand in allocation order with a gain of 2.5. Type 2 fills row 5 with -2.5, 2.5, 1, -1,
  // which reads v3 - v4 = 2.5 (v1 - v2). Type 3 ends with 1, -1 and -2.5 for row 6, which reads v3
  // - v4 = 2.5 i5.
  const Case cases[] = {
      {0, {2.5, -2.5, -2.5, 2.5}},
      {1, {1, -1, 1, -1, 2.5, -2.5}},
      {2, {-2.5, 2.5, 1, -1, 1, -1}},
      {3, {1, -1, 1, -1, 1, -1, 1, -1, -2.5}},
  };
  for (const Case& c : cases) {
    ResetAllState();
    UseNewMatrix(6);
    ASSERT_EQ(SetUpControlledSource(c.type, 5, 1, 2, 3, 4), 0);
    // Set-up has moved the cursor along the list, so it goes back to the first handle before
    // stamping.
    Solver().g_stampCursor = holder.handles.head();
    StampControlledSource(c.type, 2.5);
    EXPECT_EQ(Solver().g_stampCursor, holder.handles.end()) << "the cursor stands after the pattern";
    std::vector<double> stamped;
    // The positions within a pattern differ, so each element holds exactly one stamp and can be
    // read back singly.
    for (ElementHandle* h = holder.handles.head(); h != holder.handles.end(); ++h) stamped.push_back(*h->value);
    EXPECT_EQ(stamped, c.expected) << "type " << c.type;
    FreeMatrixAndHandles(holder);
  }
}

TEST_F(StampingTest, GroundStampsLandInTheDiscardElement) {
  UseNewMatrix(1);
  ASSERT_EQ(SetUpConductance(1, 0), 0);
  Solver().g_stampCursor = holder.handles.head();
  // The order is (1,0), (0,1), (1,1), (0,0). Three of the four touch ground, and the third value
  // alone reaches the matrix.
  for (double v : {-1.0, -1.0, 1.0, 1.0}) StampNext(v);
  EXPECT_EQ(holder.handles.count(), 4);
  auto values = Values();
  EXPECT_EQ(values.size(), 1u);
  // Indexing the map would insert a 0 for a missing position, so the size is checked before.
  EXPECT_EQ((values[{1, 1}]), 1.0);
}

// The load pass after the set-up replays the handles: the matrix of a later pass equals
// the one of the set-up pass, and equals the circuit's stamps.
TEST_F(StampingTest, HandleReplayReproducesTheSetUpPassMatrix) {
  SolverState& s = Solver();
  s.g_nodeCount = 4;
  TestDevices::AddSource(1, 0, 2.0);
  TestDevices::AddResistor(1, 2, 10.0);
  TestDevices::AddResistor(2, 3, 20.0);
  TestDevices::AddResistor(3, 0, 40.0);
  TestDevices::AddResistor(3, 4, 5.0);
  TestDevices::AddCapacitor(4, 0, 1e-9);
  s.g_runPhase = 1;
  s.g_dcSolution = 1;
  ASSERT_EQ(InitSolverGlobals(true, holder), 0);
  EXPECT_EQ(s.g_equationCount, 5);
  // Four handles for the source, four for each of the four resistors and four for the capacitor.
  // The capacitor is open in DC but still takes its handles and stamps zeros.
  EXPECT_EQ(holder.handles.count(), 4 + 4 * 4 + 4);
  auto setUpValues = Values();
  std::vector<double> setUpRhs(s.g_rhsVector.begin(), s.g_rhsVector.end());
  s.g_devicesSetUp = 1;
  // Repeated because a pass that added to the values of the one before would show up as doubled
  // entries.
  for (int pass = 0; pass < 3; ++pass) {
    ASSERT_EQ(LoadAllDevices(), 0);
    EXPECT_EQ(Values(), setUpValues) << "pass " << pass;
    EXPECT_EQ(std::vector<double>(s.g_rhsVector.begin(), s.g_rhsVector.end()), setUpRhs);
    EXPECT_EQ(s.g_stampCursor, holder.handles.end()) << "every handle was used";
  }
  EXPECT_DOUBLE_EQ((setUpValues[{2, 2}]), 0.1 + 0.05);
  // Node 3 joins the 20, 40 and 5 ohm resistors.
  EXPECT_DOUBLE_EQ((setUpValues[{3, 3}]), 0.05 + 0.025 + 0.2);
  EXPECT_DOUBLE_EQ((setUpValues[{5, 1}]), 1.0);
  EXPECT_DOUBLE_EQ(setUpRhs[5], 2.0);
  ASSERT_EQ(SolveMatrix(s.g_solution.data(), 0.0), 0);
  // Node 4 hangs on the open capacitor, so the 5 ohm resistor carries no current and does not load
  // the divider.
  EXPECT_NEAR(s.g_solution[3], 2.0 * (40.0 / 70.0), 1e-12);  // divider 10 + 20 over 40
}

TEST_F(StampingTest, NoUnknownsMeansNoPasses) {
  Solver().g_equationCount = 0;
  EXPECT_EQ(SetUpAllDevices(), 0);
  EXPECT_EQ(LoadAllDevices(), 0);
}

TEST_F(StampingTest, BranchNumbersFollowNodesAndInductors) {
  Solver().g_nodeCount = 3;
  NewDeviceInstance(DeviceKind::Inductor, 0);
  NewDeviceInstance(DeviceKind::Inductor, 0);
  auto* first = TestDevices::AddSource(1, 0, 1.0);
  auto* second = TestDevices::AddSource(2, 0, 1.0);
  // Three nodes and two inductors take 1 to 5, so the sources get 6 and 7 in the order they were
  // added.
  EXPECT_EQ(NumberBranchEquations(), 7);
  EXPECT_EQ(first->branch, 6);
  EXPECT_EQ(second->branch, 7);
  Solver().g_solveKind = 1;
  // Solve kind 1 doubles the count: 2 * 7 = 14.
  EXPECT_EQ(EquationCount(), 14);
}

// ---- Device lists ----

int g_destroyed = 0;
void CountDestroy(DeviceInstance*) { ++g_destroyed; }

TEST_F(StampingTest, DeviceListsKeepBuildOrderAndReleaseTheirInstances) {
  RegisterDeviceKind(DeviceKind::Timer, sizeof(DeviceInstance) + 16, CountDestroy);
  g_destroyed = 0;
  DeviceInstance* a = NewDeviceInstance(DeviceKind::Timer, 1);
  DeviceInstance* b = NewDeviceInstance(DeviceKind::Timer, 2);
  // Mode 1 puts the next instance at the front, hence the order c, a, b below.
  g_deviceInsertMode = 1;
  DeviceInstance* c = NewDeviceInstance(DeviceKind::Timer, 3);
  g_deviceInsertMode = 2;
  DeviceList& list = DeviceListOf(DeviceKind::Timer);
  EXPECT_EQ(list.count, 3);
  std::vector<DeviceInstance*> order;
  for (DeviceInstance* d : Devices(DeviceKind::Timer)) order.push_back(d);
  EXPECT_EQ(order, (std::vector<DeviceInstance*>{c, a, b}));
  EXPECT_EQ(a->tag, 1);
  EXPECT_EQ(a->part, nullptr);
  SetDeviceFlags(0x12);
  EXPECT_EQ(b->flagsA, 0x12);
  // The mask keeps the common bits: 0x12 & 0x10 = 0x10.
  MaskDeviceFlags(0x10);
  EXPECT_EQ(list.flagsB, 0x10);
  ClearAllDeviceFlags();
  EXPECT_EQ(c->flagsA, 0);
  ClearDeviceInstances();
  EXPECT_EQ(g_destroyed, 3);
  EXPECT_EQ(list.count, 0);
  EXPECT_EQ(list.head, nullptr);
  ClearDeviceInstances();  // clearing twice is harmless
  EXPECT_EQ(g_destroyed, 3);
  // Takes CountDestroy and the enlarged size out of the registry again, after the instances made
  // with them are gone.
  RegisterDeviceKind(DeviceKind::Timer, sizeof(DeviceInstance), nullptr);
}

TEST_F(StampingTest, StateLayoutPutsTheSimpleKindsFirst) {
  // Each kind's own claim decides its block: these are the counts of the built models.
  const std::pair<DeviceKind, int> claims[] = {{DeviceKind::Capacitor, 1}, {DeviceKind::Diode, 1},
                                               {DeviceKind::GaasFet, 3},   {DeviceKind::Bjt, 5},
                                               {DeviceKind::Igbt, 6},      {DeviceKind::Jfet, 2}};
  // Claims are global, so the present ones are kept here and put back at the end for later tests.
  std::vector<int> kept;
  for (const auto& [kind, states] : claims) {
    kept.push_back(StatesPerInstance(kind));
    ClaimStateSlots(kind, states);
  }
  NewDeviceInstance(DeviceKind::Capacitor, 0);
  NewDeviceInstance(DeviceKind::Capacitor, 0);
  NewDeviceInstance(DeviceKind::Diode, 0);
  NewDeviceInstance(DeviceKind::GaasFet, 0);
  NewDeviceInstance(DeviceKind::Bjt, 0);
  NewDeviceInstance(DeviceKind::Igbt, 0);
  // A block takes instances * states * 4 slots: two capacitors take 8, the diode 4, the GaAs FET
  // 12, the BJT 20 and the IGBT 24, 68 in all. The JFET claims two states but has no instance and
  // adds nothing.
  StateLayout layout = ComputeStateLayout();
  EXPECT_EQ(layout.diodeBase, 8);
  EXPECT_EQ(layout.gaasFetBase, 12);
  EXPECT_EQ(layout.simpleStateSlots, 24);
  EXPECT_EQ(layout.bjtBase, 24);
  EXPECT_EQ(layout.igbtBase, 44);
  EXPECT_EQ(layout.totalSlots, 68);
  // A kind that claims nothing owns no slots, whatever its count.
  for (const auto& [kind, states] : claims) ClaimStateSlots(kind, 0);
  EXPECT_EQ(ComputeStateLayout().totalSlots, 0);
  for (std::size_t i = 0; i < kept.size(); ++i) ClaimStateSlots(claims[i].first, kept[i]);
}

}  // namespace
}  // namespace qv
