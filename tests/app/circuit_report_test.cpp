// The circuit report a compile for a run writes into the Info page: where the circuit and
// each instance were found, each scope's definitions and models with whether they were
// used, the part counts per electrical type and the files used, once each.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "app/run_entry.h"
#include "app/spice_text_file.h"
#include "netlist/circuit_report.h"
#include "tests/app/macro_schematic_fixture.h"

namespace qv {
namespace {

// The lines of a text, without their CR LF.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(text.substr(start, end - start));
  return lines;
}

class CircuitReportTest : public test::MacroSchematicTest {};

TEST_F(CircuitReportTest, ScopesDefinitionsModelsCountsAndFiles) {
  auto* document = new CTxtDoc;
  const std::string path = (home.path() / "report.ckt").string();
  std::ofstream(path, std::ios::binary)
      << "report test\n.PARAM RA=1k RB=2k\n.FUNC SUMF(A,B) {A+B}\nV1 1 0 DC 1\nR1 1 2 {RA}\nX1 2 0 HALF\n"
         ".MODEL DMOD D (IS=1E-14)\n.MODEL DSPARE D\nD1 2 0 DMOD\n"
         ".SUBCKT HALF A B PARAMS: R=1k\nR1 A B {R}\n.ENDS\n.TRAN 1U 2U\n.END\n";
  ASSERT_EQ(LoadSpiceTextFile(*document, path), kMsgOk);
  ASSERT_EQ(RunAnalysis(*document, 0, false), kMsgOk) << Messages();
  const std::string report = document->PageText(document->FindInfoPage())->Text();
  EXPECT_EQ(document->infoReportLength, report.size());
  const std::vector<std::string> expected = {
      "*** Warning any changes made to this page will be overwritten when an analysis is entered.",
      "",
      "Main found in '" + path + "'",
      "    .param 'RA' '1K' found in '" + path + "' on page 'Text' 'Used'",
      "    .param 'RB' '2K' found in '" + path + "' on page 'Text' 'Not Used'",
      "    .func 'SUMF(A,B)' '{A+B}' found in '" + path + "' on page 'Text' 'Not Used'",
      "    .model 'DMOD' 'D' found in '" + path + "' on page 'Text' 'Used'",
      "    .model 'DSPARE' 'D' found in '" + path + "' on page 'Text' 'Not Used'",
      "",
      "Part 'X1' called from 'report' calls SubCkt 'HALF' found in '" + path + "' on page 'Text'",
      "    Passed Value 'R' '1K' on page 'Text' 'Used'",
      "",
      "Components:",
      "    Resistor = 2",
      "    Diode = 1",
      "    VSpice = 1",
      "    Subckt = 1",
      "",
      "Files Used:",
      "    " + path,
  };
  std::vector<std::string> lines = Lines(report);
  // Row 0 names the global include file, wherever the program folder is.
  ASSERT_GE(lines.size(), 3u) << report;
  EXPECT_NE(lines[2].find("QVLT.INC' included"), std::string::npos) << lines[2];
  lines.erase(lines.begin() + 1, lines.begin() + 3);
  EXPECT_EQ(lines, expected) << report;
  EndAnalysis(*document, false);
  delete document;
}

// Two instances of one macro list the file once; a second spelling of its case too.
TEST_F(CircuitReportTest, MacroInstancesAndTheirFileListedOnce) {
  WriteDivider("DIV.MAC", "RTOP=1K, RBOT=1K");
  test::SchematicWriter w(top);
  PlaceCall(w, *twoPin, "X1", "DIV");
  w.Part(*twoPin, "X2", 4, 0, "div");
  w.Part(*ground, "G7", 8, 0);
  ASSERT_EQ(Compile(), kMsgOk) << Messages();
  const std::string report = top.PageText(top.FindInfoPage())->Text();
  const std::string macro = (home.path() / "DIV.MAC").string();
  EXPECT_NE(report.find("Part 'X1' called from 'top' calls Macro 'DIV' found in '" + macro + "'\r\n"
                        "    Passed Value 'RTOP' '1K' 'Used'\r\n"),
            std::string::npos)
      << report;
  EXPECT_NE(report.find("Part 'X2' called from 'top' calls Macro 'DIV'"), std::string::npos) << report;
  EXPECT_NE(report.find("    Resistor = 5\r\n    Macro = 2\r\n    VSpice = 1\r\n"), std::string::npos) << report;
  const std::size_t files = report.find("Files Used:\r\n");
  ASSERT_NE(files, std::string::npos);
  EXPECT_EQ(report.substr(files), "Files Used:\r\n    " + top.PathName() + "\r\n    " + macro + "\r\n");
}

TEST(UniqueTexts, EachTextOnceWithoutCase) {
  UniqueTextList list;
  EXPECT_EQ(list.Add("a.lib"), 1);
  EXPECT_EQ(list.Add("A.LIB"), 0);
  EXPECT_EQ(list.Add(""), 0);
  EXPECT_EQ(list.Add("b.lib"), 1);
  EXPECT_EQ(list.Add("a.lib"), 0);
  EXPECT_EQ(list.Texts(), (std::vector<std::string>{"a.lib", "b.lib"}));
}

}  // namespace
}  // namespace qv
