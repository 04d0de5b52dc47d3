// The Shape Editor's side dialogs and file commands on Qt's offscreen platform: the Object
// Editor reached by "Editor..." (typed corners taken or refused, a polygon of a chosen
// point count added, a primitive deleted), New Shape Name with its refusal of a taken
// name, Choose Root Shape behind the Root tool, restacking and fill, and the file tool
// bar: Save File As read back equal, Translate to an older version, New, Open and Remove.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QFontDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <filesystem>

#include "circuit/component_library_file.h"
#include "circuit/shape_library.h"
#include "circuit/shape_library_file.h"
#include "core/font_records.h"
#include "core/path_groups.h"
#include "core/paths.h"
#include "core/state_registry.h"
#include "libedit/shape_edit_steps.h"
#include "libedit/ui/object_editor.h"
#include "libedit/ui/shape_area.h"
#include "libedit/ui/shape_editor.h"
#include "libedit/ui/shape_side_dialogs.h"
#include "libedit/ui/translate_shape_dialog.h"
#include "tests/platform/dialog_controls.h"
#include "tests/platform/file_prompt_answer.h"
#include "tests/platform/qt_test_support.h"
#include "tests/libedit/ui/shape_text_tool.h"
#include "tests/support/recording_ui.h"
#include "tests/support/temp_home.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

// Fixture for the tests below: a copy of Standard.shp in a temporary home is loaded as library 0.
// Each test opens its own editor as a local object, so the editor is gone before TearDown resets
// the global libraries it works on.
class ShapeSideDialogsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetAllState();
    shapesPath = home.path() / "Standard.shp";
    fs::copy_file(QV_PROGRAM_DATA_DIR "/Standard.shp", shapesPath);
    const int s = AddShapeLibrary(shapesPath.string());
    ShapeLibraryFile& shapes = ShapeLibraries().g_shapeLibraries[static_cast<std::size_t>(s)];
    ASSERT_EQ(ReadShapeLibrary(shapes, shapesPath.string(), false), kMsgOk);
    // Records whether the copy can be written, which reading it with ReadShapeLibrary is not
    // relied on to do.
    UpdateFileWritable(shapes.stamp, shapesPath.string());
  }
  void TearDown() override { ResetAllState(); }
  // Looks the library up anew on each call, so the index refers to the list as it is after files
  // were added or removed. The index is not checked and must be below the number of loaded
  // libraries.
  static ShapeLibraryFile& Shapes(int i = 0) { return ShapeLibraries().g_shapeLibraries[static_cast<std::size_t>(i)]; }

  test::TempHome home;
  test::RecordingUi ui;
  // Filled in by SetUp. It keeps naming the original copy even after Save File As has moved the
  // library to another path.
  fs::path shapesPath;
};

// Presses, drags and releases on the drawing area with the named tool.
void DrawWithTool(CShapeEditDlg& editor, const char* tool, GridPoint from, GridPoint to) {
  // Tools are found by object name. The result is used unchecked, so the name has to match
  // exactly.
  editor.findChild<QAction*>(tool)->trigger();
  ShapeArea* area = editor.Area();
  // Points are given in shape coordinates and turned into pixels by the area itself, so the tests
  // do not depend on its scroll or scale. The move between press and release makes this a drag;
  // with the "Select" tool the same steps drag a handle.
  QTest::mousePress(area, Qt::LeftButton, {}, area->ToPixel(from));
  QTest::mouseMove(area, area->ToPixel(to));
  QTest::mouseRelease(area, Qt::LeftButton, {}, area->ToPixel(to));
}

// Gives the rows of the Object Editor's list in order. A dialog without that list gives an empty
// result, just as an empty list does.
QStringList ObjectTexts(QWidget* dialog) {
  QStringList out;
  auto* list = FindControlAs<QListWidget>(dialog, kObjectList);
  for (int i = 0; list && i < list->count(); ++i) out << list->item(i)->text();
  return out;
}

// Edits made in the Object Editor are followed from its fields to the shape being edited, and from
// there to the file on disk.
TEST_F(ShapeSideDialogsTest, TheObjectEditorTakesTypedCornersAddsAPolygonAndDeletes) {
  CShapeEditDlg shapes(nullptr);
  shapes.show();
  ASSERT_NE(shapes.AddNewShape("OBJED"), nullptr);
  DrawWithTool(shapes, "Rectangle", {40, 40}, {72, 56});
  ASSERT_EQ(shapes.Edited().size(), 1u);
  shapes.DispatchCommand(12116);  // Revert: back to the empty shape
  ASSERT_TRUE(shapes.Edited().empty());
  DrawWithTool(shapes, "Rectangle", {40, 40}, {72, 56});
  // Set inside the handler and checked after the click. Without it, a dialog that did not open
  // would skip the expectations below without a failure.
  bool ran = false;
  // Set up before "Editor..." is clicked, because that click returns only when the modal dialog
  // has closed.
  test::WhenModalShows([&](QWidget* dialog) {
    ran = true;
    EXPECT_EQ(dialog->windowTitle(), "Object Editor");
    EXPECT_EQ(ObjectTexts(dialog), QStringList{"RECTANGLE"});
    // The fields run x, y, x, y from kObjectFirstX. For this rectangle offsets 0 to 3 hold 40, 40,
    // 72 and 56, so offset 3 is the bottom edge.
    EXPECT_EQ(test::ControlText(dialog, kObjectFirstX), "40");
    EXPECT_EQ(test::ControlText(dialog, kObjectFirstX + 3), "56");
    // A first x right of the second is refused and the stored value comes back.
    test::EnterIntoControl(dialog, kObjectFirstX, "80");
    EXPECT_EQ(test::ControlText(dialog, kObjectFirstX), "40");
    // The one typed value that is taken: the bottom edge goes from 56 to 64.
    test::EnterIntoControl(dialog, kObjectFirstX + 3, "64");
    EXPECT_EQ(test::ControlText(dialog, kObjectFirstX + 3), "64");
    test::EnterIntoControl(dialog, kObjectFirstX + 2, "abc");
    EXPECT_EQ(ui.messages.back().text, "Invalid number or out of bounds");
    EXPECT_EQ(test::ControlText(dialog, kObjectFirstX + 2), "72");
    // A closed polygon of three points on the diagonal.
    test::WhenModalShows([](QWidget* count) {
      EXPECT_EQ(count->windowTitle(), "Point Count:");
      test::TypeIntoControl(count, kPointCountEdit, "3");
      test::PressButton(count, kIdOk);
    });
    dialog->findChild<QAction*>("POLY CLOSED")->trigger();
    EXPECT_EQ(ObjectTexts(dialog), (QStringList{"RECTANGLE", "POLY CLOSED"}));
    // Each point has a row of two fields, so three points use offsets 0 to 5 and the field at
    // offset 6 stays hidden.
    EXPECT_TRUE(FindControl(dialog, kObjectFirstX + 4)->isVisible()) << "three rows";
    EXPECT_FALSE(FindControl(dialog, kObjectFirstX + 6)->isVisible());
    // Offset 4 is the x of the third point. The points run down the diagonal from (5, 5) to (15,
    // 15).
    EXPECT_EQ(test::ControlText(dialog, kObjectFirstX + 4), "15");
    // A Block shows its pin lines' numbers; Delete removes it and shows the polygon.
    dialog->findChild<QAction*>("Block")->trigger();
    EXPECT_TRUE(FindControl(dialog, kObjectFirstLabel)->isVisible());
    EXPECT_EQ(static_cast<QLabel*>(FindControl(dialog, kObjectFirstLabel + 1))->text(), "2");
    // The Block was added last and is the current object, so it is the one deleted. The polygon
    // becomes current, which is why the first x then reads 5.
    test::PressButton(dialog, kObjectDelete);
    EXPECT_EQ(ObjectTexts(dialog), (QStringList{"RECTANGLE", "POLY CLOSED"}));
    EXPECT_EQ(test::ControlText(dialog, kObjectFirstX), "5");
    test::PressButton(dialog, kObjectClose);
  });
  shapes.findChild<QPushButton*>("Editor...")->click();
  ASSERT_TRUE(ran);
  ASSERT_EQ(shapes.Edited().size(), 2u);
  // The accepted bottom edge is in the shape, and the two refused entries left no trace.
  EXPECT_EQ(shapes.Edited().front().bounds, (GridRect{40, 40, 72, 64}));
  EXPECT_EQ(shapes.Edited().back().code, kPrimPolyClosed);
  EXPECT_EQ(shapes.Edited().back().bounds, (GridRect{5, 5, 15, 15}));
  EXPECT_TRUE(shapes.findChild<QPushButton*>("Revert")->isEnabled());
  // The answer is queued first, because the question comes up while the command runs. With Yes the
  // shape reaches the file, as the read below shows.
  ui.buttonsToPress = {kButtonYes};
  shapes.DispatchCommand(23);
  // The saved shape reads back with both primitives, moved to the shape's origin.
  ShapeLibraryFile read;
  // Read from disk into a separate library object, so the check does not see the copy in memory.
  ASSERT_EQ(ReadShapeLibrary(read, shapesPath.string(), false), kMsgOk);
  ShapeRecord* saved = FindShapeInLibrary(read, "OBJED");
  ASSERT_NE(saved, nullptr);
  const auto primitives = UnpackPrimitives(saved->primitives);
  ASSERT_TRUE(primitives && primitives->size() == 2);
  // Saving moved the rectangle by -32 both ways: (40, 40, 72, 64) became (8, 8, 40, 32), still 32
  // wide and 24 high.
  EXPECT_EQ(ReadRect(primitives->front().payload, 0), (GridRect{8, 8, 40, 32}));
}

// Opening the Object Editor and closing it again must not count as a change, or Revert would be
// offered with nothing to go back to.
TEST_F(ShapeSideDialogsTest, ClosingTheObjectEditorUnchangedLeavesRevertAsItWas) {
  CShapeEditDlg shapes(nullptr);
  shapes.show();
  ASSERT_NE(shapes.AddNewShape("QUIET"), nullptr);
  test::WhenModalShows([](QWidget* dialog) {
    // A shape just added has no primitives, so the list starts empty.
    EXPECT_TRUE(ObjectTexts(dialog).isEmpty());
    test::PressButton(dialog, kObjectClose);
  });
  shapes.findChild<QPushButton*>("Editor...")->click();
  EXPECT_FALSE(shapes.findChild<QPushButton*>("Revert")->isEnabled());
  ui.buttonsToPress = {kButtonNo};
  shapes.DispatchCommand(23);
}

TEST_F(ShapeSideDialogsTest, NewShapeNameGivesNewForAnEmptyNameAndAsksAgainForATakenOne) {
  CShapeEditDlg shapes(nullptr);
  shapes.show();
  // Clicks "Add" and types the given answers, one for each prompt that follows. There must be at
  // least one answer, and as many as there are prompts: with too few, the last prompt would find
  // no handler to close it.
  auto add = [&shapes](std::vector<std::string> answers) {
    // The function refers to itself to handle a repeated prompt, so it and the remaining answers
    // are held by shared pointers that the handlers can copy.
    auto next = std::make_shared<std::function<void()>>();
    auto left = std::make_shared<std::vector<std::string>>(std::move(answers));
    *next = [next, left] {
      test::WhenModalShows([next, left](QWidget* dialog) {
        EXPECT_EQ(dialog->windowTitle(), "New Shape Name:");
        const std::string text = left->front();
        left->erase(left->begin());
        // The handler for a second prompt is set up before OK is pressed, as that prompt can open
        // while the press is still being handled.
        if (!left->empty()) (*next)();
        test::TypeIntoControl(dialog, kNewShapeNameEdit, text.c_str());
        test::PressButton(dialog, kIdOk);
      });
    };
    (*next)();
    shapes.findChild<QPushButton*>("Add")->click();
  };
  add({""});
  ASSERT_NE(shapes.CurrentShape(), nullptr);
  EXPECT_EQ(shapes.CurrentShape()->name, "NEW");
  // The empty answer stands for "NEW" again, which the first call has used. The refusal brings the
  // prompt back, and "new2" is taken.
  add({"", "new2"});
  EXPECT_EQ(shapes.CurrentShape()->name, "new2");
  ASSERT_FALSE(ui.messages.empty());
  EXPECT_EQ(ui.messages.back().text, "NEW has already been used. Please enter new name.");
  // The shape from the first call is still there under its name.
  EXPECT_NE(FindShapeInLibrary(Shapes(), "NEW"), nullptr);
  ui.buttonsToPress = {kButtonNo};
  shapes.DispatchCommand(23);
}

// Follows an included shape from the choice in the list to its place in the drawing, then checks
// that the shape it refers to is protected from deletion.
TEST_F(ShapeSideDialogsTest, TheRootToolPlacesTheChosenShapeAndTheChosenShapeCannotBeDeleted) {
  CShapeEditDlg shapes(nullptr);
  shapes.show();
  ASSERT_NE(shapes.AddNewShape("HOST"), nullptr);
  // Taken after "HOST" was added, so that the addition cannot come between the pointer and its
  // use.
  ShapeRecord* included = &Shapes().shapes.front();
  // The host must not be the shape it is about to include.
  ASSERT_NE(included->name, "HOST");
  int listed = 0;
  test::WhenModalShows([&](QWidget* dialog) {
    EXPECT_EQ(dialog->windowTitle(), "Choose Root Shape");
    auto* list = FindControlAs<QListWidget>(dialog, kRootShapeList);
    listed = list->count();
    const auto found = list->findItems(QString::fromStdString(included->name), Qt::MatchExactly);
    ASSERT_FALSE(found.isEmpty());
    list->setCurrentItem(found.front());
    test::PressButton(dialog, kIdOk);
  });
  shapes.findChild<QAction*>("Root")->trigger();
  // The tool needs a click to place the shape: the dialog chooses which shape, the click gives its
  // left edge, 48.
  QTest::mouseClick(shapes.Area(), Qt::LeftButton, {}, shapes.Area()->ToPixel({48, 48}));
  // The list offers as many entries as the library has shapes, the new host counted too.
  EXPECT_EQ(listed, static_cast<int>(Shapes().shapes.size()));
  ASSERT_EQ(shapes.Edited().size(), 1u);
  EXPECT_EQ(shapes.Edited().front().code, kPrimIncludedShape);
  EXPECT_EQ(shapes.Edited().front().bounds.left, 48);
  // Once stored, the included shape is refused deletion.
  shapes.ShowShape(included);
  shapes.DispatchCommand(12114);
  ASSERT_FALSE(ui.messages.empty());
  EXPECT_EQ(ui.messages.back().text, "Can't Delete a shape that is being used as a root shape.");
  EXPECT_NE(FindShapeInLibrary(Shapes(), included->name), nullptr);
  ui.buttonsToPress = {kButtonNo};
  shapes.DispatchCommand(23);
}

// Edited() is in stacking order: a new primitive is added at the back of the list, on top, and
// Send to Back moves one to the front of it.
TEST_F(ShapeSideDialogsTest, RestackAndFillButtonsChangeTheSelection) {
  CShapeEditDlg shapes(nullptr);
  shapes.show();
  ASSERT_NE(shapes.AddNewShape("STACK"), nullptr);
  DrawWithTool(shapes, "Rectangle", {40, 40}, {72, 56});
  DrawWithTool(shapes, "Ellipse", {80, 40}, {112, 56});
  // The new ellipse is selected: solid fill, then Send to Back.
  shapes.findChild<QAction*>("Solid")->trigger();
  // The ellipse was drawn last, so it is both the selected primitive and the last in the list.
  EXPECT_TRUE(shapes.Edited().back().flags & kPrimFilled);
  shapes.findChild<QAction*>("Send to Back")->trigger();
  EXPECT_EQ(shapes.Edited().front().code, kPrimEllipse);
  // The selection passes from the ellipse, now first, to the rectangle, now last.
  shapes.findChild<QAction*>("Next Object")->trigger();
  EXPECT_TRUE(shapes.Edited().back().IsSelected());
  EXPECT_FALSE(shapes.Edited().front().IsSelected());
  // A new box takes the solid style; a line never does.
  DrawWithTool(shapes, "Diamond", {40, 80}, {72, 96});
  EXPECT_TRUE(shapes.Edited().back().flags & kPrimFilled);
  DrawWithTool(shapes, "Line", {40, 104}, {72, 104});
  EXPECT_FALSE(shapes.Edited().back().flags & kPrimFilled);
  // An animated relay is placed with its tool.
  DrawWithTool(shapes, "Animated Relay", {120, 40}, {184, 152});
  EXPECT_EQ(shapes.Edited().back().code, kPrimRelay);
  EXPECT_EQ(shapes.Edited().back().bounds, (GridRect{120, 40, 184, 152}));
  ui.buttonsToPress = {kButtonNo};
  shapes.DispatchCommand(23);
}

// Checks the chosen font in the bytes of the text primitive: height at offset 16, style flags at
// 20, face name at 22 and the text itself at 54.
TEST_F(ShapeSideDialogsTest, FontGivesTheSelectedTextTheChosenFont) {
  CShapeEditDlg shapes(nullptr);
  shapes.show();
  ASSERT_NE(shapes.AddNewShape("FONTS"), nullptr);
  test::PlaceTextWithTool(shapes, {40, 40}, "Text");
  ASSERT_EQ(shapes.Edited().size(), 1u);
  ASSERT_TRUE(shapes.findChild<QAction*>("Font")->isEnabled()) << "the new text is selected";
  std::string family;
  test::WhenModalShows([&family](QWidget* dialog) {
    auto* fonts = qobject_cast<QFontDialog*>(dialog);
    ASSERT_TRUE(fonts);
    QFont font("DejaVu Serif");
    font.setBold(true);
    font.setPointSize(15);
    fonts->setCurrentFont(font);
    // The name is read back from the dialog rather than assumed, since the font asked for may not
    // be installed.
    family = fonts->currentFont().family().toStdString();
    fonts->accept();
  });
  shapes.findChild<QAction*>("Font")->trigger();
  const PrimitivePayload& p = shapes.Edited().front().payload;
  EXPECT_EQ(p[20] & kFontBold, kFontBold);
  // 15 points * 96 / 72 = 20 pixels, stored as a negative height.
  EXPECT_EQ(ReadInt16(p, 16), -20) << "15 points at 96 pixels an inch";
  // The face name has the 32 bytes from offset 22 up to the text at 54. With its closing zero that
  // leaves room for 31 characters, so a longer family name is cut.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(p.data() + 22)), family.substr(0, 31));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(p.data() + 54)), "Text") << "the text stays";
  EXPECT_TRUE(shapes.findChild<QPushButton*>("Revert")->isEnabled());
  ui.buttonsToPress = {kButtonNo};
  shapes.DispatchCommand(23);
}

TEST_F(ShapeSideDialogsTest, ADoubleClickOnASelectedTextEditsItsText) {
  CShapeEditDlg shapes(nullptr);
  shapes.show();
  ASSERT_NE(shapes.AddNewShape("RETEXT"), nullptr);
  test::PlaceTextWithTool(shapes, {40, 40}, "Text");
  ASSERT_EQ(shapes.Edited().size(), 1u);
  // Leaves the text tool, so that the double click acts on the existing text.
  shapes.findChild<QAction*>("Select")->trigger();
  ShapeArea* area = shapes.Area();
  // A little inside the text, which was placed at (40, 40). The same pixel serves for both double
  // clicks.
  const QPoint on = area->ToPixel({44, 44});
  std::string before;
  test::WhenModalShows([&before](QWidget* dialog) {
    auto* edit = dialog->findChild<QPlainTextEdit*>();
    ASSERT_TRUE(edit);
    before = edit->toPlainText().toStdString();
    edit->setPlainText("OUT");
    test::PressButton(dialog, kIdOk);
  });
  QTest::mouseDClick(area, Qt::LeftButton, {}, on);
  EXPECT_EQ(before, "Text");
  ASSERT_EQ(shapes.Edited().size(), 1u);
  // Refers into the edited primitive, so it must not be used after the second double click, which
  // removes that primitive.
  const PrimitivePayload& p = shapes.Edited().front().payload;
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(p.data() + 54)), "OUT");
  // An empty text removes the primitive.
  test::WhenModalShows([](QWidget* dialog) {
    dialog->findChild<QPlainTextEdit*>()->setPlainText("");
    test::PressButton(dialog, kIdOk);
  });
  QTest::mouseDClick(area, Qt::LeftButton, {}, on);
  EXPECT_TRUE(shapes.Edited().empty());
  ui.buttonsToPress = {kButtonNo};
  shapes.DispatchCommand(23);
}

// The first editor is destroyed before the second is built, so the choice of shape has to survive
// outside the window.
TEST_F(ShapeSideDialogsTest, ReopeningTheEditorShowsTheShapeShownWhenItClosed) {
  std::string shown;
  {
    CShapeEditDlg first(nullptr);
    first.show();
    auto* list = first.findChild<QListWidget*>("ShapeList");
    // Row 3 is chosen below, which needs at least four shapes in the list.
    ASSERT_GT(list->count(), 3);
    list->setCurrentRow(3);
    ASSERT_NE(first.CurrentShape(), nullptr);
    shown = first.CurrentShape()->name;
    // If the chosen shape were the first one, an editor that simply opens on the first shape would
    // pass as well.
    ASSERT_NE(shown, Shapes().shapes.front().name);
    // Nothing was changed, so no answer is queued for a question about saving.
    first.DispatchCommand(23);
  }
  CShapeEditDlg again(nullptr);
  again.show();
  ASSERT_NE(again.CurrentShape(), nullptr);
  EXPECT_EQ(again.CurrentShape()->name, shown);
  again.DispatchCommand(23);
}

// One key press leaves the drawing tool for Select, a second brings the same tool back. Both the
// tool button and the area's own tool number must follow.
TEST_F(ShapeSideDialogsTest, SpaceSwitchesBetweenSelectAndTheToolBefore) {
  CShapeEditDlg shapes(nullptr);
  shapes.show();
  shapes.activateWindow();
  // The key presses need an active window, so the test waits for it before going on.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&shapes));
  ASSERT_NE(shapes.AddNewShape("SPACE"), nullptr);
  shapes.findChild<QAction*>("Ellipse")->trigger();
  QTest::keyClick(shapes.Area(), Qt::Key_Space);
  EXPECT_TRUE(shapes.findChild<QAction*>("Select")->isChecked());
  EXPECT_EQ(shapes.Area()->Tool(), 0);
  QTest::keyClick(shapes.Area(), Qt::Key_Space);
  EXPECT_TRUE(shapes.findChild<QAction*>("Ellipse")->isChecked());
  // For a drawing tool, Tool() gives the code of the primitive it draws, and 0 for Select.
  EXPECT_EQ(shapes.Area()->Tool(), kPrimEllipse);
  ui.buttonsToPress = {kButtonNo};
  shapes.DispatchCommand(23);
}

// A drag of a corner handle moves that corner and keeps the opposite one. A single Undo takes back
// the whole drag, not just its last movement.
TEST_F(ShapeSideDialogsTest, AHandleDragResizesAndUndoPutsTheBoxBack) {
  CShapeEditDlg shapes(nullptr);
  shapes.show();
  ASSERT_NE(shapes.AddNewShape("SIZE"), nullptr);
  DrawWithTool(shapes, "Rectangle", {40, 40}, {72, 56});
  shapes.findChild<QAction*>("Select")->trigger();
  // The new rectangle is selected; its bottom-right handle is dragged.
  DrawWithTool(shapes, "Select", {72, 56}, {96, 80});
  EXPECT_EQ(shapes.Edited().front().bounds, (GridRect{40, 40, 96, 80}));
  shapes.findChild<QAction*>("Undo")->trigger();
  EXPECT_EQ(shapes.Edited().front().bounds, (GridRect{40, 40, 72, 56}));
  ui.buttonsToPress = {kButtonNo};
  shapes.DispatchCommand(23);
}

// The file tool bar's commands ask in the program's file prompt for shape files: New and
// Open start in the library folder, where the folder of the last file chosen is kept; Save
// File As starts at the library's file; Translate's Browse... at the name in its box.
TEST_F(ShapeSideDialogsTest, TheFileToolBarSavesTranslatesAddsOpensAndRemovesFiles) {
  // A folder apart from the one with the shape file, so the prompts' starting folders can be told
  // apart.
  const fs::path libraryFolder = home.path() / "library";
  fs::create_directories(libraryFolder);
  Paths().userPaths[kPathLibrary] = libraryFolder.string() + "/";
  // In this mode prompts reopen where the last file was chosen. None has been chosen yet, so the
  // first one falls back to the library folder.
  PathGroups().initialPathMode = kInitialPathLast;
  CShapeEditDlg shapes(nullptr);
  shapes.show();
  ASSERT_NE(shapes.AddNewShape("FILED"), nullptr);
  DrawWithTool(shapes, "Rectangle", {40, 40}, {72, 56});
  // Counted after "FILED" was added, so the saved copy must contain it too.
  const std::size_t count = Shapes().shapes.size();
  const std::string shapeFilters = "Shape (*.shp *.SHP)";
  // Open File starts in the library folder; Cancel adds nothing.
  test::ShownFilePrompt prompt;
  // An empty answer cancels the prompt. Each answer is set up before its command is triggered, and
  // the same record is filled in anew each time.
  test::AnswerNextFilePrompt(prompt, "");
  shapes.findChild<QAction*>("Open File")->trigger();
  EXPECT_EQ(prompt.title, "Open Shape File");
  EXPECT_EQ(prompt.filters, shapeFilters);
  EXPECT_EQ(prompt.folder, test::PromptFolderOf(libraryFolder.string()));
  EXPECT_EQ(ShapeLibraries().g_shapeLibraries.size(), 1u);
  // Save File As writes the library with the new shape under the new name, which it keeps.
  test::AnswerNextFilePrompt(prompt, "Copy.shp");
  shapes.findChild<QAction*>("Save File As")->trigger();
  EXPECT_EQ(prompt.title, "Save Shape File As");
  EXPECT_EQ(prompt.filters, shapeFilters);
  EXPECT_EQ(prompt.folder, test::PromptFolderOf(home.path().string())) << "at the library's file";
  const fs::path copy = home.path() / "Copy.shp";
  // The loaded library now belongs to the copy. Standard.shp is no longer open in the editor,
  // which matters for Open File further down.
  EXPECT_EQ(Shapes().stamp.path, copy.string());
  ShapeLibraryFile read;
  ASSERT_EQ(ReadShapeLibrary(read, copy.string(), false), kMsgOk);
  // The comparison below walks both lists side by side, so a difference in length has to stop the
  // test first.
  ASSERT_EQ(read.shapes.size(), count);
  auto a = Shapes().shapes.begin();
  for (const ShapeRecord& b : read.shapes) {
    EXPECT_EQ(b.name, a->name);
    EXPECT_EQ(b.primitives, a->primitives) << b.name;
    EXPECT_EQ(b.bounds, a->bounds) << b.name;
    ++a;
  }
  // Translate writes version 10 to another file, named with Browse..., and leaves the
  // library where it is.
  const fs::path old = home.path() / "Old.shp";
  // A record of its own, filled while the Translate dialog is still open.
  test::ShownFilePrompt browse;
  std::string browsed;
  test::WhenModalShows([&](QWidget* dialog) {
    EXPECT_EQ(dialog->windowTitle(), "Translate Shape");
    test::ClickControl(dialog, kTranslateQv6);
    // Set up inside the dialog's handler, because the file prompt opens from the dialog's
    // Browse... button.
    test::AnswerNextFilePrompt(browse, "Old.shp");
    QTest::mouseClick(FindControlAs<QPushButton>(dialog, kTranslateBrowse), Qt::LeftButton);
    // Read after the click has returned, when the chosen file is in the box with its full path.
    browsed = test::ControlText(dialog, kTranslateFileEdit);
    test::PressButton(dialog, kIdOk);
  });
  shapes.findChild<QAction*>("Translate")->trigger();
  EXPECT_EQ(browse.title, "Save Shape");
  EXPECT_EQ(browse.filters, shapeFilters);
  EXPECT_EQ(browse.folder, test::PromptFolderOf(home.path().string()));
  EXPECT_EQ(browsed, old.string());
  ShapeLibraryFile translated;
  ASSERT_EQ(ReadShapeLibrary(translated, old.string(), false), kMsgOk);
  // The version comes from the file that was read back, so it shows what Translate wrote.
  EXPECT_EQ(translated.version, 10);
  EXPECT_NE(FindShapeInLibrary(translated, "FILED"), nullptr);
  // Unlike Save File As, Translate leaves the library's path alone.
  EXPECT_EQ(Shapes().stamp.path, copy.string());
  // Translating onto a loaded library's file is refused.
  test::WhenModalShows([&copy](QWidget* dialog) {
    // The path is typed directly, without Browse..., and is the one the library has had since Save
    // File As.
    test::TypeIntoControl(dialog, kTranslateFileEdit, copy.string().c_str());
    test::PressButton(dialog, kIdOk);
  });
  shapes.findChild<QAction*>("Translate")->trigger();
  EXPECT_EQ(ui.messages.back().text, "That file has already been loaded try again.");
  // New File shows a new library with a blank shape; the prompt opens where the last file
  // was chosen, and the name typed is taken there.
  test::AnswerNextFilePrompt(prompt, "Fresh.shp");
  shapes.findChild<QAction*>("New File")->trigger();
  EXPECT_EQ(prompt.title, "New Shape File");
  EXPECT_EQ(prompt.filters, shapeFilters);
  // The mode set at the start takes effect: the prompt shows the home folder, not the library
  // folder that the first prompt showed.
  EXPECT_EQ(prompt.folder, test::PromptFolderOf(home.path().string())) << "the folder chosen last";
  ASSERT_EQ(ShapeLibraries().g_shapeLibraries.size(), 2u);
  EXPECT_EQ(ShapeLibraries().g_shapeLibraries[1].stamp.path, (home.path() / "Fresh.shp").string());
  // The new file is added behind the first library and shown at once, so the current index is 1.
  EXPECT_EQ(shapes.CurrentLibrary(), 1);
  ASSERT_NE(shapes.CurrentShape(), nullptr);
  EXPECT_EQ(shapes.CurrentShape()->name, "Blank");
  // Open File of the first file shows it.
  test::AnswerNextFilePrompt(prompt, shapesPath.string());
  shapes.findChild<QAction*>("Open File")->trigger();
  ASSERT_EQ(ShapeLibraries().g_shapeLibraries.size(), 3u);
  EXPECT_EQ(shapes.CurrentLibrary(), 2);
  EXPECT_EQ(shapes.findChild<QComboBox*>("ShapeFiles")->currentText().toStdString(), shapesPath.string());
  // Remove File asks, then shows the first library.
  ui.buttonsToPress = {kButtonYes};
  shapes.findChild<QAction*>("Remove File")->trigger();
  // The current library, index 2, is taken out of the list. The two before it keep their places,
  // and the editor goes back to index 0.
  EXPECT_EQ(ShapeLibraries().g_shapeLibraries.size(), 2u);
  EXPECT_EQ(shapes.CurrentLibrary(), 0);
  EXPECT_TRUE(fs::exists(shapesPath)) << "removing from the list deletes no file";
  // Replaces the Yes used for Remove File, so the last command does not get that answer.
  ui.buttonsToPress = {kButtonNo};
  shapes.DispatchCommand(23);
}

}  // namespace
}  // namespace qv
