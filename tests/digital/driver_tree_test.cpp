// The tree over a node's drivers decides as the walk over them does: the strongest driver
// (the first in slot order among equals) and the strongest of the others, starting from
// two entries of strength 0 at the new value's level that no driver of strength 0 moves.
// Checked against the walk on random drivers and random changes, ties and zero strengths
// included; and through a run, a bus of many three-state drivers.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "digital/driver_tree.h"
#include "tests/digital/digital_circuit_fixture.h"

namespace qv::test {
namespace {

struct Driver {
  int strength, level;
};

// The walk of the resolution: the two strongest by strict comparison in slot order.
TopTwo Walk(const std::vector<Driver>& drivers, int valueLevel) {
  int s1 = 0, s2 = 0, l1 = valueLevel, l2 = valueLevel;
  for (const Driver& d : drivers) {
    if (d.strength > s1) {
      s2 = s1;
      l2 = l1;
      s1 = d.strength;
      l1 = d.level;
    } else if (d.strength > s2) {
      s2 = d.strength;
      l2 = d.level;
    }
  }
  return {DriverRank{s1, l1, 0}, DriverRank{s2, l2, 0}};
}

DriverRank RankOf(const Driver& d, int slot) {
  if (d.strength <= 0) return {};
  return {d.strength, d.level, slot};
}

TEST(DriverTree, DecidesAsTheWalkOverTheDrivers) {
  std::mt19937 random(83);
  for (int trial = 0; trial < 200; ++trial) {
    const int count = 1 + static_cast<int>(random() % 300);
    const int start = static_cast<int>(random() % 50);
    // Few strengths, so ties are common; a quarter of strength 0.
    const int strengths = 1 + static_cast<int>(random() % 4);
    std::vector<Driver> drivers(static_cast<std::size_t>(count));
    auto draw = [&] {
      const int s = random() % 4 == 0 ? 0 : 1 + static_cast<int>(random() % strengths) * 20;
      return Driver{s, static_cast<int>(random() % 6)};
    };
    for (Driver& d : drivers) d = draw();
    DriverTree tree;
    tree.Build(start, start + count, 1, [&](int slot) { return RankOf(drivers[static_cast<std::size_t>(slot - start)], slot); });
    for (int change = 0; change < 50; ++change) {
      const int at = static_cast<int>(random() % static_cast<unsigned>(count));
      drivers[static_cast<std::size_t>(at)] = draw();
      tree.Set(start + at, RankOf(drivers[static_cast<std::size_t>(at)], start + at));
      const int valueLevel = static_cast<int>(random() % 6);
      const TopTwo expected = Walk(drivers, valueLevel);
      const TopTwo got =
          MergeTopTwo(tree.Root(), TopTwo{DriverRank{0, valueLevel, -2}, DriverRank{0, valueLevel, -1}});
      ASSERT_EQ(got.first.strength, expected.first.strength) << trial << " " << change;
      ASSERT_EQ(got.first.level, expected.first.level) << trial << " " << change;
      ASSERT_EQ(got.second.strength, expected.second.strength) << trial << " " << change;
      ASSERT_EQ(got.second.level, expected.second.level) << trial << " " << change;
    }
  }
}

class ManyDrivers : public DigitalCircuitTest {};

// A bus of 100 three-state buffers (a tree decides it), each enabled by its own stimulus
// bit pattern: one enabled driver gives its level, two enabled with other levels give X,
// none gives Z. The same bus of 10 drivers (walked) gives the same states.
TEST_F(ManyDrivers, ABusOfThreeStateDriversResolvesAsAWalkedOne) {
  for (int count : {100, 10}) {
    std::string text = "Three-state bus\n.MODEL IO_STD UIO\n.MODEL T3 UTGATE(TPLHTY=1NS TPHLTY=1NS TPLZTY=1NS TPHZTY=1NS TPZLTY=1NS TPZHTY=1NS)\n";
    // The data: the first driver drives 1, the others 0. Enables: the first from 0 to
    // 30 ns, the second from 20 to 40 ns, none from 40 ns.
    text += "UD STIM(2,11) $G_DPWR $G_DGND ONE ZERO IO_STD 0NS 10\n";
    text += "UE1 STIM(1,1) $G_DPWR $G_DGND E1 IO_STD 0NS 1 30NS 0\n";
    text += "UE2 STIM(1,1) $G_DPWR $G_DGND E2 IO_STD 0NS 0 20NS 1 40NS 0\n";
    text += "UOFF STIM(1,1) $G_DPWR $G_DGND EOFF IO_STD 0NS 0\n";
    text += "U1 BUF3 $G_DPWR $G_DGND ONE E1 BUS T3 IO_STD\n";
    text += "U2 BUF3 $G_DPWR $G_DGND ZERO E2 BUS T3 IO_STD\n";
    for (int i = 3; i <= count; ++i) text += "U" + std::to_string(i) + " BUF3 $G_DPWR $G_DGND ZERO EOFF BUS T3 IO_STD\n";
    text += ".TRAN 1NS 50NS\n.END\n";
    ASSERT_EQ(RunText(text, 50e-9), kMsgOk) << count << "\n" << Messages();
    EXPECT_EQ(digital.ValueAt("BUS", 10e-9), '1') << count;
    EXPECT_EQ(digital.ValueAt("BUS", 25e-9), 'X') << count;
    EXPECT_EQ(digital.ValueAt("BUS", 35e-9), '0') << count;
    EXPECT_EQ(digital.ValueAt("BUS", 45e-9), 'Z') << count;
  }
}

}  // namespace
}  // namespace qv::test
