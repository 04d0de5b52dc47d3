// The display-setting trailer of SPICE text files: what is read off the end of a text and
// what is written after it.
#include <gtest/gtest.h>

#include <string>

#include "circuit/cir_doc.h"
#include "core/color_table.h"
#include "core/key_writers.h"
#include "core/keyed_file.h"
#include "core/state_registry.h"
#include "editor/spice_text_trailer.h"

namespace qv {
namespace {

// Reads display settings and the SPICE dialect from the end of a text into a document, cuts the
// lines it took, and builds the lines to append when saving. Reading changes the string in place
// and stops at the first line, counted from the end, that is no trailer line. The document carries
// the state between the two steps: whether display settings were read decides if the display lines
// are written, and the dialect is written independently of them. The colour table must be built
// before any colour is compared.
class SpiceTextTrailerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetAllState();
    BuildColorTable();
  }
  // Documents hold colours as palette indexes, so an expected colour has to go through the same
  // nearest-colour search instead of being compared as RGB.
  static int Nearest(int r, int g, int b) { return FindNearestColorIndex(Rgb(r, g, b)); }
};

TEST_F(SpiceTextTrailerTest, ColoursAndDialectAreReadAndCutOff) {
  CTxtDoc doc;
  std::string text = "title\r\nR1 1 0 1K\r\n;$text=#ff\r\n;$bgcolor=#ffffff\r\n;$SpiceType=PSPICE\r\n";
  ReadSpiceTextTrailer(text, doc);
  EXPECT_EQ(text, "title\r\nR1 1 0 1K\r\n");
  EXPECT_EQ(doc.textFont.colour, Nearest(255, 0, 0));  // the low byte is red
  EXPECT_EQ(doc.backgroundColor, Nearest(255, 255, 255));
  EXPECT_EQ(doc.spiceDialect, 19602);
  EXPECT_TRUE(doc.displaySettings);
}

TEST_F(SpiceTextTrailerTest, SavingWritesTheSixDisplayLinesThenTheDialect) {
  CTxtDoc doc;
  std::string text = "title\r\nR1 1 0 1K\r\n;$text=#ff\r\n;$bgcolor=#ffffff\r\n;$SpiceType=PSPICE\r\n";
  ReadSpiceTextTrailer(text, doc);
  // The missing line end is why the expected trailer starts with one; without it the first setting
  // would be glued to the resistor line. A text that already ends its last line gets no extra
  // break.
  const std::string body = "title\r\nR1 1 0 1K";  // a text whose last line has no end
  const std::string trailer = SpiceTextTrailer(body, doc);
  const std::string face = FontFaceTable().empty() ? "" : FontFaceTable()[doc.textFont.faceIndex];
  char expected[512];
  std::snprintf(expected, sizeof expected,
                "\r\n;$text=#%x\r\n;$comment_text=#%x\r\n;$bgcolor=#%x\r\n;$face=%s\r\n;$size=%d\r\n;$style=%d\r\n"
                ";$SpiceType=PSPICE\r\n",
                PaletteColor(doc.textFont.colour), PaletteColor(doc.commentColor), PaletteColor(doc.backgroundColor),
                face.c_str(), doc.textFont.height, doc.textFont.style);
  EXPECT_EQ(trailer, expected);
}

TEST_F(SpiceTextTrailerTest, TheDialectAloneIsNoDisplaySetting) {
  CTxtDoc doc;
  std::string text = "t\r\n;$SpiceType=HSPICE\r\n";
  ReadSpiceTextTrailer(text, doc);
  EXPECT_EQ(text, "t\r\n");
  EXPECT_FALSE(doc.displaySettings);
  EXPECT_EQ(doc.spiceDialect, 19604);
  EXPECT_EQ(SpiceTextTrailer(text, doc), ";$SpiceType=HSPICE\r\n");
}

TEST_F(SpiceTextTrailerTest, AFileWithoutTrailerComesBackAsItWas) {
  struct Case {
    int dialect;
    const char* trailer;
  };
  // The dialect is set before reading and survives it, because no trailer line replaces it. An
  // undetected dialect writes nothing, while 19605 has a name of its own and is written.
  const Case cases[] = {{kDialectNotDetected, ""}, {19605, ";$SpiceType=AMBIGUOUS\r\n"}};
  for (const Case& c : cases) {
    CTxtDoc doc;
    doc.spiceDialect = c.dialect;
    std::string text = "t\r\nV1 1 0 1\r\n.END\r\n";
    ReadSpiceTextTrailer(text, doc);
    EXPECT_EQ(text, "t\r\nV1 1 0 1\r\n.END\r\n");
    EXPECT_EQ(SpiceTextTrailer(text, doc), c.trailer) << c.dialect;
  }
}

TEST_F(SpiceTextTrailerTest, LinesThatAreNotTrailerLinesStayInTheText) {
  const char* texts[] = {
      "t\r\n;$TEXT=#ff\r\n",                      // keys compare with exact case
      "t\r\n;$text=#ff\r\n.END\r\n",              // a trailer line in the middle
      "t\r\n;$unknown=1\r\n",                     // a key outside the table
      "t\r\n ;$text=#ff\r\n",                     // not at a line's start
  };
  for (const char* original : texts) {
    CTxtDoc doc;
    std::string text = original;
    ReadSpiceTextTrailer(text, doc);
    EXPECT_EQ(text, original);
    EXPECT_FALSE(doc.displaySettings) << original;
  }
  // An unknown key ends the trailer: the display lines after it stay read.
  CTxtDoc doc;
  // Counted from the end, the size line is taken, then the unknown key stops the reading. The text
  // colour above it is therefore neither applied nor cut off.
  std::string text = "t\r\n;$text=#ff\r\n;$unknown=1\r\n;$size=-17\r\n";
  ReadSpiceTextTrailer(text, doc);
  EXPECT_EQ(text, "t\r\n;$text=#ff\r\n;$unknown=1\r\n");
  EXPECT_EQ(doc.textFont.height, -17);
}

TEST_F(SpiceTextTrailerTest, AVersionLineTurnsTheColourOrderAround) {
  CTxtDoc withVersion, without;
  // The same digits mean two colours: after a version line the high byte is red, while without one
  // the low byte is red and ff0000 is blue.
  std::string a = "t\r\n;$version=8.0\r\n;$text=#ff0000\r\n";
  std::string b = "t\r\n;$text=#ff0000\r\n";
  ReadSpiceTextTrailer(a, withVersion);
  ReadSpiceTextTrailer(b, without);
  EXPECT_EQ(withVersion.textFont.colour, Nearest(255, 0, 0));
  EXPECT_EQ(without.textFont.colour, Nearest(0, 0, 255));
}

TEST_F(SpiceTextTrailerTest, FaceSizeAndStyleSetTheFont) {
  CTxtDoc doc;
  std::string text = "t\r\n;$face=Courier New\r\n;$size=-16\r\n;$style=2\r\n";
  ReadSpiceTextTrailer(text, doc);
  // The face is stored as an index into the font table, so the name is looked up through it; the
  // index itself depends on the table's contents.
  EXPECT_EQ(FontFaceTable()[doc.textFont.faceIndex], "Courier New");
  EXPECT_EQ(doc.textFont.height, -16);
  EXPECT_EQ(doc.textFont.style, 2);
}

}  // namespace
}  // namespace qv
