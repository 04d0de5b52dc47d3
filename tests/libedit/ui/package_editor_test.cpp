// The package editor on Qt's offscreen platform: default checks, pin counts with their
// defaults, "NC#" pins of a complex package, new and duplicated packages, Find Package,
// a read-only file, the saved file read back equal and the warnings on closing.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTableWidget>
#include <QTest>
#include <QToolBar>
#include <filesystem>
#include <fstream>

#include "circuit/cir_sections_compdef.h"
#include "circuit/component_library_file.h"
#include "circuit/shape_library.h"
#include "circuit/shape_library_file.h"
#include "core/path_groups.h"
#include "core/paths.h"
#include "core/state_registry.h"
#include "core/text_utils.h"
#include "libedit/package_edits.h"
#include "libedit/package_library.h"
#include "libedit/ui/package_editor.h"
#include "tests/platform/file_prompt_answer.h"
#include "tests/platform/qt_test_support.h"
#include "tests/support/recording_ui.h"
#include "tests/support/temp_home.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

class PackageEditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetAllState();
    fs::copy_file(QV_PROGRAM_DATA_DIR "/Demo.cmp", home.path() / "Demo.cmp");
    packagesPath = home.path() / "Demo.pkg";
    fs::copy_file(QV_PROGRAM_DATA_DIR "/Demo.pkg", packagesPath);
    ComponentLibraryFile& library = ComponentLibraries().g_componentLibraries.emplace_back();
    ASSERT_EQ(ReadComponentLibrary(library, (home.path() / "Demo.cmp").string(), false), kMsgOk);
    library.stamp.path = (home.path() / "Demo.cmp").string();
    const int index = AddPackageLibraryFile(packagesPath.string());
    ASSERT_EQ(ReadPackageFile(File(index)), kMsgOk);
    ASSERT_TRUE(File(index).stamp.writable);
  }
  void TearDown() override { ResetAllState(); }
  static PackageLibraryFile& File(int i = 0) { return PackageLibraries().g_packageLibraries[static_cast<std::size_t>(i)]; }
  static PackageDefinition* Labelled(const std::string& label) {
    for (PackageLibraryFile& f : PackageLibraries().g_packageLibraries)
      for (PackageDefinition& p : f.packages)
        if (FormatPackageLabel(p) == label) return &p;
    return nullptr;
  }
  static QListWidgetItem* LineOf(CPackageEditorDlg& editor, const PackageDefinition* p) {
    auto* list = editor.findChild<QListWidget*>("Packages");
    for (int i = 0; i < list->count(); ++i)
      if (list->item(i)->data(Qt::UserRole).value<void*>() == p) return list->item(i);
    return nullptr;
  }
  static CPackageEditorDlg* MakeEditor(const ComponentDefinition* chosen = nullptr) {
    auto* editor = new CPackageEditorDlg(nullptr, [chosen](QWidget*, const std::string&) { return chosen; });
    editor->OnInitDialog();
    editor->show();
    return editor;
  }

  test::TempHome home;
  test::RecordingUi ui;
  fs::path packagesPath;
};

TEST_F(PackageEditorTest, ACheckMakesTheOnlyDefaultPackageOfItsComponent) {
  std::unique_ptr<CPackageEditorDlg> editor(MakeEditor());
  PackageDefinition* first = Labelled("Resistor Resistor");
  PackageDefinition* second = Labelled("Resistor AXIAL0.4");
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  ASSERT_TRUE(first->isDefault);
  editor->SelectPackage(second);
  QListWidgetItem* line = LineOf(*editor, second);
  ASSERT_NE(line, nullptr);
  line->setCheckState(Qt::Checked);
  EXPECT_TRUE(second->isDefault);
  EXPECT_FALSE(first->isDefault);
  EXPECT_EQ(LineOf(*editor, first)->checkState(), Qt::Unchecked);
  EXPECT_TRUE(editor->Modified());
  ui.buttonsToPress = {kButtonNo};
  EXPECT_TRUE(editor->CloseEditor());
  // No: the file is read again as it was.
  EXPECT_TRUE(Labelled("Resistor Resistor")->isDefault);
}

TEST_F(PackageEditorTest, AReadOnlyFileKeepsItsChecksAndLocksItsFields) {
  File().stamp.writable = 0;
  std::unique_ptr<CPackageEditorDlg> editor(MakeEditor());
  File().stamp.writable = 0;  // the editor's reading sees a writable file on disk
  PackageDefinition* second = Labelled("Resistor AXIAL0.4");
  editor->SelectPackage(second);
  LineOf(*editor, second)->setCheckState(Qt::Checked);
  EXPECT_FALSE(second->isDefault);
  EXPECT_EQ(LineOf(*editor, second)->checkState(), Qt::Unchecked);
  EXPECT_FALSE(editor->findChild<QLineEdit*>("PinCount")->isEnabled());
  EXPECT_FALSE(editor->findChild<QPushButton*>("Add")->isEnabled());
  EXPECT_FALSE(editor->Modified());
  EXPECT_TRUE(editor->CloseEditor());
}

TEST_F(PackageEditorTest, MorePinsGetDefaultsAndUnconnectedPinsAnyGate) {
  std::unique_ptr<CPackageEditorDlg> editor(MakeEditor());
  PackageDefinition* dip = Labelled("Opamp DIP8");
  ASSERT_NE(dip, nullptr);
  const int n = LinkedPinCount(*dip);
  ASSERT_GE(n, 2);
  editor->SelectPackage(dip);
  const int before = dip->PinCount();
  auto* count = editor->findChild<QLineEdit*>("PinCount");
  count->setText(QString::number(before + 2));
  emit count->editingFinished();
  ASSERT_EQ(dip->PinCount(), before + 2);
  for (int pin = before; pin < before + 2; ++pin) {
    EXPECT_EQ(dip->pins[static_cast<std::size_t>(pin)].connection, pin % n) << pin;
    EXPECT_EQ(dip->pins[static_cast<std::size_t>(pin)].pad, std::to_string(pin + 1)) << pin;
  }
  EXPECT_EQ(editor->PinTable()->rowCount(), before + 2);
  // "NC#" in a complex package: not connected, gate '*', its gate combo disabled.
  PackageDefinition* dual = Labelled("Opamp DUAL DIP8");
  ASSERT_NE(dual, nullptr);
  ASSERT_TRUE(dual->complex);
  editor->SelectPackage(dual);
  auto* name = qobject_cast<QComboBox*>(editor->PinTable()->cellWidget(0, 1));
  ASSERT_NE(name, nullptr);
  name->setCurrentIndex(name->count() - 1);
  EXPECT_EQ(name->currentText(), "NC#");
  emit name->activated(name->count() - 1);
  EXPECT_EQ(dual->pins[0].connection, -1);
  EXPECT_EQ(dual->pins[0].gate, '*');
  EXPECT_FALSE(editor->PinTable()->cellWidget(0, 0)->isEnabled());
  ui.buttonsToPress = {kButtonNo};
  editor->CloseEditor();
}

TEST_F(PackageEditorTest, EditsAreSavedAndReadBackEqual) {
  const ComponentDefinition* opamp = FindComponentByName("Opamp", nullptr, false);
  ASSERT_NE(opamp, nullptr);
  std::unique_ptr<CPackageEditorDlg> editor(MakeEditor(opamp));
  const std::size_t before = File().packages.size();
  editor->DispatchCommand(kCmdPackageAdd);
  ASSERT_EQ(File().packages.size(), before + 1);
  PackageDefinition* added = editor->CurrentPackage();
  ASSERT_EQ(added, &File().packages.back());
  EXPECT_EQ(added->PinCount(), LinkedPinCount(*added));
  auto* name = editor->findChild<QComboBox*>("PackageName");
  name->setEditText("SO8");
  emit name->lineEdit()->editingFinished();
  EXPECT_EQ(added->name, "SO8");
  auto* pads = editor->findChild<QLineEdit*>("PADS");
  ASSERT_NE(pads, nullptr);
  QTest::keyClicks(pads, "SOIC-8");
  EXPECT_EQ(added->formatNames[kPackagePads], "SOIC-8");
  auto* pad = qobject_cast<QLineEdit*>(editor->PinTable()->cellWidget(0, 2));
  pad->clear();
  QTest::keyClicks(pad, "A1");
  EXPECT_EQ(added->pins[0].pad, "A1");
  // A complex copy of a complex package keeps the gates.
  editor->SelectPackage(Labelled("Opamp QUAD DIP14"));
  editor->DispatchCommand(kCmdPackageDuplicate);
  ASSERT_EQ(File().packages.size(), before + 2);
  EXPECT_TRUE(File().packages.back().complex);
  EXPECT_EQ(File().packages.back().pins[13].gate, Labelled("Opamp QUAD DIP14")->pins[13].gate);
  EXPECT_FALSE(File().packages.back().isDefault);
  // Delete takes the next line's package.
  editor->SelectPackage(Labelled("Resistor AXIAL0.4"));
  editor->DispatchCommand(kCmdPackageDelete);
  EXPECT_EQ(Labelled("Resistor AXIAL0.4"), nullptr);
  EXPECT_NE(editor->CurrentPackage(), nullptr);
  const std::string expected = PackageFileText(File());
  ui.buttonsToPress = {kButtonYes};
  ASSERT_TRUE(editor->CloseEditor());
  PackageLibraryFile read;
  read.stamp.path = packagesPath.string();
  ASSERT_EQ(ReadPackageFile(read), kMsgOk);
  EXPECT_EQ(PackageFileText(read), expected);
  EXPECT_EQ(read.packages.size(), before + 1);
}

TEST_F(PackageEditorTest, FindListsMatchingLabelsOrSaysNothingWasFound) {
  std::unique_ptr<CPackageEditorDlg> editor(MakeEditor());
  int listed = -1;
  bool okEnabled = true;
  QString first;
  test::WhenModalShows([&](QWidget* dialog) {
    auto* search = dialog->findChild<QLineEdit*>("Search");
    search->setText("zz*");
    dialog->findChild<QPushButton*>("Find")->click();
    auto* results = dialog->findChild<QListWidget*>("Results");
    EXPECT_EQ(results->count(), 1);
    EXPECT_EQ(results->item(0)->text(), "No items found.");
    okEnabled = dialog->findChild<QPushButton*>("OK")->isEnabled();
    search->setText(" opamp d* ");
    dialog->findChild<QPushButton*>("Find")->click();
    listed = results->count();
    first = results->item(0)->text();
    EXPECT_FALSE(dialog->findChild<QLineEdit*>("File")->text().isEmpty());
    dialog->findChild<QPushButton*>("OK")->click();
  });
  editor->DispatchCommand(kCmdPackageFind);
  EXPECT_FALSE(okEnabled);
  EXPECT_EQ(listed, 2);  // DIP8 and DUAL DIP8
  EXPECT_EQ(first, "Opamp DIP8");
  EXPECT_EQ(editor->CurrentPackage(), Labelled("Opamp DIP8"));
  editor->CloseEditor();
}

TEST_F(PackageEditorTest, ClosingWarnsAboutPackagesWithoutComponents) {
  std::string text = "[Main]\nFileType=PKG\nVersion=2.00\n\n[Data]\n";
  for (int i = 0; i < 12; ++i) text += "M=P" + std::to_string(i) + "\nPinCnt=1\nComp=Gone" + std::to_string(i) + "\nP0=0\n\n";
  std::ofstream(packagesPath, std::ios::binary | std::ios::trunc) << text;
  ASSERT_EQ(ReadPackageFile(File()), kMsgOk);
  std::unique_ptr<CPackageEditorDlg> editor(MakeEditor());
  ui.messages.clear();
  EXPECT_TRUE(editor->CloseEditor());
  ASSERT_EQ(ui.messages.size(), 1u);
  const std::string& shown = ui.messages.front().text;
  EXPECT_NE(shown.find("Warning a Package Gone0 P0 uses Component Gone0 which does not exist."), std::string::npos) << shown;
  EXPECT_NE(shown.find("Gone9"), std::string::npos);
  EXPECT_EQ(shown.find("Gone10"), std::string::npos);
  EXPECT_NE(shown.find("\n<more.....>"), std::string::npos);
  EXPECT_NE(shown.find("\n\nTotal warnings 12"), std::string::npos);
}

// A click on a button of the file tool bar.
void ClickPackageFileButton(CPackageEditorDlg& editor, const char* name) {
  auto* bar = editor.findChild<QToolBar*>("FileCommands");
  ASSERT_TRUE(bar);
  QAction* action = bar->findChild<QAction*>(name);
  ASSERT_TRUE(action) << name;
  QWidget* button = bar->widgetForAction(action);
  ASSERT_TRUE(button && button->isEnabled()) << name;
  QTest::mouseClick(button, Qt::LeftButton);
}

// The file tool bar asks in the program's file prompt for package files: New, Open and
// Merge start in the library folder and keep the folder of the file chosen; Save File As
// starts at the shown file.
TEST_F(PackageEditorTest, TheFileToolBarSavesMergesAddsOpensAndRemovesFiles) {
  const fs::path libraryFolder = home.path() / "library";
  fs::create_directories(libraryFolder);
  Paths().userPaths[kPathLibrary] = libraryFolder.string() + "/";
  PathGroups().initialPathMode = kInitialPathLast;
  std::unique_ptr<CPackageEditorDlg> editor(MakeEditor());
  const std::string original = PackageFileText(File(0));
  const std::size_t count = File(0).packages.size();
  ASSERT_GT(count, 0u);
  auto files = [] { return PackageLibraries().g_packageLibraries.size(); };
  const std::string packageFilters = "Package (*.pkg *.PKG)";
  test::ShownFilePrompt prompt;
  // Open File starts in the library folder; Cancel adds nothing.
  test::AnswerNextFilePrompt(prompt, "");
  ClickPackageFileButton(*editor, "Open File");
  EXPECT_EQ(prompt.title, "Open Package File");
  EXPECT_EQ(prompt.filters, packageFilters);
  EXPECT_EQ(prompt.folder, test::PromptFolderOf(libraryFolder.string()));
  EXPECT_EQ(files(), 1u);
  // Save File As writes the file under the new name, which the file keeps.
  test::AnswerNextFilePrompt(prompt, "Copy.pkg");
  ClickPackageFileButton(*editor, "Save File As");
  EXPECT_EQ(prompt.title, "Save Package File As");
  EXPECT_EQ(prompt.filters, packageFilters);
  EXPECT_EQ(prompt.folder, test::PromptFolderOf(home.path().string())) << "at the shown file";
  const fs::path copy = home.path() / "Copy.pkg";
  EXPECT_EQ(File(0).stamp.path, copy.string());
  PackageLibraryFile read;
  read.stamp.path = copy.string();
  ASSERT_EQ(ReadPackageFile(read), kMsgOk);
  EXPECT_EQ(PackageFileText(read), original);
  // Merge appends the packages of a file on disk to the shown file; the prompt opened
  // where the last file was chosen.
  test::AnswerNextFilePrompt(prompt, "Demo.pkg");
  ClickPackageFileButton(*editor, "Merge");
  EXPECT_EQ(prompt.title, "Merge Package File");
  EXPECT_EQ(prompt.filters, packageFilters);
  EXPECT_EQ(prompt.folder, test::PromptFolderOf(home.path().string())) << "the folder chosen last";
  EXPECT_EQ(File(0).packages.size(), 2 * count);
  EXPECT_TRUE(editor->Modified());
  // New File asks about the changes first (No reads the file again) and shows an empty
  // file, named in the library folder.
  ui.buttonsToPress = {kButtonNo};
  test::AnswerNextFilePrompt(prompt, (libraryFolder / "Fresh.pkg").string());
  ClickPackageFileButton(*editor, "New File");
  EXPECT_EQ(prompt.title, "New Package File");
  EXPECT_EQ(prompt.filters, packageFilters);
  const fs::path fresh = libraryFolder / "Fresh.pkg";
  ASSERT_EQ(files(), 2u);
  EXPECT_EQ(editor->CurrentFile(), &File(1));
  EXPECT_EQ(File(1).stamp.path, fresh.string());
  EXPECT_TRUE(File(1).packages.empty());
  EXPECT_EQ(File(0).packages.size(), count) << "No dropped the merged packages";
  // Open File of a file in the library shows it and adds nothing; the prompt opened in
  // the folder of the new file.
  test::AnswerNextFilePrompt(prompt, copy.string());
  ClickPackageFileButton(*editor, "Open File");
  EXPECT_EQ(prompt.folder, test::PromptFolderOf(libraryFolder.string()));
  EXPECT_EQ(files(), 2u);
  EXPECT_EQ(editor->CurrentFile(), &File(0));
  EXPECT_EQ(editor->findChild<QComboBox*>("File")->currentText().toStdString(), copy.string());
  // Remove File takes the shown file out of the library; the other one is shown.
  ClickPackageFileButton(*editor, "Remove File");
  ASSERT_EQ(files(), 1u);
  EXPECT_EQ(File(0).stamp.path, fresh.string());
  EXPECT_EQ(editor->CurrentFile(), &File(0));
  EXPECT_TRUE(fs::exists(copy)) << "removing from the list deletes no file";
  editor->CloseEditor();
}

// Opened as a user opens it, the editor shows a tab for every first letter of the file's
// package labels, and every package can be reached through them.
TEST_F(PackageEditorTest, EveryPackageIsReachableThroughTheTabsWhenTheEditorOpens) {
  CPackageEditorDlg editor(nullptr, [](QWidget*, const std::string&) { return nullptr; });
  editor.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
  auto* tabs = editor.findChild<QTabBar*>("Tabs");
  auto* list = editor.findChild<QListWidget*>("Packages");
  ASSERT_TRUE(tabs && list);
  EXPECT_TRUE(tabs->isVisible());
  EXPECT_GT(tabs->height(), 0);
  ASSERT_GT(tabs->count(), 1);
  if (const QByteArray folder = qgetenv("QV_SCREENSHOT_DIR"); !folder.isEmpty())
    editor.grab().save(QString::fromLocal8Bit(folder) + "/package-editor-first-open.png");
  std::size_t reached = 0;
  for (int t = 0; t < tabs->count(); ++t) {
    tabs->setCurrentIndex(t);
    EXPECT_TRUE(tabs->tabRect(t).isValid());
    reached += static_cast<std::size_t>(list->count());
  }
  EXPECT_EQ(reached, File().packages.size());
}

}  // namespace
}  // namespace qv
