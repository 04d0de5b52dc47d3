// The naming of macro pins and the shrinking of the macro's pin box.
#include <gtest/gtest.h>

#include "editor/make_macro.h"

namespace qv {
namespace {

// The tests pass literal inputs to free helpers and compare what comes back, so no circuit has to
// be built. NameMacroPins edits its list in place, which is why the table stays const and each
// case works on a copy.
TEST(MacroPinNames, UnnamedPinsCountPastTakenNamesAndClashesAreRenamed) {
  struct Case {
    std::vector<std::string> given, expected;
  };
  // Names are compared without regard to case, and of two equal ones the later pin keeps its name:
  // "in", "IN", "" ends as Pin2, IN, Pin3.
  const Case cases[] = {
      {{"", "", "Pin1"}, {"Pin2", "Pin3", "Pin1"}},
      {{"IN", "IN"}, {"Pin2", "IN"}},
      {{"in", "IN", ""}, {"Pin2", "IN", "Pin3"}},
      {{"A", "", "B"}, {"A", "Pin1", "B"}},
      {{}, {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> names = c.given;
    NameMacroPins(names);
    EXPECT_EQ(names, c.expected);
  }
}

TEST(MacroPinBox, ShrinksOnlyOnSidesThatHavePins) {
  const GridRect box{10, 20, 30, 40};
  // Pins and result count from the box's own corner: the box is 20 by 20, and each side with a pin
  // moves in by 2.
  EXPECT_EQ(ShrinkMacroBox(box, {{0, 5}, {20, 5}, {5, 0}, {5, 20}}), (GridRect{2, 2, 18, 18}));
  EXPECT_EQ(ShrinkMacroBox(box, {{-4, 5}}), (GridRect{2, 0, 20, 20}));
  EXPECT_EQ(ShrinkMacroBox(box, {{5, 5}}), (GridRect{0, 0, 20, 20}));
  // A 3 by 3 box with pins left and right has no width left.
  const GridRect small = ShrinkMacroBox(GridRect{0, 0, 3, 3}, {{0, 1}, {3, 1}});
  // Both sides move in, so callers can't rely on a positive width.
  EXPECT_LE(small.right - small.left, 0);
}

TEST(MacroFileNames, TheMacroExtensionIsAddedOnlyWhereNoneIsGiven) {
  struct Case {
    const char* typed;
    const char* path;
  };
  for (const Case& c : {Case{"/tmp/Feed", "/tmp/Feed.MAC"}, Case{"/tmp/Feed.cir", "/tmp/Feed.cir"},
                        Case{"/tmp/Feed.mac", "/tmp/Feed.mac"}, Case{"/tmp/Feed.txt", "/tmp/Feed.txt"}})
    EXPECT_EQ(MacroFilePath(c.typed), c.path) << c.typed;
}

TEST(MacroTitle, TheStampLineFollowsOnlyWhenThereIsAStamp) {
  EXPECT_EQ(MacroTitleText("Feed", ""), "Feed Macro");
  EXPECT_EQ(MacroTitleText("Feed", "Date 1/2/26 Time 10:00"), "Feed Macro\r\nCreated on Date 1/2/26 Time 10:00");
}

}  // namespace
}  // namespace qv
