// Device read flags and device-list utilities over the device lists.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>

#include "core/pooled_list.h"
#include "devices/device_list_utils.h"
#include "expr/device_read_flags.h"
#include "expr_test_support.h"

namespace qv {
namespace {

// A kind record with a branch index after the common header.
struct BranchRecord {
  DeviceInstance header;
  std::int32_t branchIndex;
};

class DeviceListUtilsTest : public test::ExprTest {
 protected:
  void SetUp() override {
    test::ExprTest::SetUp();
    circuit_.parts.resize(2);
    RunData().circuit = &circuit_;
  }
  void TearDown() override {
    ClearDeviceInstances();
    for (DeviceList* list : DeviceListTable) list->flagsA = list->flagsB = 0;
    test::ExprTest::TearDown();
  }
  // A zeroed record of the size linked at the tail of the kind's list.
  DeviceInstance* Add(DeviceKind kind, std::size_t size = sizeof(DeviceInstance)) {
    RegisterDeviceKind(kind, size, nullptr);
    return NewDeviceInstance(kind, 0);
  }
  DeviceList& List(DeviceKind kind) { return DeviceListOf(kind); }
  // Every flag byte of lists, instances and parts equals the value.
  bool AllFlagsAre(std::uint8_t value) {
    bool all = true;
    ForEachDeviceFlagPair([&](std::uint8_t& a, std::uint8_t& b) {
      all = all && a == value && b == value;
    });
    for (const ExprPart& p : circuit_.parts) all = all && p.readFlags[0] == value && p.readFlags[1] == value;
    return all;
  }

  ExprCircuit circuit_;
};

TEST_F(DeviceListUtilsTest, DeviceListOfPartFollowsTypeLevelAndTline) {
  struct Case { int typeList; int type; char level; int expected; };
  const Case cases[] = {
      {0, 2, 0, 0},      // Resistor
      {7, 9, '3', 7},    // NMOS level 3 stays on the MOSFET list
      {7, 9, '.', 8},    // BSIM4 level character
      {7, 8, '/', 9},    // EKV level character
      {20, 15, 0, 20},   // Tline
      {-1, 15, 0, 20},   // Tline even without a list in its row
      {-1, 10, 0, -1},   // Transformer: no devices
      {52, 3, 0, -1},    // out of range
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DeviceListIndexOfPart(c.typeList, c.type, c.level), c.expected) << c.type << c.level;
    DeviceList* expected = c.expected < 0 ? nullptr : DeviceListTable[c.expected];
    EXPECT_EQ(DeviceListOfPart(c.typeList, c.type, c.level), expected);
  }
}

TEST_F(DeviceListUtilsTest, MarkingSetsListInstanceAndGlobalWord) {
  DeviceInstance* d = Add(DeviceKind::Diode);
  DeviceInstance* other = Add(DeviceKind::Diode);
  MarkDeviceRead(*d, List(DeviceKind::Diode), 0x4);
  EXPECT_EQ(d->flagsA, 0x4);
  EXPECT_EQ(d->flagsB, 0);
  EXPECT_EQ(List(DeviceKind::Diode).flagsA, 0x4);
  EXPECT_EQ(DeviceReadFlags().g_deviceReadFlags, 0x4u);
  MarkDeviceReadBoth(*d, List(DeviceKind::Diode), 0x10);
  EXPECT_EQ(d->flagsA, 0x14);
  EXPECT_EQ(d->flagsB, 0x10);
  EXPECT_EQ(List(DeviceKind::Diode).flagsB, 0x10);
  EXPECT_EQ(DeviceReadFlags().g_deviceReadFlags, 0x14u);
  EXPECT_EQ(other->flagsA | other->flagsB, 0);
}

TEST_F(DeviceListUtilsTest, FlagOperationsReachListsInstancesAndParts) {
  Add(DeviceKind::Capacitor);
  Add(DeviceKind::Bjt);
  SetDeviceFlags(0x5u);
  EXPECT_TRUE(AllFlagsAre(0x5));
  DeviceReadFlags().g_totalsReadFlags = 0x5;
  MaskDeviceFlags(0xFFu);  // changes nothing
  EXPECT_TRUE(AllFlagsAre(0x5));
  EXPECT_EQ(DeviceReadFlags().g_deviceReadFlags, 0x5u);
  MaskDeviceFlags(0x104u);  // only the low byte counts
  EXPECT_TRUE(AllFlagsAre(0x4));
  EXPECT_EQ(DeviceReadFlags().g_totalsReadFlags, 0x4u);
  MaskDeviceFlags(0u);  // like ClearAllDeviceFlags
  EXPECT_TRUE(AllFlagsAre(0));
  EXPECT_EQ(DeviceReadFlags().g_deviceReadFlags, 0u);
  SetDeviceFlags(0x3u);
  DeviceReadFlags().g_totalsReadFlags = 0x3;
  ClearAllDeviceFlags();
  EXPECT_TRUE(AllFlagsAre(0));
  EXPECT_EQ(DeviceReadFlags().g_totalsReadFlags, 0u);
}

TEST_F(DeviceListUtilsTest, ResetCurrentCellsOnlyOfKindsThatKeepCurrents) {
  struct Case { DeviceKind kind; bool cleared; };
  const Case cases[] = {
      {DeviceKind::Capacitor, true},       {DeviceKind::Diode, true},
      {DeviceKind::Bjt, true},             {DeviceKind::Mosfet, true},
      {DeviceKind::Bsim4Mosfet, true},     {DeviceKind::EkvMosfet, true},
      {DeviceKind::Jfet, true},            {DeviceKind::GaasFet, true},
      {DeviceKind::DependentSource, true}, {DeviceKind::LaplaceSource, true},
      {DeviceKind::FunctionSource, true},  {DeviceKind::TableSource, true},
      {DeviceKind::Table3Source, true},    {DeviceKind::Resistor, false},
      {DeviceKind::Inductor, false},       {DeviceKind::SpiceSource, false},
  };
  std::vector<DeviceInstance*> made;
  for (const Case& c : cases) {
    for (int i = 0; i < 2; ++i) {
      DeviceInstance* d = Add(c.kind);
      d->deviceCurrent = {1.5, -2};
      d->acDeviceCurrent = {3, 4};
      made.push_back(d);
    }
  }
  ResetDeviceCurrentCells();
  for (std::size_t i = 0; i < made.size(); ++i) {
    const Case& c = cases[i / 2];
    double expected = c.cleared ? 0 : 1.5;
    EXPECT_EQ(made[i]->deviceCurrent.real, expected) << static_cast<int>(c.kind);
    EXPECT_EQ(made[i]->acDeviceCurrent.imaginary, c.cleared ? 0 : 4) << static_cast<int>(c.kind);
  }
}

TEST_F(DeviceListUtilsTest, FindInstanceWithIndexFindsTheFirstMatch) {
  constexpr std::size_t offset = offsetof(BranchRecord, branchIndex);
  DeviceInstance* a = Add(DeviceKind::Inductor, sizeof(BranchRecord));
  DeviceInstance* b = Add(DeviceKind::Inductor, sizeof(BranchRecord));
  DeviceInstance* c = Add(DeviceKind::Inductor, sizeof(BranchRecord));
  reinterpret_cast<BranchRecord*>(a)->branchIndex = 4;
  reinterpret_cast<BranchRecord*>(b)->branchIndex = 7;
  reinterpret_cast<BranchRecord*>(c)->branchIndex = 7;
  const DeviceList& list = List(DeviceKind::Inductor);
  EXPECT_EQ(FindInstanceWithIndex(list, offset, 7), b);
  EXPECT_EQ(FindInstanceWithIndex(list, offset, 4), a);
  EXPECT_EQ(FindInstanceWithIndex(list, offset, 9), nullptr);
  // A field outside the kind's record is never read.
  EXPECT_EQ(FindInstanceWithIndex(list, sizeof(BranchRecord), 0), nullptr);
  EXPECT_EQ(FindInstanceWithIndex(List(DeviceKind::Diode), offset, 0), nullptr);
}

TEST_F(DeviceListUtilsTest, InsertModeAndTextTable) {
  SetListInsertMode(1);
  EXPECT_EQ(PooledListGlobals().g_listInsertMode, 1);
  SetListInsertMode(2);
  EXPECT_EQ(PooledListGlobals().g_listInsertMode, 2);
  DeviceTextTable table{2, {"A", "B"}};
  FreeTextTable(table);
  EXPECT_EQ(table.count, 0);
  EXPECT_TRUE(table.texts.empty());
}

}  // namespace
}  // namespace qv
