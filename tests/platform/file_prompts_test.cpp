// The program's shared file prompts: the filter texts they are built from, the refusal
// of a name whose extension the filter does not list (the dialog stays open), the new
// filter's extension given to the typed name, Cancel emptying the name, and the folder
// an open prompt starts in and remembers.
#include "platform/file_prompts.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <filesystem>

#include "core/path_groups.h"
#include "core/paths.h"
#include "core/state_registry.h"
#include "platform/file_filters.h"
#include "tests/platform/qt_test_support.h"
#include "tests/support/file_bytes.h"
#include "tests/support/recording_ui.h"
#include "tests/support/temp_home.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

TEST(FileFilterTextTest, QtFiltersExtensionsAndTheWarning) {
  // Labels and pattern lists alternate between the bars, and the pairs count from 0. The third
  // pair lists LIB in both cases to show that spellings differing only in case are folded into one
  // extension.
  const std::string text = "Schematic (*.CIR)|*.CIR|Macro (*.MAC)|*.MAC|Subckt|*.LIB;*.CKT;*.lib|All Files (*.*)|*.*|";
  // Each extension appears in capitals and in small letters, so files of either spelling show
  // where names are case-sensitive. "*.*" becomes "*", which also matches names without a dot.
  EXPECT_EQ(QtNameFilters(text), (QStringList{"Schematic (*.CIR *.cir)", "Macro (*.MAC *.mac)",
                                              "Subckt (*.LIB *.lib *.CKT *.ckt)", "All Files (*)"}));
  EXPECT_EQ(FilterExtensions(text), (std::vector<std::string>{"CIR", "MAC", "LIB", "CKT", "*"}));
  // Pair 2 is "Subckt"; pair 9 lies past the last one and yields an empty list, not an error.
  EXPECT_EQ(FilterExtensionsOfPair(text, 2), (std::vector<std::string>{"LIB", "CKT"}));
  EXPECT_TRUE(FilterExtensionsOfPair(text, 9).empty());
  // A fourth letter or digit belongs to the extension; other characters end it.
  EXPECT_EQ(FilterExtensions("T|*.s2p;*.s10p;*.html;*.c++|"), (std::vector<std::string>{"s2p", "s10p", "html", "c++"}));
  EXPECT_EQ(ExtensionListMessage({"CIR"}), "File name must have an 'CIR' extension.");
  EXPECT_EQ(ExtensionListMessage({"CIR", "MAC", "LIB"}), "File name must have an 'CIR', 'MAC' or 'LIB' extension.");
  // The comparison ignores case, so "mac" finds the MAC pair. A name without an extension gives -1
  // even though the text has an All Files pair.
  EXPECT_EQ(FilterIndexOfName(text, "/x/amp.mac"), 1);
  EXPECT_EQ(FilterIndexOfName(text, "amp"), -1);
  EXPECT_TRUE(HasListedExtension("a.ckt", {"LIB", "CKT"}));
  EXPECT_FALSE(HasListedExtension("a.txt", {"LIB", "CKT"}));
  EXPECT_TRUE(HasListedExtension("a.txt", {"LIB", "*"}));
  // At most twenty extensions are collected.
  std::string many = "Many|";
  // Makes e10 to e34, twenty-five different extensions, so folding of duplicates cannot be what
  // brings the count down to twenty.
  for (int i = 0; i < 25; ++i) many += "*.e" + std::to_string(10 + i) + ";";
  many += "|";
  EXPECT_EQ(FilterExtensions(many).size(), 20u);
}

// The case is carried over letter by letter: in "cIr" only the second letter is a capital, so
// "mac" becomes "mAc". A name without an extension stays as it is, and a dot in a folder name, as
// in "dir.v2/amp", does not start one.
TEST(FileFilterTextTest, ANewExtensionKeepsTheLetterCaseOfTheOld) {
  struct Case {
    const char* name;
    const char* extension;
    const char* expected;
  } cases[] = {{"AMP.cir", "MAC", "AMP.mac"},
               {"AMP.CIR", "mac", "AMP.MAC"},
               {"amp.cIr", "mac", "amp.mAc"},
               {"amp.cir", "mdl2", "amp.mdl2"},
               {"dir.v2/amp", "MAC", "dir.v2/amp"},
               {"amp", "MAC", "amp"}};
  for (const Case& c : cases) EXPECT_EQ(ReplaceExtensionKeepingCase(c.name, c.extension), c.expected) << c.name;
}

class FilePromptTest : public ::testing::Test {
 protected:
  // The prompts read shared program state such as paths and the initial folder mode, so it is
  // reset before each test here and again in TearDown.
  void SetUp() override {
    ResetAllState();
    folder = home.path() / "data";
    fs::create_directories(folder);
    test::WriteBytes(folder / "amp.cir", "* amp\n");
    test::WriteBytes(folder / "notes.txt", "text\n");
  }
  void TearDown() override { ResetAllState(); }
  // "fileNameEdit" is the object name Qt gives the name box of its own file dialog; a native
  // system dialog has no such child.
  QLineEdit* NameBox(QWidget* dialog) { return dialog->findChild<QLineEdit*>("fileNameEdit"); }
  test::TempHome home;
  fs::path folder;
};

TEST_F(FilePromptTest, AnUnlistedExtensionIsRefusedAndTheDialogStaysOpen) {
  test::RecordingUi ui;
  std::string path;
  bool stayedOpen = false;
  // The answer has to be arranged first, because PromptFileName returns only when the dialog has
  // closed.
  test::WhenModalShows([&](QWidget* dialog) {
    auto* files = dynamic_cast<QFileDialog*>(dialog);
    ASSERT_TRUE(files);
    EXPECT_EQ(files->windowTitle(), "Save Netlist");
    NameBox(dialog)->setText("out.txt");
    // QFileDialog declares accept() protected while QDialog has it public. The call is virtual, so
    // the cast still runs the dialog's own override.
    static_cast<QDialog*>(files)->accept();
    // Read between the two attempts, since the second accept closes the dialog.
    stayedOpen = files->isVisible();
    NameBox(dialog)->setText("out.ckt");
    static_cast<QDialog*>(files)->accept();
  });
  const int index = PromptFileName(0, false, nullptr, folder.string(), path, "Library|*.LIB|Circuit|*.CKT|", "Save Netlist");
  EXPECT_TRUE(stayedOpen);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text, "File name must have an 'LIB' or 'CKT' extension.");
  EXPECT_EQ(ui.messages[0].caption, "Warning");
  EXPECT_EQ(fs::path(path), folder / "out.ckt");
  // The result is 0 although CKT belongs to pair 1: the typed extension is accepted from any pair
  // but does not move the returned index.
  EXPECT_EQ(index, 0);
}

TEST_F(FilePromptTest, ANewFilterGivesTheNameItsExtensionAndCancelEmptiesThePath) {
  std::string path = (folder / "Amp.Cir").string();
  QString renamed;
  test::WhenModalShows([&](QWidget* dialog) {
    auto* files = dynamic_cast<QFileDialog*>(dialog);
    ASSERT_TRUE(files);
    EXPECT_EQ(NameBox(dialog)->text(), "Amp.Cir");
    const QString macro = files->nameFilters().value(1);
    files->selectNameFilter(macro);
    // Selecting a filter from code does not send this signal, which Qt sends when the user picks
    // one, so the test sends it itself.
    emit files->filterSelected(macro);
    renamed = NameBox(dialog)->text();
    files->reject();
  });
  EXPECT_EQ(PromptSaveFileName(nullptr, "", path, 10133, "Save"), -1);
  // Carrying the case of "Cir" over letter by letter would give "Mac"; here the name takes the
  // extension in capitals.
  EXPECT_EQ(renamed, "Amp.MAC");
  EXPECT_TRUE(path.empty()) << "Cancel empties the name";
}

TEST_F(FilePromptTest, AnOpenPromptStartsInItsKindsFolderAndRemembersTheChosenOne) {
  // The defined folder is the home itself and the chosen file lies in its "data" subfolder, so the
  // checks can tell the defined folder from the last one.
  Paths().userPaths[kPathData] = home.path().string();
  PathGroups().initialPathMode = kInitialPathLast;
  EXPECT_EQ(fs::path(InitialDirectoryFor(kPathKindData)), home.path()) << "no last folder yet: the defined one";
  std::string started;
  std::string path;
  test::WhenModalShows([&](QWidget* dialog) {
    auto* files = dynamic_cast<QFileDialog*>(dialog);
    ASSERT_TRUE(files);
    started = files->directory().absolutePath().toStdString();
    test::TypeFileName(files, (folder / "amp.cir").string());
    static_cast<QDialog*>(files)->accept();
  });
  EXPECT_EQ(PromptOpenFileName(nullptr, kPathKindData, path, 10133, "Open"), 0);
  EXPECT_EQ(fs::path(started), home.path());
  EXPECT_EQ(fs::path(path), folder / "amp.cir");
  EXPECT_EQ(fs::path(InitialDirectoryFor(kPathKindData)), folder) << "the last folder of the kind";
  // Only the mode changes here: the remembered folder is passed over and the defined one applies
  // again.
  PathGroups().initialPathMode = kInitialPathDefined;
  EXPECT_EQ(fs::path(InitialDirectoryFor(kPathKindData)), home.path());
}

}  // namespace
}  // namespace qv
