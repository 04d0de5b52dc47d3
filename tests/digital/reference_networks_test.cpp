// The four networks of tests/data/digital run from SPICE text: their event times against
// the event lists Icarus Verilog made for the same networks with the same delays.
#include <gtest/gtest.h>

#include "tests/digital/digital_circuit_fixture.h"

namespace qv::test {
namespace {

class ReferenceNetworks : public DigitalCircuitTest {
 protected:
  // Runs the network and compares every named node's changes after `from` (both
  // simulators start their nodes differently) with the reference, to the picosecond.
  void Compare(const std::string& name, double stop, const std::vector<std::string>& nodes, double from) {
    ASSERT_EQ(RunFile(name, stop), kMsgOk) << Messages();
    const std::vector<DigitalChange> reference = ReadDigitalReference(name);
    ASSERT_FALSE(reference.empty()) << name;
    for (const std::string& node : nodes) {
      EXPECT_EQ(Timeline(digital.changes, node, from), Timeline(reference, node, from)) << name << " node " << node;
      EXPECT_EQ(digital.ValueAt(node, from), DigitalRecordingSinkValue(reference, node, from)) << node;
    }
  }
  static char DigitalRecordingSinkValue(const std::vector<DigitalChange>& changes, const std::string& node, double t) {
    char value = '?';
    for (const DigitalChange& c : changes)
      if (c.node == node && c.time <= t) value = c.value;
    return value;
  }
};

TEST_F(ReferenceNetworks, RippleCounter) {
  Compare("ripple_counter", 400e-9, {"CLK", "Q0", "Q1", "Q2", "Q3"}, 1e-9);
}

TEST_F(ReferenceNetworks, AdderOfGates) { Compare("adder4", 320e-9, {"S0", "S1", "S2", "S3", "COUT"}, 10e-9); }

TEST_F(ReferenceNetworks, FlipFlopWithViolations) { Compare("dff_timing", 120e-9, {"CLK", "D", "Q", "QB"}, 1e-9); }

TEST_F(ReferenceNetworks, TristateBus) { Compare("tristate_bus", 200e-9, {"BUS"}, 10e-9); }

// Two hundred 1 ns delays at a tick of 20 fs (a 20 us run): every delay is 50 000 whole
// ticks, so the last output is exactly 200 ns behind the clock, as in the reference.
TEST_F(ReferenceNetworks, LongChainOfInverters) {
  Compare("inverter_chain", 20e-6, {"N1", "N100", "N200"}, 250e-9);
}

}  // namespace
}  // namespace qv::test
