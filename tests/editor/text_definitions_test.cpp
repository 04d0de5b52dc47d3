// A double-click on a subcircuit call in a text page finds the .SUBCKT it uses in the same
// text, also from a "+" line of the call and past parameters and comments.
#include <gtest/gtest.h>

#include "editor/text_definitions.h"

namespace qv {
namespace {

TEST(TextDefinitions, ACallLeadsToItsSubcircuit) {
  const std::vector<std::string> lines = {
      "* amplifier",          // 0
      ".SUBCKT AMP IN OUT",   // 1
      "R1 IN OUT 1k",         // 2
      ".ENDS",                // 3
      "X1 A B",               // 4
      "+ amp PARAMS: G=2 ; the stage",  // 5
      "X2 A B OTHER",         // 6
      "R9 A 0 1k",            // 7
  };
  EXPECT_EQ(SubcktDefinitionLine(lines, 4), 1);
  EXPECT_EQ(SubcktDefinitionLine(lines, 5), 1) << "the continuation line reads the whole call";
  EXPECT_EQ(SubcktDefinitionLine(lines, 6), -1) << "not defined in this text";
  EXPECT_EQ(SubcktDefinitionLine(lines, 7), -1) << "no call";
  EXPECT_EQ(SubcktDefinitionLine(lines, 99), -1);
}

}  // namespace
}  // namespace qv
