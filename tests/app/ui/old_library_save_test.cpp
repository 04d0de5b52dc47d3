// An old-format shape file opened in the program's Shape Editor (Windows > Shape Editor,
// Open File): the program warns that the file must be saved in the current format, its
// own save dialog asks where, and the file is written where the user chose, in the
// current format, under the user's fresh home folder. The old file and the program's data
// folder stay as they were; declining the save leaves the file out of the editor.
#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <deque>

#include "circuit/shape_library.h"
#include "circuit/shape_library_file.h"
#include "libedit/ui/shape_editor.h"
#include "tests/app/ui/main_window_fixture.h"
#include "tests/platform/file_prompt_answer.h"
#include "tests/platform/qt_test_support.h"

namespace qv::test_ui {
namespace {

// What the program's modal windows asked, answered as a user answers them: each file
// prompt gets the next name typed into its name box and OK; each message box OK (Cancel
// when told so).
class PromptAnswers {
 public:
  PromptAnswers() {
    QObject::connect(&timer_, &QTimer::timeout, [this] { AnswerShown(); });
    timer_.start(5);
  }
  std::deque<std::string> names;  // for the file prompts, in order
  int boxButton = kIdOk;
  std::vector<std::string> promptTitles, promptFolders, boxTexts;

 private:
  void AnswerShown() {
    QWidget* shown = QApplication::activeModalWidget();
    if (!shown || !shown->isVisible() || shown->property("answered").toBool()) return;
    if (auto* prompt = qobject_cast<QFileDialog*>(shown)) {
      shown->setProperty("answered", true);
      promptTitles.push_back(prompt->windowTitle().toStdString());
      promptFolders.push_back(QDir(prompt->directory()).absolutePath().toStdString());
      if (names.empty()) {
        prompt->reject();
        return;
      }
      test::TypeFileName(prompt, names.front());
      names.pop_front();
      auto* buttons = prompt->findChild<QDialogButtonBox*>();
      for (QAbstractButton* button : buttons ? buttons->buttons() : QList<QAbstractButton*>{})
        if (buttons->buttonRole(button) == QDialogButtonBox::AcceptRole) {
          button->click();
          return;
        }
      ADD_FAILURE() << "the file prompt has no OK button";
      prompt->reject();
    } else if (auto* box = dynamic_cast<CMessageBoxDlg*>(shown)) {
      shown->setProperty("answered", true);
      boxTexts.push_back(BoxText(box));
      QPushButton* button = box->Button(boxButton);
      if (!button) button = box->Button(kIdOk);
      ASSERT_NE(button, nullptr) << boxTexts.back();
      button->click();
    }
  }
  QTimer timer_;
};

// Every file of the folder with its size and time: what the program's data folder is.
std::vector<std::string> Fingerprint(const fs::path& folder) {
  std::vector<std::string> rows;
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(folder)) {
    std::string row = fs::relative(e.path(), folder).generic_string();
    if (e.is_regular_file())
      row += " " + std::to_string(e.file_size()) + " " +
             std::to_string(e.last_write_time().time_since_epoch().count());
    rows.push_back(row);
  }
  std::sort(rows.begin(), rows.end());
  return rows;
}

class OldLibrarySaveTest : public MainWindowTest {
 protected:
  void SetUp() override {
    dataBefore = Fingerprint(QV_PROGRAM_DATA_DIR);
    StartWithShippedLibraries();
    SetProgramDirectory(QV_PROGRAM_DATA_DIR);
    // Three of the program's symbols in a file of the previous format (version 11).
    ShapeLibraryFile shipped;
    ASSERT_EQ(ReadShapeLibraryFile(shipped, QV_PROGRAM_DATA_DIR "/Standard.shp", false), kMsgOk);
    ShapeLibraryFile old;
    for (const ShapeRecord& shape : shipped.shapes) {
      if (old.shapes.size() == 3) break;
      old.shapes.push_back(shape);
      shapeNames.push_back(shape.name);
    }
    fs::create_directories(home.path() / "old");
    oldPath = home.path() / "old" / "Mine.shp";
    old.stamp.path = oldPath.string();
    old.stamp.writable = 1;
    ASSERT_EQ(WriteShapeLibraryFile(old, 11), kMsgOk);
    oldBytes = ReadFile(oldPath);
  }
  void TearDown() override {
    MainWindowTest::TearDown();
    EXPECT_EQ(Fingerprint(QV_PROGRAM_DATA_DIR), dataBefore) << "the program's data folder is unchanged";
  }
  // Windows > Shape Editor; Open File in it; what the editor's file list shows after.
  std::vector<std::string> OpenInTheShapeEditor() {
    std::vector<std::string> files;
    WhenModalShows([&files](QWidget* dialog) {
      ASSERT_EQ(dialog->objectName(), "ShapeEditor");
      auto* open = dialog->findChild<QAction*>("Open File");
      ASSERT_NE(open, nullptr);
      open->trigger();
      auto* list = dialog->findChild<QComboBox*>("ShapeFiles");
      for (int i = 0; list && i < list->count(); ++i) files.push_back(list->itemText(i).toStdString());
      dialog->findChild<QPushButton*>("Close")->click();
    });
    window->Command(kShapeEditorCommand);
    return files;
  }
  std::vector<std::string> dataBefore, shapeNames;
  fs::path oldPath;
  std::string oldBytes;
};

bool Lists(const std::vector<std::string>& files, const std::string& name) {
  return std::any_of(files.begin(), files.end(), [&](const std::string& f) { return f.find(name) != std::string::npos; });
}

TEST_F(OldLibrarySaveTest, AnOldShapeFileIsSavedWhereTheUserChoseInTheCurrentFormat) {
  const fs::path chosen = home.path() / "converted" / "MineNew.shp";
  fs::create_directories(chosen.parent_path());
  PromptAnswers answers;
  answers.names = {oldPath.string(), chosen.string()};
  const std::vector<std::string> files = OpenInTheShapeEditor();
  ASSERT_EQ(answers.promptTitles.size(), 2u) << "the open prompt, then the save prompt";
  EXPECT_EQ(answers.promptTitles[0], "Open Shape File");
  EXPECT_EQ(answers.promptFolders[1], test::PromptFolderOf(home.path().string()))
      << "the save prompt starts in the user's folder, not the old file's or the program's";
  ASSERT_GE(answers.boxTexts.size(), 1u);
  EXPECT_NE(answers.boxTexts[0].find(oldPath.string()), std::string::npos) << answers.boxTexts[0];
  ASSERT_TRUE(fs::exists(chosen));
  ShapeLibraryFile saved;
  ASSERT_EQ(ReadShapeLibraryFile(saved, chosen.string(), false), kMsgOk);
  EXPECT_EQ(saved.version, kShapeLibraryVersion);
  std::vector<std::string> names;
  for (const ShapeRecord& s : saved.shapes) names.push_back(s.name);
  EXPECT_EQ(names, shapeNames);
  EXPECT_TRUE(Lists(files, "MineNew.shp")) << "the editor shows the file under its new name";
  EXPECT_FALSE(Lists(files, "Mine.shp"));
  EXPECT_EQ(ReadFile(oldPath), oldBytes) << "the old file is kept as it was";
}

TEST_F(OldLibrarySaveTest, DecliningTheSaveLeavesTheOldFileOut) {
  PromptAnswers answers;
  answers.names = {oldPath.string()};
  answers.boxButton = kIdCancel;
  const std::vector<std::string> files = OpenInTheShapeEditor();
  EXPECT_EQ(answers.promptTitles.size(), 1u) << "no save prompt after Cancel";
  EXPECT_FALSE(Lists(files, "Mine.shp"));
  EXPECT_EQ(ReadFile(oldPath), oldBytes);
  std::vector<std::string> homeFiles;
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(home.path()))
    if (e.path().extension() == ".shp") homeFiles.push_back(e.path().filename().string());
  EXPECT_EQ(homeFiles, std::vector<std::string>{"Mine.shp"}) << "nothing written";
}

}  // namespace
}  // namespace qv::test_ui
