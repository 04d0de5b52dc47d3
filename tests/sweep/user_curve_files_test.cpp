// The user waveform files the curve menus offer: every .USR file of the DATA folders that
// lists waveforms, and the CurveX/CurveY call an item inserts.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "sweep/user_waveform_file.h"
#include "tests/support/recording_ui.h"
#include "tests/support/temp_home.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

TEST(UserCurveFiles, TheFoldersFilesWithTheirWaveformsInNameOrder) {
  test::TempHome home;
  test::RecordingUi ui;
  // Two folders are needed to tell order by folder from order by name.
  const fs::path a = home.path() / "a", b = home.path() / "b";
  fs::create_directories(a);
  fs::create_directories(b);
  UserWaveformBlock block;
  block.rows = {{0, 0}, {1, 1}};
  block.label = "V(OUT) vs T";
  ASSERT_EQ(SaveUserWaveform((b / "steps.usr").string(), block), kMsgOk);
  block.label = "I(R1) vs T";
  // A second save to the same file adds a waveform; labels come back in the order saved.
  ASSERT_EQ(SaveUserWaveform((b / "steps.usr").string(), block), kMsgOk);
  block.label = "In";
  ASSERT_EQ(SaveUserWaveform((a / "Zeta.USR").string(), block), kMsgOk);
  ASSERT_EQ(SaveUserWaveform((b / "Alpha.usr").string(), block), kMsgOk);
  std::ofstream(b / "old.usr") << "256\n1\n2\n";  // an older layout lists nothing
  std::ofstream(b / "notes.txt") << "[Main]\n";
  // The list is split at semicolons. A folder that does not exist is passed over, and the blanks
  // around the last folder must be trimmed before it can be found.
  const std::vector<UserCurveFile> files =
      UserCurveFilesOnPath(a.string() + ";" + (home.path() / "missing").string() + "; " + b.string() + " ");
  ASSERT_EQ(files.size(), 3u);
  // Zeta comes before Alpha because its folder stands first in the list; names are sorted within a
  // folder only.
  EXPECT_EQ(files[0].name, "Zeta.USR");
  EXPECT_EQ(files[1].name, "Alpha.usr");
  EXPECT_EQ(files[2].name, "steps.usr");
  EXPECT_EQ(files[2].labels, (std::vector<std::string>{"V(OUT) vs T", "I(R1) vs T"}));
  EXPECT_TRUE(UserCurveFilesOnPath("").empty());
}

TEST(UserCurveFiles, AnItemInsertsTheCallWithTheFileNamedWithoutItsExtension) {
  EXPECT_EQ(UserCurveCall(false, "steps.usr", "V(OUT) vs T"), "CurveX(\"steps\",\"V(OUT) vs T\")");
  // The name is cut at its first dot, so a.b.usr becomes a, not a.b.
  EXPECT_EQ(UserCurveCall(true, "a.b.usr", "L"), "CurveY(\"a\",\"L\")");
}

}  // namespace
}  // namespace qv
