// The command line: file-name tokens, switches taken exactly, batch lists, case.
#include <gtest/gtest.h>

#include <fstream>

#include "app/command_line.h"
#include "app/spice_text_file.h"
#include "circuit/cir_doc.h"
#include "core/state_registry.h"
#include "netlist/reader/netlist_source.h"
#include "tests/support/temp_home.h"

namespace qv {
namespace {

// One command line, the file name expected from it, and the text expected to remain once that name
// is cut out.
struct FileNameCase {
  const char* line;
  const char* name;
  const char* left;
};

// The blanks on both sides of a name stay: two before circuit.ckt and one after it leave three
// before /T. A quoted name loses its quotes, and an unclosed quote runs to the end of the line. A
// leading slash alone does not make a switch, since /home/user/a.ckt is taken as a name, while a
// line of switches gives an empty name and stays as it was.
TEST(CommandLine, FileNameTokens) {
  const FileNameCase cases[] = {
      {"  circuit.ckt /T", "circuit.ckt", "   /T"},
      {"/T circuit.ckt", "circuit.ckt", "/T "},
      {"\"my circuit.ckt\" /A", "my circuit.ckt", " /A"},
      {"\"unclosed name", "unclosed name", ""},
      {"/home/user/a.ckt /T", "/home/user/a.ckt", " /T"},
      {"/T /D", "", "/T /D"},
  };
  for (const FileNameCase& c : cases) {
    // A fresh copy for each case, because the call cuts the name out of the string it is given.
    std::string line = c.line;
    EXPECT_EQ(TakeNextFileName(line), c.name) << c.line;
    EXPECT_EQ(line, c.left) << c.line;
  }
}

TEST(CommandLine, SwitchIsTakenOnlyWhenItsWholeToken) {
  std::string line = "/PROBES /P";
  EXPECT_EQ(TakeSwitch(line, "/PROBE"), -1);  // glued to a longer word: not given
  EXPECT_EQ(line, "/PROBES /P");
  EXPECT_TRUE(HasUnknownSwitch(line));
  line = "/PC /PROBE";
  EXPECT_EQ(TakeSwitch(line, "/P"), -1);
  // The result is the index where the switch began, here 4, just after "/PC "; -1 means not found,
  // and the line is then unchanged.
  EXPECT_EQ(TakeSwitch(line, "/PROBE"), 4);
  EXPECT_EQ(line, "/PC ");
}

TEST(CommandLine, AnalysisSwitchesAreCaseInsensitiveAndTheLastWins) {
  StartupCommandLine c = ParseStartupCommandLine("Examples/RC.ckt /t /d");
  EXPECT_EQ(c.fileName, "Examples/RC.ckt");  // the name keeps its case
  // /t would choose the transient, but /d comes later and replaces it.
  EXPECT_EQ(c.startupAnalysis, 2);
  EXPECT_FALSE(HasUnknownSwitch(c.rest));
  c = ParseStartupCommandLine("rc.ckt /A /DEBUG");
  EXPECT_EQ(c.startupAnalysis, 1);
  EXPECT_TRUE(c.verboseLog);
  c = ParseStartupCommandLine("rc.ckt /X");
  EXPECT_TRUE(HasUnknownSwitch(c.rest));
  c = ParseStartupCommandLine("one.ckt Two.ckt");
  EXPECT_EQ(c.fileName, "one.ckt");
  // Only the first name is taken; a second one stays in the rest, without the blank that separated
  // them.
  EXPECT_EQ(c.rest, "Two.ckt");
  // The calculations are switches of their own, not /T or /S with letters after them.
  c = ParseStartupCommandLine("amp.ckt /tf");
  EXPECT_EQ(c.startupAnalysis, kStartupTransferFunction);
  EXPECT_FALSE(HasUnknownSwitch(c.rest));
  // Both switches must be consumed: /SENS wins as the later one, and no /T may remain to count as
  // unknown.
  c = ParseStartupCommandLine("amp.ckt /T /SENS");
  EXPECT_EQ(c.startupAnalysis, kStartupSensitivity);
  EXPECT_FALSE(HasUnknownSwitch(c.rest));
}

// A leading @ makes the name a batch list and is not part of the path. /P sets both print flags,
// and batchMode is 1 with /R, 2 with /S and 8 when neither is given. The startup analysis stays at
// -1, its value when none is chosen.
TEST(CommandLine, BatchListTakesItsOwnSwitches) {
  StartupCommandLine c = ParseStartupCommandLine("@runs.bat /PROBE /P /R");
  EXPECT_EQ(c.batchListPath, "runs.bat");
  EXPECT_TRUE(c.probe);
  EXPECT_TRUE(c.printCircuit && c.printAnalysis);
  EXPECT_EQ(c.batchMode, 1);
  EXPECT_EQ(c.startupAnalysis, -1);
  EXPECT_EQ(ParseStartupCommandLine("@runs.bat").batchMode, 8);
  EXPECT_EQ(ParseStartupCommandLine("@runs.bat /S").batchMode, 2);
}

TEST(SpiceTextFile, TextAndDialectTrailerAreRead) {
  ResetAllState();
  test::TempHome home;
  const std::string path = home.path().string() + "/Divider.ckt";
  // The unnamed stream closes at the end of this statement, so the file is complete before it is
  // loaded. Binary mode keeps the CR LF pairs exactly as written.
  std::ofstream(path, std::ios::binary) << "divider\r\nR1 1 0 1K\r\n;$SpiceType=SPICE3\r\n";
  CTxtDoc doc;
  ASSERT_EQ(LoadSpiceTextFile(doc, path), kMsgOk);
  EXPECT_EQ(doc.PageText(doc.FindTextPage())->Text(), "divider\r\nR1 1 0 1K\r\n");
  EXPECT_EQ(doc.spiceDialect, kDialectSpice3);
  EXPECT_EQ(doc.PathName(), path);
  CTxtDoc missing;
  EXPECT_NE(LoadSpiceTextFile(missing, home.path().string() + "/none.ckt"), kMsgOk);
}

// The file's bytes stay as they are (blanks, tabs and other bytes included); only lone CR
// or LF characters become CR LF. The ";$" trailer lines at the end are cut off, the
// dialect line naming the dialect; a line that does not start with ";$" ends the trailer.
struct LoadedTextCase {
  std::string bytes;
  std::string text;
  // kDialectNotDetected when no trailer line names a known dialect.
  int dialect;
};

// In "\r\r\n" the first CR is a lone one, so the text has two line ends, not one or three. A blank
// after the dialect name is tolerated, but one before ";$" makes the line ordinary text. An
// unknown dialect name does not displace SPICE3 from the line above it, and the key in lower case
// is neither recognized nor cut off.
TEST(SpiceTextFile, LineEndsBlanksAndDialectLines) {
  const LoadedTextCase cases[] = {
      {"", "", kDialectNotDetected},
      {"\n", "\r\n", kDialectNotDetected},
      {"\r", "\r\n", kDialectNotDetected},
      {"\r\r\n", "\r\n\r\n", kDialectNotDetected},
      {"a\nb\n", "a\r\nb\r\n", kDialectNotDetected},
      {"a\r\nb", "a\r\nb", kDialectNotDetected},
      {"a\rb\r", "a\r\nb\r\n", kDialectNotDetected},
      {"a\n\n\nb\n\n", "a\r\n\r\n\r\nb\r\n\r\n", kDialectNotDetected},
      {"a  \n  b \r\n \n", "a  \r\n  b \r\n \r\n", kDialectNotDetected},
      {"a\tb\t\n", "a\tb\t\r\n", kDialectNotDetected},
      {"x\xFEy \xFE  \n", "x\xFEy \xFE  \r\n", kDialectNotDetected},
      {"t\n;$SpiceType=SPICE3 \n", "t\r\n", kDialectSpice3},
      {"t\n ;$SpiceType=SPICE3\n", "t\r\n ;$SpiceType=SPICE3\r\n", kDialectNotDetected},
      {";$SpiceType=SPICE3\r;$SpiceType=nothing", "", kDialectSpice3},
      {"t\r\n;$spicetype=SPICE3\r\n", "t\r\n;$spicetype=SPICE3\r\n", kDialectNotDetected},
  };
  ResetAllState();
  test::TempHome home;
  const std::string path = home.path().string() + "/lines.cir";
  for (const LoadedTextCase& c : cases) {
    // Opening the same path again truncates it, so no bytes of a longer earlier case remain.
    std::ofstream(path, std::ios::binary) << c.bytes;
    // A new document for each case keeps the dialect found in one from showing up in the next.
    CTxtDoc doc;
    ASSERT_EQ(LoadSpiceTextFile(doc, path), kMsgOk) << c.bytes;
    EXPECT_EQ(doc.PageText(doc.FindTextPage())->Text(), c.text) << c.bytes;
    EXPECT_EQ(doc.spiceDialect, c.dialect) << c.bytes;
  }
}

// A text far larger than any read block arrives whole, line for line.
TEST(SpiceTextFile, LargeTextArrivesWhole) {
  ResetAllState();
  test::TempHome home;
  const std::string path = home.path().string() + "/large.cir";
  std::string bytes, expected;
  for (int i = 0; i < 100000; ++i) {
    const std::string line = "R" + std::to_string(i) + " " + std::to_string(i) + " 0 1K";
    // Even lines end in LF and odd ones in CR LF, so both kinds occur throughout some 1.8 MB, and
    // a pair split between two reads would show up as an extra line end.
    bytes += line + (i % 2 ? "\r\n" : "\n");
    expected += line + "\r\n";
  }
  std::ofstream(path, std::ios::binary) << bytes;
  CTxtDoc doc;
  ASSERT_EQ(LoadSpiceTextFile(doc, path), kMsgOk);
  EXPECT_EQ(doc.PageText(doc.FindTextPage())->Text(), expected);
}

}  // namespace
}  // namespace qv
