// The Paths dialog's ".Path...": the path lists written into a circuit as .PATH commands,
// the grid texts of a schematic and the statements of its text pages replaced or removed.
#include <gtest/gtest.h>

#include "circuit/cir_doc.h"
#include "core/state_registry.h"
#include "core/text_buffer.h"
#include "editor/dot_path_commands.h"
#include "tests/editor/editor_fixture.h"

namespace qv {
namespace {

class DotPathCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetAllState(); }
  void TearDown() override { ResetAllState(); }
  static std::string TextPage(CCirDoc& doc) {
    const int page = doc.FindTextPage();
    return page >= 0 ? doc.PageText(page)->Text() : std::string();
  }
  const std::array<std::string, 3> lists{" /data/a;/data/b ", "/lib", "/pictures"};
};

// The first .PATH DATA grid text takes the new list and the second goes; the text page
// gets nothing (the kind was written into a grid text); other kinds stay as they are.
TEST_F(DotPathCommandsTest, OnlyDataReplacesTheFirstGridTextAndRemovesTheOthers) {
  test::Drawing d;
  d.Text(".PATH DATA /old/one", 2, 2);
  d.Text(".PATH LIBRARY /old/lib", 2, 4);
  d.Text(".path data /old/two", 2, 6);
  d.Text("R1 is a resistor", 2, 8);
  const std::string textBefore = TextPage(d.doc);
  ASSERT_TRUE(WriteDotPathCommands(d.doc, {true, false, false}, lists));
  std::vector<std::string> texts;
  for (const GridTextRecord& t : d.doc.circuit.gridTexts) texts.push_back(t.text);
  EXPECT_EQ(texts, (std::vector<std::string>{".PATH DATA /data/a;/data/b", ".PATH LIBRARY /old/lib", "R1 is a resistor"}));
  EXPECT_EQ(TextPage(d.doc), textBefore);
  EXPECT_TRUE(d.doc.IsDirty());
}

// A kind the circuit has no command for is appended to its text page; in the text the
// kind's statements go, their continuation lines with them and their comments left.
TEST_F(DotPathCommandsTest, TextPageStatementsGoAndMissingKindsAreAppended) {
  struct Case {
    const char* name;
    const char* text;
    std::array<bool, 3> kinds;
    const char* expected;
  };
  const Case cases[] = {
      {"no command yet", "R1 1 0 1K\r\n", {false, true, false}, "R1 1 0 1K\r\n.PATH LIBRARY /lib\r\n"},
      {"no line end", "R1 1 0 1K", {false, true, false}, "R1 1 0 1K\r\n.PATH LIBRARY /lib\r\n"},
      {"continued statement",
       ".PATH LIBRARY /a\r\n* note\r\n+ ;/b\r\nR1 1 0 1K\r\n.path picture /p\r\n",
       {false, true, false},
       "* note\r\nR1 1 0 1K\r\n.path picture /p\r\n.PATH LIBRARY /lib\r\n"},
      {"two kinds", ".PATH DATA /x\r\n.PATH PICTURE /y\r\n", {true, false, true},
       ".PATH DATA /data/a;/data/b\r\n.PATH PICTURE /pictures\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CCirDoc doc;
    doc.PageText(doc.FindTextPage())->SetText(c.text);
    ASSERT_TRUE(WriteDotPathCommands(doc, c.kinds, lists));
    EXPECT_EQ(TextPage(doc), c.expected);
  }
}

// Nothing chosen changes nothing.
TEST_F(DotPathCommandsTest, NoKindChosenLeavesTheCircuitAlone) {
  test::Drawing d;
  d.Text(".PATH DATA /old", 2, 2);
  EXPECT_FALSE(WriteDotPathCommands(d.doc, {false, false, false}, lists));
  EXPECT_EQ(d.doc.circuit.gridTexts.front().text, ".PATH DATA /old");
  EXPECT_FALSE(d.doc.IsDirty());
}

}  // namespace
}  // namespace qv
