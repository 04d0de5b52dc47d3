// Search and replace in a text page and the selection of a statement.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "circuit/cir_doc.h"
#include "core/state_registry.h"
#include "core/undo_list.h"
#include "editor/text_editor.h"
#include "editor/text_search.h"
#include "tests/support/recording_ui.h"

namespace qv {
namespace {

// Searches and replaces in a text editor on page 0 of a text document, and selects whole
// statements. FindInText works on plain strings; FindNext starts from the editor's selection and
// leaves the match selected, so each call depends on the one before it. ReplaceAll changes the
// whole text in one undoable step.
class TextSearchTest : public ::testing::Test {
 protected:
  TextSearchTest() {
    ResetAllState();
    document.mainView = &document;
    editor = std::make_unique<TextEditor>(*document.PageText(0), &document, 0);
    editor->SetWindowSize(10, 60);
  }
  test::RecordingUi ui;
  CTxtDoc document;
  std::unique_ptr<TextEditor> editor;
};

TEST(FindInText, MatchesWithoutCaseAndWithWholeWords) {
  struct Case {
    const char* text;
    const char* pattern;
    bool whole;
    int at;  // -1: none
  };
  // An underscore belongs to a word, so in "a_R1 R1_b R1" only the last R1, at 10, is whole;
  // brackets end a word, as in "V(OUT)". An empty pattern matches nothing.
  const Case cases[] = {
      {"R1 1 2 1k", "r1", false, 0},   {"R10 1 2 1k", "R1", false, 0}, {"R10 1 2 1k", "R1", true, -1},
      {"R1 1 2 1k", "R1", true, 0},    {"xR1 R1", "R1", true, 4},      {"a_R1 R1_b R1", "R1", true, 10},
      {"V(OUT)", "out", true, 2},      {"", "x", false, -1},           {"abc", "", false, -1},
  };
  for (const Case& c : cases) {
    const auto found = FindInText(c.text, c.pattern, c.whole);
    EXPECT_EQ(found ? static_cast<int>(*found) : -1, c.at) << c.text << " / " << c.pattern;
  }
}

TEST_F(TextSearchTest, FindWrapsToTheFirstMatch) {
  editor->SetText("R1 1 2\r\nR2 2 0\r\nR1X");
  editor->SetSelection(18, 18);  // after the last match
  // A null replacement only searches. The match at 16 ends at the caret, so the search passes the
  // end of the text and starts again at 0.
  EXPECT_EQ(FindNext(*editor, "r1", nullptr, false, true), kFindFound);
  EXPECT_EQ(editor->GetSelectedText(), "R1");
  int start, end;
  editor->GetSelection(start, end);
  EXPECT_EQ(start, 0);
  EXPECT_EQ(FindNext(*editor, "r1", nullptr, true, true), kFindFound);  // whole word: R1X is no match
  editor->GetSelection(start, end);
  EXPECT_EQ(start, 0);
  EXPECT_EQ(FindNext(*editor, "zz", nullptr, false, true), kFindNotFound);
  // Only the failed search shows a message; the two that wrapped showed none.
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].messageId, 15049);
}

TEST_F(TextSearchTest, ReplaceSelectsFirstThenReplacesTheSelectedMatch) {
  editor->SetText("C1 1 0 1n\r\nC2 2 0 1n");
  const std::string with = "10n";
  EXPECT_EQ(FindNext(*editor, "1n", &with, false, true), kFindFound);  // first press: selects
  EXPECT_EQ(editor->Text(), "C1 1 0 1n\r\nC2 2 0 1n");
  EXPECT_EQ(FindNext(*editor, "1n", &with, false, true), kFindFound);  // replaces, selects the next
  EXPECT_EQ(editor->Text(), "C1 1 0 10n\r\nC2 2 0 1n");
  int start, end;
  editor->GetSelection(start, end);
  // The first line has grown to 10 characters, so the second starts at 12 and its "1n" at 19.
  EXPECT_EQ(start, 19);
  // The result is still kFindFound although no "1n" is left afterwards, so it doesn't promise
  // another match.
  EXPECT_EQ(FindNext(*editor, "1n", &with, false, true), kFindFound);
  EXPECT_EQ(editor->Text(), "C1 1 0 10n\r\nC2 2 0 10n");
}

TEST_F(TextSearchTest, ReplaceAllIsOneUndoStep) {
  editor->SetText("R1 A B 1k\r\nR10 B C 2k\r\nX1 R1 Y");
  // Whole words leave R10 alone, and "r1" finds R1 in either case.
  EXPECT_EQ(ReplaceAll(*editor, "r1", "RIN", true), 2);
  EXPECT_EQ(editor->Text(), "RIN A B 1k\r\nR10 B C 2k\r\nX1 RIN Y");
  EXPECT_EQ(editor->Caret(), 0);
  EXPECT_TRUE(document.IsDirty());
  ASSERT_EQ(document.undoList.count, 1);
  EXPECT_TRUE(UndoLastStep(document));
  EXPECT_EQ(editor->Text(), "R1 A B 1k\r\nR10 B C 2k\r\nX1 R1 Y");
}

TEST_F(TextSearchTest, ReplaceAllCountsEvenWhenNothingChangesAndRecordsNothingWithoutMatches) {
  editor->SetText("a b a");
  EXPECT_EQ(ReplaceAll(*editor, "a", "a", false), 2);
  // Replacing "a" with itself still records a step; only a search without matches leaves the list
  // as it was.
  EXPECT_EQ(document.undoList.count, 1);
  EXPECT_EQ(ReplaceAll(*editor, "q", "z", false), 0);
  EXPECT_EQ(document.undoList.count, 1);
}

TEST_F(TextSearchTest, SelectingAStatementTakesItsContinuationLines) {
  editor->SetText("title\r\nV1 IN 0\r\n* note\r\n+ PULSE(0 1)\r\n+ AC 1\r\nR1 IN OUT 1k\r\n.END");
  struct Case {
    int line;
    const char* selected;
  };
  // From a "+" line the walk goes back over the comment to V1, and from V1 it goes forward to the
  // last "+" line. The selection leaves out the final CR LF.
  const Case cases[] = {
      {1, "V1 IN 0\r\n* note\r\n+ PULSE(0 1)\r\n+ AC 1"},
      {3, "V1 IN 0\r\n* note\r\n+ PULSE(0 1)\r\n+ AC 1"},
      {4, "V1 IN 0\r\n* note\r\n+ PULSE(0 1)\r\n+ AC 1"},
      {5, "R1 IN OUT 1k"},
      {6, ".END"},
  };
  for (const Case& c : cases) {
    SelectStatementLines(*editor, c.line);
    EXPECT_EQ(editor->GetSelectedText(), c.selected) << c.line;
  }
  // The walk's line index goes with it: typing afterwards must not meet stale line starts.
  EXPECT_FALSE(editor->HasLineIndex());
  editor->SetSelection(0, 0);
  editor->TypeChar('X');
  SelectStatementLines(*editor, 5);
  EXPECT_EQ(editor->GetSelectedText(), "R1 IN OUT 1k");
}

}  // namespace
}  // namespace qv
