// The program's help pages as the build makes them: every topic the program asks for
// (each part kind, each statement, the Syntax button's, the Help menu's and the dialogs'
// with their own pages) is a heading with its anchor, and the topic list reads headings
// only.
#include <gtest/gtest.h>

#include <set>

#include "app/help_topics.h"
#include "circuit/electrical_types.h"
#include "core/paths.h"
#include "core/state_registry.h"
#include "netlist/reader/statement_tables.h"
#include "tests/app/program_run.h"
#include "tests/support/file_bytes.h"

namespace qv {
namespace {

class HelpPagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetAllState();
    SetProgramDirectory(test::ProgramDataFile("Demo.cmp").parent_path().string());
  }
  void TearDown() override { ResetAllState(); }
};

TEST_F(HelpPagesTest, EveryTopicTheProgramAsksForHasItsHeading) {
  ASSERT_FALSE(HelpTopics().empty()) << HelpFolder();
  for (int row = 1; row < kElectricalTypeCount; ++row) {
    const ElectricalTypeEntry& e = ElectricalTypeTable[row];
    if (!e.helpContext) continue;
    const HelpTopic* topic = FindHelpTopic(e.helpContext);
    ASSERT_NE(topic, nullptr) << e.typeName;
    // Kinds that share a number share the topic, which names each of them; a kind without
    // a type name (the memories) still has a title to find it by.
    EXPECT_FALSE(topic->title.empty()) << "kind " << row;
    const std::string title = ", " + topic->title + ",";
    if (*e.typeName) {
      EXPECT_NE(title.find(", " + std::string(e.typeName) + ","), std::string::npos) << topic->title;
    }
    EXPECT_TRUE(topic->page.ends_with("parts.html"));
  }
  for (const DotCommandEntry& row : DotCommandTable) {
    if (!row.helpId) continue;
    const HelpTopic* topic = FindHelpTopic(row.helpId);
    ASSERT_NE(topic, nullptr) << row.name;
    EXPECT_NE(topic->title.find(std::string(".") + row.name), std::string::npos) << topic->title;
  }
  // The Syntax button's topics (6124, 6132, 6015), the Help menu's pages, probe mode, and
  // dialogs.
  for (int id : {6124, 6132, 6015, 17802, 17804, 903,
                 11100, 327, 20400, 17306, 313, 15700, 16072, 18100, 1080, 17308})
    EXPECT_NE(FindHelpTopic(id), nullptr) << id;
  EXPECT_EQ(FindHelpTopic(11100)->title, "Paths");
  EXPECT_TRUE(FindHelpTopic(11100)->page.ends_with("dialogs.html"));
  EXPECT_EQ(FindHelpTopic(11100)->anchor, "h11100");
  EXPECT_EQ(FindHelpTopic(424242), nullptr);
  // Each number is one topic.
  std::set<int> ids;
  for (const HelpTopic& t : HelpTopics()) EXPECT_TRUE(ids.insert(t.id).second) << t.id << " " << t.title;
}

// The user guide of the source tree (docs/user-guide.md) is a page of the help, linked from
// its contents, with its Markdown turned into HTML: headings, paragraphs, code blocks,
// code spans; pictures and links to other Markdown files leave no Markdown behind.
TEST_F(HelpPagesTest, TheUserGuideIsAHelpPageLinkedFromTheContents) {
  const std::string contents = test::ReadBytes(HelpContentsPage());
  EXPECT_NE(contents.find("<a href=\"guide.html\">User guide</a>"), std::string::npos);
  const std::string guide = test::ReadBytes(std::filesystem::path(HelpFolder()) / "guide.html");
  ASSERT_FALSE(guide.empty()) << HelpFolder();
  EXPECT_NE(guide.find("<h1>Quasivolt user guide</h1>"), std::string::npos);
  EXPECT_NE(guide.find("<h2>Running from the command line</h2>"), std::string::npos);
  EXPECT_NE(guide.find("<pre>Two-bit ripple counter\n"), std::string::npos);
  EXPECT_NE(guide.find("<code>$QUASIVOLT_HOME</code>"), std::string::npos);
  for (const char* markdown : {"](", "**", "\n## ", "```"}) EXPECT_EQ(guide.find(markdown), std::string::npos) << markdown;
}

TEST_F(HelpPagesTest, TopicsAreHeadingsWithAnAnchor) {
  const std::vector<HelpTopic> topics = ReadHelpTopics(
      "<h1>Page</h1>\n<h2><a name=\"h12\"></a>Twelve &amp; <b>more</b></h2>\n<p><a name=\"h13\"></a>not a heading</p>\n"
      "<h3><a name=\"h14\"></a>Fourteen</h3><h2><a name=\"hx\"></a>no number</h2>",
      "/help/page.html");
  ASSERT_EQ(topics.size(), 2u);
  EXPECT_EQ(topics[0].id, 12);
  EXPECT_EQ(topics[0].title, "Twelve & more");
  EXPECT_EQ(topics[0].anchor, "h12");
  EXPECT_EQ(topics[0].page, "/help/page.html");
  EXPECT_EQ(topics[1].id, 14);
}

}  // namespace
}  // namespace qv
