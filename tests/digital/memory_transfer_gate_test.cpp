// Memories and bidirectional transfer gates in the digital netlist: a ROM or RAM is built
// with its pins but drives nothing (its output settles at '0' without strength, so it reads
// 'Z' and any other driver of the node wins), and an NBTG or PBTG, whose kind has no logic
// function of its own, drives '?' at its nominal high strength on its last pin.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/state_registry.h"
#include "digital/digital_netlist.h"
#include "digital/digital_state.h"
#include "digital/digital_store.h"
#include "digital/event_processing.h"
#include "digital/node_resolution.h"

namespace qv {
namespace {

DigitalPartInput MemoryGatePart(int type, std::vector<int> pins, int inputs = 0, int outputs = 0) {
  DigitalPartInput p;
  p.type = type;
  p.pins = std::move(pins);
  p.inputCount = inputs;
  p.outputCount = outputs;
  p.name = "U" + std::to_string(type);
  return p;
}

class MemoryTransferGate : public ::testing::Test {
 protected:
  void SetUp() override { ResetAllState(); }
  void TearDown() override { ResetAllState(); }
  // Builds the parts over nodes 1..names-1, holds node 1 (and 2 when given) at the levels
  // a stimulus would give, and settles the operating point.
  void Settle(const std::vector<std::string>& names, const std::vector<DigitalPartInput>& parts) {
    DigitalCircuitInput in;
    in.nodeCount = static_cast<int>(names.size()) - 1;
    in.nodeNames = names;
    in.parts = parts;
    ASSERT_EQ(BuildDigitalNetlist(in), kMsgOk);
    ASSERT_EQ(SettleDigitalOperatingPoint(), kMsgOk);
  }
  static char StateOf(int node) { return DigitalNodeStateChar(Digital().states[static_cast<std::size_t>(node)]); }
};

// A ROM and a RAM with two address inputs (a pull-up and a pull-down) and one data output
// each: the outputs hold level '0' without strength whatever the addresses.
TEST_F(MemoryTransferGate, MemoriesHoldTheirOutputsUndriven) {
  for (int type : {kRomType, kRamType}) {
    SCOPED_TRACE(type);
    Settle({"", "A0", "A1", "D0"}, {MemoryGatePart(kPullupType, {1}), MemoryGatePart(kPulldownType, {2}),
                                    MemoryGatePart(type, {1, 2, 3}, 2, 1)});
    const DigitalStore& d = Digital();
    EXPECT_EQ(d.prim[3].modelType, type == kRomType ? kUromModel : kUramModel);
    EXPECT_EQ(StateOf(1), '1');
    EXPECT_EQ(StateOf(2), '0');
    EXPECT_EQ(LevelOf(d.states[3]), kLevel0);
    EXPECT_EQ(StrengthOf(d.states[3]), 0);
    EXPECT_EQ(StateOf(3), 'Z');
  }
}

// The ROM's output shares its node with a buffer of the pull-up: the buffer decides the
// node; the ROM never takes it over.
TEST_F(MemoryTransferGate, AnotherDriverOfAMemoryOutputWins) {
  Settle({"", "A0", "D0"}, {MemoryGatePart(kPullupType, {1}), MemoryGatePart(kRomType, {1, 2}, 1, 1),
                            MemoryGatePart(kBufType, {1, 2})});
  EXPECT_EQ(StateOf(2), '1');
  EXPECT_GT(StrengthOf(Digital().states[2]), 0);
}

// NBTG and PBTG (gate, channel 1, channel 2): the second channel reads '?' whatever the
// gate, driven at the primitive's high strength; an inverter reading it gives 'X'.
TEST_F(MemoryTransferGate, TransferGatesDriveTheUnknownQuery) {
  for (int type : {kNbtgType, kPbtgType})
    for (int gate : {kPullupType, kPulldownType}) {
      SCOPED_TRACE(std::to_string(type) + " " + std::to_string(gate));
      Settle({"", "G", "C1", "C2", "Y"}, {MemoryGatePart(gate, {1}), MemoryGatePart(kPullupType, {2}),
                                          MemoryGatePart(type, {1, 2, 3}), MemoryGatePart(kInvType, {3, 4})});
      const DigitalStore& d = Digital();
      EXPECT_EQ(d.prim[3].modelType, kUbgtModel);
      EXPECT_EQ(StateOf(3), '?');
      EXPECT_EQ(StrengthOf(d.states[3]), d.prim[3].nominalHigh);
      EXPECT_EQ(StateOf(4), 'X');
      EXPECT_EQ(StateOf(2), '1');  // the first channel is an input: the pull-up keeps it
    }
}

}  // namespace
}  // namespace qv
