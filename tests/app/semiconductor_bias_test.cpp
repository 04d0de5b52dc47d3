// Diodes, bipolar transistors, JFETs, GaAsFETs and MOSFETs held at a grid of biases by
// ideal sources, against the currents and small-signal conductances ngspice computed for
// the same netlists.
#include <gtest/gtest.h>

#include "devices/semiconductor_records.h"
#include "tests/app/semiconductor_bias.h"

namespace qv {
namespace {

using test::SemiconductorBiasTest;

template <class T>
T& First(DeviceKind kind) {
  return **Devices<T>(kind).begin();
}

TEST_F(SemiconductorBiasTest, DiodeLevel1AgreesAtEveryBias) {
  CompareGrid(
      "diode_level1",
      [] {
        const Diode& d = First<Diode>(DeviceKind::Diode);
        return std::vector<double>{d.id.real, d.gd};
      },
      1e-6, 1e-24);
}

// The reference grid holds every bias with its neighbours 1e-6 V below and above: the
// conductance is held to the central difference of the reference current there.
TEST_F(SemiconductorBiasTest, DiodeLevel2RecombinationAgreesAtEveryBias) {
  const auto grid = CompareGrid(
      "diode_level2",
      [] {
        const Diode& d = First<Diode>(DeviceKind::Diode);
        return std::vector<double>{d.id.real, d.gd};
      },
      1e-6, 1e-24, {0});
  ASSERT_EQ(grid.size() % 3, 0u);
  for (std::size_t i = 1; i < grid.size(); i += 3) {
    const double slope = (grid[i + 1].reference[2] - grid[i - 1].reference[2]) /
                         (grid[i + 1].reference[0] - grid[i - 1].reference[0]);
    EXPECT_NEAR(grid[i].ours[1], slope, 1e-6 * std::abs(slope) + 1e-20) << "at " << grid[i].reference[0];
  }
}

}  // namespace
}  // namespace qv
