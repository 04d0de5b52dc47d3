// The MOSFET frame's tables: which routine row serves which kind and level, where each
// family keeps its polarity, the repeated elements of the 32-element order, and the
// instance values of the MOSFET report lines.
#include "models/mosfet/mosfet_frame.h"

#include <gtest/gtest.h>

#include "devices/semiconductor_records.h"

namespace qv {
namespace {

// Each row is looked up by kind and level together. The EKV and BSIM4 kinds are asked for with
// level 0, so for them the kind alone tells the family. The null check is an ASSERT because the
// lines after it read through the pointer.
TEST(MosfetFrame, RowsServeKindsAndLevels) {
  const struct {
    DeviceKind kind;
    int level;
    MosfetFamily family;
    int polaritySlot;
    bool loads;
  } cases[] = {
      {DeviceKind::Mosfet, 1, MosfetFamily::Level123, 60, true},
      {DeviceKind::Mosfet, 3, MosfetFamily::Level123, 60, true},
      {DeviceKind::Mosfet, 4, MosfetFamily::Bsim1, 98, true},
      {DeviceKind::Mosfet, 5, MosfetFamily::Bsim2, 158, true},
      {DeviceKind::Mosfet, 8, MosfetFamily::Bsim3, 428, true},
      {DeviceKind::EkvMosfet, 0, MosfetFamily::Ekv, 85, true},
      {DeviceKind::Bsim4Mosfet, 0, MosfetFamily::Bsim4, 712, true},
  };
  for (const auto& c : cases) {
    const MosfetRoutineRow* row = FindMosfetRoutine(c.kind, c.level);
    ASSERT_NE(row, nullptr) << c.level;
    EXPECT_EQ(row->family, c.family) << c.level;
    EXPECT_EQ(row->polaritySlot, c.polaritySlot) << c.level;
    EXPECT_EQ(MosfetLevelLoads(c.kind, c.level), c.loads) << c.level;
  }
  // A level without a row gives a null pointer, not a default row, so a caller must test the
  // result before reading it. MosfetLevelLoads has to answer false for the same level.
  EXPECT_EQ(FindMosfetRoutine(DeviceKind::Mosfet, 6), nullptr);
  EXPECT_FALSE(MosfetLevelLoads(DeviceKind::Mosfet, 6));
  EXPECT_EQ(FindMosfetRoutine(DeviceKind::Mosfet, 2)->statesPerInstance, 7);
}

// Levels 1-3 repeat elements 1-4 as 24, 32, 15, 16; BSIM3 as 28, 32, 15, 16, and its
// order parts from the other after element 21.
TEST(MosfetFrame, FourElementsRepeatEarlierOnes) {
  // The member is a reference to an array of exactly 32 elements, so a table of another length
  // would not compile here.
  const struct {
    const MosfetElement (&order)[32];
    int repeatOfFirst;
  } orders[] = {{kMosfetElementOrder, 24}, {kBsim3ElementOrder, 28}};
  for (const auto& o : orders) {
    // Element numbers count from 1, as in the comment above the test, hence the minus one on each
    // index.
    auto same = [&](int a, int b) {
      return o.order[a - 1].row == o.order[b - 1].row && o.order[a - 1].column == o.order[b - 1].column;
    };
    EXPECT_TRUE(same(15, 3));
    EXPECT_TRUE(same(16, 4));
    EXPECT_TRUE(same(o.repeatOfFirst, 1));
    EXPECT_TRUE(same(32, 2));
    // Counts the equal pairs over the whole order. Four is the sum of the pairs checked above, so
    // no other element repeats; a position used three times would add three pairs and fail.
    int repeats = 0;
    for (int a = 1; a <= 32; ++a)
      for (int b = 1; b < a; ++b) repeats += same(a, b);
    EXPECT_EQ(repeats, 4);
  }
  for (int i = 0; i < 21; ++i) {
    EXPECT_EQ(kBsim3ElementOrder[i].row, kMosfetElementOrder[i].row) << i;
    EXPECT_EQ(kBsim3ElementOrder[i].column, kMosfetElementOrder[i].column) << i;
  }
}

TEST(MosfetFrame, ReportLinesPrintTheInstanceValues) {
  Mosfet m{};
  m.vbs = -0.5;
  m.vbd = -1.5;
  m.vcritSource = 0.6;
  m.vcritDrain = 0.7;
  m.cd = 1e-3;
  m.cbs = 2e-12;
  m.cbd = 3e-12;
  m.vds = 1.0;
  // The array is not cleared between calls. Each expected v[0] differs from the one before it, so
  // a call that wrote nothing would fail.
  double v[4] = {};
  MosfetNonConvergenceValues(&m, kMosPnCheck, v);
  EXPECT_DOUBLE_EQ(v[0], -0.5);
  EXPECT_DOUBLE_EQ(v[1], -1.5);
  EXPECT_DOUBLE_EQ(v[2], 0.6);
  EXPECT_DOUBLE_EQ(v[3], 0.7);
  MosfetNonConvergenceValues(&m, kMosDrainCurrent, v);
  EXPECT_DOUBLE_EQ(v[0], 1e-3);
  // The bulk current is the sum of both junction currents: 2e-12 + 3e-12 = 5e-12.
  MosfetNonConvergenceValues(&m, kMosBulkCurrent, v);
  EXPECT_DOUBLE_EQ(v[0], 5e-12);
  MosfetNonConvergenceValues(&m, kMosVdsReversal, v);
  EXPECT_DOUBLE_EQ(v[0], 1.0);
  Bsim3Record record{};
  record.idtot = 2e-3;
  // The BSIM3 line reads its current through this pointer, so the record must be attached before
  // the call. m.cd still holds 1e-3, which would show up if the wrong field were read.
  m.bsim3 = &record;
  MosfetNonConvergenceValues(&m, kBsim3DrainCurrent, v);
  EXPECT_DOUBLE_EQ(v[0], 2e-3);
}

}  // namespace
}  // namespace qv
