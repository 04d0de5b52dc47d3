/*
 * Looks up message texts by id in the merged table, where a duplicate id or a missing row shows
 * up, and checks that a recording UI replaces the current one only while it exists.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "core/message_id.h"
#include "core/string_table.h"
#include "core/ui_services.h"
#include "tests/support/recording_ui.h"

namespace qv {
namespace {

TEST(StringTable, EveryIdIsUnique) { EXPECT_EQ(FirstDuplicateStringId(), 0); }

TEST(StringTable, FindsRowsFromTheMergedTable) {
  ASSERT_NE(FindStringText(kMsgOutOfMemory), nullptr);
  EXPECT_STREQ(FindStringText(kMsgOutOfMemory), "%EInsufficient memory.");
  EXPECT_STREQ(FindStringText(kMsgProductName), "Quasivolt");
  EXPECT_EQ(FindStringText(-12345), nullptr);
}

TEST(UiServicesTest, RecordingUiIsInstalledForItsLifetime) {
  UiServices* before = &Ui();
  {
    test::RecordingUi ui;
    EXPECT_EQ(&Ui(), &ui);
    MessageRecord record;
    record.style = 0x04;  // Yes/No
    // With no button queued a Yes/No box answers Yes; a queued button takes precedence.
    EXPECT_EQ(Ui().ShowMessageBox(record), kButtonYes);
    ui.buttonsToPress.push_back(kButtonNo);
    EXPECT_EQ(Ui().ShowMessageBox(record), kButtonNo);
    EXPECT_EQ(ui.messages.size(), 2u);
  }
  EXPECT_EQ(&Ui(), before);
}

}  // namespace
}  // namespace qv
