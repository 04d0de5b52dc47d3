// Combinational paths: rows from stimuli and flip-flops through the gates they feed, their
// branching at fan-out, loops walked once, point-to-point cuts and the path delays.
#include <gtest/gtest.h>

#include <string>

#include "digital/digital_store.h"
#include "digital/path_enumeration.h"
#include "tests/digital/digital_circuit_fixture.h"

namespace qv::test {
namespace {

class Paths : public DigitalCircuitTest {
 protected:
  // The primitive of a part by its name.
  int Primitive(const std::string& name) const {
    const DigitalStore& d = Digital();
    for (int p = 1; p <= d.primitiveCount; ++p)
      if (d.partNames[static_cast<std::size_t>(p)] == name) return p;
    return -1;
  }
  std::string Names(const std::vector<int>& row) const {
    std::string s;
    for (int p : row) s += (s.empty() ? "" : " ") + Digital().partNames[static_cast<std::size_t>(p)];
    return s;
  }
  std::vector<std::string> All(const PathTable& table) const {
    std::vector<std::string> out;
    for (const auto& row : table) out.push_back(Names(row));
    return out;
  }
  static constexpr const char* kHead =
      "Paths\n.MODEL IO_STD UIO\n.MODEL INV_DLY UGATE (TPLHTY=2NS TPHLTY=3NS)\n"
      ".MODEL AND_DLY UGATE (TPLHTY=5NS TPHLTY=7NS)\n"
      ".MODEL DFF_DLY UEFF\n"
      "U0 STIM(1,1) $G_DPWR $G_DGND A IO_STD 0NS 0 10NS 1\n";
};

TEST_F(Paths, ChainAndFanOut) {
  const std::string text = std::string(kHead) +
                           "U1 INV $G_DPWR $G_DGND A B INV_DLY IO_STD\n"
                           "U2 INV $G_DPWR $G_DGND B C INV_DLY IO_STD\n"
                           "U3 INV $G_DPWR $G_DGND C D INV_DLY IO_STD\n"
                           "U4 AND(2) $G_DPWR $G_DGND A B E AND_DLY IO_STD\n"
                           ".TRAN 1NS 20NS\n.END\n";
  ASSERT_EQ(RunText(text, 20e-9), 0) << Messages();
  const PathTable table = EnumerateAllPaths();
  EXPECT_EQ(All(table), (std::vector<std::string>{"U0 U1 U2 U3", "U0 U1 U4", "U0 U4"}));
  // Three inverters: the last output rises when the first rises, falls and rises again
  // (2 + 3 + 2 ns) and falls after 3 + 2 + 3 ns.
  double lh = 0, hl = 0;
  PathDelays(table[0], lh, hl);
  EXPECT_NEAR(lh, 7e-9, 1e-15);
  EXPECT_NEAR(hl, 8e-9, 1e-15);
  PathDelays(table[2], lh, hl);  // the AND alone
  EXPECT_NEAR(lh, 5e-9, 1e-15);
  EXPECT_NEAR(hl, 7e-9, 1e-15);
  // Point to point: from the stimulus to the AND gate, cut there.
  EXPECT_EQ(All(PathsBetween(Primitive("U0"), Primitive("U4"))), (std::vector<std::string>{"U0 U1 U4", "U0 U4"}));
  EXPECT_TRUE(PathsBetween(Primitive("U3"), Primitive("U1")).empty());
}

TEST_F(Paths, LoopsAreWalkedOnceAndFlipFlopsEndAndStartPaths) {
  // A loop of two NAND gates whose output feeds a flip-flop's data input; the flip-flop's
  // output drives one inverter.
  const std::string text = std::string(kHead) +
                           "U1 NAND(2) $G_DPWR $G_DGND A QB Q AND_DLY IO_STD\n"
                           "U2 NAND(2) $G_DPWR $G_DGND Q $D_HI QB AND_DLY IO_STD\n"
                           "U3 DFF(1) $G_DPWR $G_DGND $D_HI $D_HI A Q QO QOB DFF_DLY IO_STD\n"
                           "U4 INV $G_DPWR $G_DGND QO Y INV_DLY IO_STD\n"
                           ".TRAN 1NS 20NS\n.END\n";
  ASSERT_EQ(RunText(text, 20e-9), 0) << Messages();
  const std::vector<std::string> all = All(EnumerateAllPaths());
  EXPECT_NE(std::find(all.begin(), all.end(), "U0 U1 U2 U1"), all.end()) << ::testing::PrintToString(all);
  EXPECT_NE(std::find(all.begin(), all.end(), "U3 U4"), all.end()) << ::testing::PrintToString(all);
  for (const std::string& row : all) EXPECT_LT(row.size(), 40u) << row;  // no endless walk
}

}  // namespace
}  // namespace qv::test
