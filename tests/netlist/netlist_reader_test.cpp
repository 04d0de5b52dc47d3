#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "core/state_registry.h"
#include "netlist/reader/compile_state.h"
#include "netlist/reader/netlist_reader.h"
#include "core/key_writers.h"
#include "tests/support/recording_ui.h"
#include "tests/support/temp_home.h"

namespace qv {
namespace {

class ReaderTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetAllState(); }
  void TearDown() override { ResetAllState(); }

  // Writes the bytes exactly as given into a file of the temporary folder.
  std::string WriteFile(const std::string& name, const std::string& bytes) {
    std::string path = (home_.path() / name).string();
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    return path;
  }

  test::TempHome home_;
};

struct Statement {
  std::string text;
  int line;
};

// Every statement of a memory source read with the flags (dropped ones as "<dropped>").
int g_page = 0;  // stands for a circuit document

std::vector<Statement> ReadAll(std::string_view text, int flags, bool textPage = false) {
  NetlistSource source;
  if (!textPage) OpenMemorySource(source, text);
  else OpenTextPageSource(source, text, &g_page, 0);
  std::vector<Statement> out;
  StatementHandle handle;
  while (SourceHasMoreLines(source)) {
    MessageId result = ReadStatement(source, handle, flags);
    if (result == kMsgEndOfInput) break;
    EXPECT_EQ(result, kMsgOk);
    out.push_back({handle ? *handle : "<dropped>", source.statementLine});
    if (out.size() > 50) break;  // a reader that stops advancing fails here, not by hanging
  }
  return out;
}

TEST_F(ReaderTest, ReadsReturnTheStoredErrorOfAFileThatDidNotOpen) {
  NetlistSource file;
  MessageId error = OpenFileSource(file, (home_.path() / "missing.cir").string());
  EXPECT_NE(error, kMsgOk);
  StatementHandle handle;
  EXPECT_EQ(ReadStatement(file, handle, 0), error);
  EXPECT_TRUE(SourceHasMoreLines(file));  // so that the pass meets the error
}

struct StatementCase {
  const char* name;
  std::string text;
  int flags;
  std::vector<Statement> expected;
};

void PrintTo(const StatementCase& c, std::ostream* out) { *out << c.name; }

class ReadStatementTest : public ReaderTest,
                          public ::testing::WithParamInterface<StatementCase> {};

TEST_P(ReadStatementTest, JoinsLinesBlanksCommentsAndFoldsCase) {
  const StatementCase& c = GetParam();
  std::vector<Statement> got = ReadAll(c.text, c.flags);
  ASSERT_EQ(got.size(), c.expected.size()) << c.name;
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].text, c.expected[i].text) << c.name << " statement " << i;
    EXPECT_EQ(got[i].line, c.expected[i].line) << c.name << " statement " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadStatementTest,
    ::testing::Values(
        // The line break and the "+" become blanks; the run is not collapsed; the blanked
        // comment line is cut with the trailing blanks.
        StatementCase{"continuation", "R1 1 0\n+ 10K\n* comment\nC1 2 0 1u", kReadFoldCase,
                      {{"R1 1 0   10K", 0}, {"C1 2 0 1U", 3}}},
        // An empty CR LF line does not end the statement; the next element line does.
        StatementCase{"empty crlf line", "R1 1 0\r\n\r\n+ 10K\r\nR2 1 0 5\r\n", kReadFoldCase,
                      {{"R1 1 0      10K", 0}, {"R2 1 0 5", 3}}},
        StatementCase{"empty lf line", "R1 1 0\n\n+ 10K\nR2 1 0 5\n", kReadFoldCase,
                      {{"R1 1 0    10K", 0}, {"R2 1 0 5", 3}}},
        // With flag 8 the trailing comment line stays for the next read.
        StatementCase{"stop before comments", "R1 1 0\n+ 10K\n* note\nR2 2 0 1",
                      kReadFoldCase | kReadStopBeforeComments,
                      {{"R1 1 0   10K", 0}, {"", 2}, {"R2 2 0 1", 3}}},
        StatementCase{"inline comment", "R1 1 0 5 ; the load\n", kReadFoldCase,
                      {{"R1 1 0 5", 0}}},
        // Plain one-line statements: a "*" inside a line and a lone CR are no comments
        // or line ends of their own; an empty line's statement is empty.
        StatementCase{"plain lines", "r*1 1 0 5\r\nR2 2\r0 7  \r\n\nc1 1 0 1n", kReadFoldCase,
                      {{"R*1 1 0 5", 0}, {"R2 2 0 7", 1}, {"C1 1 0 1N", 3}}},
        StatementCase{"extension comment stays", ".step param x 1 2 1 ;$QVE 1,2\n", kReadFoldCase,
                      {{".STEP PARAM X 1 2 1 ;$QVE 1,2", 0}}},
        StatementCase{"warning keeps its case", ".warning Vout Too High\n.tran 1n 1u",
                      kReadFoldCase, {{".WARNING Vout Too High", 0}, {".TRAN 1N 1U", 1}}},
        StatementCase{"tabs and leading blanks", "  \tR1\t1  0\t5\t\n", kReadFoldCase,
                      {{"R1 1  0 5", 0}}},
        StatementCase{"comment statement", "* just a comment\n; another\nV1 1 0 1",
                      kReadFoldCase, {{"", 0}, {"V1 1 0 1", 2}}},
        // Raw reads keep the layout: line breaks and "+" marks stay, ";" comments too.
        StatementCase{"raw", "r1 1 0 ; c\n+ 10k\n* x\nr2", kReadRaw,
                      {{"r1 1 0 ; c\n+ 10k", 0}, {"r2", 3}}},
        StatementCase{"dot statements only", "R1 1 0 5\n.tran 1 2\nC1 1 0 1",
                      kReadDotOnly | kReadFoldCase,
                      {{"<dropped>", 0}, {".TRAN 1 2", 1}, {"<dropped>", 2}}},
        // The statement's own line feed is trailing white space too.
        StatementCase{"keep trailing", "R1 1 0 5   \nR2", kReadKeepTrailing | kReadFoldCase,
                      {{"R1 1 0 5    ", 0}, {"R2", 1}}}),
    [](const ::testing::TestParamInfo<StatementCase>& info) {
      std::string name = info.param.name;
      for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name;
    });

// The line count is the line feeds plus one, whatever bytes stand beside them (bytes one
// bit away from a line feed, zero bytes, high bytes) and wherever a text ends.
TEST(CountTextLines, CountsEveryLineFeedAndNothingElse) {
  const char alphabet[] = {'\n', '\x8A', '\x0B', '\x09', '\0', '\xFF', '\x7F', '\r', 'a', '\x0E'};
  std::mt19937 random(28);
  for (int round = 0; round < 2000; ++round) {
    std::string text(random() % 70, ' ');
    for (char& c : text) c = alphabet[random() % sizeof alphabet];
    const int expected = static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;
    ASSERT_EQ(CountTextLines(text), expected) << round;
  }
  EXPECT_EQ(CountTextLines(""), 1);
  EXPECT_EQ(CountTextLines(std::string(17, '\n')), 18);
}

TEST_F(ReaderTest, FilesOfEverySizeAreReadWhole) {
  for (const std::string& body : {std::string(), std::string("R"), std::string("R1 1 0 5\n+ 2")}) {
    NetlistSource file;
    ASSERT_EQ(OpenFileSource(file, WriteFile("size.cir", body)), kMsgOk);
    StatementHandle handle;
    MessageId result = ReadStatement(file, handle, kReadFoldCase);
    if (body.empty()) {
      EXPECT_EQ(result, kMsgEndOfInput);
      EXPECT_FALSE(SourceHasMoreLines(file));
    } else {
      ASSERT_EQ(result, kMsgOk);
      EXPECT_EQ(handle->substr(0, 1), "R");
      EXPECT_EQ(handle->back(), body.back());
    }
    file.Close();
  }
}

TEST_F(ReaderTest, StatementCaseIsKeptWhileTheAttributeDialogIsOpen) {
  Compile().g_keepStatementCase = true;
  EXPECT_EQ(ReadAll("R1 a b 1k", 0).at(0).text, "R1 a b 1k");
  EXPECT_EQ(ReadAll("R1 a b 1k", kReadFoldCase).at(0).text, "R1 A B 1K");
}

TEST_F(ReaderTest, RawStatementsKeepCommentsWhenAskedTo) {
  Compile().g_keepRawStatements = true;
  EXPECT_EQ(ReadAll("R1 1 0 ; c\n* x\n", kReadRaw).at(0).text, "R1 1 0 ; c\n* x");
}

TEST_F(ReaderTest, LongStatementsAreReadWhole) {
  std::string text = "R1 1 0 " + std::string(5000, '9') + "\n+ " + std::string(3000, 'K');
  std::vector<Statement> got = ReadAll(text, kReadFoldCase);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].text.size(), 7u + 5000u + 3u + 3000u);  // "\n+ " became three blanks
}

TEST_F(ReaderTest, TextPageStopsAtItsLineLimit) {
  NetlistSource page;
  OpenTextPageSource(page, "A\nB\nC\n", &g_page, 0, 2);
  StatementHandle handle;
  int count = 0;
  while (SourceHasMoreLines(page) && count < 10) {
    ReadStatement(page, handle, 0);
    ++count;
  }
  EXPECT_EQ(count, 2);
  // A page whose text ends in a line feed has an empty last line; reading stops at the
  // end of the text instead of waiting for that line forever.
  EXPECT_EQ(ReadAll("T\nR1 1 0 1\n", 0, true).size(), 2u);
}

TEST_F(ReaderTest, HspiceQuotesBecomeBraces) {
  NetlistSource source;
  OpenMemorySource(source, "R1 1 0 'a*2' \"it's\" 'b'");
  source.dialect = kDialectHSpice;
  StatementHandle handle;
  ASSERT_EQ(ReadNextStatement(source, handle), kMsgOk);
  EXPECT_EQ(*handle, "R1 1 0 {A*2} \"IT'S\" {B}");

  OpenMemorySource(source, "R1 1 0 'a*2'");
  source.dialect = kDialectSpice3;
  ASSERT_EQ(ReadNextStatement(source, handle), kMsgOk);
  EXPECT_EQ(*handle, "R1 1 0 'A*2'");
}

struct DialectCase {
  const char* name;
  std::string bytes;
  int defaultDialect;
  int expected;
};

void PrintTo(const DialectCase& c, std::ostream* out) { *out << c.name; }

class DialectTrailerTest : public ReaderTest,
                           public ::testing::WithParamInterface<DialectCase> {};

TEST_P(DialectTrailerTest, FileTrailerDecidesTheDialect) {
  const DialectCase& c = GetParam();
  Compile().g_defaultSpiceDialect = c.defaultDialect;
  NetlistSource file;
  ASSERT_EQ(OpenFileSource(file, WriteFile("dialect.cir", c.bytes)), kMsgOk);
  DetectSpiceDialect(file);
  EXPECT_EQ(file.dialect, c.expected) << c.name;
  EXPECT_EQ(file.sourceOffset, 0u);  // detection does not move the read position
}

const std::string kBody = "* title\nR1 1 0 1K\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, DialectTrailerTest,
    ::testing::Values(
        DialectCase{"spice3_lf", kBody + ";$SpiceType=SPICE3\n", kDialectPSpice, kDialectSpice3},
        DialectCase{"hspice_crlf", kBody + ";$SpiceType=HSPICE\r\n", kDialectPSpice,
                    kDialectHSpice},
        // 23 bytes with CR LF: longer than the 22 bytes a fixed tail would look at.
        DialectCase{"ambiguous_crlf", kBody + ";$SpiceType=AMBIGUOUS\r\n", kDialectPSpice,
                    kDialectAmbiguous},
        DialectCase{"spice2g_no_line_end", kBody + ";$SpiceType=SPICE2G", kDialectSpice3,
                    kDialectSpice2G},
        DialectCase{"lower_case_name", kBody + ";$SpiceType=pspice\r\n\r\n", kDialectSpice3,
                    kDialectPSpice},
        DialectCase{"no_trailer_default", kBody, kDialectPSpice, kDialectPSpice},
        DialectCase{"no_trailer_no_default", kBody, kDialectUndetermined, kDialectAmbiguous},
        DialectCase{"unknown_name", kBody + ";$SpiceType=XSPICE\n", kDialectHSpice,
                    kDialectHSpice},
        DialectCase{"short_file", "R\n", kDialectUndetermined, kDialectAmbiguous},
        DialectCase{"empty_file", "", kDialectSpice3, kDialectSpice3}),
    [](const ::testing::TestParamInfo<DialectCase>& info) { return std::string(info.param.name); });

TEST_F(ReaderTest, AReadErrorInATextPageSelectsTheStatement) {
  static int selectedLine = -1;
  selectedLine = -1;
  NetlistDocumentHooks hooks;
  hooks.selectStatementLines = [](void* document, int, int line) {
    if (document == &g_page) selectedLine = line;
  };
  SetNetlistDocumentHooks(hooks);
  NetlistSource page;
  OpenTextPageSource(page, "title\nR1 1 0 1\nR2 1 0 2", &g_page, 0);
  StatementHandle handle;
  ASSERT_EQ(ReadNextStatement(page, handle), kMsgOk);
  ASSERT_EQ(ReadNextStatement(page, handle), kMsgOk);
  page.error = kMsgOutOfMemory;  // a failure kept by the source
  EXPECT_EQ(ReadNextStatement(page, handle), kMsgOutOfMemory);
  EXPECT_EQ(selectedLine, 1);
  SetNetlistDocumentHooks({});
}

TEST_F(ReaderTest, TextPagesTakeTheirDocumentsDialect) {
  NetlistDocumentHooks hooks;
  hooks.spiceDialect = [](const void* document) {
    return document == &g_page ? kDialectPSpice : kDialectUndetermined;
  };
  SetNetlistDocumentHooks(hooks);
  NetlistSource page;
  OpenTextPageSource(page, "title\n;$SpiceType=SPICE3\n", &g_page, 0);
  DetectSpiceDialect(page);
  SetNetlistDocumentHooks({});
  EXPECT_EQ(page.dialect, kDialectPSpice);  // the page's own trailer is the editor's business
  NetlistSource memory;
  OpenMemorySource(memory, "title");
  Compile().g_defaultSpiceDialect = kDialectSpice2G;
  DetectSpiceDialect(memory);
  EXPECT_EQ(memory.dialect, kDialectSpice2G);
}

TEST(SpiceDialectTest, NamesRoundTrip) {
  for (int id = kDialectSpice2G; id <= kDialectAmbiguous; ++id)
    EXPECT_EQ(SpiceDialectFromName(SpiceDialectName(id)), id);
  EXPECT_EQ(SpiceDialectFromName("hspice"), kDialectHSpice);
  EXPECT_EQ(SpiceDialectFromName("SPICE"), kDialectUndetermined);
  EXPECT_EQ(SpiceDialectName(kDialectUndetermined), nullptr);
}

TEST(BlankStatementCommentsTest, StarOnlyCommentsAtALineStart) {
  std::string text = "A*B\n  * C\n+ *D";
  BlankStatementComments(text.data(), text.size(), false);
  EXPECT_EQ(text, "A*B" + std::string(7, ' ') + "  *D");
}

}  // namespace
}  // namespace qv
