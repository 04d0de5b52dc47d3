// The frequency tables of N-port pair sources and the SPICE text of an N-port.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "translate/nport_device.h"

namespace qv {
namespace {

TEST(NPortPairTable, TenRowsAnIntervalFlatBeyondBothEnds) {
  // Y11 of a 1-port: 1 at 1 kHz, 1j at 2 kHz, 0 at 4 kHz.
  const std::vector<TouchstonePoint> y = {{1e3, {{1, 0}}}, {2e3, {{0, 1}}}, {4e3, {{0, 0}}}};
  const std::vector<FrequencyRow> rows = BuildPairFrequencyTable(0, y);
  ASSERT_EQ(rows.size(), 23u);
  EXPECT_EQ(rows[0].frequency, rows[1].frequency);
  EXPECT_EQ(rows[0].first, rows[1].first);
  EXPECT_EQ(rows[22].frequency, rows[21].frequency);
  EXPECT_EQ(rows[21].frequency, 4e3);
  EXPECT_EQ(rows[21].first, -500);  // a value of 0: the floor, at phase 0
  EXPECT_EQ(rows[21].second, 0);
  EXPECT_EQ(rows[1].frequency, 1e3);
  EXPECT_NEAR(rows[1].first, 0, 1e-15);
  EXPECT_NEAR(rows[11].second, 90, 1e-12);  // the 2 kHz point
  // Halfway through the first interval: 0.5 + 0.5j, linear in the real and imaginary parts.
  EXPECT_NEAR(rows[6].frequency, 1.5e3, 1e-9);
  EXPECT_NEAR(rows[6].first, 20 * std::log10(std::sqrt(0.5)), 1e-12);
  EXPECT_NEAR(rows[6].second, 45, 1e-12);
  // One point alone gives three equal rows.
  EXPECT_EQ(BuildPairFrequencyTable(0, {{5, {{2, 0}}}}).size(), 3u);
}

TEST(NPortSpiceText, OnePortLines) {
  const std::vector<TouchstonePoint> y = {{1e3, {{0.02, 0}}}, {2e3, {{0.02, 0}}}};
  const NPortSpiceText t = NPortToSpiceText("XNP1", {"1"}, {"0"}, y);
  const std::string head = "G_Y00_XNP1 1 0 FREQ {V(1,0)} =DB DEG \n+(";
  EXPECT_EQ(t.sources.substr(0, head.size()), head);
  // Rows of the table but the two end copies: 10 P - 9.
  int rows = 0;
  for (std::size_t at = t.sources.find("\n+("); at != std::string::npos; at = t.sources.find("\n+(", at + 1)) ++rows;
  EXPECT_EQ(rows, 11);
  EXPECT_NE(t.sources.find(") ; Expanded from XNP1\n"), std::string::npos);
  ASSERT_EQ(t.resistors.size(), 1u);
  EXPECT_EQ(t.resistors[0], "R_Y00_XNP1 1 0 1G ; Expanded from XNP1\n");
}

TEST(NPortSpiceText, TwoPortPairsDriveTheirOwnPort) {
  const std::vector<TouchstonePoint> y = {{1e3, {{1, 0}, {2, 0}, {3, 0}, {4, 0}}}};
  const NPortSpiceText t = NPortToSpiceText("XN", {"A", "B"}, {"0", "C"}, y);
  EXPECT_NE(t.sources.find("G_Y01_XN A 0 FREQ {V(B,C)}"), std::string::npos);
  EXPECT_NE(t.sources.find("G_Y10_XN B C FREQ {V(A,0)}"), std::string::npos);
  ASSERT_EQ(t.resistors.size(), 4u);
  EXPECT_EQ(t.resistors[1], "R_Y01_XN B C 1G ; Expanded from XN\n");
}

}  // namespace
}  // namespace qv
