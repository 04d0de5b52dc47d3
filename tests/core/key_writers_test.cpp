/*
 * Checks the text form of settings in both directions: writers are run into a scratch file and
 * compared byte for byte, and parsers are given texts directly. Some values are written and parsed
 * again to show that the two sides agree. Much of the table is about what gets left out, since
 * several writers produce no line, or a bare key, for a default or invalid value. Font faces are
 * held as indexes into a shared table, so font comparisons depend on the same name giving the same
 * index.
 */
#include "core/key_writers.h"

#include <gtest/gtest.h>

#include <functional>

#include "core/state_registry.h"
#include "tests/core/file_test_util.h"
#include "tests/support/temp_home.h"

namespace qv {
namespace {

// Writes through the given function into a fresh file and returns the bytes written.
template <typename Write>
std::string Written(const test::TempHome& home, Write write) {
  // The name is the same for each call, so Create has to start the file afresh or the bytes of the
  // case before would show up.
  std::string path = (home.path() / "w.txt").string();
  KeyedFile file;
  // EXPECT and not ASSERT, because a fatal assertion can only be used in a function that returns
  // void.
  EXPECT_EQ(file.Create(path), kMsgOk);
  write(file);
  EXPECT_EQ(file.Close(), kMsgOk);
  return test::ReadBytes(path);
}

class KeyWritersTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetAllState(); }
  test::TempHome home;
};

TEST_F(KeyWritersTest, KeyLinesOfEachWriter) {
  // With the flag off, a range of zeros writes nothing, but a single nonzero value is enough to
  // keep the whole line, so that stored limits are not lost.
  const double zeros[4] = {0, 0, 0, 0};
  const double oneValue[4] = {0, 1, 0, 0};
  // In a value, CR LF becomes the single byte 0xFE and a lone LF is dropped. The expected literal
  // is split after \xFE because b and c are hex digits and would be taken into the escape. A
  // placement is written only if its length is 44 and its left and right edges differ: {3, 2, 3,
  // 4} writes nothing. Colour 74 is written as NONE, or left out within a style.
  struct Case {
    const char* name;
    std::function<void(KeyedFile&)> write;
    const char* expected;
  } cases[] = {
      {"value with CR LF", [](KeyedFile& f) { WriteKeyValue(f, "K", "a\r\nb\nc"); }, "K=a\xFE" "bc\r\n"},
      {"empty value", [](KeyedFile& f) { WriteKeyValue(f, "K", ""); }, "K\r\n"},
      {"quoted", [](KeyedFile& f) { WriteKeyQuoted(f, "K", "x,y"); }, "K=\"x,y\"\r\n"},
      {"quoted empty", [](KeyedFile& f) { WriteKeyQuoted(f, "K", ""); }, "K\r\n"},
      {"double", [](KeyedFile& f) {
         // 0.1 must come out short, without the digits of its binary error, while 1/3 needs
         // sixteen.
         WriteKeyDouble(f, "D", 0.1);
         WriteKeyDouble(f, "E", 1.0 / 3);
       },
       "D=0.1\r\nE=0.3333333333333333\r\n"},
      {"version", [](KeyedFile& f) { WriteKeyVersion(f, "V", 0x8000A); }, "V=8.10\r\n"},
      {"rect", [](KeyedFile& f) { WriteKeyRect(f, "R", {1, -2, 3, 4}); }, "R=1,-2,3,4\r\n"},
      {"flags",
       [](KeyedFile& f) {
         WriteKeyBool(f, "B", true);
         WriteKeyYesNo(f, "Y", false);
         WriteKeyOnOff(f, "O", true);
       },
       "B=True\r\nY=No\r\nO=On\r\n"},
      {"colour none", [](KeyedFile& f) { WriteKeyColor(f, "C", 74); }, "C=NONE\r\n"},
      {"range off zeros", [&](KeyedFile& f) { WriteKeyRange(f, "Range", 0, zeros); }, ""},
      {"range off one value", [&](KeyedFile& f) { WriteKeyRange(f, "Range", 0, oneValue); },
       "Range=Off,0,1,0,0\r\n"},
      {"placement invalid", [](KeyedFile& f) { WriteKeyPlacement(f, "P", WindowPlacement{40, 0, 1, 0, 0, 0, 0, {1, 2, 3, 4}}); }, ""},
      {"placement same left right", [](KeyedFile& f) { WriteKeyPlacement(f, "P", WindowPlacement{44, 0, 1, 0, 0, 0, 0, {3, 2, 3, 4}}); }, ""},
      {"placement", [](KeyedFile& f) { WriteKeyPlacement(f, "P", WindowPlacement{44, 2, 1, -1, -2, 5, 6, {1, 2, 3, 4}}); },
       "P=2,1, -1,-2, 5,6, 1,2,3,4\r\n"},
      {"default style", [](KeyedFile& f) { WriteKeyStyle(f, "S", DrawStyle{}); }, "S\r\n"},
      {"style", [](KeyedFile& f) { WriteKeyStyle(f, "S", DrawStyle{2, 3, 5, 74, 4}); },
       "S=Color=5,Width=2,Pattern=DashDot,FillPattern=Cross\r\n"},
      {"line pattern solid", [](KeyedFile& f) { WriteKeyLinePattern(f, "L", 0); }, ""},
      {"line pattern old file", [](KeyedFile& f) { WriteKeyLinePattern(f, "L", 9, 0x70000); }, "L=DashDotDot\r\n"},
      {"point style default", [](KeyedFile& f) { WriteKeyPointStyle(f, "D", 3); }, ""},
      {"point style", [](KeyedFile& f) { WriteKeyPointStyle(f, "D", 1); }, "D=Filled Bubbles\r\n"},
      {"curve style none", [](KeyedFile& f) { WriteKeyCurveStyle(f, "C", -1); }, ""},
      {"analysis", [](KeyedFile& f) { WriteKeyAnalysisName(f, 4); }, "Analysis=DynamicAC\r\n"},
      {"grid other id", [](KeyedFile& f) { WriteKeyGridKind(f, "G", 5); }, "G\r\n"},
      {"grid", [](KeyedFile& f) { WriteKeyGridKind(f, "G", 17424); }, "G=Bold6\r\n"},
      {"plot form", [](KeyedFile& f) { WriteKeyPlotForm(f, "F", 2); }, "F=Smith\r\n"},
      {"sections",
       [](KeyedFile& f) {
         WriteSectionHeader(f, "A");
         // A heading gets a blank line before it unless it starts the file, so only B has one.
         WriteSectionHeader(f, "B");
       },
       "[A]\r\n\r\n[B]\r\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(Written(home, c.write), c.expected) << c.name;
}

TEST_F(KeyWritersTest, FontKeysAndChanges) {
  FontSpec font{-13, static_cast<std::uint16_t>(FindOrAddFontFace("Arial")), 2, 6};
  // Shares height and style with font and differs in face and colour, so just those two may appear
  // as changes.
  FontSpec base{-13, static_cast<std::uint16_t>(FindOrAddFontFace("Courier")), 2, 0};
  EXPECT_EQ(Written(home, [&](KeyedFile& f) { WriteKeyFont(f, "Font", font); }),
            "Font=Height=-13,FStyle=2,Color=6,Name=Arial\r\n");
  EXPECT_EQ(Written(home, [&](KeyedFile& f) { WriteFontChanges(f, font, base); }), "Color=6\r\nFont=Arial\r\n");
  EXPECT_EQ(Written(home, [&](KeyedFile& f) { WriteFontChanges(f, font, font); }), "");

  FontSpec read;
  ParseFontText("Height=-13,FStyle=2,Color=6,Name=\"Arial\"", read, true);
  // Holds because looking up "Arial" again yields the index it was given above. The quotes around
  // the name are not part of it.
  EXPECT_EQ(read, font);
}

// A negative number gives 0, 70 comes back as 6, and 74 is kept because it stands for NONE. A
// whole font text also works, in which case its Color item is taken.
TEST(ValueParsers, ColorTexts) {
  struct Case {
    const char* text;
    int color;
  } cases[] = {{"70", 6}, {"-3", 0}, {"74", 74}, {"none", 74}, {"NONE", 74}, {"12", 12},
               {"Height=10,FStyle=0,Color=9,Name=Arial", 9}, {"", 0}};
  for (const Case& c : cases) EXPECT_EQ(ParseColorText(c.text), c.color) << c.text;
}

TEST(ValueParsers, DrawAndCurveStyles) {
  // Filled with 9s so that a member the parser failed to reset would be seen.
  DrawStyle style{9, 9, 9, 9, 9};
  ParseDrawStyleText("", style);
  EXPECT_EQ(style, DrawStyle{});  // colours 74, width 1, pattern 0, fill pattern 10
  DrawStyle written{2, 3, 5, 7, 4};
  ParseDrawStyleText(DrawStyleText(written), style);
  EXPECT_EQ(style, written);

  CurveStyle curve{3, 4, 2, 0, 6, 1, 0, 1};
  CurveStyle back{};
  // The comparison below covers the whole struct, so reserved is set to a known value first.
  back.reserved = 0;
  ParseGraphStyleText(CurveStyleText(curve), back);
  EXPECT_EQ(back, curve);
  // Members that need no mention are left out: eight values come down to two items.
  EXPECT_EQ(CurveStyleText(CurveStyle{1, 2, 1, 0, 0, 0, 3, 0}), "Line=2,Text=1");
}

TEST(ValueParsers, PlacementRectRangeAndNames) {
  WindowPlacement placement;
  ParsePlacementText("2,1, -1,-2, 5,6, 1,2,3,4", placement);
  EXPECT_EQ(placement, (WindowPlacement{44, 2, 1, -1, -2, 5, 6, {1, 2, 3, 4}}));
  // Left and right are both 3 here, so the parser sets length to 0, which marks the placement as
  // invalid. A good text gets 44, although the length is not in the text itself.
  ParsePlacementText("2,1, -1,-2, 5,6, 3,2,3,4", placement);
  EXPECT_EQ(placement.length, 0);

  RectValue rect;
  // Edges missing from the text come out as 0.
  ParseRectText(rect, "1, 2");
  EXPECT_EQ(rect, (RectValue{1, 2, 0, 0}));

  int flag = 0;
  double values[4];
  ParseRangeText("On,1e-3,2,3,4.5", flag, values);
  EXPECT_EQ(flag, 1);
  EXPECT_DOUBLE_EQ(values[0], 1e-3);
  EXPECT_DOUBLE_EQ(values[3], 4.5);

  EXPECT_EQ(ParseGridKind("bold5"), 17423);
  // Unknown names fall back differently: a grid to 17421, a plot form to 0, but an analysis to -1,
  // which callers must check before using it as a kind.
  EXPECT_EQ(ParseGridKind("strange"), 17421);
  EXPECT_EQ(ParsePlotFormKind("polar"), 1);
  EXPECT_EQ(ParsePlotFormKind("round"), 0);
  EXPECT_EQ(FindAnalysisKind("dynamicdc"), 5);
  EXPECT_EQ(FindAnalysisKind("Noise"), -1);
  EXPECT_TRUE(IsTrueText("TRUE"));
  EXPECT_FALSE(IsYesText("Y"));
}

TEST(ValueParsers, ListItemsIndexedKeysAndFields) {
  // A comma inside quotes does not end the item, and the quotes stay in the result. Item names
  // match in either case.
  EXPECT_EQ(GetListItemValue("Height=10, Name=\"Times, New\",Color=3", "name"), "\"Times, New\"");
  EXPECT_EQ(GetListItemValue("Height=10, Name=\"Times, New\",Color=3", "Color"), "3");
  EXPECT_EQ(GetListItemValue("Height=10", "Color"), "");

  // A shortened name such as "Col" is accepted for "Color". Without brackets the result is -1 and
  // index is not touched, which the starting value -7 makes visible.
  struct Case {
    const char* key;
    const char* name;
    int result;
    int index;
  } cases[] = {{"Color[12]", "Color", 0, 12}, {"Col[3]", "Color", 0, 3}, {"Color", "Color", -1, -7}};
  for (const Case& c : cases) {
    int index = -7;
    EXPECT_EQ(ParseIndexedKey(c.key, c.name, index), c.result) << c.key;
    EXPECT_EQ(index, c.index) << c.key;
  }
  int index = -7;
  EXPECT_NE(ParseIndexedKey("Fill[1]", "Color", index), 0);

  std::string_view cursor = "  a , b,,c";
  // Each call moves the cursor past one comma. Leading blanks go but trailing ones stay, hence "a
  // ". An empty field and the end of the text both give "", so the result alone does not tell them
  // apart.
  EXPECT_EQ(NextCommaField(cursor), "a ");
  EXPECT_EQ(NextCommaField(cursor), "b");
  EXPECT_EQ(NextCommaField(cursor), "");
  EXPECT_EQ(NextCommaField(cursor), "c");
  EXPECT_EQ(NextCommaField(cursor), "");

  std::string text = "  \"one\xFEtwo\" , rest", field;
  // Takes the field and its comma off the front of text, and turns 0xFE back into CR LF.
  TakeQuotedField(field, text);
  EXPECT_EQ(field, "one\r\ntwo");
  EXPECT_EQ(text, " rest");
  text = ",rest";
  TakeQuotedField(field, text);
  EXPECT_EQ(text, "rest");
  // Text that starts with neither a quote nor a comma is left as it is, and the field is emptied.
  TakeQuotedField(field, text);
  EXPECT_EQ(field, "");
  EXPECT_EQ(text, "rest");

  std::string key, value;
  SplitKeyValue("  width = 3 ", key, value);
  // Keys come back in upper case, so callers must compare them with upper-case names. With no
  // equals sign the whole text is the key and the value is cleared.
  EXPECT_EQ(key, "WIDTH");
  EXPECT_EQ(value, "3");
  SplitKeyValue(" flag ", key, value);
  EXPECT_EQ(key, "FLAG");
  EXPECT_EQ(value, "");
}

}  // namespace
}  // namespace qv
