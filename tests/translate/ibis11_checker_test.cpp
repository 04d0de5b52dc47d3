// The checker of IBIS 1.0/1.1 files: its frame, header keywords, numbers, [Model] and
// [Component] checks, each message drawn by a small file of its own.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>

#include "core/state_registry.h"
#include "tests/translate/ibis_test_support.h"
#include "translate/ibis/ibis11_checker.h"
#include "translate/ibis/ibis_log.h"
#include "tests/support/file_bytes.h"

namespace qv::test {
namespace {

using namespace qv::ibis;

// The layouts of this checker's messages: errors with a line number go on a second line,
// indented by six blanks, when their text is 60 to 72 characters long; warnings when it
// is 70 to 73 characters long; errors without a line number never.
std::string E1(int line, const std::string& text) {
  char head[32];
  std::snprintf(head, sizeof head, "ERROR (line %4d) -", line);
  const std::size_t n = text.size();
  return std::string(head) + (n >= 60 && n <= 72 ? "\n      " : " ") + text;
}
// For faults that belong to no single line: a keyword found missing at the end of the file or of a
// block, or a file that cannot be opened.
std::string E0(const std::string& text) { return "ERROR - " + text; }
// Warnings carry no line number, even when one line caused them.
std::string W0(const std::string& text) {
  const std::size_t n = text.size();
  return std::string("WARNING -") + (n >= 70 && n <= 73 ? "\n      " : " ") + text;
}
// These entries are counted under Bugs in the summary, not under Errors, yet they make the file
// fail.
std::string B0(const std::string& text) { return "PROGRAM BUG - " + text; }

// Runs the checker itself (not through the check-log opener) on a path; the log text.
std::string WithLog(const std::function<void()>& run, bool showWarnings = true) {
  // The checker keeps its counts and its line number in shared state. Without this reset a second
  // run in the same test would add to the first run's totals. The warnings switch is set after it
  // so that the reset cannot undo the choice.
  ResetAllState();
  IBIS_SetShowWarnings(showWarnings ? 1 : 0);
  // The log gets a folder of its own, apart from the one that holds the checked file. It has to
  // live until the bytes are read in the return statement.
  IbisFolder folder;
  const std::filesystem::path log = folder.path() / "check.log";
  std::FILE* stream = std::fopen(log.c_str(), "w");
  IBIS_SetLogFile(stream);
  run();
  // The stream is taken away from the logger before it is closed, so nothing can write to a closed
  // stream. Closing it before reading flushes the buffered text to disk; otherwise the log could
  // come back cut short.
  IBIS_SetLogFile(nullptr);
  std::fclose(stream);
  return test::ReadBytes(log);
}

// The file name matters to the result, because the checker compares it with the [File Name] line.
// A test that passes another name has to write a matching header or expect the mismatch message.
std::string Check11(const std::string& text, const std::string& name = "part.ibs", bool showWarnings = true) {
  IbisFolder folder;
  const std::filesystem::path file = folder.Write(name, text);
  return WithLog([&] { CHK11_CheckFile(file.string()); }, showWarnings);
}

// A 1.1 file: three header lines, the body from line 4, [End].
std::string V11(const std::string& body) { return "[IBIS Ver] 1.1\n[File Name] part.ibs\n[File Rev] 1\n" + body + "[End]\n"; }

// A component using model out1 (8 lines) and a model out1 (7 lines) with nothing wrong.
const std::string kComponent =
    "[Component] C1\n[Manufacturer] M\n[Package]\nR_pkg 1 NA NA\nL_pkg 1n NA NA\nC_pkg 1p NA NA\n"
    "[Pin] signal_name model_name\n1 A out1\n";
const std::string kModel =
    "[Model] out1\nModel_type Output\nC_comp 5p 4p 6p\n[Ramp]\ndV/dt_r 1/1n 1/2n 1/0.5n\n"
    "dV/dt_f 1/1n 1/2n 1/0.5n\n[Voltage Range] 5 4.5 5.5\n";
// The model's head (3 lines) without its keywords.
const std::string kModelHead = "[Model] out1\nModel_type Output\nC_comp 5p 4p 6p\n";
// The voltage range stands first here, so a test that writes its own can cut this text at [Ramp]
// and keep just the three ramp lines.
const std::string kModelTail =
    "[Voltage Range] 5 4.5 5.5\n[Ramp]\ndV/dt_r 1/1n 1/2n 1/0.5n\ndV/dt_f 1/1n 1/2n 1/0.5n\n";

int Count(const std::string& log, const std::string& entry) { return CountLines(log, entry); }

// One small file and the log entries it must draw. The fileName default fits the header that V11
// writes.
struct Case11 {
  const char* name;
  std::string text;
  std::vector<std::string> entries;
  const char* fileName = "part.ibs";
};

void Run11(const std::vector<Case11>& cases) {
  for (const Case11& c : cases) {
    // Adds the case's name to a failure message, since all the cases share the same two checks.
    SCOPED_TRACE(c.name);
    const std::string log = Check11(c.text, c.fileName);
    // Each entry has to appear exactly once, so a message repeated in the second pass is caught.
    // Messages that are not listed go unnoticed: a case does not prove that nothing else was
    // reported. The whole log is printed on failure to show them.
    for (const std::string& entry : c.entries) EXPECT_EQ(Count(log, entry), 1) << entry << "\nin\n" << log;
    EXPECT_NE(log.find("\nFile Failed: "), std::string::npos) << log;
  }
}

TEST(Ibis11Checker, CleanFilePasses) {
  IbisFolder folder;
  // Covers what a correct file may contain besides the plain parts: a comment line ahead of [IBIS
  // Ver], text that continues below [Source] and [Disclaimer], and pins whose model is the
  // reserved word POWER, gnd or NC, in either case, with no [Model] of that name.
  const std::filesystem::path file =
      folder.Write("part.ibs", "|comment\n" + V11("[Date] today\n[Source] a source\nmore source\n[Notes] n\n[Disclaimer] d\nmore\n" +
                                                 kComponent + "2 VDD POWER\n3 VSS gnd\n4 X NC\n" + kModel));
  const std::string log = WithLog([&] { CHK11_CheckFile(file.string()); });
  // The log is compared in full, which also fixes the blank lines and shows that the summary has
  // no Warnings or Bugs line when there are none.
  EXPECT_EQ(log, "\nChecking " + file.string() + " for IBIS 1.1 Compatibility...\n\nErrors  : 0\n\nFile Passed: " +
                     file.string() + "\n");
}

TEST(Ibis11Checker, ReachedThroughTheCheckLogOpener) {
  IbisFolder folder;
  const std::filesystem::path file = folder.Write("part.ibs", V11(kComponent + kModel + "stray\n"));
  // The opener puts its banner line first and then lets this checker write its usual log, which is
  // why this text starts differently from that of a direct call.
  const std::string log = IbisCheckLog(file);
  // The data line after the model is reported in the first pass only: in the second the
  // [Model] keyword makes the lines after it skipped.
  EXPECT_EQ(log, "QVIBIS V1.0\n\nChecking " + file.string() + " for IBIS 1.1 Compatibility...\n\n" +
                     E1(19, "Expecting Keyword.  Invalid Line") + "\n\nErrors  : 1\n\nFile Failed: " + file.string() + "\n");
}

TEST(Ibis11Checker, FrameAndHeaderMessages) {
  // One bar and 89 letters make 90 characters. The bar shows that the limit of 80 holds for
  // comment lines too.
  const std::string longLine = "|" + std::string(89, 'x') + "\n";
  Run11({
      {"19 indented keyword", V11(" [Date] d\n" + kComponent + kModel), {E1(4, "Keywords Must Begin In Column 1")}},
      {"20 no file name", "[IBIS Ver] 1.1\n[File Name]\n[File Rev]\n" + kComponent + kModel + "[End]\n",
       {E1(2, "'File Name' Keyword Missing filename"), E1(3, "'File Rev' Keyword Missing revision")}},
      {"21 repeats", V11("[File Name] part.ibs\n[File Rev] 2\n[Date] a\n[Date] b\n[Source] s\n[Source] s\n[Notes] n\n[Notes] n\n" +
                         kComponent + kModel),
       {E1(4, "'File Name' Keyword Already Defined"), E1(5, "'File Rev' Keyword Already Defined"),
        E1(7, "'Date' Keyword Already Defined"), E1(9, "'Source' Keyword Already Defined"),
        E1(11, "'Notes' Keyword Already Defined")}},
      {"23 items on header lines", "[IBIS Ver] 1.1 x\n[File Name] part.ibs y\n[File Rev] 1 2 3\n" + kComponent + kModel + "[End] x\n",
       {E1(1, "Incorrect Number of Line Items (3) For Keyword 'IBIS Ver': Expecting 2"),
        E1(2, "Incorrect Number of Line Items (3) For Keyword 'File Name': Expecting 2"),
        E1(3, "Incorrect Number of Line Items (4) For Keyword 'File Rev': Expecting 2"),
        E1(19, "Incorrect Number of Line Items (2) For Keyword 'End': Expecting 1")}},
      {"24 comment char with more", V11("[Comment Char] #_char x\n" + kComponent + kModel),
       {E1(4, "Too Many Line Items For 'COMMENT CHAR'")}},
      {"25 orphans", V11("[Manufacturer] M\n[Package]\n[Pin] signal_name model_name\n[Voltage Range] 5 5 5\n[Pulldown]\n"
                         "[Pullup]\n[GND_clamp]\n[POWER_clamp]\n[Ramp]\n" + kComponent + kModel),
       {E1(4, "Orphaned Keyword 'MANUFACTURER'.  Needs a 'Component'"), E1(5, "Orphaned Keyword 'PACKAGE'.  Needs a 'Component'"),
        E1(6, "Orphaned Keyword 'PIN'.  Needs a 'Component'"), E1(7, "Orphaned Keyword 'VOLTAGE RANGE'.  Needs a 'Model'"),
        E1(8, "Orphaned Keyword 'PULLDOWN'.  Needs a 'Model'"), E1(9, "Orphaned Keyword 'PULLUP'.  Needs a 'Model'"),
        E1(10, "Orphaned Keyword 'GND_CLAMP'.  Needs a 'Model'"), E1(11, "Orphaned Keyword 'POWER_CLAMP'.  Needs a 'Model'"),
        E1(12, "Orphaned Keyword 'RAMP'.  Needs a 'Model'")}},
      {"27 data among model keywords", V11(kComponent + kModel + "stray\n"), {E1(19, "Expecting Keyword.  Invalid Line")}},
      {"28 long line before [End]", V11(longLine + kComponent + kModel), {E1(4, "Exceeds 80 characters")}},
      {"28 long line after [End]", V11(kComponent + kModel) + longLine, {E1(20, "Exceeds 80 characters")}},
      {"29 no closing bracket", V11("[Date d\n" + kComponent + kModel), {E1(4, "Keyword Missing Ending Bracket (']')")}},
      {"30 unknown keywords", "[IBIS Ver] 1.1\n[File_Name] part.ibs\n[File Rev] 1\n[Copyright] c\nmore text\n" + kComponent + kModel +
                                  "[End]\n",
       {E1(2, "Invalid Keyword"), E1(4, "Invalid Keyword"), E0("Missing Keyword: FILE NAME")}},
      {"31 letter as comment", V11("[Comment Char] a_char\n" + kComponent + kModel), {E1(4, "Invalid Comment Character 'a'")}},
      {"32 bad definition", V11("[Comment Char] #char\n" + kComponent + kModel), {E1(4, "Invalid Comment Character Definition")}},
      {"33 text after [End]", V11(kComponent + kModel) + "|fine\nmore\n[Model] x\n",
       {E1(21, "Non-Comment Line Exists After 'End' Keyword"), E1(22, "Non-Comment Line Exists After 'End' Keyword")}},
      {"34 long date", V11("[Date] " + std::string(41, 'd') + "\n" + kComponent + kModel), {E1(4, "Date Over 40 Characters Long")}},
      {"36 long file name", "[IBIS Ver] 1.1\n[File Name] abcdefghi.ibs\n[File Rev] 1\n" + kComponent + kModel + "[End]\n",
       {E1(2, "File name Too Long")}, "abcdefghi.ibs"},
      {"37 other name", "[IBIS Ver] 1.1\n[File Name] other.ibs\n[File Rev] 1\n" + kComponent + kModel + "[End]\n",
       {E1(2, "File name (\"part.ibs\") Does Not Match Internal Name (\"other.ibs\")")}},
      {"38 upper-case extension", "[IBIS Ver] 1.1\n[File Name] part.IBS\n[File Rev] 1\n" + kComponent + kModel + "[End]\n",
       {E1(2, "File name Requires 'ibs' Extension")}, "part.IBS"},
      {"38 no extension", "[IBIS Ver] 1.1\n[File Name] part\n[File Rev] 1\n" + kComponent + kModel + "[End]\n",
       {E1(2, "File name Requires 'ibs' Extension"),
        E1(2, "File name (\"part.ibs\") Does Not Match Internal Name (\"part\")")}},
      {"39 capital and blank-free punctuation", "[IBIS Ver] 1.1\n[File Name] Pa+t.ibs\n[File Rev] 1\n" + kComponent + kModel + "[End]\n",
       {E1(2, "Invalid Character (\"P\") In File name"), E1(2, "Invalid Character (\"+\") In File name")}, "Pa+t.ibs"},
      {"40 comment char first", "[Comment Char] #_char\n[IBIS Ver] 1.1\n[File Name] part.ibs\n[File Rev] 1\n" + kComponent + kModel +
                                    "[End]\n",
       {E1(2, "'IBIS Ver' Keyword Not First In File")}},
      {"62 long item", "[IBIS Ver] 1.1\n[File Name] part.ibs\n[File Rev] 1 " + std::string(42, 'x') + "\n" + kComponent +
                           kModel + "[End]\n",
       {E1(3, "Maximum Item Size Exceeded")}},
  });
}

// An unusable version stops the check at once, whereas a version that is missing altogether is
// only one more missing keyword. The blocks below tell the two apart by the number of errors and
// by whether missing keywords are listed.
TEST(Ibis11Checker, VersionFailuresEndTheCheck) {
  {
    const std::string log = Check11("[IBIS Ver] 1.2\n[File Rev] 1\n[End]\n");
    EXPECT_EQ(Count(log, E1(1, "Invalid IBIS Version (\"1.2\").  ABORTING!!!")), 1) << log;
    EXPECT_EQ(log.find("Missing Keyword"), std::string::npos) << log;
    EXPECT_NE(log.find("\nErrors  : 1\n\nFile Failed: "), std::string::npos) << log;
  }
  {
    const std::string log = Check11("[IBIS Ver] 1.1\n[IBIS Ver]\n[File Name] part.ibs\n[File Rev] 1\n[End]\n");
    EXPECT_EQ(Count(log, E1(2, "'IBIS Ver' Keyword Already Defined")), 1) << log;
    EXPECT_EQ(Count(log, E1(2, "'IBIS Ver' Keyword Not First In File")), 1) << log;
    EXPECT_EQ(Count(log, E1(2, "Incorrect Number of Line Items (1) For Keyword 'IBIS Ver': Expecting 2")), 1) << log;
    EXPECT_EQ(Count(log, E1(2, "IBIS Version Cannot Be Determined.  ABORTING!!!")), 1) << log;
    EXPECT_EQ(log.find("Missing Keyword"), std::string::npos) << log;
    EXPECT_NE(log.find("\nErrors  : 4\n"), std::string::npos) << log;
  }
  {
    // [IBIS_Ver] is not a keyword here: the version counts as missing.
    const std::string log = Check11("[IBIS_Ver] 1.1\n[File Name] part.ibs\n[File Rev] 1\n" + kComponent + kModel + "[End]\n");
    EXPECT_EQ(Count(log, E1(1, "Invalid Keyword")), 1) << log;
    EXPECT_EQ(Count(log, E0("Missing Keyword: IBIS VER")), 1) << log;
    // Two errors and no more: the rest of the file is correct, and the missing version does not
    // make its other keywords wrong.
    EXPECT_NE(log.find("\nErrors  : 2\n"), std::string::npos) << log;
  }
  {
    // Through the check-log opener, whose pre-scan sends 1.x files here.
    const std::string log = IbisCheckLogOfText("[IBIS Ver] 1.2\n[End]\n");
    EXPECT_NE(log.find("Invalid IBIS Version (\"1.2\").  ABORTING!!!"), std::string::npos) << log;
  }
}

// Two kinds of failure: keywords that the file never supplies, and files whose checking cannot
// begin because of their path. For the second kind the log has no Checking line.
TEST(Ibis11Checker, MissingKeywordsAndStartFailures) {
  {
    const std::string log = Check11("[IBIS Ver] 1.1\n" + kComponent + kModel);
    EXPECT_EQ(Count(log, E0("Missing Keyword: FILE NAME")), 1) << log;
    EXPECT_EQ(Count(log, E0("Missing Keyword: FILE REV")), 1) << log;
    EXPECT_EQ(Count(log, E0("Missing Keyword: END")), 1) << log;
    // Without [End] there is no second pass and the component is not checked.
    EXPECT_EQ(log.find("Manufacturer"), std::string::npos) << log;
    // The component and the model are there, so only [File Name], [File Rev] and [End] count as
    // missing.
    EXPECT_NE(log.find("\nErrors  : 3\n"), std::string::npos) << log;
  }
  {
    const std::string log = Check11(V11(kModel));
    EXPECT_EQ(Count(log, E0("Missing Keyword: COMPONENT")), 1) << log;
  }
  {
    // A component without a name does not count as passed.
    const std::string log = Check11(V11("[Component]\n[Manufacturer] M\n" + kModel));
    // One mistake gives two errors, the second because a [Component] without a name does not
    // satisfy the need for a component.
    EXPECT_EQ(Count(log, E1(4, "'Component' Keyword Missing Name")), 1) << log;
    EXPECT_EQ(Count(log, E0("Missing Keyword: COMPONENT")), 1) << log;
  }
  IbisFolder folder;
  const std::string missing = (folder.path() / "none.ibs").string();
  EXPECT_EQ(WithLog([&] { CHK11_CheckFile(missing); }),
            E0("Unable To Open File '" + missing + "'") + "\n\nErrors  : 1\n\nFile Failed: " + missing + "\n");
  // No file part.txt is ever written. The log still complains about the extension and not about
  // opening the file, so the extension is tested first.
  const std::string text = (folder.path() / "part.txt").string();
  EXPECT_EQ(WithLog([&] { CHK11_CheckFile(text); }),
            E0("Filename Requires 'ibs' Extension.  ABORTING!!!") + "\n\nErrors  : 1\n\nFile Failed: " + text + "\n");
  // Without an extension ".ibs" is added to the path.
  const std::filesystem::path file = folder.Write("plain.ibs", "[IBIS Ver] 1.1\n[File Name] plain.ibs\n[File Rev] 1\n" +
                                                                   kComponent + kModel + "[End]\n");
  const std::string plain = (folder.path() / "plain").string();
  // The messages show the completed path, with its extension, not the path that was passed in.
  EXPECT_EQ(WithLog([&] { CHK11_CheckFile(plain); }),
            "\nChecking " + file.string() + " for IBIS 1.1 Compatibility...\n\nErrors  : 0\n\nFile Passed: " + file.string() + "\n");
}

TEST(Ibis11Checker, MessageLayoutAndSummary) {
  // Message 60 here is 61 characters long: on a second line indented by six blanks.
  const std::string text = "Invalid Model_type (\"output\") for Model 'out1' (try 'Output')";
  // Guards the test itself: if the wording changes and its length leaves the range of 60 to 72,
  // this stops the test before a layout check that would no longer fit.
  ASSERT_EQ(text.size(), 61u);
  const std::string log = Check11(V11(kComponent + "[Model] out1\nModel_type output\nC_comp 5p 4p 6p\n" + kModelTail));
  EXPECT_NE(log.find("ERROR (line   13) -\n      " + text + "\n"), std::string::npos) << log;
  // Warnings are counted and written while Show Warnings is on, neither when it is off.
  const std::string warned = V11(kComponent + "[Model] out1\nModel_type Output\nC_comp 5n2 4p 6p\n" + kModelTail);
  const std::string on = Check11(warned);
  // The item 5n2 is read as 5 with scale n, and the digit behind the scale letter raises the
  // warning. The text is 58 characters long and so stays on one line. The file still passes, since
  // warnings do not count as errors.
  EXPECT_EQ(Count(on, W0("Suspicious C_comp Typical Value (\"5n2\"); Numeric In Scale.")), 1) << on;
  EXPECT_NE(on.find("\nErrors  : 0\nWarnings: 1\n\nFile Passed: "), std::string::npos) << on;
  const std::string off = Check11(warned, "part.ibs", false);
  EXPECT_EQ(off.find("WARNING"), std::string::npos) << off;
  // With warnings off the blank line after the dots is followed directly by the summary, and the
  // Warnings line is left out as well.
  EXPECT_NE(off.find("...\n\nErrors  : 0\n\nFile Passed: "), std::string::npos) << off;
  // A 71-character warning goes on two lines.
  const std::string name = "C_comp Typical";
  // The item grows from 3 to 16 characters, which lengthens the 58-character warning by 13 to 71,
  // inside the range of 70 to 73 that is broken.
  const std::string item = "5n2" + std::string(13, 'x');
  const std::string longWarning = "Suspicious " + name + " Value (\"" + item + "\"); Numeric In Scale.";
  ASSERT_EQ(longWarning.size(), 71u);
  const std::string two = Check11(V11(kComponent + "[Model] out1\nModel_type Output\nC_comp " + item + " 4p 6p\n" + kModelTail));
  EXPECT_NE(two.find("WARNING -\n      " + longWarning + "\n"), std::string::npos) << two;
}

TEST(Ibis11Checker, Numbers) {
  // value is the number as written, without its scale; state is the scale letter, N for NA, or a
  // blank for neither.
  struct NumberCase {
    const char* item;
    bool naAllowed;
    bool valid;
    double value;
    char state;
    const char* message;  // the log line, or "" for none
  };
  // The scale is recorded, not applied: 10pF gives 10 and p, not 1e-11, and the letters after the
  // scale are ignored. An exponent does belong to the number, so 1.5e-3 gives 0.0015. V is no
  // scale letter, so 4V has none. NA is accepted in either case, but only where the caller allows
  // it. At least one digit is needed: a lone point fails while +.5 is read as 0.5.
  const NumberCase cases[] = {
      {"10pF", false, true, 10, 'p', ""},
      {"1.5e-3", false, true, 1.5e-3, ' ', ""},
      {"2k", false, true, 2, 'k', ""},
      {"3M", false, true, 3, 'M', ""},
      {"4V", false, true, 4, ' ', ""},
      {"+.5", false, true, 0.5, ' ', ""},
      {"-0.25u", false, true, -0.25, 'u', ""},
      {"NA", true, true, 0, 'N', ""},
      {"na", true, true, 0, 'N', ""},
      {"NA", false, false, 0, 'N', "ERROR (line    0) - Invalid X Value (\"NA\")"},
      {"a12", false, false, 0, ' ', "ERROR (line    0) - Invalid X Value (\"a12\")"},
      {".", false, false, 0, ' ', "ERROR (line    0) - Invalid X Value (\".\")"},
      {"-.x", false, false, 0, ' ', "ERROR (line    0) - Invalid X Value (\"-.x\")"},
      {"1%", false, false, 0, ' ', "ERROR (line    0) - Invalid X Value (\"1%\")"},
      {"5n2", false, true, 5, 'n', "WARNING - Suspicious X Value (\"5n2\"); Numeric In Scale."},
  };
  for (const NumberCase& c : cases) {
    SCOPED_TRACE(c.item);
    Chk11Number number;
    bool valid = false;
    // Each call runs in its own log, so the comparison below sees exactly the text that this item
    // caused, or none.
    const std::string log = WithLog([&] { valid = CHK11_ParseNumber(c.naAllowed, c.item, "X", number); });
    EXPECT_EQ(valid, c.valid);
    // After a refused item the contents of number are not checked and should not be relied on.
    if (c.valid) {
      EXPECT_DOUBLE_EQ(number.value, c.value);
      // A missing scale may be stored as a zero character or as a blank; both are accepted here.
      EXPECT_EQ(number.state == 0 ? ' ' : number.state, c.state);
    }
    EXPECT_EQ(log, *c.message ? std::string(c.message) + "\n" : std::string());
  }
  Chk11Number dv, dt;
  // The item is split at the slash and each side is parsed as a number of its own: 1/2n gives dv 1
  // without a scale and dt 2 with scale n.
  EXPECT_TRUE(CHK11_ParseSlope(false, "1/2n", "S", dv, dt));
  EXPECT_DOUBLE_EQ(dv.value, 1);
  EXPECT_DOUBLE_EQ(dt.value, 2);
  EXPECT_EQ(dt.state, 'n');
  // A lone NA stands for the whole slope; the state of dv is where this shows.
  EXPECT_TRUE(CHK11_ParseSlope(true, "NA", "S", dv, dt));
  EXPECT_EQ(dv.state, 'N');
  // Starts as true, so the false expected below has to come from the call.
  bool valid = true;
  EXPECT_EQ(WithLog([&] { valid = CHK11_ParseSlope(false, "NA", "S", dv, dt); }), "ERROR (line    0) - Invalid S Value (\"NA\")\n");
  EXPECT_FALSE(valid);
  // Without a slash the item is no slope, even where NA would be allowed. The message quotes the
  // whole item.
  EXPECT_EQ(WithLog([&] { valid = CHK11_ParseSlope(true, "12n", "S", dv, dt); }), "ERROR (line    0) - Invalid S Value (\"12n\")\n");
  EXPECT_FALSE(valid);
}

// Rows of a curve table: a voltage that rises by 1 from 0, then three currents of 1m.
std::string Rows(int n) {
  std::string rows;
  for (int i = 0; i < n; ++i) rows += std::to_string(i) + " 1m 1m 1m\n";
  return rows;
}

// Each case places its fault on a known line. Item counts in the messages include the keyword or
// the subparameter name, so C_comp with four values is reported as 5 items against 4 expected.
TEST(Ibis11Checker, ModelMessages) {
  // The model starts on line 12, its data lines on 13 and 14.
  auto model = [](const std::string& lines, const std::string& tail = kModelTail) {
    // Most cases give two data lines, on 13 and 14, which puts the first line of the tail on 15.
    return V11(kComponent + "[Model] out1\n" + lines + tail);
  };
  // Two good rows, because a table of one row would draw a message of its own at the end of the
  // model.
  const std::string pulldownRows = "0 0 0 0\n1 1m 1m 1m\n";
  Run11({
      {"20 no model name", V11(kComponent + kModel + "[Model]\nModel_type Output\n"), {E1(19, "'Model' Keyword Missing model_name")}},
      {"23 two names", V11(kComponent + "[Model] out1 x\nModel_type Output\nC_comp 1p 1p 1p\n" + kModelTail),
       {E1(12, "Incorrect Number of Line Items (3) For Keyword 'Model': Expecting 2")}},
      {"34 long name", V11(kComponent + kModel + "[Model] " + std::string(21, 'm') + "\n"), {E1(19, "Model Name Over 20 Characters Long")}},
      {"55 reserved names", V11(kComponent + kModel + "[Model] gnd\n[Model] NA\n"),
       {E1(19, "Invalid Model Name (\"gnd\"); Reserved Word."), E1(20, "Invalid Model Name (\"NA\"); Reserved Word.")}},
      {"56 twice", V11(kComponent + kModel + kModel), {E1(19, "Model Name Previously Defined (\"out1\")")}},
      {"45 unknown line", model("Model_type Output\nC_comp 1p 1p 1p\nVmeas 1\n"), {E1(15, "Unknown Line Among Model Data")}},
      {"57 repeats", model("Model_type Output\nModel_type Output\nPolarity Inverting\nPolarity Inverting\nEnable Active-Low\n"
                           "Enable Active-Low\nVinl = 1\nVinl = 1\nVinh = 2\nVinh = 2\nC_comp 1p 1p 1p\nC_comp 1p 1p 1p\n",
                           "[Voltage Range] 5 5 5\n[Voltage Range] 5 5 5\n[Pulldown]\n" + pulldownRows + "[Pulldown]\n9 9 9 9\n[Ramp]\n"
                           "dV/dt_r 1/1n 1/1n 1/1n\ndV/dt_r 1/1n 1/1n 1/1n\ndV/dt_f 1/1n NA NA\n[Ramp]\n"),
       {E1(14, "Model_type Already Defined For Model 'out1'"), E1(16, "Polarity Already Defined For Model 'out1'"),
        E1(18, "Enable Already Defined For Model 'out1'"), E1(20, "Vinl Already Defined For Model 'out1'"),
        E1(22, "Vinh Already Defined For Model 'out1'"), E1(24, "C_comp Already Defined For Model 'out1'"),
        E1(26, "Voltage Range Already Defined For Model 'out1'"), E1(30, "Pulldown Already Defined For Model 'out1'"),
        E1(34, "Ramp Subparameter 'dV/dt_r' Already Defined For Model 'out1'"),
        E1(36, "Ramp Already Defined For Model 'out1'")}},
      {"22 no value", model("Model_type\nPolarity\nEnable\nModel_type Output\nC_comp 1p 1p 1p\n"),
       {E1(13, "'Model_type' Subparameter Missing type"), E1(14, "'Polarity' Subparameter Missing type"),
        E1(15, "'Enable' Subparameter Missing type")}},
      {"23 three items", model("Model_type Output x\nC_comp 1p 1p 1p 1p\n"),
       {E1(13, "Incorrect Number of Line Items (3) For Model_type Data: Expecting 2"),
        E1(14, "Incorrect Number of Line Items (5) For C_comp Data: Expecting 4")}},
      {"59 and 60 values", model("Model_type Outputs\nPolarity non-inverting\nEnable High\nC_comp 1p 1p 1p\n"),
       {E1(13, "Invalid Model_type (\"Outputs\") for Model 'out1'"),
        E1(14, "Invalid Polarity (\"non-inverting\") for Model 'out1' (try 'Non-Inverting')"),
        E1(15, "Invalid Enable (\"High\") for Model 'out1'")}},
      {"58 thresholds", model("Model_type Input\nVinl 0.8\nVinh_x = 1\nC_comp 1p 1p 1p\n", "[Voltage Range] 5 5 5\n"),
       {E1(14, "Invalid Vinl Line For Model 'out1'"), E1(15, "Invalid Vinh Line For Model 'out1'")}},
      {"24 threshold with more", model("Model_type Input\nVinl=0.8 0.9\nC_comp 1p 1p 1p\n", "[Voltage Range] 5 5 5\n"),
       {E1(14, "Too Many Line Items For 'Vinl'")}},
      {"26 and 47 C_comp", model("Model_type Output\nC_comp x\n"),
       {E1(14, "Invalid C_comp Typical Value (\"x\")"), E1(14, "'C_comp' Definition Missing 'Minimum' Data"),
        E1(14, "'C_comp' Definition Missing 'Maximum' Data")}},
      {"26 NA typical", model("Model_type Output\nC_comp NA NA NA\n"), {E1(14, "Invalid C_comp Typical Value (\"NA\")")}},
      {"20 voltage range items", model("Model_type Output\nC_comp 1p 1p 1p\n", "[Voltage Range]\n[Ramp]\ndV/dt_r 1/1n NA NA\ndV/dt_f 1/1n NA NA\n"),
       {E1(15, "'Voltage range' Keyword Missing Typical Value"), E1(15, "'Voltage range' Keyword Missing Minimum Value"),
        E1(15, "'Voltage range' Keyword Missing Maximum Value")}},
      {"23 voltage range items", model("Model_type Output\nC_comp 1p 1p 1p\n", "[Voltage Range] 5 4 6 7\n[Ramp]\ndV/dt_r 1/1n NA NA\n"
                                                                                   "dV/dt_f 1/1n NA NA\n"),
       {E1(15, "Incorrect Number of Line Items (5) For Keyword 'Voltage Range': Expecting 4")}},
      {"curve rows", model("Model_type Output\nC_comp 1p 1p 1p\n", "[Voltage Range] 5 5 5\n[Pullup] x\nNA 1 1 1\n0 1\n1 1 1 1 1\n[Ramp]\n"
                                                                      "dV/dt_r 1/1n NA NA\ndV/dt_f 1/1n NA NA\n"),
       {E1(16, "Incorrect Number of Line Items (2) For Keyword 'Pullup': Expecting 1"),
        E1(17, "Invalid Pullup Voltage Value (\"NA\")"), E1(18, "'Pullup' Definition Missing 'I(Min)' Data"),
        E1(18, "'Pullup' Definition Missing 'I(Max)' Data"),
        E1(19, "Incorrect Number of Line Items (5) For Pullup Data: Expecting 4")}},
      {"61 101st row", model("Model_type Output\nC_comp 1p 1p 1p\n", "[Voltage Range] 5 5 5\n[GND_clamp]\n" + Rows(101) + "[Ramp]\n"
                                                                       "dV/dt_r 1/1n NA NA\ndV/dt_f 1/1n NA NA\n"),
       {E1(117, "Exceeding 100 Points For GND_clamp")}},
      {"ramp lines", model("Model_type Output\nC_comp 1p 1p 1p\n", "[Voltage Range] 5 5 5\n[Ramp] x\ndV/dt 1/1n\ndV/dt_r 1 x/1n\n"
                                                                      "dV/dt_f 1/1n 2/2n 3/3n 4/4n\n"),
       {E1(16, "Incorrect Number of Line Items (2) For Keyword 'Ramp': Expecting 1"), E1(17, "Unknown Line Among Ramp Data"),
        E1(18, "Invalid dV/dt_r Typical Value (\"1\")"), E1(18, "Invalid dV/dt_r Minimum Value (\"x\")"),
        E1(18, "'dV/dt_r' Definition Missing 'Maximum' Data"),
        E1(19, "Incorrect Number of Line Items (5) For dV/dt_f Data: Expecting 4")}},
      {"27 data after a table ends", model("Model_type Output\nC_comp 1p 1p 1p\n", "[Voltage Range] 5 5 5 \nstray\n[Ramp]\n"
                                                                                      "dV/dt_r 1/1n NA NA\ndV/dt_f 1/1n NA NA\n"),
       {E1(16, "Expecting Keyword.  Invalid Line")}},
  });
}

// These faults show only when the model is complete, so their messages name the model and carry no
// line number.
TEST(Ibis11Checker, EndOfModelChecks) {
  // The body starts on the line after [Model]; unlike the builder in the test above, no tail is
  // added, so each case contains only what it lists.
  auto model = [](const std::string& body) { return V11(kComponent + "[Model] out1\n" + body); };
  // A table keyword without rows and a table with a single row draw different messages. For the NA
  // cases the typical column is the first after the voltage: the pulldown has NA in its first row
  // and the pullup in its last, and each is reported by the end where it stands. The message for a
  // single row spells Power_clamp differently from the one for missing rows.
  Run11({
      {"nothing given", model(""),
       {E0("'Model_type' Subparameter Not Defined for Model 'out1'"), E0("'C_comp' Subparameter Not Defined for Model 'out1'"),
        E0("'Voltage Range' Keyword Not Defined For Model 'out1'")}},
      {"output without [Ramp]", model("Model_type Output\nC_comp 1p 1p 1p\n[Voltage Range] 5 5 5\n"),
       {E0("'Ramp' Keyword Not Defined For Model 'out1'")}},
      {"[Ramp] without its lines", model("Model_type Output\nC_comp 1p 1p 1p\n[Voltage Range] 5 5 5\n[Ramp]\n"),
       {E0("Ramp 'dV/dt_r' Subparameter Not Defined for Model 'out1'"),
        E0("Ramp 'dV/dt_f' Subparameter Not Defined for Model 'out1'")}},
      {"tables without rows", model("Model_type Output\nC_comp 1p 1p 1p\n[Voltage Range] 5 5 5\n[Pulldown]\n[Pullup]\n[GND_clamp]\n"
                                    "[POWER_clamp]\n" + kModelTail.substr(kModelTail.find("[Ramp]"))),
       {E0("'Pulldown' Keyword Missing Data For Model 'out1'"), E0("'Pullup' Keyword Missing Data For Model 'out1'"),
        E0("'GND_clamp' Keyword Missing Data For Model 'out1'"), E0("'POWER_clamp' Keyword Missing Data For Model 'out1'")}},
      {"tables of one row", model("Model_type Output\nC_comp 1p 1p 1p\n[Voltage Range] 5 5 5\n[Pulldown]\n0 0 0 0\n[Pullup]\n0 0 0 0\n"
                                  "[GND_clamp]\n0 0 0 0\n[POWER_clamp]\n0 0 0 0\n" + kModelTail.substr(kModelTail.find("[Ramp]"))),
       {E0("Model 'out1': 'Pulldown' Curve Requires More Than 1 Entry"), E0("Model 'out1': 'Pullup' Curve Requires More Than 1 Entry"),
        E0("Model 'out1': 'GND_clamp' Curve Requires More Than 1 Entry"),
        E0("Model 'out1': 'Power_clamp' Curve Requires More Than 1 Entry")}},
      {"NA at the ends", model("Model_type Output\nC_comp 1p 1p 1p\n[Voltage Range] 5 5 5\n[Pulldown]\n0 NA 0 0\n1 1 1 1\n"
                               "[Pullup]\n0 0 0 0\n1 NA 1 1\n" + kModelTail.substr(kModelTail.find("[Ramp]"))),
       {E0("Model 'out1' Pulldown Curve Starts With A Typical Value of 'NA'"),
        E0("Model 'out1' Pullup Curve Ends With A Typical Value of 'NA'")}},
  });
  // An input model needs no [Ramp]; a table not given is not reported.
  const std::string log = Check11(V11(kComponent + kModel + "[Model] in1\nModel_type Input\nVinl= 0.8\nVinh =2.0 |x\nC_comp 1p 1p 1p\n"
                                                    "[Voltage Range] 5 5 5\n"));
  // The thresholds also show that blanks may stand on either side of the equals sign and that a
  // comment may follow the value.
  EXPECT_NE(log.find("\nErrors  : 0\n\nFile Passed: "), std::string::npos) << log;
}

// Covers the component's own keywords, the package values, the header of the pin table and its
// rows, and finally what is found missing when the component ends.
TEST(Ibis11Checker, ComponentMessages) {
  // The component's [Pin] starts on line 10 when the package lines come first.
  const std::string head = "[Component] C1\n[Manufacturer] M\n[Package]\nR_pkg 1 NA NA\nL_pkg 1n NA NA\nC_pkg 1p NA NA\n";
  auto pins = [&](const std::string& header, const std::string& rows) {
    // The good model is always added, so a pin that names out1 is not reported as using an
    // undefined model.
    return V11(head + "[Pin] " + header + "\n" + rows + kModel);
  };
  // The header decides what the rows may hold: with two words after [Pin], a row has 3 items, and
  // the first row of the pin rows case is refused because it has 6. A word used twice leaves
  // another one out, so R_pin given twice also reports C_pin as missing. Values follow the order
  // of the header: with L_pin named first, 1234567890 is the L_pin value, and its 10 characters
  // exceed the limit of 9. An undefined model is reported on the pin's own line, 22 for pin 8.
  Run11({
      {"34 long names", V11("[Component] " + std::string(41, 'c') + "\n[Manufacturer] " + std::string(41, 'm') + "\n" + kModel),
       {E1(4, "Component Over 40 Characters Long"), E1(5, "Manufacturer's Name Over 40 Characters Long")}},
      {"43 empty manufacturer", V11("[Component] C1\n[Manufacturer]\n" + kModel), {E1(5, "'Manufacturer' Keyword Missing Name")}},
      {"44 repeats", V11(head + "[Manufacturer] N\n[Package]\nR_pkg 1 1 1\n[Pin] signal_name model_name\n1 A out1\n"
                                "[Pin] signal_name model_name\n" + kModel),
       {E1(10, "'Manufacturer' Keyword Already Defined For Component 'C1'"),
        E1(11, "'Package' Keyword Already Defined For Component 'C1'"),
        E1(15, "'Pin' Keyword Already Defined For Component 'C1'")}},
      {"27 data line", V11("[Component] C1\n[Manufacturer] M\nstray\n" + kModel), {E1(6, "Expecting Keyword.  Invalid Line")}},
      {"package lines", V11("[Component] C1\n[Manufacturer] M\n[Package] x\nR_pkg 1\nR_pkg 1 1 1\nX_pkg 1 1 1\nL_pkg NA 1 1\n"
                            "C_pkg 1 1 1 1\n" + kModel),
       {E1(6, "Incorrect Number of Line Items (2) For Keyword 'Package': Expecting 1"),
        E1(7, "'R_pkg' Definition Missing 'Minimum' Data"), E1(7, "'R_pkg' Definition Missing 'Maximum' Data"),
        E1(8, "Package Subparameter 'R_pkg' Already Defined For Component 'C1'"), E1(9, "Unknown Line Among Package Data"),
        E1(10, "Invalid L_pkg Typical Value (\"NA\")"), E1(11, "Incorrect Number of Line Items (5) For C_pkg Data: Expecting 4")}},
      {"pin header", pins("signal model", "1 A out1\n"),
       {E1(10, "Second Pin Subparameter Must Be 'signal_name'"), E1(10, "Third Pin Subparameter Must Be 'model_name'")}},
      {"pin header with one item", pins("signal_name", "1 A out1\n"), {E1(10, "'Pin' Keyword Missing model_name")}},
      {"pin header with none", pins("", "1 A out1\n"),
       {E1(10, "'Pin' Keyword Missing signal_name"), E1(10, "'Pin' Keyword Missing model_name")}},
      {"pin header with four", pins("signal_name model_name R_pin L_pin", "1 A out1\n"),
       {E1(10, "Incorrect Number of Line Items (5) For Keyword 'Pin': Expecting 3 or 6")}},
      {"49 other word", pins("signal_name model_name R_pin L_pin X_pin", "1 A out1\n"), {E1(10, "Invalid Pin Subparameter (\"X_pin\")")}},
      {"50 and 51", pins("signal_name model_name R_pin L_pin R_pin", "1 A out1 1 1n 1p\n"),
       {E1(10, "Pin Subparameter 'R_pin' Defined Multiple Times"), E1(10, "Pin Subparameter 'C_pin' Is Missing")}},
      {"pin rows", pins("signal_name model_name", "1 A out1 1 1n 1p\n2 B\n" + std::string(42, 'p') + "\n3 B out1\n3 C out1\n"
                                                  "abcdef D out1\nnc E out1\n4 " + std::string(21, 's') + " out1\n5 NA out1\n"
                                                  "6 F " + std::string(21, 'm') + "\n7 G na\n8 H nosuch\n"),
       {E1(11, "6 Line Items Not Allowed For These Pin Definitions"),
        E1(12, "Incorrect Number of Line Items (2) For Pin Data: Expecting 3 or 6"), E1(13, "Maximum Item Size Exceeded"),
        E1(13, "Unknown Line Among Pin Data"), E1(15, "Pin '3' Already Defined"), E1(16, "Pin Name Over 5 Characters Long"),
        E1(17, "Invalid Pin Name (\"nc\"); Reserved Word."), E1(18, "Pin '4' signal_name Over 20 Characters Long"),
        E1(19, "Invalid Signal Name (\"NA\"); Reserved Word."), E1(20, "Pin '6' model_name Over 20 Characters Long"),
        E1(21, "Invalid Model Name (\"na\"); Reserved Word."), E1(22, "Model Name 'nosuch' Undefined For Pin '8'")}},
      {"long pin values", pins("signal_name model_name L_pin C_pin R_pin", "1 A out1 1234567890 1n NA\n"),
       {E1(11, "Pin L_pin Over 9 Characters Long")}},
      {"end of component", V11("[Component] C1\n" + kModel), {E0("'Manufacturer' Keyword Not Defined For Component 'C1'"),
                                                            E0("'Package' Keyword Not Defined For Component 'C1'"),
                                                            E0("'Pin' Keyword Not Defined For Component 'C1'")}},
      {"package without L_pkg", V11("[Component] C1\n[Manufacturer] M\n[Package]\nR_pkg 1 1 1\nC_pkg 1p 1p 1p\n"
                                    "[Pin] signal_name model_name\n1 A out1\n" + kModel),
       {E0("Package 'L_pkg' Subparameter Not Defined For Component 'C1'")}},
      {"[Pin] without rows", V11(head + "[Pin] signal_name model_name\n" + kModel),
       {E0("'Pin' Keyword Missing Data For Component 'C1'")}},
  });
  // A pin may name a model defined after its component, or a reserved word; the values
  // under a five-item header may come in any order.
  const std::string log = Check11(V11(head + "[Pin] signal_name model_name C_pin R_pin L_pin\n1 A out1 1p 1 1n\n2 V POWER NA NA NA\n" +
                                      kModel));
  EXPECT_NE(log.find("\nErrors  : 0\n\nFile Passed: "), std::string::npos) << log;
}

TEST(Ibis11Checker, PinTableLimit) {
  std::string rows;
  // The names run from 1 to 1025, all different and at most four characters long, so neither the
  // duplicate check nor the limit of 5 characters adds messages.
  for (int i = 1; i <= 1025; ++i) rows += std::to_string(i) + " S out1\n";
  // Cutting the component before its only pin row keeps the [Pin] header, and the generated rows
  // take that row's place.
  const std::string log = Check11(V11(kComponent.substr(0, kComponent.find("1 A out1")) + rows + kModel));
  // The log is shortened to 2000 characters in case a failure fills it with messages about pins.
  EXPECT_EQ(Count(log, B0("Reached Maximum Pin Count On Component 'C1'")), 1) << log.substr(0, 2000);
  // A full table is counted as a bug and not as an error. The file fails although the error count
  // is 0.
  EXPECT_NE(log.find("\nBugs    : 1\nErrors  : 0\n\nFile Failed: "), std::string::npos) << log.substr(0, 2000);
}

// The checker reads the file twice, and these two files show which lines are judged in both passes
// and which in one.
TEST(Ibis11Checker, DataLinesOutsideBlocksInBothPasses) {
  // A data line before any keyword is seen in each pass.
  const std::string log = Check11("stray\n" + V11(kComponent + kModel));
  // The line stands before [IBIS Ver], so no block claims it in either pass, and the same entry is
  // written twice. Nothing removes duplicates between the passes.
  EXPECT_EQ(Count(log, E1(1, "Expecting Keyword.  Invalid Line")), 2) << log;
  // A line of 90 characters after [End] is seen in the second pass only, once.
  const std::string after = Check11(V11(kComponent + kModel) + "|" + std::string(89, 'x') + "\n");
  EXPECT_EQ(Count(after, E1(20, "Exceeds 80 characters")), 1) << after;
}

// The inputs are a few bytes with zeros among them, 5000 opening brackets, a table row whose first
// item has 2000 digits and which has too many items, and a file with carriage returns whose last
// line has no line end. The zero bytes need the constructor with a length, since a plain literal
// would end at the first of them.
TEST(Ibis11Checker, GarbageEnds) {
  // Bytes that are no IBIS file at all, a long line and a file without a line end.
  const std::string cases[] = {
      std::string("\0\0\0[", 4),
      "[IBIS Ver] 1.1\n" + std::string(5000, '['),
      "[IBIS Ver] 1.1\n[Model] m\n[Pulldown]\n" + std::string(2000, '1') + " 2 3 4 5 6 7 8 9",
      "[IBIS Ver] 1.1\r\n[End]\r\n[Component]",
  };
  for (const std::string& text : cases) {
    const std::string log = Check11(text);
    // Only the outcome is checked: the call returns, writes its summary and fails the file. Which
    // messages come before that is left open.
    EXPECT_NE(log.find("\nFile Failed: "), std::string::npos) << log;
  }
}

}  // namespace
}  // namespace qv::test
