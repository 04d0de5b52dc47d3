/*
 * Checks the entry that describes one stepped quantity and the table that holds entries by step
 * number. A default entry counts as new; an edit ends that state and clearing restores it. An
 * entry's name and parameter join into a display name, and the table hands out its first slot not
 * in use, or null. The last test shows that freeing one entry's lists leaves a copy's lists alone.
 */
#include <gtest/gtest.h>

#include "sweep/stepping_entry.h"

namespace qv {
namespace {

TEST(SteppingEntry, ANewEntryIsALinearComponentEntryThatIsNotInUse) {
  SteppingEntry entry;
  // 0x0A is binary 1010, so a fresh entry has two bits set; being in use cannot be read from flags
  // being nonzero.
  EXPECT_EQ(entry.flags, 0x0Au);
  EXPECT_FALSE(entry.InUse());
  EXPECT_EQ(entry.modelType, -1);
  EXPECT_EQ(entry.modelTypeFromName, -1);
  EXPECT_TRUE(IsNewSteppingEntry(entry));
  entry.fromText = "1";
  EXPECT_FALSE(IsNewSteppingEntry(entry));
  // Clearing must reset both the flags set here and the fromText left from above.
  entry.flags = kStepEnabled | kStepLog;
  ClearSteppingEntry(entry);
  EXPECT_TRUE(IsNewSteppingEntry(entry));
}

TEST(SteppingEntry, NameJoinsTheParameterUnlessItIsTheValue) {
  const struct { const char* name; const char* parameter; bool keepValue; const char* text; } cases[] = {
      {"R1", "", false, "R1"},
      {"R1", "value", false, "R1"},
      {"R1", "VALUE", true, "R1.VALUE"},
      {"M1", "value.w", false, "M1.value.w"},
      {"NPN QMOD", "BF", false, "NPN QMOD.BF"},
  };
  for (const auto& c : cases) {
    SteppingEntry entry;
    entry.name = c.name;
    entry.parameter = c.parameter;
    EXPECT_EQ(SteppingEntryName(entry, c.keepValue), c.text);
  }
}

TEST(SteppingTable, FirstFreeEntrySkipsEntriesInUseAndNeverGivesThe21st) {
  SteppingTable table;
  EXPECT_EQ(table.FirstFreeEntry(2), &table.entries[2][0]);
  table.entries[2][0].flags |= kStepEnabled;
  EXPECT_EQ(table.FirstFreeEntry(2), &table.entries[2][1]);
  for (int i = 0; i < kSteppingUserEntries; ++i) table.entries[2][i].flags = kStepEnabled;
  EXPECT_EQ(table.FirstFreeEntry(2), nullptr);
  // Step numbers 6 and -1 give null, not a pointer.
  EXPECT_EQ(table.FirstFreeEntry(6), nullptr);
  EXPECT_EQ(table.FirstFreeEntry(-1), nullptr);
}

TEST(SteppingEntry, FreeSteppingListEmptiesBothLists) {
  SteppingEntry entry;
  entry.listValues = {1, 2};
  entry.listItemTexts = {"A", "B"};
  entry.listCount = 2;
  SteppingEntry copy = entry;
  FreeSteppingList(entry);
  EXPECT_EQ(entry.listCount, 0);
  EXPECT_TRUE(entry.listValues.empty());
  EXPECT_TRUE(entry.listItemTexts.empty());
  EXPECT_EQ(copy.listItemTexts.size(), 2u);  // a copy owns its own lists
}

}  // namespace
}  // namespace qv
