// The SPICE export's shared services: KEY=value items of statement texts, braced values,
// the .OPTIONS statement of each dialect, model parameter texts, folding of long lines and
// the natural order of element lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "core/state_registry.h"
#include "devices/model_records.h"
#include "netlist/statements/options_table.h"
#include "translate/spice_export.h"
#include "translate/spice_export_settings.h"

namespace qv {
namespace {

// The option values and export settings are global, so each test starts from a reset and leaves
// one behind. Settings are applied after the reset, which would otherwise undo them.
class SpiceExportServicesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetAllState();
    ApplyGlobalSettings();
  }
  void TearDown() override { ResetAllState(); }
};

// The item and after fields are the expected results. A null replacement means that none is
// passed, which differs from passing an empty one.
struct ExtractCase {
  std::string text, key;
  bool remove;
  const char* replacement;
  std::string item, after;
};

TEST_F(SpiceExportServicesTest, ExtractKeywordValueFindsRemovesAndReplaces) {
  // The key must match a whole name: X is found neither in MAX nor in X1. Removal takes one
  // separator along, even a line break with its plus sign. A replacement goes in place of the old
  // item, or at the end when the key is missing. Blanks inside braces belong to the value.
  const std::vector<ExtractCase> cases = {
      {"V1 1 0 DC 5 AC=1 {X}", "AC", false, nullptr, "AC=1", "V1 1 0 DC 5 AC=1 {X}"},
      {"X=1 MAX=2", "X", false, nullptr, "X=1", "X=1 MAX=2"},
      {"MAX=2 X1=1", "X", false, nullptr, "", "MAX=2 X1=1"},
      {"IS=1e-14 BF=100 VAF=50", "BF", true, nullptr, "BF=100", "IS=1e-14 VAF=50"},
      {"IS=1e-14 BF=100", "BF", true, nullptr, "BF=100", "IS=1e-14"},
      {"IS=1e-14 BF=100 NF=1", "BF", false, "BF=20", "BF=100", "IS=1e-14 BF=20 NF=1"},
      {"IS=1e-14 BF=100", "BF", false, "BF=20", "BF=100", "IS=1e-14 BF=20"},
      {"IS=1e-14", "BF", false, "BF=20", "", "IS=1e-14 BF=20"},
      {"R={A + B} C=2", "R", false, nullptr, "R={A + B}", "R={A + B} C=2"},
      {"(IS=1 RS=2)", "RS", false, nullptr, "RS=2", "(IS=1 RS=2)"},
      {"IS=1\n+ RS=2", "RS", true, nullptr, "RS=2", "IS=1"},
  };
  for (const ExtractCase& c : cases) {
    // Starts as "stale" so that a key that is not found must clear the item, not merely leave it
    // alone.
    std::string text = c.text, item = "stale";
    const std::string replacement = c.replacement ? c.replacement : "";
    ExtractKeywordValue(text, c.key, &item, c.remove, c.replacement ? &replacement : nullptr);
    EXPECT_EQ(item, c.item) << c.text << " / " << c.key;
    EXPECT_EQ(text, c.after) << c.text << " / " << c.key;
  }
}

TEST_F(SpiceExportServicesTest, ValuesThatAreNotNumbersNeedBraces) {
  // A number may carry an exponent sign and a suffix, as in 1E+3MEG. X} needs no braces either,
  // although it has no opening one.
  for (const char* plain : {"10K", "1e-3", "-2.5", "4.7u", "{A+B}", "X}", "1E+3MEG"}) EXPECT_FALSE(ValueNeedsBraces(plain)) << plain;
  // The plus in 1+2 makes an expression, unlike the one in an exponent. Empty text counts as no
  // number too.
  for (const char* braced : {"2*X", "X", "1+2", "", "f(1)", "1 2"}) EXPECT_TRUE(ValueNeedsBraces(braced)) << braced;
}

TEST_F(SpiceExportServicesTest, OptionsStatementTakesTheRowsOfTheDialect) {
  const std::string spice2g = BuildOptionsStatement(19601, false, true);
  const std::string pspice = BuildOptionsStatement(19602, false, true);
  const std::string spice3 = BuildOptionsStatement(19603, false, true);
  // rfind with position 0 returns 0 only when the text starts with these words.
  EXPECT_EQ(spice2g.rfind(".OPTIONS ACCT LIST OPTS", 0), 0u);
  for (const std::string* s : {&spice2g, &pspice, &spice3}) EXPECT_NE(s->find(" RELTOL="), std::string::npos);
  EXPECT_EQ(spice2g.find("DIGFREQ"), std::string::npos);
  EXPECT_NE(pspice.find("DIGFREQ"), std::string::npos);
  EXPECT_EQ(pspice.find(" TEMP="), std::string::npos);
  EXPECT_NE(spice3.find(" TEMP="), std::string::npos);
  EXPECT_EQ(spice2g.find("METHOD"), std::string::npos);
  EXPECT_EQ(pspice.find("METHOD"), std::string::npos);
  EXPECT_NE(spice3.find(" METHOD=TRAP"), std::string::npos);
  for (const std::string* s : {&spice2g, &pspice, &spice3}) {
    EXPECT_EQ(s->find("DEFAD"), std::string::npos);  // left out while 0
    EXPECT_EQ(s->find("SEED"), std::string::npos);   // no dialect has it
  }
}

TEST_F(SpiceExportServicesTest, OptionsValueTextIsKeptWhileItStillMeansTheValue) {
  const int row = FindOptionRow("RELTOL");
  ASSERT_GE(row, 0);
  OptionsGlobals().texts[static_cast<std::size_t>(row)] = "1m";
  ApplyGlobalSettings();
  EXPECT_NE(BuildOptionsStatement(19602, false, true).find(" RELTOL=1m"), std::string::npos);
  // The kept text still reads 1m, which is 0.001, so it no longer matches and the number itself is
  // written.
  OptionsGlobals().values.RELTOL = 0.002;  // no longer what the text says
  EXPECT_NE(BuildOptionsStatement(19602, false, true).find(" RELTOL=0.002"), std::string::npos);
}

TEST_F(SpiceExportServicesTest, WrappedOptionsStayWithinTheWidth) {
  const std::string text = BuildOptionsStatement(19605, true, true);
  std::size_t start = 0;
  int lines = 0;
  // The last line may lack a line break. Its end is then the end of the text, start moves past
  // that, and both halves of the condition fail.
  for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos || start < text.size(); ++lines) {
    if (end == std::string::npos) end = text.size();
    EXPECT_LE(end - start, 80u) << text.substr(start, end - start);
    start = end + 2;
  }
  EXPECT_GT(lines, 2);
  EXPECT_NE(text.find("\r\n+"), std::string::npos);
  EXPECT_NE(text.find("METHOD"), std::string::npos);
}

TEST_F(SpiceExportServicesTest, ModelParameterTextInTheDialectsForm) {
  struct Case {
    int dialect;
    std::string text, expected;
  };
  // Dialects 19602 and 19603 put the parameters in parentheses, 19601 turns them to upper case,
  // and 19604 keeps them as they are. The closing parenthesis goes before a comment or the final
  // newline, since after the semicolon it would be part of the comment. Empty text stays empty and
  // does not become a pair of parentheses.
  const std::vector<Case> cases = {
      {19602, "IS=1e-14 BF=100", "(IS=1e-14 BF=100)"},
      {19603, "IS=1e-14 BF=100", "(IS=1e-14 BF=100)"},
      {19601, "IS=1e-14 BF=100", "IS=1E-14 BF=100"},
      {19604, "IS=1e-14 BF=100", "IS=1e-14 BF=100"},
      {19602, "IS=1e-14 ; leakage\n", "(IS=1e-14) ; leakage\n"},
      {19602, "IS=1e-14\n+ BF=100\n", "(IS=1e-14\n+ BF=100)\n"},
      {19602, "", ""},
  };
  for (const Case& c : cases) {
    ModelEntry row;
    row.exportText = c.text;
    std::string out;
    AppendModelParameterText(out, row, c.dialect);
    EXPECT_EQ(out, c.expected) << c.dialect << " " << c.text;
  }
}

TEST_F(SpiceExportServicesTest, LongLinesFoldAtABlankBeforeTheWidth) {
  // 40 names make 152 characters, so a width of 80 forces at least one fold.
  std::string line = "R1";
  for (int i = 0; i < 40; ++i) line += " N" + std::to_string(i);
  line += "\n";
  std::string out;
  WriteFoldedLine(out, line, 80, false);
  std::size_t start = 0;
  int pieces = 0;
  while (start < out.size()) {
    std::size_t end = out.find('\n', start);
    if (end == std::string::npos) end = out.size();
    const std::string piece = out.substr(start, end - start);
    if (!piece.empty()) {
      EXPECT_LT(piece.size(), 80u) << piece;
      if (pieces > 0) {
        EXPECT_EQ(piece.rfind("+ ", 0), 0u) << piece;
      }
      ++pieces;
    }
    start = end + 1;
  }
  EXPECT_GE(pieces, 2);
  // Nothing is lost: the words come back when the marks are taken out.
  std::string joined;
  // Newlines become blanks, so each continuation mark follows a blank and can be told from a plus
  // inside a word.
  for (char c : out) joined += c == '\n' ? ' ' : c;
  std::string words;
  for (std::size_t i = 0; i < joined.size(); ++i)
    if (!(joined[i] == '+' && (i == 0 || joined[i - 1] == ' '))) words += joined[i];
  std::string collapsed;
  for (char c : words)
    if (!(c == ' ' && (collapsed.empty() || collapsed.back() == ' '))) collapsed += c;
  while (!collapsed.empty() && collapsed.back() == ' ') collapsed.pop_back();
  EXPECT_EQ(collapsed, line.substr(0, line.size() - 1));
}

// Folding never splits a word: a name longer than the width stays whole on its line and
// the line folds at the next blank; an expression in braces may fold before an operator
// (its blanks do not count), a name outside braces may hold operator characters.
TEST_F(SpiceExportServicesTest, FoldingKeepsWordsWhole) {
  // The name is 121 characters long and has a minus in the middle, where a fold would be wrong
  // because it stands outside braces.
  const std::string name = "R_" + std::string(60, 'X') + "-" + std::string(58, 'Y');
  std::string out;
  WriteFoldedLine(out, name + " N1 N2 1K\n", 80, false);
  EXPECT_EQ(out.substr(0, name.size()), name) << out;
  ASSERT_GT(out.size(), name.size());
  EXPECT_TRUE(out[name.size()] == ' ' || out[name.size()] == '\n') << out;
  // Nothing after the opening brace is a blank, and the whole runs to nearly 280 characters, so
  // the line can only stay within the width by folding at operators.
  std::string expression = "E1 OUT 0 VALUE={";
  for (int i = 0; i < 30; ++i) expression += "V(N" + std::to_string(i) + ")*2+";
  expression += "1}\n";
  out.clear();
  WriteFoldedLine(out, expression, 80, false);
  std::size_t pieces = 0;
  std::string joined;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line); ++pieces) {
    EXPECT_LE(line.size(), 80u) << line;
    joined += pieces == 0 ? line : line.substr(2);  // "+ " starts a continuation line
  }
  EXPECT_GE(pieces, 2u) << out;
  // Blanks may go where a line folds at one; every other character comes back in order.
  const auto noBlanks = [](std::string t) {
    t.erase(std::remove(t.begin(), t.end(), ' '), t.end());
    return t;
  };
  // getline drops the final newline, so it is put back before comparing.
  EXPECT_EQ(noBlanks(joined + "\n"), noBlanks(expression)) << out;
}

TEST_F(SpiceExportServicesTest, FoldingStopsAtAComment) {
  // A folded comment goes on with an asterisk, not a plus, so that its second line is a comment as
  // well.
  const std::string comment = "* " + std::string(100, 'x') + " " + std::string(20, 'y') + "\n";
  std::string out;
  WriteFoldedLine(out, comment, 80, false);
  EXPECT_NE(out.find("\n* "), std::string::npos);
  // The 131 characters stay on one line: a fold inside the trailing comment would turn the rest of
  // it into statement text.
  const std::string tail = "R1 1 2 1K ;" + std::string(120, 'c') + "\n";
  out.clear();
  WriteFoldedLine(out, tail, 80, false);
  EXPECT_EQ(out, tail);
  out.clear();
  // The last argument turns the line to upper case.
  WriteFoldedLine(out, "r1 a b 1k\n", 80, true);
  EXPECT_EQ(out, "R1 A B 1K\n");
}

TEST_F(SpiceExportServicesTest, ElementLinesSortInNaturalOrderAroundFixedLines) {
  SpiceExportSettings& s = SpiceExport();
  s.lastScope = 2;
  for (const char* text : {"title R9\n", "R10 1 2 1\n", "* comment\n", "R2 1 2 1\n", "C1 1 0 1\n", ".MODEL X D\n"})
    NewOutputLine(1).text = text;
  NewOutputLine(2).text = "R1 5 6 1\n";
  SortOutputLines();
  std::vector<std::string> texts;
  for (const OutputLine& l : s.outputLines) texts.push_back(l.text);
  // The title, the comment and the .MODEL line keep their places, and the element lines fill the
  // slots between them in order: C1, R2, R10. Numbers compare by value, so R2 comes before R10. R1
  // was added under 2 and not 1, so it stays behind the others instead of moving ahead of R2.
  const std::vector<std::string> expected = {"title R9\n", "C1 1 0 1\n", "* comment\n", "R2 1 2 1\n",
                                             "R10 1 2 1\n", ".MODEL X D\n", "R1 5 6 1\n"};
  EXPECT_EQ(texts, expected);
}

TEST_F(SpiceExportServicesTest, AnalysisTitleOfTheChosenAnalyses) {
  EXPECT_STREQ(ExportAnalysisTitle(2, false), "AC Analysis");
  EXPECT_STREQ(ExportAnalysisTitle(1, false), "Transient Analysis");
  EXPECT_STREQ(ExportAnalysisTitle(6, false), "Multiple Analysis");
  EXPECT_STREQ(ExportAnalysisTitle(0, false), "Multiple Analysis");
  // With the flag set the title is an empty string and not a null pointer, which this check would
  // reject.
  EXPECT_STREQ(ExportAnalysisTitle(2, true), "");
}

}  // namespace
}  // namespace qv
