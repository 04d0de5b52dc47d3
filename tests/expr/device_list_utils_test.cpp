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

// Exercises the read flags that compiled reads leave on devices. The flags live in four places:
// the two bytes of each instance, the two bytes of its kind's list, the two bytes of each circuit
// part, and global words. Marking starts from one device, while the set, mask and clear operations
// sweep all of them together. The lists are shared by the whole process, so the fixture links
// records for a test and undoes that afterwards.
class DeviceListUtilsTest : public test::ExprTest {
 protected:
  void SetUp() override {
    test::ExprTest::SetUp();
    circuit_.parts.resize(2);
    RunData().circuit = &circuit_;
  }
  void TearDown() override {
    ClearDeviceInstances();
    // The list flag bytes outlive the instances, so they are zeroed here; otherwise marks from one
    // test would show up in the next.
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
    // The callback only ever narrows the result, so one mismatch is enough to fail. Parts are
    // checked by the loop below.
    ForEachDeviceFlagPair([&](std::uint8_t& a, std::uint8_t& b) {
      all = all && a == value && b == value;
    });
    for (const ExprPart& p : circuit_.parts) all = all && p.readFlags[0] == value && p.readFlags[1] == value;
    return all;
  }

  ExprCircuit circuit_;
};

TEST_F(DeviceListUtilsTest, MarkingSetsListInstanceAndGlobalWord) {
  DeviceInstance* d = Add(DeviceKind::Diode);
  DeviceInstance* other = Add(DeviceKind::Diode);
  MarkDeviceRead(*d, List(DeviceKind::Diode), 0x4);
  EXPECT_EQ(d->flagsA, 0x4);
  EXPECT_EQ(d->flagsB, 0);
  EXPECT_EQ(List(DeviceKind::Diode).flagsA, 0x4);
  EXPECT_EQ(DeviceReadFlags().g_deviceReadFlags, 0x4u);
  // Marks accumulate: 0x4 | 0x10 gives 0x14 in the first byte, while the second byte was still 0
  // and becomes 0x10.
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
  // 0x104 is cut to 0x04, and 0x5 & 0x04 leaves 0x4.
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

}  // namespace
}  // namespace qv
