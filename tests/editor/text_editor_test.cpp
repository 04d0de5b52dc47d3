// The text editor control's model: lines, tabs, caret cells, scrolling, the edit
// primitives and the keys, on a page of a SPICE text document.
#include <gtest/gtest.h>

#include <string>

#include "circuit/cir_doc.h"
#include "core/text_buffer.h"
#include "core/undo_list.h"
#include "editor/text_editor.h"
#include "editor/text_undo.h"
#include "tests/support/recording_ui.h"

namespace qv {
namespace {

// Drives a text editor control on page 0 of a text document and checks the text, caret, scroll
// position and undo count after each action. Typing, keys, commands and mouse calls go into the
// editor, which changes the page's text buffer; the steps land in the document's undo list, and
// the tests undo and redo through the document rather than the editor. The editor works on the
// document's own page text, so it is declared after the document and destroyed before it.
class TextEditorTest : public ::testing::Test {
 protected:
  TextEditorTest() {
    document.mainView = &document;  // undo steps need a view
    editor = std::make_unique<TextEditor>(*document.PageText(0), &document, 0);
    editor->SetWindowSize(10, 40);
  }
  void Type(const std::string& text) {
    // The cast keeps bytes above 127 from arriving as negative numbers where char is signed.
    for (char c : text) editor->TypeChar(static_cast<unsigned char>(c));
  }
  int UndoSteps() const { return document.undoList.count; }

  test::RecordingUi ui;
  CTxtDoc document;
  std::unique_ptr<TextEditor> editor;
};

TEST_F(TextEditorTest, EmptyTextHasOneEmptyLine) {
  EXPECT_EQ(editor->GetLineCount(), 1);
  EXPECT_EQ(editor->GetLineText(0), "");
  // A line past the last one has no start and gives -1; the scan and, after BuildLineIndex, the
  // index must agree on that.
  EXPECT_EQ(editor->LineStartOffset(1), -1);
  editor->BuildLineIndex();
  EXPECT_EQ(editor->LineStartOffset(1), -1);
}

TEST_F(TextEditorTest, TextEndingWithLineEndHasEmptyLastLine) {
  editor->SetText("R1 1 2 1K\r\n.END\r\n");
  EXPECT_EQ(editor->GetLineCount(), 3);
  EXPECT_EQ(editor->GetLineText(1), ".END");
  // The lines take 11 and 6 characters with their CR LF, so the empty third line starts at 17,
  // which is also the text's length.
  EXPECT_EQ(editor->LineStartOffset(2), editor->GetLength());
  // A click below the last line puts the caret on the empty line after the final CR LF.
  editor->PlaceCaretAtCell(8, 5);
  EXPECT_EQ(editor->Caret(), editor->GetLength());
  EXPECT_EQ(editor->CaretRow(), 2);
}

TEST_F(TextEditorTest, LineIndexAnswersLikeTheScan) {
  editor->SetText("a\r\nbb\r\n\r\nccc");
  std::vector<int> scanned;
  for (int n = -1; n <= 4; ++n) scanned.push_back(n == -1 ? 0 : editor->LineStartOffset(n));
  editor->BuildLineIndex();
  for (int n = 0; n <= 4; ++n) EXPECT_EQ(editor->LineStartOffset(n), scanned[n + 1]) << n;
  editor->FreeLineIndex();
  EXPECT_FALSE(editor->HasLineIndex());
}

TEST_F(TextEditorTest, SetTextCompletesLoneLineEndsButPastedOnesBecomeBlanks) {
  editor->SetText(std::string("a\rb\nc"));
  EXPECT_EQ(editor->Text(), "a\r\nb\r\nc");
  // Emptied first so that the pasted text stands alone and the two treatments of the same input
  // can be compared.
  editor->SetText("");
  editor->Paste(std::string("a\rb\nc"));
  EXPECT_EQ(editor->Text(), "a b c");
}

// Every lone CR and lone LF becomes CR LF; CR LF pairs stay as they are, wherever they
// stand (first, last, side by side).
TEST(LineEnds, LoneEndsAreCompletedAndPairsKept) {
  // The mixed cases test the pairing: in "\r\r\n\n" the middle CR LF is one pair between two lone
  // ends, giving three line ends, while "\n\r" is no pair in that order and gives two.
  const struct {
    const char* text;
    const char* completed;
  } cases[] = {
      {"", ""},
      {"abc", "abc"},
      {"a\nb\n", "a\r\nb\r\n"},
      {"\nx", "\r\nx"},
      {"a\rb\r", "a\r\nb\r\n"},
      {"a\r\nb\r\n", "a\r\nb\r\n"},
      {"\r\r\n\n", "\r\n\r\n\r\n"},
      {"\n\r", "\r\n\r\n"},
      {"a\n\nb\r\r", "a\r\n\r\nb\r\n\r\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CompleteLoneLineEnds(c.text), c.completed) << testing::PrintToString(std::string(c.text));
    // Completed text must have nothing left to complete, otherwise a second pass would add line
    // ends again.
    EXPECT_FALSE(HasLoneLineEnds(CompleteLoneLineEnds(c.text)));
  }
}

TEST_F(TextEditorTest, TabsAdvanceToMultiplesOfThree) {
  struct Case {
    const char* text;
    int offset;
    int column;
  };
  // A tab moves to the next multiple of three even when it starts on one: in "ab\t\tx" the first
  // tab goes from column 2 to 3 and the second from 3 to 6.
  const Case cases[] = {{"\tx", 1, 3}, {"a\tb", 2, 3}, {"abc\tx", 4, 6}, {"ab\t\tx", 4, 6}};
  for (const Case& c : cases) {
    editor->SetText(c.text);
    EXPECT_EQ(editor->DisplayColumn(c.offset), c.column) << c.text;
  }
  // A click inside a tab lands after it: the caret never rests inside one.
  editor->SetText("a\tb");
  // The tab after "a" fills columns 1 and 2, so a click on cell 2 goes to offset 2, the "b" at
  // column 3.
  editor->PlaceCaretAtCell(0, 2);
  EXPECT_EQ(editor->Caret(), 2);
  EXPECT_EQ(editor->CaretColumn(), 3);
  EXPECT_EQ(editor->RenderRow(0).substr(0, 5), "a  b ");
}

TEST_F(TextEditorTest, CaretNearTheRightEdgeScrollsTenColumnsClear) {
  editor->SetWindowSize(10, 20);
  editor->SetText(std::string(60, 'x'));
  editor->SetSelection(16, 16);  // column 16 >= 20 - 5
  // The view scrolls until the caret stands ten columns from the right edge: 16 - (20 - 10) = 6,
  // which shows column 16 at cell 10.
  EXPECT_EQ(editor->HScroll(), 6);
  EXPECT_EQ(editor->CaretColumn(), 10);
}

TEST_F(TextEditorTest, ScrollScaleKeepsTheThumbRangeBelow32768) {
  std::string text;
  // 99999 line ends and the final "*" make 100000 lines.
  for (int i = 0; i < 99999; ++i) text += "*\r\n";
  text += "*";
  editor->SetText(text);
  ASSERT_EQ(editor->GetLineCount(), 100000);
  EXPECT_EQ(editor->ScrollScale(), 4);
  EXPECT_EQ(editor->VerticalScrollBar().maximum, 25000);
  editor->OnVScroll(ScrollCode::kThumbTrack, 1000);
  EXPECT_EQ(editor->GetTopLine(), 4000);
}

TEST_F(TextEditorTest, BufferGrowsInStepsOf4096) {
  // The initial room holds 4093 typed characters; the 4094th grows it by a step.
  TextBuffer buffer;
  TextEditor plain(buffer);
  plain.SetWindowSize(5, 20);
  for (int i = 0; i < 4093; ++i) plain.TypeChar('x');
  // Only a lower bound is checked because std::string may reserve more than it is asked for.
  EXPECT_GE(buffer.Text().capacity(), 4096u);
  plain.TypeChar('x');
  EXPECT_EQ(plain.GetLength(), 4094);
  EXPECT_GE(buffer.Text().capacity(), 8192u);
}

TEST_F(TextEditorTest, EmptySelectionIsStillASelection) {
  editor->SetText("0123456789");
  editor->SetSelection(5, 5);
  // Setting an empty range still counts as a selection, so tests that need a plain caret call
  // ClearSelection after SetSelection(n, n).
  EXPECT_TRUE(editor->HasSelection());
  EXPECT_EQ(editor->Caret(), 5);
  EXPECT_EQ(editor->CharAt(0), '0');
  // Reading at the text's length, one past the last character, gives 0.
  EXPECT_EQ(editor->CharAt(editor->GetLength()), 0);
}

TEST_F(TextEditorTest, TypingAtOnePlaceIsOneUndoStep) {
  Type("abc");
  EXPECT_EQ(UndoSteps(), 1);
  EXPECT_TRUE(UndoLastStep(document));
  EXPECT_EQ(editor->Text(), "");
  EXPECT_TRUE(RedoNextStep(document));
  EXPECT_EQ(editor->Text(), "abc");
  EXPECT_EQ(editor->Caret(), 3);
}

// A change the program makes (limits written back, statements added) is one named step
// between the user's typing: one Undo takes back the whole replacement, not half of it.
TEST_F(TextEditorTest, AProgramReplacementIsOneNamedUndoStep) {
  const std::string before = "V1 1 0 1\r\n.TRAN 1U 1M\r\n.END\r\n";
  editor->SetText(before);
  // Cleared so that the count below starts with the typed "* ".
  document.ClearUndoList();
  Type("* ");  // the user's own step first
  const std::string typed = editor->Text();
  editor->ReplaceAsOneStep(0, editor->GetLength(), "V1 1 0 1\r\n.TRAN 2U 5M 0\r\n.END\r\n", "Analysis limits change");
  Type("x");  // typing afterwards starts a step of its own
  EXPECT_EQ(UndoSteps(), 3);
  // The first Undo takes back only the "x"; the second takes back the whole replacement and must
  // bring back the text with the typed "* " in it.
  EXPECT_TRUE(UndoLastStep(document));
  EXPECT_EQ(editor->Text(), "V1 1 0 1\r\n.TRAN 2U 5M 0\r\n.END\r\n");
  EXPECT_TRUE(UndoLastStep(document));
  EXPECT_EQ(editor->Text(), typed);
  EXPECT_TRUE(RedoNextStep(document));
  EXPECT_EQ(editor->Text(), "V1 1 0 1\r\n.TRAN 2U 5M 0\r\n.END\r\n");
  // An insertion at the end (no range to replace) is a step too.
  editor->ReplaceAsOneStep(editor->GetLength(), editor->GetLength(), ".IC V(1)=0\r\n", "Create .IC");
  EXPECT_NE(editor->Text().find(".END\r\n.IC V(1)=0\r\n"), std::string::npos);
  EXPECT_TRUE(UndoLastStep(document));
  EXPECT_EQ(editor->Text(), "V1 1 0 1\r\n.TRAN 2U 5M 0\r\n.END\r\n");
}

TEST_F(TextEditorTest, UndoStepsFollowTheCaret) {
  struct Case {
    const char* name;
    // A plain function pointer is enough because the lambdas capture nothing and receive the
    // editor as their argument.
    void (*act)(TextEditor&);
    int steps;
  };
  const Case cases[] = {
      {"two letters, left, a third", [](TextEditor& e) {
         e.TypeChar('a');
         e.TypeChar('b');
         // The second argument of KeyDown extends the selection, the third asks for the larger
         // word or paragraph move. Here the plain move puts the caret between "a" and "b", so "c"
         // can't join the step that holds "ab".
         e.KeyDown(EditorKey::kLeft, false, false);
         e.TypeChar('c');
       }, 2},
      {"three backspaces", [](TextEditor& e) {
         e.SetText("abcdef");
         e.KeyDown(EditorKey::kEnd, false, false);
         // Character 8 deletes backwards and moves the caret each time, and each one is a step of
         // its own.
         for (int i = 0; i < 3; ++i) e.TypeChar(8);
       }, 3},
      {"three forward deletes", [](TextEditor& e) {
         e.SetText("abcdef");
         // Character 1 deletes forwards with the caret staying at 0, so the three deletions merge
         // into one step.
         for (int i = 0; i < 3; ++i) e.TypeChar(1);
       }, 1},
  };
  for (const Case& c : cases) {
    document.ClearUndoList();
    editor->SetText("");
    c.act(*editor);
    EXPECT_EQ(UndoSteps(), c.steps) << c.name;
  }
}

TEST_F(TextEditorTest, EnterSplitsALineAndOneUndoJoinsIt) {
  editor->SetText("R1 1 2");
  editor->SetSelection(3, 3);
  // Enter puts in CR and LF together; the caret passes both and lands on the "1" that now starts
  // row 1.
  editor->TypeChar(13);
  EXPECT_EQ(editor->Text(), "R1 \r\n1 2");
  EXPECT_EQ(editor->CaretRow(), 1);
  EXPECT_EQ(editor->CaretColumn(), 0);
  EXPECT_TRUE(UndoLastStep(document));
  EXPECT_EQ(editor->Text(), "R1 1 2");
}

TEST_F(TextEditorTest, BackspaceAtALineStartJoinsTheLines) {
  editor->SetText("ab\r\ncd");
  editor->SetSelection(4, 4);
  // Offset 4 is the "c". Both characters of the line end go at once, which moves the caret back by
  // two, and a single Undo restores both.
  editor->TypeChar(8);
  EXPECT_EQ(editor->Text(), "abcd");
  EXPECT_EQ(editor->Caret(), 2);
  EXPECT_TRUE(UndoLastStep(document));
  EXPECT_EQ(editor->Text(), "ab\r\ncd");
}

TEST_F(TextEditorTest, OnlyPrintableCharactersAndTabsAreTyped) {
  // The result tells whether the character was taken: 200 lies outside ASCII and 7 is a control
  // character. A read-only editor refuses even printable ones.
  EXPECT_FALSE(editor->TypeChar(200));
  EXPECT_FALSE(editor->TypeChar(7));
  EXPECT_TRUE(editor->TypeChar('\t'));
  EXPECT_EQ(editor->Text(), "\t");
  editor->SetReadOnly(true);
  EXPECT_FALSE(editor->TypeChar('x'));
  EXPECT_EQ(editor->Text(), "\t");
}

TEST_F(TextEditorTest, MatchingBracketFollowsNesting) {
  editor->SetText("f(a(b)c)");
  editor->SetSelection(1, 1);
  editor->ClearSelection();
  // The brackets at 3 and 5 are a nested pair and are skipped, so the one at 1 matches the one at
  // 7, and the command leads back from there. Without a partner, as in "x[abc", the caret stays.
  editor->Command(editor_cmd::kMatchingBracket);
  EXPECT_EQ(editor->Caret(), 7);
  editor->Command(editor_cmd::kMatchingBracket);
  EXPECT_EQ(editor->Caret(), 1);
  editor->SetText("x[abc");
  editor->SetSelection(1, 1);
  editor->ClearSelection();
  editor->Command(editor_cmd::kMatchingBracket);
  EXPECT_EQ(editor->Caret(), 1);
}

TEST_F(TextEditorTest, CaseCommandsRecordAStepEvenWithoutASelection) {
  editor->SetText("r1 in out 1k");
  editor->Command(editor_cmd::kUpperCase);
  EXPECT_EQ(UndoSteps(), 1);
  EXPECT_EQ(editor->Text(), "r1 in out 1k");
  // The range 0 to 9 ends before the last blank, so the "k" of "1k" keeps its case.
  editor->SetSelection(0, 9);
  editor->Command(editor_cmd::kUpperCase);
  EXPECT_EQ(editor->Text(), "R1 IN OUT 1k");
  EXPECT_TRUE(UndoLastStep(document));
  EXPECT_EQ(editor->Text(), "r1 in out 1k");
}

TEST_F(TextEditorTest, CutWithoutSelectionDeletesTheCharacterAtTheCaret) {
  editor->SetText("abc");
  // The returned string is empty although "a" is deleted: only a selection is handed back.
  EXPECT_EQ(editor->Cut(), "");
  EXPECT_EQ(editor->Text(), "bc");
  editor->SetSelection(0, 1);
  EXPECT_EQ(editor->Cut(), "b");
  EXPECT_EQ(editor->Text(), "c");
}

TEST_F(TextEditorTest, PasteOverASelectionIsTwoSteps) {
  editor->SetText("hello world");
  editor->SetSelection(6, 11);
  editor->Paste("there");
  EXPECT_EQ(editor->Text(), "hello there");
  // Removing the selection and inserting the new text are separate steps, so the first Undo stops
  // at "hello ".
  EXPECT_EQ(UndoSteps(), 2);
  EXPECT_TRUE(UndoLastStep(document));
  EXPECT_EQ(editor->Text(), "hello ");
  EXPECT_TRUE(UndoLastStep(document));
  EXPECT_EQ(editor->Text(), "hello world");
}

TEST_F(TextEditorTest, DraggingAboveTheWindowScrollsUpALinePerMove) {
  std::string text;
  for (int i = 0; i < 50; ++i) text += "line " + std::to_string(i) + "\r\n";
  editor->SetText(text);
  editor->ScrollToLine(20);
  editor->MouseDown(3, 2);
  editor->MouseDrag(-1, 2);
  EXPECT_EQ(editor->GetTopLine(), 19);
  editor->MouseDrag(-1, 2);
  EXPECT_EQ(editor->GetTopLine(), 18);
  EXPECT_TRUE(editor->HasSelection());
  int start, end;
  editor->GetSelection(start, end);
  EXPECT_EQ(start, editor->LineStartOffset(18) + 2);
  editor->MouseUp();
}

TEST_F(TextEditorTest, WordMovesStayOnTheLine) {
  editor->SetText("R1   IN,OUT 1K\r\nC1");
  struct Case {
    bool right;
    int from, to;
  };
  // A comma separates words like a blank (5 to 8). Moving right from the last word stops at 14,
  // before the CR LF, but moving left from 16, the start of "C1", goes to the last word of the
  // line above.
  const Case cases[] = {{true, 0, 5}, {true, 5, 8}, {true, 8, 12}, {true, 12, 14}, {false, 12, 8},
                        {false, 5, 0}, {false, 16, 12}};
  for (const Case& c : cases) {
    editor->SetSelection(c.from, c.from);
    editor->ClearSelection();
    editor->KeyDown(c.right ? EditorKey::kRight : EditorKey::kLeft, false, true);
    EXPECT_EQ(editor->Caret(), c.to) << (c.right ? "right from " : "left from ") << c.from;
  }
}

TEST_F(TextEditorTest, UpAndDownKeepTheDisplayColumn) {
  editor->SetText("abcdef\r\nab\r\n\tabcdef");
  editor->SetSelection(5, 5);
  editor->ClearSelection();
  editor->KeyDown(EditorKey::kDown, false, false);
  EXPECT_EQ(editor->Caret(), 10);  // the shorter line's end
  editor->KeyDown(EditorKey::kUp, false, false);
  editor->KeyDown(EditorKey::kEnd, false, false);
  editor->SetSelection(4, 4);
  editor->ClearSelection();
  editor->KeyDown(EditorKey::kDown, false, false);  // column 2 on the short line
  editor->KeyDown(EditorKey::kDown, false, false);  // column 2 lies inside the tab
  // The column comes from where the caret stands, not from where the moves began: a remembered
  // column 4 would give 4 here, while column 2 is pushed past the tab to 3.
  EXPECT_EQ(editor->DisplayColumn(editor->Caret()), 3);
}

TEST_F(TextEditorTest, ShiftExtendsTheSelectionFromTheCaret) {
  editor->SetText("abcdef");
  editor->SetSelection(2, 2);
  editor->ClearSelection();
  editor->KeyDown(EditorKey::kRight, true, false);
  editor->KeyDown(EditorKey::kRight, true, false);
  EXPECT_EQ(editor->GetSelectedText(), "cd");
  editor->KeyDown(EditorKey::kEnd, false, false);
  EXPECT_FALSE(editor->HasSelection());
}

TEST_F(TextEditorTest, AnExternalWriterIsFollowed) {
  editor->SetText("one\r\ntwo\r\nthree");
  editor->SetSelection(12, 12);
  // The buffer is changed behind the editor's back, and the caret at 12 must come back inside a
  // text of length 1.
  document.PageText(0)->SetText("x");
  EXPECT_EQ(editor->GetLineCount(), 1);
  EXPECT_LE(editor->Caret(), 1);
}

TEST_F(TextEditorTest, TheWidestLineSetsTheHorizontalRange) {
  editor->SetText("ab\r\nabcdef\r\nx");
  // The maximum is the widest line plus two: 6 + 2 here, and 2 + 2 once "abcdef" is deleted, so
  // the width must also shrink.
  EXPECT_EQ(editor->HorizontalScrollBar().maximum, 8);
  editor->SetSelection(4, 10);
  editor->TypeChar(1);
  EXPECT_EQ(editor->HorizontalScrollBar().maximum, 4);
}

TEST_F(TextEditorTest, DeleteToLineEndIsOneUndoableDeletion) {
  editor->SetText("R1 1 2 1K\r\nC1");
  editor->SetSelection(3, 3);
  editor->ClearSelection();
  editor->Command(editor_cmd::kDeleteToLineEnd);
  // The CR LF stays, so the next line is not joined.
  EXPECT_EQ(editor->Text(), "R1 \r\nC1");
  EXPECT_TRUE(UndoLastStep(document));
  EXPECT_EQ(editor->Text(), "R1 1 2 1K\r\nC1");
}

TEST_F(TextEditorTest, ParagraphMovesStopAtEmptyLines) {
  editor->SetText("a\r\nb\r\n\r\nc\r\n\r\nd");
  editor->KeyDown(EditorKey::kDown, false, true);
  // The empty lines start at 6 and 11; with none left below, the move goes to the end of the text.
  EXPECT_EQ(editor->Caret(), 6);
  editor->KeyDown(EditorKey::kDown, false, true);
  EXPECT_EQ(editor->Caret(), 11);
  editor->KeyDown(EditorKey::kDown, false, true);
  EXPECT_EQ(editor->Caret(), editor->GetLength());
  editor->KeyDown(EditorKey::kUp, false, true);
  EXPECT_EQ(editor->Caret(), 11);
}

TEST_F(TextEditorTest, DoubleClickSelectsTheWordUnderTheCaret) {
  editor->SetText("V1 IN 0 PULSE(0 1)");
  editor->MouseDown(0, 10);
  editor->MouseUp();
  // DoubleClick takes no position and uses the caret the click left at offset 10, inside PULSE,
  // whose word ends at the bracket.
  editor->DoubleClick();
  EXPECT_EQ(editor->GetSelectedText(), "PULSE");
}

}  // namespace
}  // namespace qv
