// The component library tree, the Info window and the package editor in the program on a
// real X display, driven with real mouse and key events: Windows > Component Editor, a
// part dragged with the mouse onto another group's expand button, Ctrl+I, OK and Yes; the
// saved library holds the part in its new group; Translate's Browse... named in the save
// prompt. Windows > Package Editor, a default box clicked, Close and Yes; the saved
// package file holds the new default; Ctrl+N's file named in the prompt.
#include <gtest/gtest.h>

#include <QApplication>
#include <QAction>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <filesystem>

#include "app/engine_startup.h"
#include "app/preferences.h"
#include "app/ui/main_window.h"
#include "app/ui/window_program.h"
#include "circuit/cir_sections_compdef.h"
#include "circuit/component_library_file.h"
#include "circuit/shape_library.h"
#include "circuit/shape_library_file.h"
#include "circuit/ui/component_translate_dialog.h"
#include "core/paths.h"
#include "core/state_registry.h"
#include "libedit/package_library.h"
#include "libedit/ui/component_editor.h"
#include "libedit/ui/component_info_window.h"
#include "libedit/ui/package_editor.h"
#include "platform/control_ids.h"
#include "platform/main_frame.h"
#include "platform/message_box.h"
#include "tests/libedit/ui/component_tree_rows.h"
#include "tests/support/temp_home.h"
#include "tests/libedit/ui/library_editor_x_actions.h"
#include "tests/support/xvfb_server.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

// Fixture that starts the whole program on copies of its data files in a temporary home, so a test
// can let the editors save and then read the files back from disk. The tests share one shape:
// WhileCommandRuns opens an editor, and a lambda with a stage counter acts on whichever modal
// window is up.
class LibraryTreeOnX : public ::testing::Test {
 protected:
  void SetUp() override {
    // GTEST_SKIP returns from SetUp here, with started still false. TearDown runs even so and must
    // not end a main window that was never started.
    if (QGuiApplication::platformName() != "xcb" || !test::ProgramOnPath("xdotool"))
      GTEST_SKIP() << "needs a real X display (run_on_xvfb) and xdotool";
    ResetAllState();
    InstallEngine();
    // The tests save into the component and package files, so they work on copies and leave the
    // program's data folder as it was.
    for (const char* name : {"Standard.shp", "Demo.cmp", "Demo.pkg"})
      fs::copy_file(fs::path(QV_PROGRAM_DATA_DIR) / name, home.path() / name);
    // The result is the index of the new entry in g_shapeLibraries. The contents come from the
    // separate read below, which takes its path from the entry's own stamp.
    const int s = AddShapeLibrary((home.path() / "Standard.shp").string());
    ShapeLibraryFile& shapes = ShapeLibraries().g_shapeLibraries[static_cast<std::size_t>(s)];
    ASSERT_EQ(ReadShapeLibrary(shapes, shapes.stamp.path, false), kMsgOk);
    // This entry is put in the list directly, so its stamp gets its path and writable state by
    // hand below, after the read.
    ComponentLibraryFile& library = ComponentLibraries().g_componentLibraries.emplace_back();
    componentsPath = home.path() / "Demo.cmp";
    ASSERT_EQ(ReadComponentLibrary(library, componentsPath.string(), false), kMsgOk);
    library.stamp.path = componentsPath.string();
    UpdateFileWritable(library.stamp);
    const fs::path libraryFolder = home.path() / "library";
    fs::create_directories(libraryFolder);
    fs::copy_file(fs::path(QV_PROGRAM_DATA_DIR) / "library" / "NOM.LIB", libraryFolder / "NOM.LIB");
    ASSERT_EQ(StartMainWindow({}, WindowStartOptions{false, false}), 0);
    // Set only once the main window is up. A failed ASSERT above leaves SetUp early, and TearDown
    // then skips EndMainWindow.
    started = true;
    // The package library is the test's copy (the program folder of a test has none).
    packagesPath = home.path() / "Demo.pkg";
    // This must be the only package library in the list: the tests take it with front(), and the
    // Ctrl+N test expects the list to grow to 2 with the new file at index 1.
    const int p = AddPackageLibraryFile(packagesPath.string());
    ASSERT_EQ(ReadPackageFile(PackageLibraries().g_packageLibraries[static_cast<std::size_t>(p)]), kMsgOk);

    Preferences().quitWarning = 0;
    // The Ctrl+N test types a bare file name and expects the file in this folder, so the path must
    // be set before the prompt opens.
    Paths().userPaths[kPathLibrary] = libraryFolder.string() + "/";
    MainWindow::Instance()->Frame()->showMaximized();
  }
  void TearDown() override {
    if (started) EndMainWindow();
    ResetAllState();
  }
  // Runs the action on the active modal window every 100 ms while the command runs.
  static void WhileCommandRuns(int command, const std::function<void(QWidget* modal)>& act) {
    // The command opens modal windows that run their own event loops, and those loops deliver this
    // timer's ticks. The actor and the counter can live on the stack because the timer is stopped
    // before the function returns.
    QTimer actor;
    int ticks = 0;
    QObject::connect(&actor, &QTimer::timeout, [&] {
      QWidget* modal = QApplication::activeModalWidget();
      // A step that never comes fails the test instead of hanging it.
      if (++ticks > 300) {
        ADD_FAILURE() << "the command's windows did not get where the test expected";
        if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->done(0);
        return;
      }
      if (!modal || !modal->isVisible()) return;
      // Keys sent to the display go to the window with the focus, so a step waits until its window
      // is the active one. This tick only asks for activation; a later one acts.
      if (QApplication::activeWindow() != modal) {
        modal->activateWindow();
        return;
      }
      act(modal);
    });
    // Started before the command, since the next line does not come back until the command's
    // windows are closed.
    actor.start(100);
    MainWindow::Instance()->Command(command);
    actor.stop();
  }

  test::TempHome home;
  fs::path componentsPath, packagesPath;
  bool started = false;
};

// Takes the first part found in the first group, drops it on the second group's expand button, and
// checks the saved file for its new group and its place at the head of the list.
TEST_F(LibraryTreeOnX, APartDraggedOntoAGroupsButtonMovesIntoItAndIsSaved) {
  ComponentLibraryFile& library = ComponentLibraries().g_componentLibraries.front();
  ComponentGroup& from = *library.groupRoot->children[0];
  ComponentGroup& to = *library.groupRoot->children[1];
  std::string moved;
  // The name identifies the part from here on, both in the tree's rows and in the file read back.
  for (const ComponentDefinition& d : library.definitions)
    if (d.groupId == from.id) {
      moved = d.name;
      break;
    }
  ASSERT_FALSE(moved.empty());
  const int toId = to.id;
  int stage = 0;
  QString infoText;
  // Stage 0 drags and presses Ctrl+I, 1 uses the Info window and OK, 2 answers the message box.
  // The stage advances before its actions, so an ASSERT that leaves the lambda is not retried on
  // the next tick.
  WhileCommandRuns(kComponentEditorCommand, [&](QWidget* modal) {
    auto* editor = dynamic_cast<CComponentEditorDlg*>(modal);
    if (stage == 0 && editor) {
      stage = 1;
      editor->move(0, 0);
      editor->resize(1000, 620);
      ComponentTree* tree = editor->Tree();
      editor->SelectGroup(&from);
      // A row under a collapsed parent has no rectangle, so the group is opened before the part's
      // position is asked for.
      tree->currentItem()->setExpanded(true);
      QTreeWidgetItem* source = nullptr;
      for (int i = 0; i < tree->currentItem()->childCount(); ++i)
        if (tree->currentItem()->child(i)->text(0).startsWith(QString::fromStdString(moved)))
          source = tree->currentItem()->child(i);
      ASSERT_NE(source, nullptr);
      QTreeWidgetItem* target = test::TreeRowLabelled(tree, to.name, true);
      ASSERT_NE(target, nullptr);
      // Scrolling shifts the rows within the viewport, so it comes before the rectangles are
      // taken.
      tree->scrollToItem(source);
      test::SyncWithXServer();
      const QRect a = tree->visualItemRect(source), b = tree->visualItemRect(target);
      const QPoint start = tree->viewport()->mapToGlobal(a.center());
      // The expand button stands in the indentation left of the row's rectangle, so the aim is
      // half an indentation before its left edge. With an indentation of 20 and a row starting at
      // 40, x is 30.
      const QPoint button = tree->viewport()->mapToGlobal(QPoint(b.left() - tree->indentation() / 2, b.center().y()));
      test::XMoveTo(start);
      test::XDoOnDisplay({"mousedown", "1"});
      // A drag begins only after the pointer has moved a certain distance with the button down.
      // These 12 pixels exceed Qt's default of 10; the halfway point and the button then follow as
      // drag moves.
      test::XMoveTo(start + QPoint(0, 12));
      test::XMoveTo((start + button) / 2);
      test::XMoveTo(button);
      // The moves are let through before the button is released, so that the drop happens over the
      // target and not at an earlier point.
      test::SyncWithXServer();
      test::XShot(editor, "component-tree-drag");
      test::XDoOnDisplay({"mouseup", "1"});
      test::SyncWithXServer();
      // Ctrl+I: the Info window on the moved part.
      test::XDoOnDisplay({"key", "ctrl+i"});
    } else if (stage == 1 && editor && ComponentInfoWindow()) {
      stage = 2;
      test::XWaitFor([] { return ComponentInfoWindow()->isVisible(); });
      infoText = ComponentInfoWindow()->Text()->toPlainText();
      editor->SelectGroup(library.groupRoot.get());
      test::XShot(editor, "component-editor-info");
      ComponentInfoWindow()->done(0);
      test::XClickAt(editor->findChild<QPushButton*>("OK")->mapToGlobal(QPoint(10, 10)));
    } else if (stage == 2) {
      // Ticks that still find the editor in front fail this cast and pass without effect until the
      // question appears.
      if (auto* box = dynamic_cast<CMessageBoxDlg*>(modal)) {
        stage = 3;
        test::XClickAt(box->Button(kButtonYes)->mapToGlobal(QPoint(10, 10)));
      }
    }
  });
  EXPECT_EQ(stage, 3);
  // Read into a separate object, so the checks below see what was written to disk and not the
  // library in memory.
  ComponentLibraryFile read;
  ASSERT_EQ(ReadComponentLibrary(read, componentsPath.string(), false), kMsgOk);
  const ComponentDefinition* saved = nullptr;
  for (const ComponentDefinition& d : read.definitions)
    if (d.name == moved) saved = &d;
  ASSERT_NE(saved, nullptr);
  EXPECT_EQ(saved->groupId, toId);
  EXPECT_EQ(read.definitions.front().name, moved);  // a part moved into a group heads the list
}

// Ticks the box of one Resistor package and checks in the saved file that it is the only default
// among that component's packages.
TEST_F(LibraryTreeOnX, APackagesDefaultBoxIsClickedAndSaved) {
  int stage = 0;
  WhileCommandRuns(kPackageEditorCommand, [&](QWidget* modal) {
    auto* editor = dynamic_cast<CPackageEditorDlg*>(modal);
    if (stage == 0 && editor) {
      stage = 1;
      editor->move(0, 0);
      editor->resize(900, 600);
      test::WaitUntilPlaced(editor);
      test::SyncWithXServer();
      // The package's tab and line are chosen; the check box gets a real click.
      PackageDefinition* axial = nullptr;
      // The label joins component and package name; the check on the saved file compares the two
      // separately, as "Resistor" and "AXIAL0.4".
      for (PackageDefinition& p : PackageLibraries().g_packageLibraries.front().packages)
        if (FormatPackageLabel(p) == "Resistor AXIAL0.4") axial = &p;
      ASSERT_NE(axial, nullptr);
      editor->SelectPackage(axial);
      test::SyncWithXServer();
      auto* list = editor->findChild<QListWidget*>("Packages");
      QListWidgetItem* line = list->currentItem();
      ASSERT_NE(line, nullptr);
      const QRect r = list->visualItemRect(line);
      // The check box stands at the line's left end.
      test::XClickAt(list->viewport()->mapToGlobal(QPoint(r.left() + r.height() / 2 + 2, r.center().y())));
      test::XWaitFor([&] { return line->checkState() == Qt::Checked; }, 2000);
      // This click lands on the middle of the line, away from the box. The package must still be
      // the default afterwards for the file check to pass.
      test::XClickAt(list->viewport()->mapToGlobal(QPoint(r.center().x(), r.center().y())));
      test::SyncWithXServer();
      test::XShot(editor, "package-editor");
      test::XClickAt(editor->findChild<QPushButton*>("Close")->mapToGlobal(QPoint(10, 10)));
    } else if (stage == 1) {
      if (auto* box = dynamic_cast<CMessageBoxDlg*>(modal)) {
        stage = 2;
        test::XClickAt(box->Button(kButtonYes)->mapToGlobal(QPoint(10, 10)));
      }
    }
  });
  EXPECT_EQ(stage, 2);
  PackageLibraryFile read;
  // ReadPackageFile takes no path argument, so the file to read is named in the stamp first.
  read.stamp.path = packagesPath.string();
  ASSERT_EQ(ReadPackageFile(read), kMsgOk);
  int defaults = 0;
  for (const PackageDefinition& p : read.packages) {
    if (p.ComponentName() != "Resistor") continue;
    // Adds 1 for each default. A sum of 1 shows that the new default replaced any former one; had
    // both stayed set, it would be 2. Other components are skipped above because their defaults do
    // not count here.
    defaults += p.isDefault;
    if (p.name == "AXIAL0.4") {
      EXPECT_TRUE(p.isDefault);
    }
  }
  EXPECT_EQ(defaults, 1);
}

// The component editor's Translate with real clicks and keys: Browse... opens the save
// prompt at the library's file, the typed name and Enter put the new file into the name
// box, OK writes the copy there.
TEST_F(LibraryTreeOnX, TranslateNamesTheCopyInTheSavePrompt) {
  int stage = 0;
  std::string title, filters, folder, named;
  // The windows nest and come back in turn: editor, Translate dialog, file prompt, Translate
  // dialog, editor. The stage tells the first visit to a window from the second.
  WhileCommandRuns(kComponentEditorCommand, [&](QWidget* modal) {
    auto* editor = dynamic_cast<CComponentEditorDlg*>(modal);
    auto* translate = dynamic_cast<CCompSaveDlg*>(modal);
    if (stage == 0 && editor) {
      stage = 1;
      editor->move(0, 0);
      // A toolbar moves actions that do not fit into its extension menu, so the width matters for
      // the visibility check below.
      editor->resize(1240, 620);
      test::WaitUntilPlaced(editor);
      test::SyncWithXServer();
      test::XShot(editor, "component-editor-translate");
      QAction* action = editor->findChild<QAction*>("Translate");
      ASSERT_TRUE(action);
      QWidget* button = nullptr;
      // widgetForAction gives null for a toolbar that does not hold the action, so the search goes
      // on until one returns a button.
      for (QToolBar* bar : editor->findChildren<QToolBar*>())
        if (!button) button = bar->widgetForAction(action);
      ASSERT_TRUE(button);
      ASSERT_TRUE(button->isVisible()) << "the Translate button is on screen";
      test::XClickAt(button->mapToGlobal(button->rect().center()));
    } else if (stage == 1 && translate) {
      stage = 2;
      QWidget* browse = FindControl(translate, 1363);
      ASSERT_TRUE(browse);
      test::XClickAt(browse->mapToGlobal(browse->rect().center()));
    } else if (stage == 2 && qobject_cast<QFileDialog*>(modal)) {
      stage = 3;
      auto* prompt = qobject_cast<QFileDialog*>(modal);
      // The prompt's texts are copied while it is open and compared after the command has
      // returned.
      title = prompt->windowTitle().toStdString();
      filters = prompt->nameFilters().join(";;").toStdString();
      folder = QDir(prompt->directory()).absolutePath().toStdString();
      // Selects the name already in the box, so that the typed one replaces it instead of being
      // added to it.
      test::XDoOnDisplay({"key", "ctrl+a"});
      test::XDoOnDisplay({"type", "--delay", "5", "Older.cmp"});
      test::XDoOnDisplay({"key", "Return"});
    } else if (stage == 3 && translate) {
      stage = 4;
      // The Translate dialog is the active modal window again only after the prompt has closed, so
      // its name box can now be read. This must come before OK closes the dialog.
      named = translate->NameEdit()->text().toStdString();
      QWidget* ok = FindControl(translate, kIdOk);
      ASSERT_TRUE(ok);
      test::XClickAt(ok->mapToGlobal(ok->rect().center()));
    } else if (stage == 4 && editor) {
      // OK has to close the editor without a further question. No stage answers one, so a message
      // box here would run into the time limit.
      stage = 5;
      test::XClickAt(editor->findChild<QPushButton*>("OK")->mapToGlobal(QPoint(10, 10)));
    }
  });
  EXPECT_EQ(stage, 5);
  EXPECT_EQ(title, "Save Component");
  EXPECT_EQ(filters, "Component (*.cmp *.CMP)");
  // Both sides go through absolutePath, so a trailing slash or a different spelling of the same
  // folder makes no difference.
  EXPECT_EQ(folder, QDir(QString::fromStdString(home.path().string())).absolutePath().toStdString());
  const fs::path copy = home.path() / "Older.cmp";
  EXPECT_EQ(named, copy.string());
  ComponentLibraryFile read;
  ASSERT_EQ(ReadComponentLibrary(read, copy.string(), false), kMsgOk);
  // The copy must hold as many definitions as the library it was made from.
  EXPECT_EQ(read.definitions.size(), ComponentLibraries().g_componentLibraries.front().definitions.size());
}

TEST_F(LibraryTreeOnX, CtrlNAddsANewPackageFileNamedInTheFileDialog) {
  // The prompt opens in the library folder: the bare name typed lands there.
  const fs::path fresh = home.path() / "library" / "Boards.pkg";
  int stage = 0;
  std::string title, filters;
  WhileCommandRuns(kPackageEditorCommand, [&](QWidget* modal) {
    auto* editor = dynamic_cast<CPackageEditorDlg*>(modal);
    if (stage == 0 && editor) {
      stage = 1;
      editor->move(0, 0);
      editor->resize(900, 600);
      test::WaitUntilPlaced(editor);
      test::SyncWithXServer();
      test::XDoOnDisplay({"key", "ctrl+n"});
    } else if (stage == 1 && qobject_cast<QFileDialog*>(modal)) {
      stage = 2;
      title = modal->windowTitle().toStdString();
      filters = qobject_cast<QFileDialog*>(modal)->nameFilters().join(";;").toStdString();
      test::XShot(modal, "package-file-prompt");
      // The name box has the focus: the name typed, Enter.
      test::XDoOnDisplay({"type", "--delay", "5", "Boards.pkg"});
      // SetUp added one package library, so a size of 2 means the new file is in the list. Ticks
      // before that do nothing.
      test::XDoOnDisplay({"key", "Return"});
    } else if (stage == 2 && editor && PackageLibraries().g_packageLibraries.size() == 2) {
      stage = 3;
      test::SyncWithXServer();
      test::XShot(editor, "package-editor-new-file");
      // No package: its fields are hidden and their labels with them.
      for (QLabel* label : editor->findChildren<QLabel*>()) {
        // A label's buddy is the field it belongs to. Labels without one are left out, since they
        // may stay on screen with no package chosen.
        if (label->buddy() && !label->buddy()->isVisible()) {
          EXPECT_FALSE(label->isVisible()) << label->text().toStdString() << " shown without its field";
        }
      }
      test::XClickAt(editor->findChild<QPushButton*>("Close")->mapToGlobal(QPoint(10, 10)));
    }
  });
  // A lower number shows the step at which the run stopped, for example 1 when the file prompt
  // never came up.
  EXPECT_EQ(stage, 3);
  EXPECT_EQ(title, "New Package File") << "the program's file prompt";
  EXPECT_EQ(filters, "Package (*.pkg *.PKG)");
  ASSERT_EQ(PackageLibraries().g_packageLibraries.size(), 2u);
  // The new file comes after SetUp's library at index 0, and its path shows that the bare name was
  // placed in the library folder.
  EXPECT_EQ(PackageLibraries().g_packageLibraries[1].stamp.path, fresh.string());
  EXPECT_TRUE(PackageLibraries().g_packageLibraries[1].packages.empty());
  EXPECT_EQ(PackageLibraries().g_currentPackageLibrary, 1) << "the new file was shown";
}

}  // namespace
}  // namespace qv
