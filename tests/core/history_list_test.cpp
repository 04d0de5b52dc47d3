/*
 * Exercises a most-recent-first list of texts, each slot with an optional character value and
 * second text, first in memory and then through section files. The same Serialize call writes or
 * reads, depending on how the file was opened, so the round trip uses it in both directions. The
 * last test goes through the shared recent-file list, which ResetAllState empties.
 */
#include "core/history_list.h"

#include <gtest/gtest.h>

#include "core/key_writers.h"
#include "core/state_registry.h"
#include "tests/core/file_test_util.h"
#include "tests/support/temp_home.h"

namespace qv {
namespace {

// count is the number of slots in use by the list's size, not the number filled, so empty slots
// show up as "" in the result.
std::vector<std::string> Slots(const HistoryList& list) {
  return std::vector<std::string>(list.texts.begin(), list.texts.begin() + list.count);
}

// Matching ignores case and the new spelling wins: adding "b" to C, B, A removes "B" and puts "b"
// in front. A fourth text in three slots pushes out "A".
TEST(HistoryListAdd, EqualEntriesMoveToTheFrontAndTheOldestDrops) {
  struct Case {
    std::vector<const char*> added;
    std::vector<std::string> expected;
  } cases[] = {
      {{"A", "B", "C"}, {"C", "B", "A"}},
      {{"A", "B", "C", "b"}, {"b", "C", "A"}},
      {{"A", "B", "C", "D"}, {"D", "C", "B"}},
      {{"A", "A"}, {"A", "", ""}},
  };
  for (const Case& c : cases) {
    HistoryList list;
    list.Init(3, "Find", "", false);
    for (const char* text : c.added) list.Add(text);
    EXPECT_EQ(Slots(list), c.expected);
  }
  HistoryList empty;
  // With no slots, Add must do nothing and leave count at 0.
  empty.Init(0, "X", "", false);
  empty.Add("kept nowhere");
  EXPECT_EQ(empty.count, 0);
}

TEST(HistoryListAdd, AnEntryMovedToTheFrontLosesItsSecondText) {
  HistoryList list;
  list.Init(3, "Expr", "Fmt", true);
  list.Add("v(1)", 0, "3E");
  list.Add("i(R1)", 0, "4F");
  // Matches "v(1)" in spite of the case, but this call gives no second text, so the old "3E" must
  // not travel with the entry. "4F" stays with i(R1), now in slot 1.
  list.Add("V(1)");
  EXPECT_EQ(list.texts[0], "V(1)");
  EXPECT_EQ(list.secondTexts[0], "");
  EXPECT_EQ(list.secondTexts[1], "4F");
}

TEST(HistoryListCombo, EmptySlotsAreSkipped) {
  HistoryList list;
  list.Init(4, "F", "", false);
  list.texts[0] = "a";
  list.texts[2] = "c";
  std::vector<std::string> items;
  list.FillCombo(items);
  EXPECT_EQ(items, (std::vector<std::string>{"a", "c"}));
}

class HistoryListFileTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetAllState(); }
  std::string PathOf(const char* name) const { return (home.path() / name).string(); }
  test::TempHome home;
};

TEST_F(HistoryListFileTest, NumberedKeysWriteAndReadBack) {
  HistoryList list;
  list.Init(10, "File", "Mark", false);
  for (const char* path : {"/d/a.cir", "/d/b.cir", "/d/c.cir", "/d/d.cir"}) list.Add(path, 'x');
  // A zero value is not written, which is why Mark2 is missing from the expected bytes while File2
  // is there.
  list.values[1] = 0;
  SectionFile out;
  ASSERT_EQ(out.Create(PathOf("h.dat")), kMsgOk);
  WriteSectionHeader(out, "Last Loaded Files");
  list.Serialize(out, false);
  WriteSectionHeader(out, "Next");
  ASSERT_EQ(out.Close(), kMsgOk);
  EXPECT_EQ(test::ReadBytes(PathOf("h.dat")),
            "[Last Loaded Files]\r\nMax=10\r\nFile1=/d/d.cir\r\nMark1=x\r\nFile2=/d/c.cir\r\n"
            "File3=/d/b.cir\r\nMark3=x\r\nFile4=/d/a.cir\r\nMark4=x\r\n\r\n[Next]\r\n");

  HistoryList back;
  back.Init(10, "File", "Mark", false);
  SectionFile in;
  ASSERT_EQ(in.OpenRead(PathOf("h.dat")), kMsgOk);
  // Reads past the heading, so that Serialize begins at the Max key. It then stops at the next
  // heading and leaves that in sectionLine for the caller.
  in.ReadSectionLongLine();
  EXPECT_EQ(back.Serialize(in, false), kMsgOk);
  EXPECT_EQ(in.sectionLine, "[Next]");
  in.Close();
  EXPECT_EQ(back.count, 10);
  EXPECT_EQ(Slots(back), Slots(list));
  EXPECT_EQ(back.values, list.values);
}

// Slot numbers in keys count from 1: File15 fills index 14 and grows the list from 10 to 15.
// Numbers outside 1 to 20 are ignored, Max=40 is cut to 20, and key names match in either case.
TEST_F(HistoryListFileTest, SlotNumbersGrowTheListUpToTwenty) {
  struct Case {
    const char* section;
    int count;
    int filledSlot;
  } cases[] = {
      {"File15=/x.cir\n", 15, 14},
      {"File21=/x.cir\nFile0=/y.cir\nFile-3=/z.cir\n", 10, -1},
      {"Max=4\nFILE2=/x.cir\n", 4, 1},
      {"Max=40\n", 20, -1},
      {"FileMax=6\n", 10, -1},  // the "%sMax" form is not read back: the size stays
  };
  for (const Case& c : cases) {
    test::WriteBytes(PathOf("g.dat"), c.section);
    HistoryList list;
    list.Init(10, "File", "", false);
    SectionFile in;
    ASSERT_EQ(in.OpenRead(PathOf("g.dat")), kMsgOk);
    list.Serialize(in, true);
    in.Close();
    EXPECT_EQ(list.count, c.count) << c.section;
    // Looks at all slots, also those past count, so a text stored outside the visible part would
    // be noticed. A filledSlot of -1 means that none may hold text.
    for (int i = 0; i < kHistoryMaxSlots; ++i)
      EXPECT_EQ(list.texts[i].empty(), i != c.filledSlot) << c.section << " slot " << i;
  }
}

TEST_F(HistoryListFileTest, CountKeyFlagWritesTheNamedCount) {
  HistoryList list;
  list.Init(2, "Expr", "", false);
  list.Add("v(2)");
  SectionFile out;
  ASSERT_EQ(out.Create(PathOf("c.dat")), kMsgOk);
  // Passing true puts the name in front of Max, where false writes a plain "Max". The empty second
  // slot gets no line.
  list.Serialize(out, true);
  out.Close();
  EXPECT_EQ(test::ReadBytes(PathOf("c.dat")), "ExprMax=2\r\nExpr1=v(2)\r\n");
}

TEST(RecentFiles, AddingIsBlockedWhileTheBlockerSaysSo) {
  ResetAllState();
  AddRecentFile("/w/one.cir");
  // Static, so that the lambda can read it without a capture.
  static bool blocked = true;
  SetRecentFileBlocker([] { return blocked; });
  AddRecentFile("/w/two.cir");
  EXPECT_EQ(RecentFileList().count, 10);
  EXPECT_EQ(RecentFileList().texts[0], "/w/one.cir");
  EXPECT_EQ(RecentFileList().texts[1], "");
  // Clears the shared list, so the path added here does not reach later tests.
  ResetAllState();
  EXPECT_EQ(RecentFileList().texts[0], "");
}

}  // namespace
}  // namespace qv
