// The Paths dialog: a missing folder keeps it open, Cancel restores lists and sets, the
// folder chooser inserts into the selected entry, sets fill the three edits.
#include "platform/paths_dialog.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QFileDialog>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <filesystem>

#include "core/paths.h"
#include "core/state_registry.h"
#include "platform/control_ids.h"
#include "tests/platform/qt_test_support.h"
#include "tests/support/recording_ui.h"
#include "tests/support/temp_home.h"
#include "tests/platform/dialog_controls.h"

namespace qv {
namespace {

using test::WhenModalShows;

// Drives the modal paths dialog through its own controls and checks what it leaves in the shared
// Paths() and PathGroups() state. Each dialog test queues a lambda with WhenModalShows before
// calling DoModal, because DoModal blocks and the lambda runs from its event loop; the lambda has
// to end by pressing OK or Cancel so that DoModal returns. The fixture resets the shared state
// around each test, and FolderInsertion checks the list editing without a dialog. Edits are found
// by id 11101 plus the kind, so kind 2 is 11103.
QLineEdit* Edit(QWidget* dialog, int kind) { return FindControlAs<QLineEdit>(dialog, 11101 + kind); }

class PathsDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetAllState();
    existing = home.path().string();
    // OK refuses a folder that does not exist, so all three lists start with a real one and only
    // the entry a test changes can be refused.
    for (int kind = 0; kind < 3; ++kind) Paths().userPaths[kind] = existing;
    PathGroups().sets = {{"Lab", {existing, existing, existing}}};
  }
  // A test's hook may capture its locals by reference, so the hooks are replaced here, before a
  // later test could call into variables that are gone.
  void TearDown() override {
    PathsDialogHooks() = PathsDialogServices{};
    ResetAllState();
  }
  test::TempHome home;
  std::string existing;
};

TEST_F(PathsDialogTest, AMissingFolderIsReportedAndKeepsTheDialogOpen) {
  test::RecordingUi ui;
  CPathsDlg dialog;
  const std::string missing = existing + "/nowhere";
  WhenModalShows([&](QWidget* d) {
    Edit(d, 0)->setText(QString::fromStdString(existing + ";" + missing));
    test::PressButton(d, kIdOk);
    EXPECT_TRUE(d->isVisible());
    // The blank entry after the separator is not reported as a missing folder, so the message
    // count stays at one. The text is stored as typed, blank included.
    Edit(d, 0)->setText(QString::fromStdString(existing + "; "));
    test::PressButton(d, kIdOk);
  });
  EXPECT_EQ(dialog.DoModal(), kIdOk);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text, "The path '" + missing + "' does not exist.");
  EXPECT_EQ(Paths().userPaths[kPathData], existing + "; ");
}

TEST_F(PathsDialogTest, CancelAfterAddingAndDeletingRestoresEverything) {
  CPathsDlg dialog;
  dialog.askName = [](std::string& name) {
    EXPECT_EQ(name, "Name");
    name = "Added";
    return true;
  };
  // The dialog edits the live sets while it is open, as the check on sets[1] shows, so the
  // comparison needs a copy taken beforehand.
  const std::vector<PreferredPathSet> before = PathGroups().sets;
  WhenModalShows([&](QWidget* d) {
    auto* list = FindControlAs<QListWidget>(d, 1446);
    EXPECT_FALSE(FindControl(d, 11109)->isEnabled());  // Update needs a selected set
    test::PressButton(d, 11108);
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->currentRow(), 1);
    EXPECT_EQ(PathGroups().sets[1].name, "Added");
    list->setCurrentRow(0);
    // Deleting row 0 moves "Added" to index 0. Cancel then has both an insertion and a deletion to
    // undo, not just a longer list to cut.
    test::PressButton(d, 11110);
    EXPECT_EQ(list->count(), 1);
    EXPECT_EQ(PathGroups().sets[0].name, "Added");
    Edit(d, 2)->setText("/changed");
    test::PressButton(d, kIdCancel);
  });
  EXPECT_EQ(dialog.DoModal(), kIdCancel);
  EXPECT_EQ(PathGroups().sets, before);
  EXPECT_EQ(Paths().userPaths[kPathPicture], existing);
}

TEST_F(PathsDialogTest, ChoosingASetFillsTheEditsAndTheChooserReplacesTheSelectedEntry) {
  const std::filesystem::path root = home.path();
  for (const char* name : {"a", "b", "c", "a/new"}) std::filesystem::create_directories(root / name);
  const std::string a = (root / "a").string(), b = (root / "b").string(), c = (root / "c").string();
  const std::string chosen = (root / "a" / "new").string();
  PathGroups().sets.push_back({"Other", {a + ";" + b + ";" + c, "/lib", "/pic"}});
  CPathsDlg dialog;
  std::string title, started;
  WhenModalShows([&](QWidget* d) {
    FindControlAs<QListWidget>(d, 1446)->setCurrentRow(1);
    QLineEdit* data = Edit(d, 0);
    EXPECT_EQ(data->text().toStdString(), a + ";" + b + ";" + c);
    EXPECT_EQ(Edit(d, 1)->text(), "/lib");
    // The start skips the first entry and one separator: were a 10 characters long, b would start
    // at 11.
    data->setSelection(static_cast<int>(a.size()) + 1, static_cast<int>(b.size()));  // the middle entry
    // The folder chooser: a folder's name typed into its name box.
    WhenModalShows([&](QWidget* chooser) {
      auto* folders = dynamic_cast<QFileDialog*>(chooser);
      ASSERT_TRUE(folders) << "no folder chooser";
      title = folders->windowTitle().toStdString();
      started = folders->directory().absolutePath().toStdString();
      auto* name = chooser->findChild<QLineEdit*>("fileNameEdit");
      ASSERT_TRUE(name);
      name->setFocus();
      QTest::keyClicks(name, "new");  // a folder of the one it starts in
      QTest::keyClick(name, Qt::Key_Return);
    });
    // The press returns only once the nested chooser has closed, so the action for the chooser has
    // to be queued before it.
    test::PressButton(d, 11105);
    EXPECT_EQ(data->text().toStdString(), a + ";" + chosen + ";" + c);
    EXPECT_EQ(data->selectedText().toStdString(), chosen);
    test::PressButton(d, kIdCancel);
  });
  dialog.DoModal();
  EXPECT_EQ(title, "Data Path");
  // The selection decides what is replaced, not where the chooser starts: b is selected, yet it
  // opens in a.
  EXPECT_EQ(std::filesystem::path(started), root / "a") << "the first folder of what the edit holds";
}

TEST(FolderInsertion, SeparatorsAreKept) {
  std::pair<int, int> selection;
  // Positions 3 to 5 enclose "/b", the end being exclusive. The returned pair encloses the new
  // folder in the same way.
  EXPECT_EQ(InsertFolderIntoList("/a;/b;/c", 3, 5, "/x", selection), "/a;/x;/c");
  EXPECT_EQ(selection, std::make_pair(3, 5));
  // An empty selection inserts instead of replacing: at the end the separator goes before the
  // folder, at the start after it, and an empty list gets none.
  EXPECT_EQ(InsertFolderIntoList("/a", 2, 2, "/x", selection), "/a;/x");
  EXPECT_EQ(InsertFolderIntoList("/a", 0, 0, "/x", selection), "/x;/a");
  EXPECT_EQ(InsertFolderIntoList("", 0, 0, "/x", selection), "/x");
}

TEST_F(PathsDialogTest, DotPathWritesTheCheckedKinds) {
  std::array<bool, 3> kinds{};
  std::array<std::string, 3> lists;
  PathsDialogHooks().writeDotPaths = [&](const std::array<bool, 3>& k, const std::array<std::string, 3>& l) {
    kinds = k;
    lists = l;
  };
  CPathsDlg dialog;
  WhenModalShows([&](QWidget* d) {
    Edit(d, 1)->setText("  /models  ");
    WhenModalShows([](QWidget* dot) {
      FindControlAs<QAbstractButton>(dot, 11112)->click();  // Data off
      test::PressButton(dot, kIdOk);
    });
    test::PressButton(d, 11111);
    test::PressButton(d, kIdCancel);
  });
  dialog.DoModal();
  // One click switched off kind 0 alone, so the boxes for all three kinds start checked.
  EXPECT_EQ(kinds, (std::array<bool, 3>{false, true, true}));
  // The list comes from the edit's current text with the outer blanks removed; it does not wait
  // for OK, since the paths dialog is cancelled.
  EXPECT_EQ(lists[1], "/models");
}

}  // namespace
}  // namespace qv
