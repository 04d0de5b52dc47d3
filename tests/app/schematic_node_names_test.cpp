// Node-name texts of a schematic: a text of label characters (letters, digits, $ % * + - /
// _) and "." names a node, so pins carrying it are one node ("+5V" and "VCC/2" as a user
// labels a supply); any other text ("IN#1") names none, and its pins stay apart.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/app/program_run.h"
#include "tests/app/schematic_fixture.h"
#include "tests/support/temp_home.h"

namespace qv {
namespace {

TEST(SchematicNodeNames, LabelTextsJoinPins) {
  struct Case {
    const char* label;
    bool names;
  };
  const Case cases[] = {{"+5V", true}, {"VCC/2", true}, {"V.IN", true}, {"N$1", true}, {"-12V", true},
                        {"IN#1", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // 5 V on the label's node into a 1k-1k divider to OUT.
    const std::vector<test::SchematicPart> parts = {
        {"Battery", "V1", {c.label, "0"}, {{"VALUE", "5"}}},
        {"Resistor", "R1", {c.label, "OUT"}, {{"VALUE", "1K"}}},
        {"Resistor", "R2", {"OUT", "0"}, {{"VALUE", "1K"}}},
    };
    test::TempHome home;
    const test::ProgramRun run =
        test::RunProgramOnText(home.path(), "circuit.cir", test::SchematicFileText(parts, ""), "/T");
    ASSERT_EQ(run.exitStatus, 0) << run.messages;
    const std::size_t table = run.output.find("DC Operating Point Voltages");
    ASSERT_NE(table, std::string::npos) << run.output;
    const std::string voltages = run.output.substr(table, run.output.find("\n\n", table) - table);
    const std::size_t out = voltages.find("OUT ");
    ASSERT_NE(out, std::string::npos) << voltages;
    const double vout = std::stod(voltages.substr(out + 4));
    if (c.names) {
      EXPECT_NE(voltages.find(std::string(c.label) + " "), std::string::npos) << voltages;
      EXPECT_DOUBLE_EQ(vout, 2.5) << voltages;
    } else {
      EXPECT_EQ(voltages.find(c.label), std::string::npos) << voltages;
      EXPECT_DOUBLE_EQ(vout, 0.0) << voltages;
    }
  }
}

}  // namespace
}  // namespace qv
