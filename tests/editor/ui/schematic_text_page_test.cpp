// A schematic's text page edited in the program's own text editor control, inside the
// main window as a user edits it: typing, undo, the Edit menu, Find and Replace, the text
// zooms and the circuit's text colours; the circuit file keeps its bytes; a failed run
// leads to the failing statement. Run offscreen and again on Xvfb with real keys.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>

#include "app/main_commands.h"
#include "circuit/circuit_file.h"
#include "circuit/load_circuit.h"
#include "core/text_buffer.h"
#include "editor/text_editor.h"
#include "editor/ui/spice_text_view.h"
#include "editor/ui/text_edit_window.h"
#include "platform/control_ids.h"
#include "tests/editor/ui/schematic_window_fixture.h"
#include "tests/platform/qt_input.h"

namespace qv::test_ui {
namespace {

class SchematicTextPageTest : public SchematicWindowTest {
 protected:
  // The fixture's text page (page 2) shown in the window, its control focused.
  CTxtEditWnd* ShowFixtureText() {
    if (!OpenSchematic()) return nullptr;
    return ShowText(2);
  }
  CTxtEditWnd* ShowText(int page) {
    view->ShowPage(page);
    QApplication::processEvents();
    CTxtEditWnd* editor = view->PageEditor(page);
    if (editor) test::FocusForInput(editor);
    return editor;
  }
  std::string PageText(int page) { return Doc().PageText(page)->Text(); }
  // What the circuit file holds when written now, and when the file is read and written
  // without a window.
  std::string Written(const char* name) {
    const fs::path path = home.path() / name;
    EXPECT_EQ(Doc().WriteToFile(path.string()), kMsgOk);
    return ReadFile(path);
  }
  std::string WrittenWithoutWindow(const fs::path& source) {
    CCirDoc plain;
    EXPECT_EQ(LoadCircuitIntoDocument(&plain, source.string(), kLoadSilent | kLoadNoRecent1 | kLoadNoRecent2), kMsgOk);
    const fs::path path = home.path() / "plain.cir";
    EXPECT_EQ(plain.WriteToFile(path.string()), kMsgOk);
    return ReadFile(path);
  }
};

TEST_F(SchematicTextPageTest, TheTextPageIsTheProgramsTextControl) {
  CTxtEditWnd* editor = ShowFixtureText();
  ASSERT_TRUE(editor);
  EXPECT_TRUE(editor->isVisible());
  EXPECT_EQ(&editor->Editor().Buffer(), Doc().PageText(2));
  // The page records its control, so error reports and searches can place the caret.
  EXPECT_EQ(Doc().circuit.pages[2].editor, &editor->Editor());
  test::TypeText(editor, "* note");
  test::PressKey(editor, Qt::Key_Return);
  EXPECT_EQ(PageText(2), "* note\r\n.TRAN 1U 100U\r\n");
  EXPECT_TRUE(static_cast<CIODoc*>(document)->IsDirty());
  // The control's own keys come before the program's shortcuts.
  test::PressKey(editor, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(PageText(2), ".TRAN 1U 100U\r\n");
  test::PressKey(editor, Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(PageText(2), "* note\r\n.TRAN 1U 100U\r\n");
  // The Edit menu's Undo undoes the same step.
  window->Command(cmd::kEditUndo);
  EXPECT_EQ(PageText(2), ".TRAN 1U 100U\r\n");
  test::LetEventsArrive();
  EXPECT_EQ(editor->Editor().GetLineCount(), 2);
}

TEST_F(SchematicTextPageTest, EditsTakenBackLeaveTheFileAsItWas) {
  CTxtEditWnd* editor = ShowFixtureText();
  ASSERT_TRUE(editor);
  const std::string before = WrittenWithoutWindow(home.path() / "fixture.cir");
  // Typed and undone; typed at the end and rubbed out again.
  test::TypeText(editor, "X1");
  test::PressKey(editor, Qt::Key_Z, Qt::ControlModifier);
  test::PressKey(editor, Qt::Key_End, Qt::ControlModifier);
  test::TypeText(editor, "R9");
  test::PressKey(editor, Qt::Key_Backspace);
  test::PressKey(editor, Qt::Key_Backspace);
  EXPECT_EQ(PageText(2), ".TRAN 1U 100U\r\n");
  view->ShowPage(0);  // the pane shows what it showed when the file was read
  EXPECT_EQ(Written("edited.cir"), before);
}

TEST_F(SchematicTextPageTest, TheEditMenuWorksOnTheShownText) {
  CTxtEditWnd* editor = ShowFixtureText();
  ASSERT_TRUE(editor);
  EXPECT_FALSE(Enabled(cmd::kEditCopy));  // nothing selected
  EXPECT_TRUE(Enabled(cmd::kEditSelectAll));
  window->Command(cmd::kEditSelectAll);
  EXPECT_TRUE(Enabled(cmd::kEditCopy));
  window->Command(cmd::kEditCopy);
  EXPECT_EQ(QApplication::clipboard()->text().toStdString(), ".TRAN 1U 100U\r\n");
  window->Command(cmd::kEditCut);
  EXPECT_EQ(PageText(2), "");
  window->Command(cmd::kEditPaste);
  window->Command(cmd::kEditPaste);
  EXPECT_EQ(PageText(2), ".TRAN 1U 100U\r\n.TRAN 1U 100U\r\n");
  // The drawing's elements were not touched.
  EXPECT_FALSE(Doc().circuit.elements.empty());
}

TEST_F(SchematicTextPageTest, FindAndReplaceSearchTheTextPage) {
  CTxtEditWnd* editor = ShowFixtureText();
  ASSERT_TRUE(editor);
  editor->Editor().SetText(".TRAN 1U 100U\r\n.PRINT TRAN V(OUT)\r\n* OUT is the output\r\n");
  EXPECT_TRUE(Enabled(cmd::kFind));
  EXPECT_TRUE(Enabled(cmd::kReplace));
  WhenModalShows([](QWidget* dialog) {
    auto* find = dialog->findChild<QComboBox*>("FindWhat");
    ASSERT_TRUE(find);
    test::FocusForInput(find->lineEdit());
    find->lineEdit()->selectAll();
    test::TypeText(find->lineEdit(), "out");
    test::PressKey(find->lineEdit(), Qt::Key_Return);
  });
  window->Command(cmd::kFind);
  int start = 0, end = 0;
  editor->Editor().GetSelection(start, end);
  EXPECT_EQ(editor->Editor().GetSelectedText(), "OUT");
  EXPECT_EQ(editor->Editor().LineFromOffset(start), 1);
  // F3 goes on to the next one.
  window->Command(cmd::kRepeatFind);
  editor->Editor().GetSelection(start, end);
  EXPECT_EQ(editor->Editor().LineFromOffset(start), 2);
  WhenModalShows([](QWidget* dialog) {
    auto* find = dialog->findChild<QComboBox*>("FindWhat");
    auto* replace = dialog->findChild<QComboBox*>("ReplaceWith");
    ASSERT_TRUE(find && replace);
    find->lineEdit()->setText("OUT");
    replace->lineEdit()->setText("VOUT");
    dialog->findChild<QCheckBox*>("WholeWord")->setChecked(true);
    FindControlAs<QPushButton>(dialog, 5732)->click();  // Replace All
    FindControlAs<QPushButton>(dialog, 23)->click();    // Close
  });
  window->Command(cmd::kReplace);
  EXPECT_EQ(PageText(2), ".TRAN 1U 100U\r\n.PRINT TRAN V(VOUT)\r\n* VOUT is the output\r\n");
}

TEST_F(SchematicTextPageTest, ZoomStepsTheTextFontAndUndoTakesItBack) {
  CTxtEditWnd* editor = ShowFixtureText();
  ASSERT_TRUE(editor);
  const int height = std::abs(Doc().textFont.height);
  const int lineHeight = editor->LineHeight();
  view->HandleCommand(cirview::kZoomIn);
  view->HandleCommand(cirview::kZoomIn);
  EXPECT_EQ(std::abs(Doc().textFont.height), height + 2);
  EXPECT_GT(editor->LineHeight(), lineHeight);
  window->Command(cmd::kEditUndo);
  window->Command(cmd::kEditUndo);
  EXPECT_EQ(std::abs(Doc().textFont.height), height);
  EXPECT_EQ(editor->LineHeight(), lineHeight);
}

TEST_F(SchematicTextPageTest, TheCircuitsTextColoursPaintThePage) {
  CTxtEditWnd* editor = ShowFixtureText();
  ASSERT_TRUE(editor);
  editor->Editor().SetText("R1 1 0 1k ; load\r\n");
  Doc().styles.textBackgroundColor = 14;
  Doc().styles.commentColor = 12;
  view->UpdateView(0);
  EXPECT_EQ(editor->Colors().background, 14);
  EXPECT_EQ(editor->Colors().comment, 12);
  const QImage image = editor->grab().toImage();
  const QColor background = Color(14);
  EXPECT_EQ(image.pixelColor(image.width() - 3, image.height() - 3), background);
  // Some pixel of the comment is drawn in the comment colour.
  bool commentSeen = false;
  const int y0 = 0, y1 = editor->LineHeight();
  for (int x = 12 * editor->CharWidth(); x < 18 * editor->CharWidth() && !commentSeen; ++x)
    for (int y = y0; y < y1 && !commentSeen; ++y) commentSeen = image.pixelColor(x, y) == Color(12);
  EXPECT_TRUE(commentSeen);
}

TEST_F(SchematicTextPageTest, AFailedRunShowsTheFailingStatement) {
  // The example circuit, whose text page (page 1) holds its .TRAN statement.
  const fs::path example = test::TestDataDir().parent_path().parent_path() / "examples" / "rc_schematic.cir";
  const fs::path path = home.path() / "rc_schematic.cir";
  fs::copy_file(example, path, fs::copy_options::overwrite_existing);
  {
    BoxAnswerer imports(kButtonOk);
    document = Open(path);
  }
  view = SchematicViewOf(document);
  ASSERT_TRUE(view);
  view->Frame()->showMaximized();
  QApplication::processEvents();
  CTxtEditWnd* editor = ShowText(1);
  ASSERT_TRUE(editor);
  const std::string before = PageText(1);
  test::PressKey(editor, Qt::Key_End, Qt::ControlModifier);
  test::TypeText(editor, ".MODEL BAD NOSUCHTYPE (IS=1)");
  ASSERT_EQ(PageText(1), before + ".MODEL BAD NOSUCHTYPE (IS=1)");
  // Back to the drawing; the analysis fails on the statement.
  view->ShowPage(0);
  view->Area()->setFocus();
  editor->Editor().SetSelection(0, 0);
  {
    BoxAnswerer answer(kButtonOk);
    window->Command(cmd::kTransient);
    ASSERT_GE(answer.count, 1);
    EXPECT_NE(answer.texts[0].find("BAD"), std::string::npos) << answer.texts[0];
  }
  test::LetEventsArrive();
  EXPECT_EQ(view->PanePage(view->ActivePane()), 1);
  EXPECT_TRUE(editor->isVisible());
  EXPECT_EQ(editor->Editor().GetSelectedText(), ".MODEL BAD NOSUCHTYPE (IS=1)");
  EXPECT_EQ(editor->Editor().LineFromOffset(editor->Editor().Caret()), editor->Editor().GetLineCount() - 1);
  if (CurrentAnalysis().g_analysisKind >= 0) window->Command(cmd::kExitAnalysis);
}

}  // namespace
}  // namespace qv::test_ui
