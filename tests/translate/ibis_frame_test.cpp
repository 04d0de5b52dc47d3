// The reader's frame: line layout, keyword recognition and its context remaps, keyword
// groups by file type, the comment character, [End], and the check log's layout.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/state_registry.h"
#include "tests/translate/ibis_test_support.h"
#include "translate/ibis/ibis_common.h"
#include "translate/ibis/ibis_log.h"
#include "translate/ibis/ibis_parse.h"
#include "translate/ibis/ibis_root.h"

namespace qv::test {
namespace {

using namespace qv::ibis;

struct MessageCase {
  const char* name;
  std::string text;
  std::vector<std::string> entries;  // each occurs exactly once
  const char* fileName = "part.ibs";
};

// Only the listed entries are checked; further messages in the log do not fail a row. The trace
// puts the row's name in front of a failure.
void RunCases(const std::vector<MessageCase>& cases) {
  for (const MessageCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string log = IbisCheckLogOfText(c.text, c.fileName);
    for (const std::string& entry : c.entries) EXPECT_EQ(CountLines(log, entry), 1) << entry << "\nin\n" << log;
  }
}

TEST(IbisFrame, MessagesOfTheLineLoopAndTheKeywordLookUp) {
  // With its '|' this line has 86 characters: comments are measured for length as well.
  const std::string longComment = "|" + std::string(85, 'x') + "\n";
  RunCases({
      {"line over 80 characters", Ibs(longComment), {LogEntry('E', 4, "Exceeds 80 chararacters.")}},
      {"a 1000-character data line", Ibs("[Notes] n\n" + std::string(1000, 'a') + "\n"),
       {LogEntry('E', 5, "Exceeds 80 chararacters.")}},
      {"first tab", Ibs("[Notes]\ta\n[Date]\tb\n"), {LogEntry('W', 4, "IBIS files should not contain tab characters.")}},
      {"keyword not in column 1", Ibs(" [Date] today\n"), {LogEntry('E', 4, "Keywords Must Begin In Column 1.")}},
      {"line after [End]", Ibs("") + "text\n", {LogEntry('E', 5, "Non-comment line exists after 'End' keyword.")}},
      {"no [End]", "[IBIS Ver] 3.2\n[File Name] part.ibs\n[File Rev] 1\n",
       {LogEntry('E', 0, "Required keyword 'End' not found.")}},
      {"comment character without _char", Ibs("[Comment Char] ab\n"),
       {LogEntry('E', 4, "Invalid Comment Character Definition.")}},
      {"comment character a letter", Ibs("[Comment Char] a_char\n"),
       {LogEntry('E', 4, "Invalid Comment Character 'a'.")}},
      {"text after the comment character", Ibs("[Comment Char] #_char more\n"),
       {LogEntry('E', 4, "Too Many Line Items For Keyword COMMENT_CHAR.")}},
      {"missing ]", Ibs("[Date today\n"), {LogEntry('E', 4, "Keyword Missing Ending Bracket (']').")}},
      {"empty keyword", Ibs("[]\n"), {LogEntry('E', 4, "Invalid Keyword.")}},
      {"keyword of 78 characters", Ibs("[" + std::string(78, 'K') + "]\n"), {LogEntry('E', 4, "Invalid Keyword.")}},
      {"unknown keyword and its data", Ibs("[Foo Bar] x\nabc\n"),
       {LogEntry('E', 4, "Invalid Keyword: Foo_Bar"), LogEntry('E', 5, "Data for unknown keyword.\nabc")}},
      {"two blanks in a keyword", Ibs("[Pin  Mapping]\n"), {LogEntry('E', 4, "Invalid Keyword: Pin__Mapping")}},
      {"second [IBIS Ver] right after the header",
       Ibs("[IBIS Ver] 3.2\n"),
       {LogEntry('E', 4, "Duplicate IBIS_Ver keyword"), LogEntry('E', 4, "Duplicate IBIS_Ver keyword.")}},
      {"board keyword in a component file", Ibs("[Begin Board Description] b\n"),
       {LogEntry('E', 4, "Illegal keyword for a '.ibs' file.")}},
      {"text after [End]", "[IBIS Ver] 3.2\n[File Name] part.ibs\n[File Rev] 1\n[End] now\n",
       {LogEntry('E', 4, "Extraneous data on End keyword line.")}},
      {"switch group left open",
       Ibs("[Component] C\n[Series Switch Groups]\nOn g1 g2\n[Model] m\n"),
       {LogEntry('E', 7, "Previous keyword not terminated properly. Possibly missing a \"/\"\n")}},
      {"a 2.x file knows no [Series Pin Mapping]", Ibs2("[Series Pin Mapping] pin_2 model_name\n1 2 m\n"),
       {LogEntry('E', 4, "Invalid Keyword: Series_Pin_Mapping"), LogEntry('E', 5, "Data for unknown keyword.\n1 2 m")}},
      {"3.3 is no version", Ibs("[Date] d\n").replace(11, 3, "3.3"), {LogEntry('E', 1, "Illegal IBIS_Version '3.3'.")}},
  });
}

TEST(IbisFrame, LinesThatAreNoFindings) {
  // A line of exactly 80 characters, a second tab line, a bracket inside free text.
  const std::string text = Ibs("|" + std::string(79, 'x') + "\n[Notes]\ta\n\t b\n  [Pin] is text here\n");
  const std::string log = IbisCheckLogOfText(text);
  EXPECT_EQ(log.find("Exceeds"), std::string::npos) << log;
  EXPECT_EQ(CountLines(log, LogEntry('W', 5, "IBIS files should not contain tab characters.")), 1) << log;
  // The indented bracket below [Notes] draws no message, while " [Date] today" straight after the
  // header does.
  EXPECT_EQ(log.find("Column 1"), std::string::npos) << log;
  EXPECT_EQ(log.find("WARNING (line    6)"), std::string::npos) << log;
}

TEST(IbisFrame, CommentCharacterSwitches) {
  // After #_char the '|' is text and '#' starts a comment; a_char is refused.
  const std::string log = IbisCheckLogOfText(Ibs("[Comment Char] #_char\n# a comment\n| not one\n"));
  // Once '#' is the comment character, the '|' line is ordinary data; no keyword group is open to
  // take it, so it is an orphan.
  EXPECT_EQ(CountLines(log, LogEntry('E', 6, "Orphan Data Line.")), 1) << log;
  EXPECT_EQ(log.find("line    5"), std::string::npos) << log;
  const std::string refused = IbisCheckLogOfText(Ibs("[comment char] a_char\n| still a comment\n"));
  EXPECT_EQ(refused.find("line    5"), std::string::npos) << refused;
}

// One keyword can belong to several groups, and the group that is open decides where its value
// goes. [Manufacturer] appears twice and must land once in the package model and once in the
// component, without one overwriting the other.
TEST(IbisFrame, ContextRemapsOfTheKeywordLookUp) {
  IbisCheckLogOfText(Ibs("[Define Package Model] P\n[Manufacturer] PkgMaker\n[Component] C\n[Manufacturer] ChipMaker\n"
                         "[Submodel] s\nSubmodel_type Bus_hold\n[Pulldown]\n0 0 0 0\n1 1 1 1\n"));
  IBIS* root = IBIS_GetCurrent();
  ASSERT_NE(root, nullptr);
  ASSERT_TRUE(root->packageModels && root->components && root->submodels);
  EXPECT_EQ(root->packageModels->manufacturer, "PkgMaker");
  EXPECT_EQ(root->components->manufacturer, "ChipMaker");
  ASSERT_TRUE(root->submodels->pulldown);
  EXPECT_EQ(root->submodels->pulldown->count, 2);
  // [Pulldown] also exists under [Model]; with a submodel open, its two rows go there and no model
  // is created.
  EXPECT_FALSE(root->models);
}

// The two texts differ by the unknown keyword alone. With it, the component is left without its
// closing checks and the missing manufacturer goes unreported; without it, [Model] closes the
// component and the error appears.
TEST(IbisFrame, UnknownKeywordLeavesTheGroupOpenWithoutItsChecks) {
  const std::string log = IbisCheckLogOfText(Ibs("[Component] C\n[Frobnicate]\n[Model] m\n"));
  EXPECT_EQ(log.find("Required keyword 'Manufacturer'"), std::string::npos) << log;
  const std::string closed = IbisCheckLogOfText(Ibs("[Component] C\n[Model] m\n"));
  EXPECT_EQ(CountLines(closed, LogEntry('E', 0, "Required keyword 'Manufacturer' not defined for Component 'C'.")), 1)
      << closed;
}

TEST(IbisFrame, GroupsIllegalInPackageAndBoardFiles) {
  IbisFolder folder;
  const std::string head = "[IBIS Ver] 3.2\n[File Name] part.pkg\n[File Rev] 1\n";
  const std::string pkg = IbisParseLog(folder.Write("part.pkg", head + "[Component] C\n[End]\n"), kIbisFilePkg);
  EXPECT_EQ(CountLines(pkg, LogEntry('E', 4, "Illegal keyword for a '.pkg' file.")), 1) << pkg;
  const std::string ebd = IbisParseLog(folder.Write("part.ebd", head + "[Model] m\n[End]\n"), kIbisFileEbd);
  EXPECT_EQ(CountLines(ebd, LogEntry('E', 4, "Illegal keyword for a '.ebd' file.")), 1) << ebd;
}

TEST(IbisFrame, VersionPreScan) {
  IbisFolder folder;
  struct Case {
    const char* text;
    int version;
    unsigned long lines;
  };
  const Case cases[] = {
      {"| comment\n\n[IBIS Ver] 3.2\n", 3, 3},
      {"[ibis_ver]   2.1\n", 2, 1},
      {"[IBIS Ver] 1.1\n", 1, 1},
      {"[IBIS Ver] 4.2\n", 0, 1},
      {"[Comment Char] #_char\n[IBIS Ver] 3.2\n", 0, 1},
      {"no keyword at all\n", 0, 1},
  };
  for (const Case& c : cases) {
    ResetAllState();
    unsigned long lines = 0;
    EXPECT_EQ(CMN_GetIbisVersion(folder.Write("v.ibs", c.text).string(), lines, kIbisFileIbs), c.version) << c.text;
    EXPECT_EQ(lines, c.lines) << c.text;
  }
}

TEST(IbisFrame, CheckLogLayout) {
  ResetAllState();
  char* buffer = nullptr;
  std::size_t size = 0;
  std::FILE* log = open_memstream(&buffer, &size);
  IBIS_SetLogFile(log);
  // No file is read here, so the line number that the AtLine routines print is set by hand.
  IbisParser().lineNumber = 7;
  // The lengths probe the wrapping at 80 columns. The error prefix with a line number takes 20, so
  // 65 more make 85 and the text moves to its own line, indented by four. The warning prefix takes
  // 22, and 59 more make 81. A text of 76 would fill 80 with the indent and stays behind its
  // prefix. Without a line number, 8 and 65 make 73 and fit.
  const std::string text65(65, 'e'), text76(76, 'f'), text59(59, 'w');
  IBIS_ErrorAtLine("%s", text65.c_str());
  IBIS_ErrorAtLine("%s", text76.c_str());
  IBIS_WarningAtLine("%s", text59.c_str());
  IBIS_Error("%s", text65.c_str());
  IBIS_Bug("%s", text76.c_str());
  // From here on warnings are neither written nor counted, so the summary shows the one given
  // before.
  IBIS_SuppressWarnings(1);
  IBIS_Warning("hidden");
  IBIS_Summary();
  IBIS_SetLogFile(nullptr);
  std::fclose(log);
  const std::string written(buffer, size);
  std::free(buffer);
  EXPECT_EQ(written, "ERROR (line    7) -\n    " + text65 + "\nERROR (line    7) - " + text76 + "\nWARNING (line    7) -\n    " +
                         text59 + "\nERROR - " + text65 + "\nPROGRAM BUG - " + text76 +
                         "\n\nBugs    : 1\nErrors  : 3\nWarnings: 1\n\nFile Failed\n");
}

TEST(IbisFrame, LogIsBoundedButCountsEverything) {
  // 1 000 rows of one pin name: each row draws an error for every earlier row, 499 500
  // in all; the log keeps its first 100 000 messages and counts the rest.
  std::string rows;
  // Row n draws n - 1 errors, so the sum is 1000 * 999 / 2 = 499500.
  for (int i = 0; i < 1000; ++i) rows += "7 S POWER\n";
  // Manufacturer and package are complete because the error count is compared exactly, and a
  // missing one would add to it.
  const std::string log = IbisCheckLogOfText(Ibs("[Component] C\n[Manufacturer] M\n[Package]\nR_pkg 1 1 1\nL_pkg 1n 1n 1n\n"
                                                 "C_pkg 1p 1p 1p\n[Pin] signal_name model_name\n" + rows));
  EXPECT_EQ(IbisLog().errors, 499500ul);
  EXPECT_NE(log.find("Not written: "), std::string::npos);
  // The bound is 8 MiB, about 83 bytes for each of the 100 000 messages that are kept.
  EXPECT_LT(log.size(), 8u << 20);
}

}  // namespace
}  // namespace qv::test
