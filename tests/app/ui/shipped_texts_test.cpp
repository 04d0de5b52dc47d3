// The text files the program ships beside its data: the tips of the day (the start-up
// dialog shows the first one instead of an error) and the help texts that give message
// boxes their Help button.
#include <gtest/gtest.h>

#include <string>

#include "app/tip_file.h"
#include "core/paths.h"
#include "core/state_registry.h"
#include "core/string_table.h"
#include "platform/message_box.h"

namespace qv {
namespace {

class ShippedTextsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetAllState();
    SetProgramDirectory(QV_PROGRAM_DATA_DIR);
  }
  void TearDown() override { ResetAllState(); }
};

TEST_F(ShippedTextsTest, EveryTipLoadsWithATitleLineAndTheIndexWraps) {
  std::string first;
  ASSERT_TRUE(LoadTip(first));
  ASSERT_NE(first.find('\n'), std::string::npos) << first;
  EXPECT_EQ(first.find("No such file"), std::string::npos);
  // Walk the tips until the first comes round again: every one has a title and a body.
  int count = 1;
  for (;; ++count) {
    Tips().index = count;
    std::string tip;
    ASSERT_TRUE(LoadTip(tip));
    if (tip == first) break;
    ASSERT_GT(tip.find('\n'), 0u) << tip;
    ASSERT_LT(tip.find('\n') + 1, tip.size()) << tip;
    ASSERT_LT(count, 1000);
  }
  EXPECT_GE(count, 10);
}

// The messages a new user meets first have a help text, and every help text belongs to a
// message the program has.
TEST_F(ShippedTextsTest, CommonErrorsHaveHelpTexts) {
  for (int id : {14190, 15051, 13542, 10863, 10853, 10997, 13545, 13781, 15002, 11891, 10402}) {
    SCOPED_TRACE(id);
    EXPECT_NE(FindStringText(id), nullptr);
    EXPECT_TRUE(HasMessageHelp(id));
    const std::optional<std::string> help = FindMessageHelp(id);
    ASSERT_TRUE(help.has_value());
    EXPECT_GT(help->size(), 40u);
  }
  EXPECT_NE(FindMessageHelp(10863)->find("path to ground"), std::string::npos);
  EXPECT_FALSE(HasMessageHelp(13590));  // a plain notice has none
}

}  // namespace
}  // namespace qv
