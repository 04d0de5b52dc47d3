// The component editor's library tree on Qt's offscreen platform: parts and groups dragged
// with the mouse (Ctrl copies, the expand button drops into a group), drops onto the item
// itself refused, Move Parts, the saved file read back equal, and the Info window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QInputDialog>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <filesystem>
#include <fstream>

#include "circuit/cir_sections_compdef.h"
#include "circuit/component_library_file.h"
#include "circuit/electrical_types.h"
#include "circuit/shape_library.h"
#include "circuit/shape_library_file.h"
#include "core/paths.h"
#include "core/state_registry.h"
#include "libedit/library_groups.h"
#include "libedit/ui/component_editor.h"
#include "libedit/ui/component_info_window.h"
#include "libedit/ui/move_parts_dialog.h"
#include "tests/libedit/ui/component_tree_rows.h"
#include "tests/platform/qt_test_support.h"
#include "tests/support/recording_ui.h"
#include "tests/support/temp_home.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

// Runs the real component editor over copies of library files in a temporary home, so saving never
// touches the program's data. The libraries live in global state, which SetUp resets and fills and
// TearDown resets again. The tests send mouse events or commands to the editor, then check the
// data behind it through Lib and Group. The answer to the question on closing has to be put into
// ui.buttonsToPress before CloseEditor is called.
class LibraryTreeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetAllState();
    componentsPath = home.path() / "Demo.cmp";
    fs::copy_file(QV_PROGRAM_DATA_DIR "/Standard.shp", home.path() / "Standard.shp");
    fs::copy_file(QV_PROGRAM_DATA_DIR "/Demo.cmp", componentsPath);
    const int s = AddShapeLibrary((home.path() / "Standard.shp").string());
    ShapeLibraryFile& shapes = ShapeLibraries().g_shapeLibraries[static_cast<std::size_t>(s)];
    ASSERT_EQ(ReadShapeLibrary(shapes, shapes.stamp.path, false), kMsgOk);
    // Lib() takes the front entry, so this has to be the first component library added after the
    // reset.
    ComponentLibraryFile& library = ComponentLibraries().g_componentLibraries.emplace_back();
    ASSERT_EQ(ReadComponentLibrary(library, componentsPath.string(), false), kMsgOk);
    library.stamp.path = componentsPath.string();
    UpdateFileWritable(library.stamp);
    // The tests use Group(0) and Group(1) without a bounds check; a fatal failure here keeps the
    // test body from running.
    ASSERT_GE(library.groupRoot->children.size(), 2u);
    const fs::path libraryFolder = home.path() / "library";
    fs::create_directories(libraryFolder);
    fs::copy_file(QV_PROGRAM_DATA_DIR "/library/NOM.LIB", libraryFolder / "NOM.LIB");
    Paths().userPaths[kPathLibrary] = libraryFolder.string() + "/";
  }
  void TearDown() override { ResetAllState(); }
  static ComponentLibraryFile& Lib() { return ComponentLibraries().g_componentLibraries.front(); }
  // The index is the current position under the root, not an id: once groups are reordered, the
  // same index gives another group.
  static ComponentGroup& Group(std::size_t i) { return *Lib().groupRoot->children[i]; }
  // The first component of the group, in list order.
  static ComponentDefinition* FirstPartOf(const ComponentGroup& g) {
    // The tests keep the returned pointer across a drag that inserts a copy, so they rely on
    // definitions keeping their addresses.
    for (ComponentDefinition& d : Lib().definitions)
      if (d.groupId == g.id) return &d;
    return nullptr;
  }
  // Presses on one tree item, moves over the other in steps and releases there; `into`
  // releases over the target's expand button, else over its label.
  static void DragItem(CComponentEditorDlg& editor, QTreeWidgetItem* from, QTreeWidgetItem* to, bool into,
                       Qt::KeyboardModifiers keys = {}) {
    ComponentTree* tree = editor.Tree();
    if (!from || !to) {
      ADD_FAILURE() << "a dragged or target row is not in the tree (or not once)";
      return;
    }
    // The source is scrolled to last, because the press has to hit it inside the viewport.
    tree->scrollToItem(to);
    tree->scrollToItem(from);
    const QRect a = tree->visualItemRect(from);
    const QPoint start = a.center();
    QTest::mousePress(tree->viewport(), Qt::LeftButton, {}, start);
    QTest::mouseMove(tree->viewport(), start + QPoint(0, 8));
    // Measured only after the press and the first move, so a shift of the rows caused by them is
    // taken into account.
    const QRect b = tree->visualItemRect(to);
    // An item's rectangle starts right of its expand button. With left 40 and an indentation of 20
    // the release is at x = 30, the middle of the button's column.
    const QPoint end = into ? QPoint(b.left() - tree->indentation() / 2, b.center().y()) : b.center();
    QTest::mouseMove(tree->viewport(), end);
    // Read before the release, since the finished drop empties the status line.
    statusDuringDrag = StatusLine(editor);
    QTest::mouseRelease(tree->viewport(), Qt::LeftButton, keys, end);
  }
  static void ExpandAll(CComponentEditorDlg& editor) { editor.Tree()->expandAll(); }
  // The fallback text is not empty, so a missing label fails the check for an empty line as well
  // as those for its wording.
  static QString StatusLine(CComponentEditorDlg& editor) {
    auto* status = editor.findChild<QLabel*>("Status");
    return status ? status->text() : QString("(no status line)");
  }
  // Rows are found by name, not by pointer, so two parts of one name can't be told apart; the drag
  // test looks up no part row after making its copy.
  static QTreeWidgetItem* PartRow(CComponentEditorDlg& editor, const ComponentDefinition* d) {
    return test::TreeRowLabelled(editor.Tree(), d->name, false);
  }
  static QTreeWidgetItem* GroupRow(CComponentEditorDlg& editor, const ComponentGroup& g) {
    return test::TreeRowLabelled(editor.Tree(), g.name, true);
  }

  test::TempHome home;
  test::RecordingUi ui;
  fs::path componentsPath;
  // Static because DragItem is; holds the text of the latest drag only.
  static inline QString statusDuringDrag;
};

TEST_F(LibraryTreeTest, DraggedPartsAndGroupsLandWhereTheMouseLeavesThem) {
  CComponentEditorDlg editor(nullptr);
  // Tall enough to have the dragged and the target row in view together.
  editor.resize(1000, 1400);
  editor.show();
  ComponentDefinition* part = FirstPartOf(Group(0));
  ASSERT_NE(part, nullptr);
  const std::string name = part->name;
  // Rows inside a collapsed group have no rectangle to press on, so the tree is expanded again
  // before later drags too.
  ExpandAll(editor);
  // A part dropped over the second group's expand button goes into that group.
  DragItem(editor, PartRow(editor, part), GroupRow(editor, Group(1)), true);
  EXPECT_TRUE(statusDuringDrag.startsWith("Move " + QString::fromStdString(name))) << statusDuringDrag.toStdString();
  EXPECT_TRUE(statusDuringDrag.contains(" Into ")) << statusDuringDrag.toStdString();
  // The move changes the group of the same object, so part stays valid and is still the current
  // definition.
  EXPECT_EQ(part->groupId, Group(1).id);
  EXPECT_EQ(editor.CurrentDefinition(), part);
  EXPECT_TRUE(editor.Modified());
  EXPECT_TRUE(StatusLine(editor).isEmpty());
  // With Ctrl the part is copied before another part of the first group.
  ExpandAll(editor);
  ComponentDefinition* other = FirstPartOf(Group(0));
  ASSERT_NE(other, nullptr);
  const std::size_t before = Lib().definitions.size();
  DragItem(editor, PartRow(editor, part), PartRow(editor, other), false, Qt::ControlModifier);
  EXPECT_EQ(Lib().definitions.size(), before + 1);
  ASSERT_NE(editor.CurrentDefinition(), part);
  EXPECT_EQ(editor.CurrentDefinition()->name, name);
  EXPECT_EQ(editor.CurrentDefinition()->groupId, Group(0).id);
  // Finds the copy by address and steps one on: the copy has to stand directly before other in the
  // list, not just somewhere in its group.
  EXPECT_EQ(&*std::next(std::find_if(Lib().definitions.begin(), Lib().definitions.end(),
                                     [&](const ComponentDefinition& d) { return &d == editor.CurrentDefinition(); })),
            other);
  // A group dropped on itself changes nothing; the second group dropped after the first
  // takes its place.
  ExpandAll(editor);
  // Copied as text, because after the drop Group(0) and Group(1) refer to swapped groups.
  const std::string firstName = Group(0).name, secondName = Group(1).name;
  DragItem(editor, GroupRow(editor, Group(1)), GroupRow(editor, Group(1)), false);
  EXPECT_EQ(Group(1).name, secondName);
  DragItem(editor, GroupRow(editor, Group(1)), GroupRow(editor, Group(0)), false);
  EXPECT_EQ(Group(0).name, secondName);
  EXPECT_EQ(Group(1).name, firstName);
  EXPECT_EQ(editor.CurrentGroup(), &Group(0));

  // Saved and read back: the same parts in the same order and groups, the same tree.
  ui.buttonsToPress = {kButtonYes};
  ASSERT_TRUE(editor.CloseEditor());
  ComponentLibraryFile read;
  ASSERT_EQ(ReadComponentLibrary(read, componentsPath.string(), false), kMsgOk);
  // Fatal, because r advances in step with the loop below and would run past the end of a shorter
  // list.
  ASSERT_EQ(read.definitions.size(), Lib().definitions.size());
  auto r = read.definitions.begin();
  for (const ComponentDefinition& d : Lib().definitions) {
    EXPECT_EQ(r->name, d.name);
    EXPECT_EQ(r->groupId, d.groupId);
    ++r;
  }
  ASSERT_EQ(read.groupRoot->children.size(), Lib().groupRoot->children.size());
  for (std::size_t i = 0; i < read.groupRoot->children.size(); ++i) {
    EXPECT_EQ(read.groupRoot->children[i]->name, Group(i).name);
    EXPECT_EQ(read.groupRoot->children[i]->id, Group(i).id);
  }
}

TEST_F(LibraryTreeTest, MovePartsMovesTheChosenRowsToTheChosenGroup) {
  CComponentEditorDlg editor(nullptr);
  editor.show();
  editor.SelectGroup(&Group(0));
  int inFirst = 0;
  for (const ComponentDefinition& d : Lib().definitions) inFirst += d.groupId == Group(0).id;
  ASSERT_GE(inFirst, 2);
  const int target = Group(1).id;
  // Stays -1 if the dialog never shows, which then fails the check against inFirst - 2, a number
  // of at least 0.
  int rowsLeft = -1;
  // Set up before the command is sent, because the modal dialog holds up DispatchCommand until the
  // Close click at the end.
  test::WhenModalShows([&](QWidget* dialog) {
    auto* from = dialog->findChild<QTreeWidget*>("From");
    auto* to = dialog->findChild<QTreeWidget*>("To");
    auto* move = dialog->findChild<QPushButton*>("Move");
    ASSERT_EQ(from->topLevelItemCount(), inFirst);
    // Move stays disabled until rows and a target group are chosen.
    EXPECT_FALSE(move->isEnabled());
    from->topLevelItem(0)->setSelected(true);
    from->topLevelItem(1)->setSelected(true);
    for (QTreeWidgetItemIterator it(to); *it; ++it)
      if ((*it)->text(0) == QString::fromStdString(Group(1).name)) to->setCurrentItem(*it);
    EXPECT_TRUE(move->isEnabled());
    move->click();
    rowsLeft = from->topLevelItemCount();
    dialog->findChild<QPushButton*>("Close")->click();
  });
  editor.DispatchCommand(kCmdMoveParts);
  // The moved rows leave the open dialog's list at once: with 5 parts in the first group, 3 rows
  // remain.
  EXPECT_EQ(rowsLeft, inFirst - 2);
  int inSecond = 0;
  for (const ComponentDefinition& d : Lib().definitions) inSecond += d.groupId == target;
  // Only a lower bound, as the second group may have had parts of its own.
  EXPECT_GE(inSecond, 2);
  EXPECT_TRUE(editor.Modified());
  EXPECT_EQ(editor.CurrentDefinition(), nullptr);
  // Opened again, the dialog offers the group the parts went to.
  QString offered;
  test::WhenModalShows([&](QWidget* dialog) {
    auto* to = dialog->findChild<QTreeWidget*>("To");
    // With no current row offered stays empty and fails the comparison with the group's name.
    if (to && to->currentItem()) offered = to->currentItem()->text(0);
    dialog->findChild<QPushButton*>("Close")->click();
  });
  editor.DispatchCommand(kCmdMoveParts);
  EXPECT_EQ(offered, QString::fromStdString(Group(1).name));
  ui.buttonsToPress = {kButtonNo};
  editor.CloseEditor();
}

TEST_F(LibraryTreeTest, TheInfoWindowFollowsTheSelection) {
  CComponentEditorDlg editor(nullptr);
  editor.show();
  // With the root selected the window describes the whole file: its path and the count of all
  // definitions.
  editor.SelectGroup(Lib().groupRoot.get());
  editor.DispatchCommand(kCmdInfo);
  CComponentInfoDlg* info = ComponentInfoWindow();
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->Text()->toPlainText().toStdString(),
            "File: " + componentsPath.string() + " \nComponent count:" + std::to_string(Lib().definitions.size()));
  EXPECT_EQ(info->windowTitle(), "Info");
  // Another group: empty text and caption. A resistor: nothing to show.
  editor.Tree()->setCurrentItem(GroupRow(editor, Group(0)));
  EXPECT_TRUE(info->Text()->toPlainText().isEmpty());
  EXPECT_TRUE(info->windowTitle().isEmpty());
  // The lookup returns a pointer to const, while the editor's selection takes a mutable
  // definition.
  auto* resistor = const_cast<ComponentDefinition*>(FindComponentByName("Resistor", nullptr, false));
  ASSERT_NE(resistor, nullptr);
  editor.SelectDefinition(resistor);
  editor.Tree()->setCurrentItem(PartRow(editor, resistor));
  EXPECT_TRUE(info->Text()->toPlainText().isEmpty());
  // Only one window; Close destroys it.
  editor.DispatchCommand(kCmdInfo);
  // The same pointer shows that the second command reused the open window.
  EXPECT_EQ(ComponentInfoWindow(), info);
  info->findChild<QPushButton*>("Close")->click();
  // The window is gone as soon as the click returns, so info must not be used from here on.
  EXPECT_EQ(ComponentInfoWindow(), nullptr);
  ui.buttonsToPress = {kButtonNo};
  editor.CloseEditor();
}

}  // namespace
}  // namespace qv
