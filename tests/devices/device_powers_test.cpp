// Power records of device instances: resistors, capacitors and inductors start without
// one (their writes go to the shared unread record), every other kind has its own from
// the start; a record of its own is zero-filled, kept, and apart from every other.
#include <gtest/gtest.h>

#include <set>

#include "devices/device_list.h"

namespace qv {
namespace {

class DevicePowersTest : public ::testing::Test {
 protected:
  void TearDown() override {
    for (DeviceKind kind : kKinds) ClearDeviceList(DeviceListOf(kind));
  }
  static constexpr DeviceKind kKinds[] = {DeviceKind::Resistor, DeviceKind::Capacitor, DeviceKind::Inductor,
                                          DeviceKind::Diode,    DeviceKind::Mosfet,    DeviceKind::SpiceSource};
};

TEST_F(DevicePowersTest, OnlyResistorsCapacitorsAndInductorsStartWithoutARecord) {
  struct Case {
    DeviceKind kind;
    bool startsWithout;
  };
  const Case cases[] = {{DeviceKind::Resistor, true}, {DeviceKind::Capacitor, true}, {DeviceKind::Inductor, true},
                        {DeviceKind::Diode, false},   {DeviceKind::Mosfet, false},   {DeviceKind::SpiceSource, false}};
  std::set<const DevicePowers*> records;
  for (const Case& c : cases) {
    DeviceInstance* d = NewDeviceInstance(c.kind, 7);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->powers == &g_unreadDevicePowers, c.startsWithout) << static_cast<int>(c.kind);
    DevicePowers* own = OwnDevicePowers(c.kind, *d);
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own, &g_unreadDevicePowers);
    EXPECT_EQ(d->powers, own);
    EXPECT_EQ(OwnDevicePowers(c.kind, *d), own) << "a second call keeps the record";
    EXPECT_EQ(own->dissipatedPower.real, 0.0);
    EXPECT_EQ(own->acGeneratedPower.imaginary, 0.0);
    EXPECT_TRUE(records.insert(own).second) << "records are apart";
  }
}

TEST_F(DevicePowersTest, WritesWithoutARecordReachNoOtherInstance) {
  DeviceInstance* quiet = NewDeviceInstance(DeviceKind::Resistor, 1);
  DeviceInstance* asked = NewDeviceInstance(DeviceKind::Resistor, 2);
  ASSERT_NE(OwnDevicePowers(DeviceKind::Resistor, *asked), nullptr);
  asked->powers->dissipatedPower.real = 2.5;
  quiet->powers->dissipatedPower.real = -1.0;  // what a model writes for nobody
  EXPECT_EQ(asked->powers->dissipatedPower.real, 2.5);
  ASSERT_TRUE(OwnAllDevicePowers());
  EXPECT_NE(quiet->powers, &g_unreadDevicePowers);
  EXPECT_EQ(quiet->powers->dissipatedPower.real, 0.0) << "a new record starts at zero";
  EXPECT_EQ(asked->powers->dissipatedPower.real, 2.5) << "a record is never replaced";
}

// An instance made as a plain record (not from a list) writes to the unread record.
TEST_F(DevicePowersTest, APlainRecordWritesToTheUnreadRecord) {
  DeviceInstance plain{};
  EXPECT_EQ(plain.powers, &g_unreadDevicePowers);
}

}  // namespace
}  // namespace qv
