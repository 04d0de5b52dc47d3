/*
 * Checks binary file reading and writing down to the exact bytes: a file is made by the writer or
 * by hand, opened again, and its values and message ids compared. A reader keeps its failure in
 * error, so the tests look at that member after reads that return a value instead of an id.
 * HeaderBytes builds the header independently of WriteHeader, so a mistake shared by writer and
 * reader would still show.
 */
#include "core/binary_file.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/last_error.h"
#include "core/state_registry.h"
#include "tests/core/file_test_util.h"
#include "tests/support/temp_home.h"

namespace qv {
namespace {

class BinaryFileTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetAllState(); }
  std::string PathOf(const char* name) const { return (home.path() / name).string(); }
  test::TempHome home;
};

// Lays out 24 bytes: the signature at 0, the version at 4 with its low byte first, at most 12
// bytes of the product at 8, and zeros elsewhere. Version 0x8000A becomes 0A 00 08 00. A signature
// longer than four characters would be partly overwritten by the version.
std::string HeaderBytes(const char* signature, std::int32_t version, const char* product) {
  std::string bytes(24, '\0');
  std::memcpy(bytes.data(), signature, std::strlen(signature));
  for (int i = 0; i < 4; ++i) bytes[4 + i] = static_cast<char>((static_cast<std::uint32_t>(version) >> (8 * i)) & 0xFF);
  std::memcpy(bytes.data() + 8, product, std::min<std::size_t>(std::strlen(product), 12));
  return bytes;
}

TEST_F(BinaryFileTest, HeaderAndFieldsAreLittleEndianFieldByField) {
  BinaryFile out;
  ASSERT_EQ(out.OpenWrite(PathOf("h.cmp")), kMsgOk);
  out.WriteHeader("CMP", 0x8000A);
  out.WriteInt32(0x01020304);
  out.WriteInt16(-2);
  out.WriteShortString("abc");
  out.WriteShortString("");
  ASSERT_EQ(out.Close(), kMsgOk);
  std::string expected = HeaderBytes("CMP", 0x8000A, "Quasivolt");
  // The explicit lengths keep the zero bytes, at which a plain literal would end. -2 is stored as
  // FE FF, and a string as a 16-bit length followed by its characters without a terminator.
  expected += std::string("\x04\x03\x02\x01", 4) + "\xFE\xFF" + std::string("\x03\x00", 2) + "abc" +
              std::string("\x00\x00", 2);
  EXPECT_EQ(test::ReadBytes(PathOf("h.cmp")), expected);

  BinaryFile in;
  ASSERT_EQ(in.OpenRead(PathOf("h.cmp")), kMsgOk);
  std::int32_t version = 0;
  EXPECT_EQ(in.ReadHeader("CMP", &version), kMsgOk);
  EXPECT_EQ(version, 0x8000A);
  EXPECT_EQ(in.ReadInt32(), 0x01020304);
  EXPECT_EQ(in.ReadInt16(), -2);
  // The earlier content shows that a read replaces the text; the second read does the same with an
  // empty string.
  std::string text = "old";
  EXPECT_EQ(in.ReadStringHandle(text), kMsgOk);
  EXPECT_EQ(text, "abc");
  EXPECT_EQ(in.ReadStringHandle(text), kMsgOk);
  EXPECT_EQ(text, "");
  EXPECT_EQ(in.Close(), kMsgOk);
}

TEST_F(BinaryFileTest, HeadersOfOtherKindsOrProgramsAreRejected) {
  struct Case {
    std::string bytes;
    MessageId result;
    std::int32_t version;
  } cases[] = {
      {HeaderBytes("SHP", 0x80001, "Quasivolt"), kMsgNotRecognizedFormat, 0x80001},
      {HeaderBytes("CMP", 0x70000, "Other"), kMsgNotRecognizedFormat, 0x70000},
      {HeaderBytes("CMP", 0x70000, "Quasivolt").substr(0, 10), kMsgNotRecognizedFormat, 0},
      {"", kMsgNotRecognizedFormat, 0},
  };
  // A wrong signature or product still hands back the version that was read, while a header cut to
  // 10 bytes or an empty file gives 0.
  for (const Case& c : cases) {
    test::WriteBytes(PathOf("k.bin"), c.bytes);
    BinaryFile in;
    ASSERT_EQ(in.OpenRead(PathOf("k.bin")), kMsgOk);
    // Starting at -1 shows that the 0 expected for short files was stored by ReadHeader.
    std::int32_t version = -1;
    EXPECT_EQ(in.ReadHeader("CMP", &version), c.result);
    EXPECT_EQ(version, c.version);
    in.Close();
  }
}

TEST_F(BinaryFileTest, StringLengthsAreCheckedBeforeUse) {
  // Five characters and their terminator need 6 bytes, so a buffer of 6 passes and one of 5 fails.
  // The bytes 10 27 mean a length of 10000, which fits the buffer of 20000, so only the check
  // against the file's end can catch it.
  struct Case {
    std::string bytes;
    std::size_t bufferSize;
    MessageId result;
  } cases[] = {
      {std::string("\x05\x00", 2) + "hello", 6, kMsgOk},
      {std::string("\xFF\xFF", 2) + "x", 10, kMsgBadFileFormat},          // negative length
      {std::string("\x05\x00", 2) + "hello", 5, kMsgBadFileFormat},       // does not fit the buffer
      {std::string("\x10\x27", 2) + "short", 20000, kMsgBadFileFormat},   // runs past the file's end
      {std::string("\x05", 1), 10, kMsgWriteFailed},                       // truncated length
  };
  for (const Case& c : cases) {
    test::WriteBytes(PathOf("s.bin"), c.bytes);
    BinaryFile in;
    ASSERT_EQ(in.OpenRead(PathOf("s.bin")), kMsgOk);
    std::vector<char> buffer(c.bufferSize, 'z');
    int blocks = in.ReadShortString(buffer.data(), buffer.size());
    EXPECT_EQ(in.error, c.result) << c.bufferSize;
    EXPECT_EQ(blocks, c.result == kMsgOk ? 1 : 0);
    if (c.result == kMsgOk) {
      EXPECT_STREQ(buffer.data(), "hello");
    }
    in.Close();

    // The same bytes are read again into a string, which has no fixed size to overrun.
    ASSERT_EQ(in.OpenRead(PathOf("s.bin")), kMsgOk);
    std::string text;
    in.ReadStringHandle(text);
    // The case with the 5-byte buffer succeeds here because a string grows as needed. The other
    // failures lie in the file itself, so they repeat and leave the text empty.
    if (c.result == kMsgOk || c.bufferSize == 5) {
      EXPECT_EQ(in.error, kMsgOk);
      EXPECT_EQ(text, "hello");
    } else {
      EXPECT_EQ(in.error, c.result);
      EXPECT_EQ(text, "");
    }
    in.Close();
  }
}

TEST_F(BinaryFileTest, ShortReadsAreFailuresAndTheFirstOneIsKept) {
  test::WriteBytes(PathOf("t.bin"), std::string("\x01\x02\x03", 3));
  BinaryFile in;
  ASSERT_EQ(in.OpenRead(PathOf("t.bin")), kMsgOk);
  EXPECT_EQ(in.ReadInt16(), 0x0201);
  // One byte is left after the 16-bit read, so this read falls short and gives 0 instead of a
  // partly filled value.
  EXPECT_EQ(in.ReadInt32(), 0);
  EXPECT_EQ(in.error, kMsgWriteFailed);
  char block[8];
  EXPECT_EQ(in.Read(block, sizeof block), kMsgWriteFailed);
  in.Close();
}

TEST_F(BinaryFileTest, OpenFailuresNameTheFileAndWritersExcludeOthers) {
  BinaryFile in;
  EXPECT_EQ(in.OpenRead(PathOf("missing.cmp")), kMsgNoSuchFile);
  EXPECT_EQ(LastError().g_lastErrorText, PathOf("missing.cmp"));

  test::WriteBytes(PathOf("lib.cmp"), "data");
  BinaryFile reader;
  ASSERT_EQ(reader.OpenRead(PathOf("lib.cmp")), kMsgOk);
  BinaryFile secondReader;
  EXPECT_EQ(secondReader.OpenRead(PathOf("lib.cmp")), kMsgOk);
  secondReader.Close();
  BinaryFile writer;
  // Readers share the file with each other, but one open reader is enough to keep a writer out.
  EXPECT_EQ(writer.OpenWrite(PathOf("lib.cmp")), kMsgAccessDenied);
  EXPECT_EQ(test::ReadBytes(PathOf("lib.cmp")), "data");  // a file in use is never emptied
  reader.Close();
  // With both readers closed the open succeeds and empties the file at once, although nothing is
  // written.
  EXPECT_EQ(writer.OpenWrite(PathOf("lib.cmp")), kMsgOk);
  writer.Close();
  EXPECT_EQ(test::ReadBytes(PathOf("lib.cmp")), "");
}

}  // namespace
}  // namespace qv
