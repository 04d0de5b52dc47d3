// The Breakpoints dialog's working list and the watch window's list: what each edit does
// to the expressions; and the data point reduction dialogs' choices.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/breakpoint_list.h"
#include "analysis/data_point_choices.h"
#include "analysis/watch_list.h"

namespace qv {
namespace {

TEST(BreakpointList, TypingOnTheEmptyLineAddsEditingReplacesClearingRemoves) {
  BreakpointList list({"T>1M", "V(2)>1"}, {1, 0});
  ASSERT_EQ(list.LineCount(), 3);
  list.Select(2);
  EXPECT_TRUE(list.OnEmptyLine());
  EXPECT_FALSE(list.SetFieldText(""));
  EXPECT_TRUE(list.SetFieldText("V"));  // the first character makes it
  EXPECT_EQ(list.selected, 2);
  EXPECT_TRUE(list.SetFieldText("V(3)>0"));  // further typing edits it
  EXPECT_EQ(list.texts, (std::vector<std::string>{"T>1M", "V(2)>1", "V(3)>0"}));
  EXPECT_EQ(list.enabled, (std::vector<std::uint8_t>{1, 0, 1}));
  list.Select(1);
  EXPECT_TRUE(list.SetFieldText("V(2)>2"));
  EXPECT_EQ(list.enabled[1], 0);  // the line's check mark stays
  EXPECT_TRUE(list.SetFieldText(""));  // an empty text removes it
  EXPECT_EQ(list.texts, (std::vector<std::string>{"T>1M", "V(3)>0"}));
  EXPECT_EQ(list.SelectedText(), "V(3)>0");
}

TEST(BreakpointList, RemoveKeepsThePlaceAndTheEmptyLine) {
  BreakpointList list({"A", "B", "C"}, {1, 1, 1});
  list.Select(3);
  EXPECT_FALSE(list.RemoveSelected());  // the empty line stays as it is
  EXPECT_EQ(list.texts.size(), 3u);
  list.Select(1);
  EXPECT_TRUE(list.RemoveSelected());
  EXPECT_EQ(list.SelectedText(), "C");
  list.RemoveAll();
  EXPECT_EQ(list.LineCount(), 1);
  EXPECT_TRUE(list.OnEmptyLine());
  // Arrays of different lengths (a damaged file) come to one length.
  BreakpointList uneven({"A"}, {1, 0, 1});
  EXPECT_EQ(uneven.texts.size(), 3u);
  EXPECT_EQ(uneven.texts[2], "");
  uneven.SetChecked(1, true);
  uneven.SetChecked(7, true);
  EXPECT_EQ(uneven.enabled, (std::vector<std::uint8_t>{1, 1, 1}));
}

TEST(WatchList, EditsOfTheLines) {
  std::vector<std::string> expressions{"V(2)", "I(R1)"};
  EXPECT_TRUE(EditWatchLine(expressions, 2, "  T  "));  // the empty last line appends
  EXPECT_EQ(expressions.back(), "T");
  EXPECT_FALSE(EditWatchLine(expressions, 3, " "));
  EXPECT_TRUE(EditWatchLine(expressions, 0, "V(3)"));
  EXPECT_FALSE(EditWatchLine(expressions, 0, "V(3)"));
  EXPECT_TRUE(EditWatchLine(expressions, 1, ""));  // cleared: removed
  EXPECT_EQ(expressions, (std::vector<std::string>{"V(3)", "T"}));
  EXPECT_FALSE(RemoveWatchLine(expressions, 2));
  EXPECT_FALSE(EditWatchLine(expressions, 5, "X"));
  std::vector<std::string> sorted{"v(b)", "V(A)", "i(r1)", "T"};
  SortWatchExpressions(sorted);
  EXPECT_EQ(sorted, (std::vector<std::string>{"i(r1)", "T", "V(A)", "v(b)"}));
  EXPECT_EQ(WatchExpressionColumnWidth(80, 400), 322);
  EXPECT_EQ(WatchExpressionPercent(322, 400), 80);
  EXPECT_EQ(WatchExpressionPercent(900, 400), 100);
  EXPECT_EQ(WatchExpressionPercent(0, 400), 1);
}

TEST(DataPointChoices, NumbersOfTheChoicesAndTypedTexts) {
  ASSERT_EQ(DataPointChoices().size(), 21u);
  EXPECT_EQ(DataPointChoiceNumber("1000th"), 1000);
  EXPECT_EQ(DataPointChoiceNumber(" 7"), 7);
  EXPECT_EQ(DataPointChoiceNumber("every"), 1);
  EXPECT_EQ(DataPointChoiceIndex(15), 10);
  EXPECT_EQ(DataPointChoiceIndex(11), -1);
  EXPECT_EQ(CountWithCommas(1500001), "1,500,001");
  EXPECT_EQ(CountWithCommas(999), "999");
}

}  // namespace
}  // namespace qv
