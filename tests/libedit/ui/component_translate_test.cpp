// The component editor's Translate command: the library shown is written under the
// name chosen with Browse... in the program's save prompt (which opens at the library's
// file), in the version chosen, and the library in memory keeps its own file.
#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <filesystem>

#include "circuit/component_library_file.h"
#include "circuit/shape_library.h"
#include "circuit/shape_library_file.h"
#include "circuit/ui/component_translate_dialog.h"
#include "core/paths.h"
#include "core/state_registry.h"
#include "libedit/ui/component_editor.h"
#include "tests/platform/dialog_controls.h"
#include "tests/platform/file_prompt_answer.h"
#include "tests/platform/qt_test_support.h"
#include "tests/support/file_bytes.h"
#include "tests/support/recording_ui.h"
#include "tests/support/temp_home.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

// Drives the Translate command through the real editor and judges it by the files left on disk.
// Each test fills the global shape and component registries, opens the editor on them and triggers
// the Translate action. The trigger returns after the modal dialog has closed, so the steps taken
// inside the dialog are queued with WhenModalShows beforehand and hand their findings back through
// captured locals. The written copy is then read into a fresh library, and the source file is
// compared byte for byte with a snapshot taken before the editor opened. The state is reset at
// both ends because the registries are shared by the whole process.
TEST(ComponentEditorTranslate, WritesTheLibraryInTheChosenVersionUnderTheNameGiven) {
  ResetAllState();
  test::TempHome home;
  test::RecordingUi ui;
  const fs::path shapes = home.path() / "Standard.shp", components = home.path() / "Demo.cmp";
  fs::copy_file(QV_PROGRAM_DATA_DIR "/Standard.shp", shapes);
  fs::copy_file(QV_PROGRAM_DATA_DIR "/Demo.cmp", components);
  const int s = AddShapeLibrary(shapes.string());
  ASSERT_EQ(ReadShapeLibrary(ShapeLibraries().g_shapeLibraries[static_cast<std::size_t>(s)], shapes.string(), false),
            kMsgOk);
  ComponentLibraryFile& library = ComponentLibraries().g_componentLibraries.emplace_back();
  ASSERT_EQ(ReadComponentLibrary(library, components.string(), false), kMsgOk);
  // The dialog's name box and the prompt's folder are both expected to follow this path, so it is
  // set before the editor opens.
  library.stamp.path = components.string();
  UpdateFileWritable(library.stamp);
  const std::string before = test::ReadBytes(components);
  const fs::path copy = home.path() / "for_qv7.cmp";
  {
    // The inner block destroys the editor before the copy is read back and before the state it
    // shows is reset.
    CComponentEditorDlg editor(nullptr);
    editor.show();
    test::ShownFilePrompt prompt;
    std::string browsed;
    test::WhenModalShows([&](QWidget* dialog) {
      auto* translate = dynamic_cast<CCompSaveDlg*>(dialog);
      // A failed ASSERT leaves just this lambda, not the test; the expectations after the trigger
      // still run.
      ASSERT_TRUE(translate);
      EXPECT_EQ(translate->windowTitle(), "Translate Component");
      EXPECT_EQ(translate->NameEdit()->text().toStdString(), components.string()) << "the library's own name first";
      EXPECT_TRUE(translate->Choice(kTranslateToQv6)->isChecked()) << "QV6 at first";
      test::ClickControl(dialog, kTranslateToQv7);
      // The answer has to be queued before the click on Browse, since the name box is read
      // straight after that click and must already hold the chosen file. A bare file name is
      // enough: it lands in the folder the prompt opens in, giving the path in copy.
      test::AnswerNextFilePrompt(prompt, "for_qv7.cmp");
      QTest::mouseClick(FindControlAs<QPushButton>(dialog, 1363), Qt::LeftButton);  // Browse...
      browsed = translate->NameEdit()->text().toStdString();
      test::PressButton(dialog, kIdOk);
    });
    QAction* action = editor.findChild<QAction*>("Translate");
    ASSERT_TRUE(action);
    action->trigger();
    EXPECT_TRUE(prompt.shown);
    EXPECT_EQ(prompt.title, "Save Component");
    EXPECT_EQ(prompt.filters, "Component (*.cmp *.CMP)");
    EXPECT_EQ(prompt.folder, test::PromptFolderOf(home.path().string())) << "at the library's file";
    EXPECT_EQ(browsed, copy.string()) << "the chosen file in the name box";
    ASSERT_TRUE(fs::exists(copy));
    // Cancel writes nothing.
    const fs::path other = home.path() / "other.cmp";
    test::WhenModalShows([&](QWidget* dialog) {
      auto* translate = dynamic_cast<CCompSaveDlg*>(dialog);
      ASSERT_TRUE(translate);
      EXPECT_TRUE(translate->Choice(kTranslateToQv7)->isChecked()) << "the last choice is offered again";
      // The box names a file that does not exist yet, so a write despite Cancel would show up as
      // other.cmp.
      translate->NameEdit()->setText(QString::fromStdString(other.string()));
      translate->DispatchCommand(kIdCancel);
    });
    action->trigger();
    EXPECT_FALSE(fs::exists(other));
    // The answer No is set before closing, so that a question put by CloseEditor finds it ready.
    ui.buttonsToPress = {kButtonNo};
    editor.CloseEditor();
  }
  ComponentLibraryFile reread;
  ASSERT_EQ(ReadComponentLibrary(reread, copy.string(), false), kMsgOk);
  EXPECT_EQ(reread.version, kComponentLibraryVersion7);
  ASSERT_FALSE(ComponentLibraries().g_componentLibraries.empty());
  // Compares the number of definitions, not their contents.
  EXPECT_EQ(reread.definitions.size(), ComponentLibraries().g_componentLibraries.front().definitions.size());
  EXPECT_EQ(ComponentLibraries().g_componentLibraries.front().stamp.path, components.string());
  EXPECT_EQ(test::ReadBytes(components), before) << "the library's own file is untouched";
  ResetAllState();
}

// The library the program ships is read-only to it: Translate proposes the user's own copy
// in the data folder, and OK writes that copy, leaving the shipped file as installed.
TEST(ComponentEditorTranslate, AShippedLibraryIsTranslatedIntoTheUsersDataFolder) {
  ResetAllState();
  test::TempHome home;
  test::RecordingUi ui;
  // Makes the folder of the installed data the program's own directory, which is what turns
  // Demo.cmp into a shipped library here. FreeProgramDirectories at the end undoes the setting.
  SetProgramDirectory(QV_PROGRAM_DATA_DIR);
  const fs::path shipped = fs::path(QV_PROGRAM_DATA_DIR) / "Demo.cmp";
  const int s = AddShapeLibrary(QV_PROGRAM_DATA_DIR "/Standard.shp");
  ASSERT_EQ(ReadShapeLibrary(ShapeLibraries().g_shapeLibraries[static_cast<std::size_t>(s)],
                             QV_PROGRAM_DATA_DIR "/Standard.shp", false),
            kMsgOk);
  ComponentLibraryFile& library = ComponentLibraries().g_componentLibraries.emplace_back();
  ASSERT_EQ(ReadComponentLibrary(library, shipped.string(), false), kMsgOk);
  library.stamp.path = shipped.string();
  // This test works on the installed file itself, not on a copy in the temporary home, so the
  // snapshot guards the real data.
  const std::string before = test::ReadBytes(shipped);
  const fs::path copy = fs::path(DefaultDataPath()) / "Demo.cmp";
  {
    CComponentEditorDlg editor(nullptr);
    editor.show();
    std::string proposed;
    test::WhenModalShows([&](QWidget* dialog) {
      auto* translate = dynamic_cast<CCompSaveDlg*>(dialog);
      ASSERT_TRUE(translate);
      proposed = translate->NameEdit()->text().toStdString();
      test::PressButton(dialog, kIdOk);
    });
    QAction* action = editor.findChild<QAction*>("Translate");
    ASSERT_TRUE(action);
    action->trigger();
    // Both paths are normalised first, so a doubled slash or a "./" in one of them does not count
    // as a difference.
    EXPECT_EQ(fs::path(proposed).lexically_normal(), copy.lexically_normal()) << "the user's copy is proposed";
    ui.buttonsToPress = {kButtonNo};
    editor.CloseEditor();
  }
  ComponentLibraryFile reread;
  ASSERT_EQ(ReadComponentLibrary(reread, copy.string(), false), kMsgOk);
  EXPECT_FALSE(reread.definitions.empty());
  EXPECT_EQ(test::ReadBytes(shipped), before) << "the shipped library is untouched";
  FreeProgramDirectories();
  ResetAllState();
}

}  // namespace
}  // namespace qv
