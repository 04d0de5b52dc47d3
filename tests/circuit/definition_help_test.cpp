// The helpers of opening a part's definition and of the help look-ups.
#include <gtest/gtest.h>

#include "circuit/definition_help.h"

namespace qv {
namespace {

TEST(DefinitionHelp, SubcircuitNamesOfCallLines) {
  // The name is the last word before PARAMS:, TEXT: or the end of the line, in upper case; a line
  // with a part name alone gives an empty text.
  struct Case {
    const char* line;
    const char* name;
  };
  const Case cases[] = {
      {"X1 A B AMP PARAMS: G=2 ; the amplifier", "AMP"},
      {"x2\tin out\tfilt", "FILT"},
      {"X3 A B LIM TEXT: T=1", "LIM"},
      {"X4 a b sub   ", "SUB"},
      {"X5", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(SubcktNameFromLine(c.line), c.name) << c.line;
}

TEST(DefinitionHelp, AContinuationLineLeadsToItsStatement) {
  const std::vector<std::string> lines = {"* comment", ".MODEL N1 NPN (BF=100", "+ IS=1e-15", "  + VAF=50)", "R1 1 0 1k"};
  // Index 3 has its plus sign after blanks and still continues, so the search steps back over 3
  // and 2 to the .MODEL at 1.
  EXPECT_EQ(StatementFirstLine(lines, 3), 1);
  EXPECT_EQ(StatementFirstLine(lines, 2), 1);
  EXPECT_EQ(StatementFirstLine(lines, 4), 4);
  EXPECT_EQ(StatementFirstLine(lines, 0), 0);
}

TEST(DefinitionHelp, HelpLinesGiveParameterTexts) {
  HelpTextTable table;
  EXPECT_TRUE(ParseHelpCommand(table, ".HELP GAIN \"The gain of the stage\""));
  // Missing quotes still count as a handled .HELP line: the call returns true and stores a warning
  // as the text for R1.
  EXPECT_TRUE(ParseHelpCommand(table, ".help R1 no quotes here"));
  EXPECT_FALSE(ParseHelpCommand(table, ".HELPER X \"y\""));
  EXPECT_FALSE(ParseHelpCommand(table, "R1 1 0 1k"));
  EXPECT_EQ(FindHelpText(table, "gain"), "The gain of the stage");
  EXPECT_EQ(FindHelpText(table, "R1"), "Warning Missing Quotes on .help command for 'R1'.");
  EXPECT_EQ(FindHelpText(table, "OTHER"), "");
}

}  // namespace
}  // namespace qv
