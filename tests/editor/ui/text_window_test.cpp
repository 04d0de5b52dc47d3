// The SPICE text window driven as a user drives it: keys and the mouse (QTest offscreen,
// real X events on a virtual display), the clipboard, undo, and the Search and Replace
// dialogs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <memory>

#include "circuit/cir_doc.h"
#include "core/color_table.h"
#include "core/state_registry.h"
#include "core/undo_list.h"
#include "editor/text_search.h"
#include "editor/ui/spice_text_view.h"
#include "editor/ui/text_edit_window.h"
#include "platform/control_ids.h"
#include "tests/platform/qt_input.h"
#include "tests/platform/qt_test_support.h"
#include "tests/support/recording_ui.h"

namespace qv {
namespace {

using test::WhenModalShows;

// Builds a text document with its view for each test and sends key and mouse events to the view's
// editor window, then compares the text, selection, caret or pixels with what a user would get.
// Tests that start from a given text put it straight into the editor; those that then use cell
// positions, scroll bars or pixels call RefreshIfChanged first, so that the window catches up.
// Dialogs are answered by a callback set before the command that opens them.
class TextWindowTest : public ::testing::Test {
 protected:
  // The order matters: global state and colours are set up before a view exists, the document
  // before the view that is built on it, and the view is shown before its editor is given the
  // focus.
  void SetUp() override {
    ResetAllState();
    BuildColorTable();
    document = std::make_unique<CTxtDoc>();
    view = std::make_unique<CTxtView>(*document);
    document->mainView = view.get();
    view->resize(700, 320);
    view->show();
    editorWindow = view->ActiveEditor();
    ASSERT_TRUE(editorWindow);
    test::FocusForInput(editorWindow);
  }
  // The view goes first because it was built on a reference to the document. The editorWindow
  // pointer must not be used after this.
  void TearDown() override {
    view.reset();
    document.reset();
  }
  TextEditor& Editor() { return editorWindow->Editor(); }
  std::string Text() { return Editor().Text(); }
  // The middle of a cell's left half: a click there puts the caret before the cell.
  QPoint Cell(int row, int column) const {
    // The one extra pixel keeps the point inside the cell, off its left edge. With cells 8 wide
    // and 16 high, Cell(1, 2) is (17, 24).
    return QPoint(column * editorWindow->CharWidth() + 1, row * editorWindow->LineHeight() + editorWindow->LineHeight() / 2);
  }

  // Declared first, so it is in place before SetUp makes the view and outlives both view and
  // document.
  test::RecordingUi ui;
  std::unique_ptr<CTxtDoc> document;
  std::unique_ptr<CTxtView> view;
  // Not owned here; taken from the view in SetUp.
  CTxtEditWnd* editorWindow = nullptr;
};

TEST_F(TextWindowTest, TypingEntersTextAndEnterSplitsTheLine) {
  test::TypeText(editorWindow, "R1 IN OUT 1k");
  test::PressKey(editorWindow, Qt::Key_Return);
  test::TypeText(editorWindow, "C1 OUT 0 1n");
  // Tab enters something that a single Backspace takes out again, so the expected text has no
  // trace of it.
  test::PressKey(editorWindow, Qt::Key_Tab);
  test::PressKey(editorWindow, Qt::Key_Backspace);
  EXPECT_EQ(Text(), "R1 IN OUT 1k\r\nC1 OUT 0 1n");
  EXPECT_TRUE(document->IsDirty());
  // Lines count from 1 here, while Cell counts rows from 0.
  EXPECT_EQ(view->CaretLine(), 2);
}

TEST_F(TextWindowTest, AltAndCtrlKeysNeverTypeIntoTheText) {
  test::TypeText(editorWindow, ".END");
  test::PressKey(editorWindow, Qt::Key_6, Qt::AltModifier);
  test::PressKey(editorWindow, Qt::Key_1, Qt::AltModifier);
  test::PressKey(editorWindow, Qt::Key_Q, Qt::ControlModifier);
  test::PressKey(editorWindow, Qt::Key_F2);
  EXPECT_EQ(Text(), ".END");
}

TEST_F(TextWindowTest, DraggingTheMouseSelects) {
  Editor().SetText("V1 IN 0 DC 1\r\nR1 IN OUT 1k");
  editorWindow->RefreshIfChanged();
  // From before the "I" of IN to just after R1 on the next row; the line break between them is
  // part of the selection as CR LF.
  test::DragMouse(editorWindow, Cell(0, 3), Cell(1, 2));
  EXPECT_EQ(Editor().GetSelectedText(), "IN 0 DC 1\r\nR1");
  test::DoubleClickMouse(editorWindow, Cell(1, 7));
  EXPECT_EQ(Editor().GetSelectedText(), "OUT");
  // The double click left the caret at the end of OUT, so one step right adds the space after it.
  test::PressKey(editorWindow, Qt::Key_Right, Qt::ShiftModifier);  // extends from the caret
  EXPECT_EQ(Editor().GetSelectedText(), "OUT ");
}

TEST_F(TextWindowTest, ADoubleClickOnASubcircuitCallGoesToItsDefinition) {
  // The call is split over rows 3 and 4: the name AMP stands on the "+" continuation line, so
  // finding the definition means joining the two.
  Editor().SetText(".SUBCKT AMP IN OUT\r\nR1 IN OUT 1k\r\n.ENDS\r\nX1 A B\r\n+ AMP");
  editorWindow->RefreshIfChanged();
  test::DoubleClickMouse(editorWindow, Cell(4, 3));
  EXPECT_EQ(Editor().GetSelectedText(), ".SUBCKT AMP IN OUT");
  test::DoubleClickMouse(editorWindow, Cell(1, 4));  // no call: the word alone
  EXPECT_EQ(Editor().GetSelectedText(), "IN");
}

TEST_F(TextWindowTest, UndoAndRedoKeys) {
  test::TypeText(editorWindow, "abc");
  // Moving the caret ends the typing step: "abc" and "X" are then undone separately, although each
  // run of typed letters is one step.
  test::PressKey(editorWindow, Qt::Key_Left);
  test::TypeText(editorWindow, "X");
  EXPECT_EQ(Text(), "abXc");
  test::PressKey(editorWindow, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Text(), "abc");
  test::PressKey(editorWindow, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Text(), "");
  test::PressKey(editorWindow, Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(Text(), "abc");
  EXPECT_EQ(Editor().Caret(), 3);
}

TEST_F(TextWindowTest, ClipboardKeys) {
  test::TypeText(editorWindow, "R1 A B");
  test::PressKey(editorWindow, Qt::Key_A, Qt::ControlModifier);
  test::PressKey(editorWindow, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "R1 A B");
  // Drops the selection left by Ctrl+A, so that Return adds a line instead of replacing the text.
  test::PressKey(editorWindow, Qt::Key_End);
  test::PressKey(editorWindow, Qt::Key_Return);
  test::PressKey(editorWindow, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(Text(), "R1 A B\r\nR1 A B");
  // Selects back to the start of the second line only, so the cut leaves the CR LF before it.
  test::PressKey(editorWindow, Qt::Key_Home, Qt::ShiftModifier);
  test::PressKey(editorWindow, Qt::Key_X, Qt::ControlModifier);
  EXPECT_EQ(Text(), "R1 A B\r\n");
  EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "R1 A B");
}

TEST_F(TextWindowTest, ReplaceAllWithWholeWordsThroughTheDialog) {
  Editor().SetText("R1 A B 1k\r\nR10 B C 2k\r\nX1 R1 Y");
  std::string result;
  WhenModalShows([&](QWidget* dialog) {
    auto* find = dialog->findChild<QComboBox*>("FindWhat");
    auto* replace = dialog->findChild<QComboBox*>("ReplaceWith");
    ASSERT_TRUE(find && replace);
    test::FocusForInput(find->lineEdit());
    find->lineEdit()->selectAll();
    // Lower case on purpose: it must still match R1. Whole words keep R10 out, which leaves the
    // two matches counted below.
    test::TypeText(find->lineEdit(), "r1");
    test::FocusForInput(replace->lineEdit());
    test::TypeText(replace->lineEdit(), "RIN");
    dialog->findChild<QCheckBox*>("WholeWord")->setChecked(true);
    FindControlAs<QPushButton>(dialog, 5732)->click();
    // Read before the next click, which ends the dialog.
    result = dialog->findChild<QLabel*>("Result")->text().toStdString();
    FindControlAs<QPushButton>(dialog, 23)->click();
  });
  view->HandleCommand(text_view_cmd::kReplace);
  EXPECT_EQ(result, "2 occurrences changed.");
  EXPECT_EQ(Text(), "RIN A B 1k\r\nR10 B C 2k\r\nX1 RIN Y");
  EXPECT_EQ(TextSearch().findHistory.texts[0], "r1");
  // One step undoes them all.
  test::FocusForInput(editorWindow);
  // The focus was in the dialog's fields, so it is given back to the editor first for Ctrl+Z to
  // reach it.
  test::PressKey(editorWindow, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Text(), "R1 A B 1k\r\nR10 B C 2k\r\nX1 R1 Y");
}

TEST_F(TextWindowTest, FindAsksOnceThenRepeatsAndWraps) {
  Editor().SetText("C1 1 0 1n\r\nC2 2 0 1n\r\nL1 2 0 1u");
  WhenModalShows([](QWidget* dialog) {
    auto* find = dialog->findChild<QComboBox*>("FindWhat");
    ASSERT_TRUE(find);
    test::FocusForInput(find->lineEdit());
    find->lineEdit()->selectAll();
    test::TypeText(find->lineEdit(), "1N");
    test::PressKey(find->lineEdit(), Qt::Key_Return);
  });
  view->HandleCommand(text_view_cmd::kFind);
  int start, end;
  Editor().GetSelection(start, end);
  // In "C1 1 0 1n" the match starts at offset 7. The line takes 9 characters and its CR LF 2, so
  // the second line starts at 11 and its match at 18. The third line ends in 1u and has none.
  EXPECT_EQ(start, 7);
  view->HandleCommand(text_view_cmd::kRepeatFind);
  Editor().GetSelection(start, end);
  EXPECT_EQ(start, 18);
  view->HandleCommand(text_view_cmd::kRepeatFind);  // wraps to the first
  Editor().GetSelection(start, end);
  EXPECT_EQ(start, 7);
  // Wrapping round to the first match is silent.
  EXPECT_TRUE(ui.messages.empty());
}

TEST_F(TextWindowTest, TheScrollBarsFollowTheEditorAndTheWheelScrollsByLines) {
  std::string text;
  for (int i = 0; i < 300; ++i) text += "R" + std::to_string(i) + " " + std::to_string(i) + " 0 1k\r\n";
  Editor().SetText(text);
  editorWindow->RefreshIfChanged();
  auto* vertical = view->findChild<QScrollBar*>("VerticalScrollBar");
  ASSERT_TRUE(vertical);
  // 300 lines, each ended by CR LF, leave an empty last line, hence 301. The maximum is the top
  // line at which the last one is still in view.
  EXPECT_EQ(vertical->maximum(), 301 - Editor().Rows());
  // A wheel notch is 120 units, so -360 is three notches down, and the top line moves from 0 to 3:
  // one line a notch.
  QWheelEvent down(QPointF(50, 50), view->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, -360), Qt::NoButton,
                   Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(view.get(), &down);
  EXPECT_EQ(Editor().GetTopLine(), 3);
  EXPECT_EQ(vertical->value(), 3);
  vertical->triggerAction(QAbstractSlider::SliderPageStepAdd);
  EXPECT_EQ(Editor().GetTopLine(), 3 + Editor().Rows());
}

TEST_F(TextWindowTest, CommentsShowInTheCommentColour) {
  Editor().SetText("R1 1 0 1k ; a note\r\n*R2 star line\r\n");
  editorWindow->RefreshIfChanged();
  const QImage image = editorWindow->grab().toImage();
  // The palette value holds red in its lowest byte, then green, then blue: 0x008000 would give
  // green 128.
  const QColor comment(PaletteColor(2) & 0xFF, (PaletteColor(2) >> 8) & 0xFF, (PaletteColor(2) >> 16) & 0xFF);
  const QColor text(PaletteColor(0) & 0xFF, (PaletteColor(0) >> 8) & 0xFF, (PaletteColor(0) >> 16) & 0xFF);
  // Counts pixels of exactly this colour in one row, from fromColumn up to but not including
  // toColumn. Blended edge pixels don't count, so the checks ask for more than 0 and not for a set
  // number.
  auto countColour = [&](int row, int fromColumn, int toColumn, const QColor& colour) {
    int count = 0;
    // The grabbed image is in device pixels, so cell sizes are scaled to match it.
    const int cw = editorWindow->CharWidth() * image.devicePixelRatio(), lh = editorWindow->LineHeight() * image.devicePixelRatio();
    for (int y = row * lh; y < (row + 1) * lh && y < image.height(); ++y)
      for (int x = fromColumn * cw; x < toColumn * cw && x < image.width(); ++x)
        if (image.pixelColor(x, y) == colour) ++count;
    return count;
  };
  // The ";" is at column 10 and the note ends at column 17; columns 0 to 8 hold the statement
  // itself.
  EXPECT_GT(countColour(0, 10, 18, comment), 0);
  EXPECT_EQ(countColour(0, 0, 9, comment), 0);
  EXPECT_GT(countColour(1, 0, 13, text), 0);     // a "*" line has no colour of its own
  EXPECT_EQ(countColour(1, 0, 13, comment), 0);
}

TEST_F(TextWindowTest, ARunningCircuitsTextTakesNoKeys) {
  Editor().SetText("R1 1 0 1k");
  // Set after the text is filled in; from here on typing and Delete must leave it as it is.
  view->SetReadOnly(true);
  test::TypeText(editorWindow, "x");
  test::PressKey(editorWindow, Qt::Key_Delete);
  EXPECT_EQ(Text(), "R1 1 0 1k");
  test::PressKey(editorWindow, Qt::Key_End);  // movement still works
  // The line has 9 characters, so End puts the caret at 9.
  EXPECT_EQ(Editor().Caret(), 9);
}

}  // namespace
}  // namespace qv
