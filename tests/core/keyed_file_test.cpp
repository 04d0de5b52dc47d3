/*
 * Exercises the file object that reads and writes lines, from opening by name to the result of
 * Close, along with the section reader built over it. Text takes two forms: on disk lines end in
 * CR LF and a line break inside a value is the byte 0xFE, while in memory that byte is CR LF
 * again. Reading can also draw on a byte range of a file or on a page of an open document, reached
 * through process-wide hooks. An error kept in the object affects later reads and the result of
 * Close.
 */
#include "core/keyed_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "core/key_writers.h"
#include "core/last_error.h"
#include "core/section_file.h"
#include "core/state_registry.h"
#include "tests/core/file_test_util.h"
#include "tests/support/recording_ui.h"
#include "tests/support/temp_home.h"

namespace qv {
namespace {

class KeyedFileTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetAllState(); }
  // Hooks are global, so those set by one test would otherwise answer the opens of the next.
  void TearDown() override { SetKeyedFileHooks({}); }
  std::string PathOf(const char* name) const { return (home.path() / name).string(); }
  test::TempHome home;
};

TEST_F(KeyedFileTest, WritesCrLfLinesSectionsAndEncodedCarriageReturns) {
  KeyedFile file;
  ASSERT_EQ(file.Create(PathOf("out.dat")), kMsgOk);
  WriteFileHeader(file, "CIR", 0x80001);
  // Gets a blank line before it even though it is the first section, because the header lines are
  // already in the file.
  WriteSectionHeader(file, "Main");
  WriteKeyValue(file, "Memo", "line one\r\nline two");
  WriteKeyValue(file, "Empty", "");
  WriteKeyInt(file, "Count", -3);
  WriteSectionHeader(file, "Second");
  WriteKeyQuoted(file, "Title", "a, b");
  ASSERT_EQ(file.Close(), kMsgOk);
  EXPECT_EQ(test::ReadBytes(PathOf("out.dat")),
            "FileType=CIR\r\nVersion=8.01\r\nProgram=Quasivolt\r\n"
            "\r\n[Main]\r\nMemo=line one\xFEline two\r\nEmpty\r\nCount=-3\r\n"
            "\r\n[Second]\r\nTitle=\"a, b\"\r\n");
}

// Text written in pieces: a line end without its CR gets one, whatever the piece holds
// around it; one that has it (within the same piece) is left alone.
TEST_F(KeyedFileTest, TextPiecesGetCrLfLineEnds) {
  // The check is made for each LF: in "\r\n\n" the first already has its CR, but the second
  // follows an LF and gets one, giving two full line ends.
  const struct {
    std::vector<std::string> pieces;
    std::string written;
  } cases[] = {
      {{"plain"}, "plain"},
      {{"a\nb"}, "a\r\nb"},
      {{"\n"}, "\r\n"},
      {{"\n\n\n"}, "\r\n\r\n\r\n"},
      {{"a\r\nb\n"}, "a\r\nb\r\n"},
      {{"\r\n\n"}, "\r\n\r\n"},
      {{"x\r", "\ny"}, "x\r\r\ny"},  // the CR of an earlier piece is not looked back on
      {{"", "q\n", std::string(600, 'z') + "\n"}, "q\r\n" + std::string(600, 'z') + "\r\n"},
  };
  for (const auto& c : cases) {
    KeyedFile file;
    ASSERT_EQ(file.Create(PathOf("text.txt")), kMsgOk);
    for (const std::string& piece : c.pieces) EXPECT_EQ(file.WriteText(piece), kMsgOk);
    ASSERT_EQ(file.Close(), kMsgOk);
    EXPECT_EQ(test::ReadBytes(PathOf("text.txt")), c.written) << c.written;
  }
}

TEST_F(KeyedFileTest, FileReadAndWrittenAgainIsIdenticalByteForByte) {
  // The stored fixture: CR LF line ends, a 0xFE inside a value, comment and header keys.
  std::string original = test::ReadBytes(test::TestDataDir() / "core" / "roundtrip.dat");
  // ReadBytes gives an empty string for a file it cannot open. Without this check a missing
  // fixture would copy nothing to nothing and the test would pass.
  ASSERT_FALSE(original.empty());
  test::WriteBytes(PathOf("in.dat"), original);

  SectionFile in;
  ASSERT_EQ(in.OpenRead(PathOf("in.dat")), kMsgOk);

  // Copy every line through the readers and writers: header lines, comments and keys.
  SectionFile out;
  ASSERT_EQ(out.Create(PathOf("out.dat")), kMsgOk);
  // ReadNextLine passes over blank lines and reports the end of the file as success with an empty
  // currentLine, so both conditions are needed. The blank lines before sections come back through
  // WriteSectionHeader.
  while (in.ReadNextLine() == kMsgOk && !in.currentLine.empty()) {
    const std::string& text = in.currentLine;
    if (text[0] == '[') {
      // Drops the brackets, which the writer adds again: "[Main]" has 6 characters, and the 4 from
      // index 1 are "Main".
      WriteSectionHeader(out, text.substr(1, text.size() - 2));
    } else if (text[0] == ';') {
      WriteCommentLine(out, text.substr(1));
    } else {
      // Splits at the first equals sign, so later ones stay in the value. If there is none, substr
      // up to npos takes the whole line as key, and the empty value makes the writer put out the
      // bare key.
      std::size_t equals = text.find('=');
      WriteKeyValue(out, text.substr(0, equals), equals == std::string::npos ? "" : text.substr(equals + 1));
    }
  }
  EXPECT_EQ(in.Close(), kMsgOk);
  ASSERT_EQ(out.Close(), kMsgOk);
  EXPECT_EQ(test::ReadBytes(PathOf("out.dat")), original);
}

TEST_F(KeyedFileTest, LfAndCrLfFilesReadAlike) {
  struct Case {
    const char* bytes;
  } cases[] = {{"[A]\nKey=1\n\nNote=x\xFEy  \n"}, {"[A]\r\nKey=1\r\n\r\nNote=x\xFEy  \r\n"}};
  for (const Case& c : cases) {
    test::WriteBytes(PathOf("f.dat"), c.bytes);
    SectionFile file;
    ASSERT_EQ(file.OpenRead(PathOf("f.dat")), kMsgOk);
    std::vector<std::string> lines;
    while (file.ReadNextLine() == kMsgOk && !file.currentLine.empty()) lines.push_back(file.currentLine);
    // The blank line is gone, the trailing spaces are trimmed and 0xFE has become CR LF, the same
    // for both kinds of line end.
    EXPECT_EQ(lines, (std::vector<std::string>{"[A]", "Key=1", "Note=x\r\ny"})) << c.bytes;
    file.Close();
  }
}

TEST_F(KeyedFileTest, VersionTexts) {
  // The major number sits above bit 16 and the minor below. Minor digits read as a decimal
  // fraction of two places, so "8.1" is 8.10 and not 8.01, and a missing minor is 0.
  const std::pair<const char*, std::int32_t> cases[] = {
      {"8.1", 8 << 16 | 10}, {"8.10", 8 << 16 | 10}, {"8.05", 8 << 16 | 5}, {"7", 7 << 16}};
  for (const auto& [text, version] : cases) EXPECT_EQ(ParseVersionText(text), version) << text;
  EXPECT_EQ(FormatVersion(0x8000A), "8.10");
  EXPECT_EQ(FormatVersion(0x70000), "7.00");
}

TEST_F(KeyedFileTest, NamesNeedAFolderAndFailuresNameTheFile) {
  KeyedFile file;
  EXPECT_EQ(file.OpenRead(""), kMsgMustSpecifyFileName);
  // A name without a folder is refused as not found and is still recorded as the last error text.
  EXPECT_EQ(file.OpenRead("bare.cir"), kMsgNoSuchFile);
  EXPECT_EQ(LastError().g_lastErrorText, "bare.cir");
  EXPECT_EQ(file.mode, kFileClosed);
  EXPECT_EQ(file.OpenRead(PathOf("missing.cir")), kMsgNoSuchFile);
  EXPECT_EQ(LastError().g_lastErrorText, PathOf("missing.cir"));
  // A failed open must not leave the name behind, or the object would look as if it held a file.
  EXPECT_TRUE(file.fileName.empty());
  // Opening a folder gives an error number that is passed on as an offset from kMsgErrnoBase.
  EXPECT_EQ(file.OpenRead(home.path().string() + "/"), kMsgErrnoBase + EISDIR);
  // The object is ready for another open after a failure.
  test::WriteBytes(PathOf("ok.txt"), "x\n");
  EXPECT_EQ(file.OpenRead(PathOf("ok.txt")), kMsgOk);
  file.Close();
}

TEST_F(KeyedFileTest, BackslashNamesAndOtherCaseFindTheFile) {
  std::filesystem::create_directories(home.path() / "Sub");
  test::WriteBytes(home.path() / "Sub" / "Data.TXT", "hello\n");
  // Differs from the file on disk in separators and in case, so the open has to find the real
  // name, Sub/Data.TXT.
  std::string backslashed = home.path().string() + "\\sub\\data.txt";
  KeyedFile file;
  ASSERT_EQ(file.OpenRead(backslashed), kMsgOk);
  char line[20];
  EXPECT_EQ(file.ReadLine(line, sizeof line), kMsgOk);
  EXPECT_STREQ(line, "hello");
  file.Close();
}

// The two mappings differ only for 0: in general that means no error, but after an open that
// failed it must still come out as a failure, or the caller would go on with a closed file.
TEST(ErrnoMapping, OpenFailureWithoutErrorNumberIsNotTooManyFiles) {
  struct Case {
    int errorNumber;
    MessageId general;
    MessageId open;
  } cases[] = {{-1, kMsgCannotAccess, kMsgCannotAccess},
               {-7, kMsgFileNotFound, kMsgFileNotFound},
               {0, kMsgOk, kMsgCannotAccess},
               {ENOENT, kMsgNoSuchFile, kMsgNoSuchFile},
               {EMFILE, kMsgTooManyOpenFiles, kMsgTooManyOpenFiles}};
  for (const Case& c : cases) {
    EXPECT_EQ(ErrnoValueToMessageId(c.errorNumber), c.general) << c.errorNumber;
    EXPECT_EQ(OpenFailureToMessageId(c.errorNumber), c.open) << c.errorNumber;
  }
}

TEST_F(KeyedFileTest, LongLinesEndOfFileAndEmptyFiles) {
  // The literal is split after \xFE because c and d are hex digits. The last line has no line end
  // and must still be returned before the end of the file is reported.
  test::WriteBytes(PathOf("l.txt"), std::string("ab\xFE" "cd  \n") + std::string(5000, 'x') + "\nlast");
  KeyedFile file;
  ASSERT_EQ(file.OpenRead(PathOf("l.txt")), kMsgOk);
  std::string text;
  EXPECT_EQ(file.ReadLongLine(text), kMsgOk);
  EXPECT_EQ(text, "ab\r\ncd");
  EXPECT_EQ(file.ReadLongLine(text), kMsgOk);
  EXPECT_EQ(text.size(), 5000u);
  EXPECT_EQ(file.ReadLongLine(text), kMsgOk);
  EXPECT_EQ(text, "last");
  EXPECT_EQ(file.ReadLongLine(text), kMsgErrorLoadingFile);
  file.Close();

  test::WriteBytes(PathOf("e.txt"), "");
  ASSERT_EQ(file.OpenRead(PathOf("e.txt")), kMsgOk);
  // An empty file fails on the first read, with the same message as reading past the last line.
  EXPECT_EQ(file.ReadLongLine(text), kMsgErrorLoadingFile);
  char buffer[10];
  EXPECT_EQ(ReadLine(file, buffer, sizeof buffer, false), kMsgErrorLoadingFile);
  file.Close();
}

TEST_F(KeyedFileTest, DataLines) {
  test::WriteBytes(PathOf("d.txt"), "\n   \n; note\n  Width = 12 34  \n\n");
  KeyedFile file;
  ASSERT_EQ(file.OpenRead(PathOf("d.txt")), kMsgOk);
  char buffer[100];
  EXPECT_EQ(file.ReadDataLine(buffer, sizeof buffer), kMsgOk);
  EXPECT_STREQ(buffer, "Width = 12 34");
  // Here the end of the file is success with an empty buffer, unlike ReadLongLine, so a caller has
  // to test the buffer to end its loop.
  EXPECT_EQ(file.ReadDataLine(buffer, sizeof buffer), kMsgOk);
  EXPECT_STREQ(buffer, "");
  // Skipped lines count too: the blank line, the line of spaces, the comment, the data line and
  // the last blank line make 5.
  EXPECT_EQ(file.line, 5);
  file.Close();
}

TEST_F(KeyedFileTest, PhysicalLineReaderFieldsAndCutLines) {
  test::WriteBytes(PathOf("p.txt"), "1, 2.5 ,abc\r\nlonger line here\r\nnext\r\n");
  KeyedFile file;
  ASSERT_EQ(file.OpenRead(PathOf("p.txt")), kMsgOk);
  char buffer[8];
  // With true as the last argument a call returns one comma field. Trailing blanks are cut and
  // leading ones kept, hence " 2.5", and the line count moves only when the last field has been
  // read.
  EXPECT_EQ(ReadLine(file, buffer, sizeof buffer, true), kMsgOk);
  EXPECT_STREQ(buffer, "1");
  EXPECT_EQ(ReadLine(file, buffer, sizeof buffer, true), kMsgOk);
  EXPECT_STREQ(buffer, " 2.5");
  EXPECT_EQ(file.line, 0);
  EXPECT_EQ(ReadLine(file, buffer, sizeof buffer, true), kMsgOk);
  EXPECT_STREQ(buffer, "abc");
  EXPECT_EQ(file.line, 1);
  // A line longer than the buffer is cut and its rest skipped.
  EXPECT_EQ(ReadLine(file, buffer, sizeof buffer, false), kMsgOk);
  // The buffer of 8 holds 7 characters and the final zero: "longer " is what fits, and its
  // trailing blank is then trimmed.
  EXPECT_STREQ(buffer, "longer");
  EXPECT_EQ(ReadLine(file, buffer, sizeof buffer, false), kMsgOk);
  EXPECT_STREQ(buffer, "next");
  EXPECT_EQ(ReadLine(file, buffer, sizeof buffer, false), kMsgErrorLoadingFile);
  // A kept error is returned at once.
  file.error = kMsgBadFileFormat;
  // Nothing is read once an error is kept, and Close hands the same error back, so a caller may
  // leave the check until the end.
  EXPECT_EQ(ReadLine(file, buffer, sizeof buffer, false), kMsgBadFileFormat);
  EXPECT_EQ(file.Close(), kMsgBadFileFormat);
}

TEST_F(KeyedFileTest, AttachedRangeReadsBothEndOffsets) {
  std::string bytes;
  // A repeating alphabet shows a wrong start: byte 990 is 'c', since 990 = 38 * 26 + 2.
  for (int i = 0; i < 1000; ++i) bytes += static_cast<char>('a' + i % 26);
  test::WriteBytes(PathOf("r.txt"), bytes);
  KeyedFile file;
  ASSERT_EQ(file.OpenRead(PathOf("r.txt")), kMsgOk);
  EXPECT_EQ(file.fileLength, 1000);
  // Starting at 990 with a negative third argument, the range runs to the end of the file: 1000 -
  // 990 = 10 bytes.
  file.AttachSource(-1, 990, -999, 0);
  EXPECT_EQ(file.sourceLength, 10u);
  EXPECT_EQ(file.Tell(), 990);
  std::string text;
  EXPECT_EQ(file.ReadLongLine(text), kMsgOk);
  EXPECT_EQ(text, bytes.substr(990));
  file.Close();

  // Offsets beyond the file are kept inside it.
  ASSERT_EQ(file.OpenRead(PathOf("r.txt")), kMsgOk);
  // Asks for far more than the file has, so the length is cut to 1000 - 995 = 5.
  file.AttachSource(0, 995, 5000, 0);
  EXPECT_EQ(file.sourceLength, 5u);
  file.Close();
}

TEST_F(KeyedFileTest, DocumentPagesAreReadThroughTheHooks) {
  static const char kPage[] = "* title\r\nR1 1 0 1k\r\n.end\r\n";
  // Only its address is used, as the identity of the document. It is static so that the lambdas
  // can name it without a capture.
  static int marker;
  KeyedFileHooks hooks;
  hooks.pageText = [](void* document, int page, const char** text, std::size_t* length) {
    if (document != &marker || page != 1) return false;
    *text = kPage;
    *length = sizeof kPage - 1;
    return true;
  };
  // Maps the path to a document and a page, and the open then asks pageText for that page. Both
  // must agree on page 1 or no text is found.
  hooks.findDocumentForPath = [](std::string_view path, int* page) -> void* {
    *page = 1;
    return path == "/open/circuit.cir" ? &marker : nullptr;
  };
  SetKeyedFileHooks(hooks);

  KeyedFile file;
  char buffer[40];
  // No such file is on disk, so a successful read can only come from the page.
  ASSERT_EQ(file.OpenReadPreferDocument("/open/circuit.cir", 0, 0, 0, -1), kMsgOk);
  EXPECT_EQ(file.sourceDocument, &marker);
  EXPECT_EQ(ReadLine(file, buffer, sizeof buffer, false), kMsgOk);
  EXPECT_STREQ(buffer, "* title");
  file.Close();
  // No document has this path, so the open falls back to the disk and fails there.
  EXPECT_EQ(file.OpenReadPreferDocument("/closed/other.cir", 0, 0, 0, -1), kMsgNoSuchFile);
}

TEST_F(KeyedFileTest, APathOpenInAnotherWindowIsReportedOnce) {
  static int document, ownView, otherView;
  KeyedFileHooks hooks;
  hooks.findOpenDocumentByPath = [](std::string_view path) -> void* {
    return path == "/w/amp.cir" ? &document : nullptr;
  };
  hooks.mainViewOf = [](void*) -> void* { return &ownView; };
  SetKeyedFileHooks(hooks);
  test::RecordingUi ui;
  // The document is open, but its main view is the one asking, so this is no conflict.
  EXPECT_EQ(CheckPathNotOpenElsewhere(&ownView, "/w/amp.cir"), kMsgOk);
  EXPECT_EQ(CheckPathNotOpenElsewhere(&otherView, "/w/other.cir"), kMsgOk);
  EXPECT_TRUE(ui.messages.empty());
  // The message has already been shown by the time this returns, and the result tells the caller
  // so.
  EXPECT_EQ(CheckPathNotOpenElsewhere(&otherView, "/w/amp.cir"), kMsgAlreadyReported);
  // Fatal on purpose, since the lines below index the first message.
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].messageId, kMsgFileNameInUse);
  EXPECT_NE(ui.messages[0].text.find("/w/amp.cir"), std::string::npos);
}

TEST_F(KeyedFileTest, CloseReportsAFailedFlushEvenOverAnEarlierError) {
  KeyedFile file;
  // On Linux this device opens normally but refuses writes for lack of space. The short text waits
  // in the buffer, so the failure first appears when Close flushes it.
  ASSERT_EQ(file.Create("/dev/full"), kMsgOk);
  file.Printf("some text\n");
  file.error = kMsgBadFileFormat;
  // The failed write takes precedence over the kept error, because the file's contents are
  // incomplete.
  EXPECT_EQ(file.Close(), kMsgWriteFailed);
}

}  // namespace
}  // namespace qv
