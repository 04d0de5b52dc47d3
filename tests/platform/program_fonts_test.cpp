// The program's faces: every face name a file may store is drawn with a face whose metrics
// are those of the Windows face it names, from the program's own font files, whatever
// faces the machine's font configuration would pick.
#include "platform/program_fonts.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QRawFont>

#include "platform/font_conversions.h"

namespace qv {
namespace {

TEST(ProgramFonts, FaceNamesMapToTheirMetricCompatibleFace) {
  struct Case {
    const char* stored;
    bool fixedPitch;
    const char* family;
  };
  const Case cases[] = {
      {"Arial", false, "Liberation Sans"},
      {"ARIAL", false, "Liberation Sans"},
      {" MS Sans Serif ", false, "Liberation Sans"},
      {"Courier New", false, "Liberation Mono"},
      {"courier", false, "Liberation Mono"},
      {"Terminal", false, "Liberation Mono"},
      {"Times New Roman", false, "Liberation Serif"},
      {"MS Serif", false, "Liberation Serif"},
      // A family of the machine's, chosen in a font dialog: drawn by its kind.
      {"DejaVu Sans Mono", false, "Liberation Mono"},
      {"Nimbus Mono PS", false, "Liberation Mono"},
      {"Noto Serif", false, "Liberation Serif"},
      {"Nimbus Roman", false, "Liberation Serif"},
      {"DejaVu Sans", false, "Liberation Sans"},
      // A face the program does not know, or none: the same default on every machine.
      {"Nimbus Sans", false, "Liberation Sans"},
      {"Noto Sans", false, "Liberation Sans"},
      {"", false, "Liberation Sans"},
      {"Symbol", false, "Liberation Sans"},
      // ... or the fixed-pitch face where the caller needs fixed pitch.
      {"Nimbus Sans", true, "Liberation Mono"},
      {"Arial", true, "Liberation Sans"},
  };
  for (const Case& c : cases) EXPECT_EQ(ProgramFamily(ProgramFaceOf(c.stored, c.fixedPitch)).toStdString(), c.family) << c.stored;
}

TEST(ProgramFonts, TheFacesComeFromTheProgramsFontFiles) {
  ASSERT_TRUE(UseProgramFonts()) << "the Liberation fonts are missing (tools/install-deps installs them)";
  for (const char* stored : {"Arial", "Courier New", "Times New Roman"}) {
    QFont font = ProgramFont(stored);
    font.setPixelSize(20);
    EXPECT_EQ(QFontInfo(font).family(), ProgramFamily(ProgramFaceOf(stored))) << stored;
    EXPECT_EQ(QRawFont::fromFont(font).familyName(), ProgramFamily(ProgramFaceOf(stored))) << stored;
  }
  // The windows' controls use the program's sans face as well.
  EXPECT_EQ(QFontInfo(QApplication::font()).family(), "Liberation Sans");
}

// Liberation Sans has Arial's advance widths (in 2048ths of the size): H 1479, e 1139,
// l 455, o 1139, and Liberation Mono Courier New's 1229 for every character. At a size of
// 2048 pixels a text is as wide as the sum of its characters' widths.
TEST(ProgramFonts, TextsAreAsWideAsInTheWindowsFacesTheyStandFor) {
  UseProgramFonts();
  QFont sans = ProgramFont("Arial");
  sans.setPixelSize(2048);
  EXPECT_NEAR(QFontMetricsF(sans).horizontalAdvance("Hello"), 1479 + 1139 + 455 + 455 + 1139, 1.0);
  QFont mono = ProgramFont("Courier New");
  mono.setPixelSize(2048);
  EXPECT_NEAR(QFontMetricsF(mono).horizontalAdvance("R1 10K"), 6 * 1229, 1.0);
}

}  // namespace
}  // namespace qv
