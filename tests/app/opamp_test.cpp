// Opamps of levels 1, 2 and 3 in schematic circuits, against the closed forms of their
// model equations.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>

#include "devices/opamp_records.h"
#include "tests/app/schematic_fixture.h"

namespace qv {
namespace {

using test::SchematicPart;

class OpampTest : public test::SchematicCircuitTest {};

TEST_F(OpampTest, LevelOneGain) {
  const std::vector<SchematicPart> parts = {
      {"VSpice", "V1", {"IN", "0"}, {{"VALUE", "DC 10U"}}},
      {"VSpice", "V2", {"VCC", "0"}, {{"VALUE", "DC 15"}}},
      {"VSpice", "V3", {"0", "VEE"}, {{"VALUE", "DC 15"}}},
      {"Opamp", "X1", {"IN", "0", "VEE", "OUT", "VCC"}, {{"MODEL", "OA1"}}},
      {"Resistor", "RL", {"OUT", "0"}, {{"VALUE", "200"}}},
  };
  MessageId rr = CompileSchematic(parts, ".MODEL OA1 OPA(LEVEL=1 A=200000 ROUTAC=75 ROUTDC=125)\n");
  ASSERT_EQ(rr, kMsgOk) << Messages();
  ASSERT_EQ(OperatingPoint(), kMsgOk) << Messages();
  ASSERT_FALSE(sink.points.empty());
  EXPECT_NEAR(sink.points.back().solution[Node("OUT")], 1.0, 1e-9);
}

}  // namespace
}  // namespace qv
