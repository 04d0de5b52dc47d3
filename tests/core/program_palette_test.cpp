// The program palette: fixed colours never change, the "Palettes" section reads entries 16
// to 63 only, the nearest colour by differing bits, and editing in a working copy.
#include "core/program_palette.h"

#include <gtest/gtest.h>

#include "core/key_writers.h"
#include "core/section_file.h"
#include "tests/core/file_test_util.h"
#include "tests/support/temp_home.h"

namespace qv {
namespace {

// The palette is shared by the whole process, so it is reset before a test and again after it, and
// an edited entry cannot leak into the next test.
class ProgramPaletteTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetProgramPalette(); }
  void TearDown() override { ResetProgramPalette(); }
  // Puts body between a [Palettes] and a [Next] header and reads the first header itself, because
  // SerializePaletteSection takes over from the line after it. The reader must stop with [Next] in
  // sectionLine, so that a caller can go on with the following section from there.
  MessageId ReadSection(const std::string& body) {
    const auto path = home_.path() / "p.dat";
    test::WriteBytes(path, "[Palettes]\r\n" + body + "\r\n[Next]\r\n");
    SectionFile in;
    EXPECT_EQ(in.OpenRead(path.string()), kMsgOk);
    in.ReadSectionLongLine();
    const MessageId result = SerializePaletteSection(in);
    EXPECT_EQ(in.sectionLine, "[Next]");
    in.Close();
    return result;
  }
  test::TempHome home_;
};

TEST_F(ProgramPaletteTest, TheSectionChangesOnlyTheUserPalette) {
  const int generation = ProgramPalette().generation;
  // Of these keys only entry 20 takes effect: 5 is fixed, 64 is past the last entry, x is no
  // number and Other is no palette key. The lower-case spelling counts as well, and 255 lands in
  // the red byte, which is the lowest one.
  EXPECT_EQ(ReadSection("PALETTE_5=255\r\npalette_20=255\r\nPALETTE_64=255\r\nPALETTE_x=1\r\nOther=3"), kMsgOk);
  EXPECT_EQ(PaletteColor(5), MakeColorRef(128, 0, 128));  // fixed colours are not editable
  EXPECT_EQ(PaletteColor(20), MakeColorRef(255, 0, 0));
  EXPECT_GT(ProgramPalette().generation, generation);
}

TEST_F(ProgramPaletteTest, TheSectionIsWrittenAsSixtyFourDecimalColours) {
  const auto path = home_.path() / "w.dat";
  SectionFile out;
  ASSERT_EQ(out.Create(path.string()), kMsgOk);
  WriteSectionHeader(out, "Palettes");
  EXPECT_EQ(SerializePaletteSection(out), kMsgOk);
  ASSERT_EQ(out.Close(), kMsgOk);
  const std::string text = test::ReadBytes(path);
  EXPECT_NE(text.find("PALETTE_0=0\r\nPALETTE_1=128\r\n"), std::string::npos);
  // A colour is written as red + 256 * green + 65536 * blue, so (90, 145, 171) becomes 11243866.
  EXPECT_NE(text.find("PALETTE_16=" + std::to_string(90 + 256 * 145 + 65536 * 171) + "\r\n"), std::string::npos);
  EXPECT_NE(text.find("PALETTE_63="), std::string::npos);
  EXPECT_EQ(text.find("PALETTE_64"), std::string::npos);
}

TEST_F(ProgramPaletteTest, TheNearestColourByDifferingBits) {
  EXPECT_EQ(FindNearestColorIndex(MakeColorRef(255, 0, 0)), 9);
  // 254 and 255 differ in a single bit, so entry 9 is still the nearest.
  EXPECT_EQ(FindNearestColorIndex(MakeColorRef(254, 0, 0)), 9);
  EXPECT_EQ(FindNearestColorIndex(MakeColorRef(128, 0, 128)), 5);  // also entry 55: the lower wins
}

TEST_F(ProgramPaletteTest, EditsStayInTheWorkingCopyUntilCommitted) {
  std::array<ColorRef, kPaletteColorCount> saved{};
  BeginPaletteEdit(saved);
  SetEditingPaletteColor(3, MakeColorRef(1, 1, 1));  // fixed: ignored
  SetEditingPaletteColor(30, MakeColorRef(9, 9, 9));
  EXPECT_EQ(GetEditingPaletteColor(30), MakeColorRef(9, 9, 9));
  EXPECT_EQ(PaletteColor(30), DefaultPaletteColor(30));
  CancelPaletteEdit(saved);
  EXPECT_EQ(PaletteColor(30), DefaultPaletteColor(30));
  EXPECT_EQ(PaletteColor(3), DefaultPaletteColor(3));
  BeginPaletteEdit(saved);
  SetEditingPaletteColor(30, MakeColorRef(9, 9, 9));
  CommitPaletteEdit();
  EXPECT_EQ(PaletteColor(30), MakeColorRef(9, 9, 9));
  EXPECT_EQ(ProgramPalette().count, kPaletteColorCount);
}

}  // namespace
}  // namespace qv
