// Device instances carved from blocks: every instance zero-filled, aligned and apart from
// the others, lists in build order over many blocks, each release routine run once when a
// list is emptied, and a list filled again after it.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <set>

#include "devices/device_list.h"

namespace qv {
namespace {

// A record of an odd size, so instances do not fill blocks evenly.
struct OddRecord {
  DeviceInstance header;
  double values[5];
  std::int32_t number;
  char tail[13];
};

int g_released = 0;
void CountRelease(DeviceInstance* instance) {
  ++g_released;
  EXPECT_EQ(reinterpret_cast<OddRecord*>(instance)->number, instance->tag);
}

constexpr DeviceKind kKind = DeviceKind::Timer;

class DeviceListBlocks : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterDeviceKind(kKind, sizeof(OddRecord), CountRelease);
    g_released = 0;
  }
  void TearDown() override {
    ClearDeviceList(DeviceListOf(kKind));
    RegisterDeviceKind(kKind, sizeof(DeviceInstance), nullptr);
  }
};

TEST_F(DeviceListBlocks, ManyInstancesInBuildOrder) {
  constexpr int kCount = 20000;  // several blocks of up to a megabyte
  std::set<std::uintptr_t> addresses;
  for (int n = 0; n < kCount; ++n) {
    auto* r = reinterpret_cast<OddRecord*>(NewDeviceInstance(kKind, n));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(r) % alignof(std::max_align_t), 0u);
    for (double v : r->values) EXPECT_EQ(v, 0.0);
    for (char c : r->tail) EXPECT_EQ(c, 0);
    EXPECT_EQ(r->header.part, nullptr);
    r->number = n;
    for (char& c : r->tail) c = 'x';  // would show in a neighbour that overlapped
    addresses.insert(reinterpret_cast<std::uintptr_t>(r));
  }
  EXPECT_EQ(addresses.size(), static_cast<std::size_t>(kCount));
  EXPECT_EQ(DeviceCount(kKind), kCount);
  int expected = 0;
  for (OddRecord* r : Devices<OddRecord>(kKind)) {
    EXPECT_EQ(r->number, expected);
    EXPECT_EQ(r->header.tag, expected);
    ++expected;
  }
  EXPECT_EQ(expected, kCount);

  ClearDeviceList(DeviceListOf(kKind));
  EXPECT_EQ(g_released, kCount);
  EXPECT_EQ(DeviceCount(kKind), 0);
  EXPECT_EQ(DeviceListOf(kKind).head, nullptr);

  // Filled again from fresh, zeroed blocks.
  auto* again = reinterpret_cast<OddRecord*>(NewDeviceInstance(kKind, 7));
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->number, 0);
  EXPECT_EQ(again->tail[0], 0);
  again->number = 7;
  EXPECT_EQ(DeviceListOf(kKind).head, &again->header);
}

TEST_F(DeviceListBlocks, HeadInsertModeLinksNewInstancesFirst) {
  g_deviceInsertMode = 1;
  for (int n = 0; n < 3; ++n) reinterpret_cast<OddRecord*>(NewDeviceInstance(kKind, n))->number = n;
  g_deviceInsertMode = 2;
  int expected = 2;
  for (OddRecord* r : Devices<OddRecord>(kKind)) EXPECT_EQ(r->number, expected--);
  EXPECT_EQ(expected, -1);
}

}  // namespace
}  // namespace qv
