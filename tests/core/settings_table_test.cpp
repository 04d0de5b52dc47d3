/*
 * Checks the tables that tie a settings key to a variable and a type code, which decides how the
 * value is written and read. AllTypes has a variable for each code and builds the table over
 * itself; Sample fills one record, and ExpectSame compares it with the record read back. Other
 * tests feed hand-written sections and single values to the reader, or write single rows for
 * different file versions. The tables hold untyped addresses, so a row's code must fit the type of
 * its variable.
 */
#include "core/settings_table.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/key_writers.h"
#include "core/number_format.h"
#include "core/state_registry.h"
#include "tests/core/file_test_util.h"
#include "tests/support/temp_home.h"

namespace qv {
namespace {

// One variable of every settings type.
struct AllTypes {
  std::uint8_t colorByte = 0;
  int colorInt = 0, onOff = 0;
  WindowPlacement placement;
  int yesNo = 0;
  NumberFormat numberFormat;
  double real = 0;
  int integer = 0;
  FontSpec font;
  CurveStyle curve;
  std::string text;
  int trueFalse = 0, slope = 0;
  std::uint8_t count = 1, linePattern = 0;
  RectValue rect;
  std::uint8_t byte = 0;
  int rangeFlag = 0;
  double rangeValues[4] = {0, 0, 0, 0};
  // A range consists of a flag and four numbers, but a row has only one address, so this pair of
  // pointers joins them.
  RangeTarget range{&rangeFlag, rangeValues};
  std::string quoted;
  int alignment = 0, displayKind = 0;
  DrawStyle drawStyle;
  int dialect = 0, pointStyle = 3, curveCode = 0;
  std::string quotedHandle;
  std::uint16_t plotFlags = 0;
  int plotForm = 0, intOrAll = 0;
  std::string sweepText;

  // The table rows over this record's variables, in type-code order.
  std::vector<SettingsItem> Table() {
    // The rows point into this record, so the table must not be used after the record is gone. Row
    // 9 is a comment and has no variable. The third entry must fit the code after it: code 1 needs
    // a byte, code 2 an int.
    return {{"ColorByte", 0, &colorByte, 1},     {"ColorInt", 0, &colorInt, 2},
            {"OnOff", 0, &onOff, 3},             {"Placement", 0, &placement, 4},
            {"YesNo", 0, &yesNo, 5},             {"Format", 0, &numberFormat, 6},
            {"Real", 0, &real, 7},               {"Integer", 0, &integer, 8},
            {"A comment row", 0, nullptr, 9},    {"Font", 0, &font, 10},
            {"Curve", 0, &curve, 11},            {"Text", 0, &text, 12},
            {"TrueFalse", 0, &trueFalse, 13},    {"Slope", 0, &slope, 14},
            {"Count", 0, &count, 15},            {"LinePattern", 0, &linePattern, 16},
            {"Rect", 0, &rect, 17},              {"Byte", 0, &byte, 18},
            {"Range", 0, &range, 19},            {"Quoted", 0, &quoted, 20},
            {"Align", 0, &alignment, 21},        {"Display", 0, &displayKind, 22},
            {"DrawStyle", 0, &drawStyle, 23},    {"Dialect", 0, &dialect, 24},
            {"PointStyle", 0, &pointStyle, 25},  {"CurveCode", 0, &curveCode, 26},
            {"QuotedHandle", 0, &quotedHandle, 27}, {"PlotFlags", 0, &plotFlags, 28},
            {"PlotForm", 0, &plotForm, 29},      {"IntOrAll", 0, &intOrAll, 30},
            {"Sweep", 0, &sweepText, 31}};
  }
};

// Uses values unlike the defaults, such as count 7 against 1 and pointStyle 1 against 3, so that a
// row lost on the way shows up in the comparison.
AllTypes Sample() {
  AllTypes v;
  v.colorByte = 74;
  v.colorInt = 12;
  v.onOff = 1;
  v.placement = {44, 2, 1, -1, -1, -8, -30, {10, 20, 600, 400}};
  v.yesNo = 1;
  v.numberFormat.SetSpec("4E");
  // A third has no finite decimal form, so it comes back equal only if enough digits are written.
  v.real = 1.0 / 3;
  v.integer = -42;
  // The face is kept as an index into the list of font faces, so reading must arrive at the same
  // index for the fonts to compare equal.
  v.font = {-13, static_cast<std::uint16_t>(FindOrAddFontFace("Arial")), 1, 5};
  v.curve = {3, 4, 2, 0, 6, 1, 0, 1};
  // The line break has to survive in a file where a setting takes one line.
  v.text = "first\r\nsecond";
  v.trueFalse = 1;
  v.slope = 2;
  v.count = 7;
  v.linePattern = 4;
  v.rect = {1, 2, 3, 4};
  v.byte = 200;
  v.rangeFlag = 1;
  v.rangeValues[0] = 1e-9;
  v.rangeValues[1] = -2.5;
  v.rangeValues[2] = 3;
  v.rangeValues[3] = 0.1;
  v.quoted = "hello, world";
  v.alignment = kAlignCenter;
  v.displayKind = kDisplayNumber;
  v.drawStyle = {3, 2, 10, 11, 5};
  v.dialect = 19604;
  v.pointStyle = 1;
  v.curveCode = 1;
  v.quotedHandle = "a text";
  v.plotFlags = 0x20 | 0x80;
  v.plotForm = 2;
  v.intOrAll = kAllValue;
  v.sweepText = "AutoAlways";
  return v;
}

// Uses EXPECT throughout, so one run reports all the differing fields. The member range is left
// out because its pointers differ from record to record; what they point to is compared instead.
void ExpectSame(const AllTypes& a, const AllTypes& b) {
  EXPECT_EQ(a.colorByte, b.colorByte);
  EXPECT_EQ(a.colorInt, b.colorInt);
  EXPECT_EQ(a.onOff, b.onOff);
  EXPECT_EQ(a.placement, b.placement);
  EXPECT_EQ(a.yesNo, b.yesNo);
  EXPECT_STREQ(a.numberFormat.specifier, b.numberFormat.specifier);
  EXPECT_EQ(a.numberFormat.kind, b.numberFormat.kind);
  EXPECT_EQ(a.real, b.real);  // %.16g keeps a double exactly enough to compare equal here
  EXPECT_EQ(a.integer, b.integer);
  EXPECT_EQ(a.font, b.font);
  EXPECT_EQ(a.curve, b.curve);
  EXPECT_EQ(a.text, b.text);
  EXPECT_EQ(a.trueFalse, b.trueFalse);
  EXPECT_EQ(a.slope, b.slope);
  EXPECT_EQ(a.count, b.count);
  EXPECT_EQ(a.linePattern, b.linePattern);
  EXPECT_EQ(a.rect, b.rect);
  EXPECT_EQ(a.byte, b.byte);
  EXPECT_EQ(a.rangeFlag, b.rangeFlag);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(a.rangeValues[i], b.rangeValues[i]);
  EXPECT_EQ(a.quoted, b.quoted);
  EXPECT_EQ(a.alignment, b.alignment);
  EXPECT_EQ(a.displayKind, b.displayKind);
  EXPECT_EQ(a.drawStyle, b.drawStyle);
  EXPECT_EQ(a.dialect, b.dialect);
  EXPECT_EQ(a.pointStyle, b.pointStyle);
  EXPECT_EQ(a.curveCode, b.curveCode);
  EXPECT_EQ(a.quotedHandle, b.quotedHandle);
  EXPECT_EQ(a.plotFlags, b.plotFlags);
  EXPECT_EQ(a.plotForm, b.plotForm);
  EXPECT_EQ(a.intOrAll, b.intOrAll);
  EXPECT_EQ(a.sweepText, b.sweepText);
}

class SettingsTableTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetAllState(); }
  std::string PathOf(const char* name) const { return (home.path() / name).string(); }

  // Writes the whole table as one section and returns the bytes of the closed file. The version is
  // set before the rows are written, because some types choose their text by it.
  std::string WriteSection(AllTypes& values, const char* name, std::int32_t version) {
    SectionFile file;
    EXPECT_EQ(file.Create(PathOf(name)), kMsgOk);
    file.fileVersion = version;
    auto table = values.Table();
    file.SerializeSettingsSection("All Types", table.data(), static_cast<int>(table.size()));
    EXPECT_EQ(file.Close(), kMsgOk);
    return test::ReadBytes(PathOf(name));
  }

  test::TempHome home;
};

TEST_F(SettingsTableTest, EveryTypeCodeRoundTrips) {
  AllTypes written = Sample();
  ASSERT_EQ(written.Table().size(), 31u);
  // Row i must have code i + 1. This keeps the round trip complete: a code left out or given twice
  // would fail here and not go unnoticed.
  for (std::size_t i = 0; i < 31; ++i) ASSERT_EQ(written.Table()[i].type, static_cast<int>(i + 1));
  std::string first = WriteSection(written, "a.dat", kCurrentFileVersion);

  SectionFile file;
  ASSERT_EQ(file.OpenRead(PathOf("a.dat")), kMsgOk);
  // The header has to be read first; the section call then starts with the line after it. That is
  // why the name passed below does not matter when reading.
  ASSERT_EQ(file.ReadSectionLongLine(), 0);
  EXPECT_EQ(file.sectionLine, "[All Types]");
  AllTypes read;
  auto table = read.Table();
  EXPECT_EQ(file.SerializeSettingsSection("ignored", table.data(), static_cast<int>(table.size())), kMsgOk);
  file.Close();
  ExpectSame(read, written);

  // Written again from what was read: the same bytes.
  EXPECT_EQ(WriteSection(read, "b.dat", kCurrentFileVersion), first);
}

TEST_F(SettingsTableTest, SectionsLoadKnownKeysInAnyOrderAndStopAtTheNextHeader) {
  // The section mixes a comment, an unknown key, odd capitals, a key without a value and spaces
  // around the equals sign. Integer appears again after [Next], where it must not replace the 7.
  test::WriteBytes(PathOf("s.dat"),
                   "[Opts]\r\n; a comment\r\nUnknown=5\r\nintEGER=7\r\nText\r\nOnOff=on\r\n"
                   "  Real = 2.5  \r\n[Next]\r\nInteger=9\r\n");
  SectionFile file;
  ASSERT_EQ(file.OpenRead(PathOf("s.dat")), kMsgOk);
  file.ReadSectionLongLine();
  AllTypes values;
  values.text = "before";
  auto table = values.Table();
  EXPECT_EQ(file.SerializeSettingsSection(nullptr, table.data(), static_cast<int>(table.size())), kMsgOk);
  EXPECT_EQ(values.integer, 7);
  EXPECT_EQ(values.text, "");  // a key without "=" is looked up with an empty value
  EXPECT_EQ(values.onOff, 1);
  EXPECT_EQ(values.real, 2.5);
  EXPECT_EQ(file.sectionLine, "[Next]");
  EXPECT_EQ(file.currentLine, "[Next]");
  // Stands on [Next] and skips Integer=9. No further header follows, so the end of the file gives
  // an empty line, which is not an error.
  EXPECT_EQ(file.SkipToNextSection(), kMsgOk);
  EXPECT_EQ(file.currentLine, "");
  file.Close();
}

TEST(SettingsItemReading, ValueTextsOfSingleRows) {
  struct Case {
    int type;
    const char* text;
    int initial;
    // Type 15 is held between 1 and 20, so 0 becomes 1 and 300 becomes 20, while type 18 keeps the
    // low byte: 300 - 256 = 44. An unknown word leaves type 22 at its old value 7 but sets types
    // 14, 16 and 26 to 0. The initial values differ from 0 there to show which of the two happens.
    int expected;
  } cases[] = {
      {15, "0", 5, 1},          {15, "35", 5, 20},       {15, "300", 5, 20},   {18, "300", 0, 44},
      {30, "all", 0, kAllValue}, {30, "12", 0, 12},       {21, "middle", 1545, 1545},
      {21, "right", 0, 1547},   {22, "text", 0, 1543},   {22, "graph", 7, 7},  {24, "pspice", 0, 19602},
      {24, "ngspice", 19603, 19603}, {25, "Round", 0, 3}, {26, "Wavy", 1, 0},  {16, "Wavy", 4, 0},
      {16, "dot6", 0, 7},       {14, "dB/decade", 0, 2}, {14, "other", 2, 0},  {3, "OFF", 1, 0},
      {13, "true", 0, 1},       {2, "70", 0, 6},         {1, "none", 0, 74},   {29, "Smith", 0, 2},
  };
  for (const Case& c : cases) {
    int asInt = c.initial;
    auto asByte = static_cast<std::uint8_t>(c.initial);
    // These four codes write a single byte and the others tested here an int, so the row must
    // point to the variable of the right size.
    bool byteSized = c.type == 1 || c.type == 15 || c.type == 16 || c.type == 18;
    SettingsItem table[] = {{"Key", 0, byteSized ? static_cast<void*>(&asByte) : &asInt, c.type}};
    // The result tells whether a row has this name: 1 for KEY, which matches Key in spite of the
    // capitals, and 0 for OTHER.
    EXPECT_EQ(ReadSettingsItem(table, 1, "KEY", c.text), 1);
    EXPECT_EQ(byteSized ? asByte : asInt, c.expected) << "type " << c.type << " text " << c.text;
    EXPECT_EQ(ReadSettingsItem(table, 1, "OTHER", c.text), 0);
  }

  std::string quoted = "x";
  SettingsItem textRows[] = {{"Quoted", 0, &quoted, 20}};
  ReadSettingsItem(textRows, 1, "QUOTED", "\"both\"");
  EXPECT_EQ(quoted, "both");
  // The opening quote is removed even when the closing one is missing.
  ReadSettingsItem(textRows, 1, "QUOTED", "\"leading only");
  EXPECT_EQ(quoted, "leading only");

  // All bits start set, so the result shows that the list replaces the old flags and does not add
  // to them. The two known words give 0x60, junk is passed over, and an empty list clears
  // everything.
  std::uint16_t flags = 0xFFFF;
  SettingsItem flagRows[] = {{"Flags", 0, &flags, 28}};
  ReadSettingsItem(flagRows, 1, "FLAGS", "linearx, junk,OUTPUT");
  EXPECT_EQ(flags, 0x60);
  ReadSettingsItem(flagRows, 1, "FLAGS", "");
  EXPECT_EQ(flags, 0);
}

TEST_F(SettingsTableTest, VersionDependentForms) {
  struct Case {
    int type;
    std::int32_t version;
    const char* expected;
  } cases[] = {
      {30, 0x8000A, "Key=All\r\n"}, {30, 0x60000, "Key=0\r\n"},           {31, 0x70000, "Key=Auto\r\n"},
      {31, 0x80000, "Key=autoalways\r\n"}, {16, 0x70000, "Key=DashDotDot\r\n"}, {16, 0x80000, "Key=DashDot6\r\n"},
  };
  for (const Case& c : cases) {
    int all = kAllValue;
    std::string sweep = "autoalways";
    std::uint8_t pattern = 9;
    if (c.type == 16 && c.version >= 0x80000) pattern = 8;
    // Picks the variable that fits the type code. The casts give the branches a common pointer
    // type, without which the expression would not compile.
    void* value = c.type == 30 ? static_cast<void*>(&all) : c.type == 31 ? static_cast<void*>(&sweep) : &pattern;
    SettingsItem table[] = {{"Key", 0, value, c.type}};
    SectionFile file;
    ASSERT_EQ(file.Create(PathOf("v.dat")), kMsgOk);
    file.fileVersion = c.version;
    // Writes the row without a section header, so the whole file can be compared with one line.
    WriteSettingsItems(file, table, 1);
    file.Close();
    EXPECT_EQ(test::ReadBytes(PathOf("v.dat")), c.expected) << c.type << " " << c.version;
  }
}

}  // namespace
}  // namespace qv
