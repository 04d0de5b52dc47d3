/*
 * Checks that one sequence of KeyedFile calls can both write a record and read it back, the
 * direction being set by Create or OpenRead. StreamRecord holds such a sequence, and the tests
 * compare the exact bytes and the values read again. A failure stays with the file until it is
 * opened anew, and calls made meanwhile leave their variables alone.
 */
#include "core/serialize_stream.h"

#include <gtest/gtest.h>

#include "core/state_registry.h"
#include "tests/core/file_test_util.h"
#include "tests/support/temp_home.h"

namespace qv {
namespace {

// One record of a serialized format: the same calls write and read it.
struct StreamRecord {
  int count = 0;
  double gain = 0;
  unsigned int mask = 0;
  long big = 0;
  std::int16_t small = 0;
  std::uint16_t word = 0;
  std::uint8_t byte = 0;
  long pair[2] = {0, 0};
  long rect[4] = {0, 0, 0, 0};
  char name[32] = "";
  std::string field, memo;

  // The order of these calls is the file format, so moving one changes what is written and
  // misreads existing files. Returning only the last result is enough on reading, because an
  // earlier failure sticks and comes back from the later calls.
  MessageId Serialize(KeyedFile& f) {
    f.SerializeMarker("Header Part");
    f.SerializeInt(count, 0);
    f.SerializeDouble(gain, 0);
    f.SerializeUInt(mask, 0);
    f.SerializeLong(big, kSerializeLineEnd);
    f.SerializeShort(small, 0);
    f.SerializeUShort(word, 0);
    // A value without the line-end flag is followed by a comma, so the separate line end after it
    // leaves "255," in the file.
    f.SerializeByte(byte, 0);
    f.SerializeLineEnd();
    f.SerializeIntPair(pair[0], pair[1], kSerializeLineEnd);
    f.SerializeRect(rect);
    f.SerializeText(name, sizeof name, kSerializeLineEnd);
    f.SerializeTextField(field, kSerializeLineEnd);
    f.SkipLines(2);
    return f.SerializeLongText(memo);
  }
};

class SerializeStreamTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetAllState(); }
  std::string PathOf(const char* name) const { return (home.path() / name).string(); }
  test::TempHome home;
};

TEST_F(SerializeStreamTest, TheSameCallsWriteAndReadARecord) {
  StreamRecord out;
  out.count = 5;
  out.gain = 0.1;
  out.mask = 4000000000u;
  out.big = -123456789;
  out.small = -300;
  out.word = 65000;
  out.byte = 255;
  out.pair[0] = 7;
  out.pair[1] = -8;
  long rect[4] = {1, 2, 3, 4};
  std::copy(rect, rect + 4, out.rect);
  // The comma must not split the name, although it separates numbers; text is read up to the end
  // of its line.
  std::snprintf(out.name, sizeof out.name, "%s", "name, with comma");
  out.field = "a field";
  out.memo = "line one\r\nline two";
  KeyedFile file;
  ASSERT_EQ(file.Create(PathOf("s.txt")), kMsgOk);
  out.Serialize(file);
  ASSERT_EQ(file.Close(), kMsgOk);
  // The marker is written in lower case, and the line break inside the memo becomes the single
  // byte FE, which keeps the memo on one line.
  EXPECT_EQ(test::ReadBytes(PathOf("s.txt")),
            ":**** header part ****\r\n5,0.1,4000000000,-123456789\r\n-300,65000,255,\r\n7,-8\r\n"
            "1,2,3,4\r\nname, with comma\r\na field\r\n\r\n\r\n"
            "line one\xFEline two\r\n");

  // Starts from the defaults, so matching values can only come from the file.
  StreamRecord in;
  ASSERT_EQ(file.OpenRead(PathOf("s.txt")), kMsgOk);
  EXPECT_EQ(in.Serialize(file), kMsgOk);
  file.Close();
  EXPECT_EQ(in.count, 5);
  EXPECT_EQ(in.gain, 0.1);
  EXPECT_EQ(in.big, -123456789);
  EXPECT_EQ(in.small, -300);
  EXPECT_EQ(in.word, 65000);
  EXPECT_EQ(in.byte, 255);
  EXPECT_EQ(in.pair[1], -8);
  EXPECT_EQ(in.rect[3], 4);
  EXPECT_STREQ(in.name, "name, with comma");
  EXPECT_EQ(in.field, "a field");
  EXPECT_EQ(in.memo, "line one\r\nline two");
}

TEST_F(SerializeStreamTest, DoublesUseSixSignificantDigits) {
  KeyedFile file;
  ASSERT_EQ(file.Create(PathOf("d.txt")), kMsgOk);
  // The second value is shortened to 3.14159, so a double with more digits does not come back
  // exactly.
  double a = 0.1, b = 3.14159265358979;
  file.SerializeDouble(a, 0);
  file.SerializeDouble(b, kSerializeLineEnd);
  file.Close();
  EXPECT_EQ(test::ReadBytes(PathOf("d.txt")), "0.1,3.14159\r\n");
}

TEST_F(SerializeStreamTest, AMarkerInAnotherCaseFailsAndTheFailureSticks) {
  // The marker is compared with its lower-case form, so capitals fail. The 5 on the next line is
  // then never read, and value keeps its -1.
  test::WriteBytes(PathOf("m.txt"), ":**** HEADER PART ****\n5,6\n");
  KeyedFile file;
  ASSERT_EQ(file.OpenRead(PathOf("m.txt")), kMsgOk);
  EXPECT_EQ(file.SerializeMarker("Header Part"), kMsgBadFileFormat);
  int value = -1;
  EXPECT_EQ(file.SerializeInt(value, 0), kMsgBadFileFormat);
  EXPECT_EQ(value, -1);
  EXPECT_EQ(file.Close(), kMsgBadFileFormat);

  // The end of input also sticks: later reads change nothing.
  test::WriteBytes(PathOf("e.txt"), "1");
  // Opening again clears the earlier failure, and a last number without a line end still counts.
  ASSERT_EQ(file.OpenRead(PathOf("e.txt")), kMsgOk);
  EXPECT_EQ(file.SerializeInt(value, 0), kMsgOk);
  EXPECT_EQ(value, 1);
  EXPECT_EQ(file.SerializeInt(value, 0), kMsgErrorLoadingFile);
  std::string text = "kept";
  EXPECT_EQ(file.SerializeTextField(text, 0), kMsgErrorLoadingFile);
  EXPECT_EQ(text, "kept");
  file.Close();
}

}  // namespace
}  // namespace qv
