#pragma once
// The main window started on Qt's offscreen platform for each test, with helpers that
// answer its message boxes and file dialogs.
#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDropEvent>
#include <QHoverEvent>
#include <QLabel>
#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMimeData>
#include <QUrl>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QScreen>
#include <QTimer>
#include <QBoxLayout>
#include <QMouseEvent>
#include <QToolBar>
#include <QToolButton>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>
#include "analysis/numeric_output.h"
#include "app/app_state.h"
#include "editor/ui/schematic_view.h"
#include "core/document_types.h"
#include "app/engine_startup.h"
#include "app/main_commands.h"
#include "app/preferences.h"
#include "app/tip_file.h"
#include "app/tool_buttons.h"
#include "app/ui/document_views.h"
#include "app/ui/document_window_operations.h"
#include "app/ui/file_commands.h"
#include "app/ui/main_window.h"
#include "app/ui/single_instance.h"
#include "app/ui/window_program.h"
#include "editor/text_editor.h"
#include "editor/ui/text_edit_window.h"
#include "circuit/cir_doc.h"
#include "circuit/component_library.h"
#include "circuit/component_library_file.h"
#include "circuit/shape_library.h"
#include "circuit/shape_library_file.h"
#include "core/analysis_kind.h"
#include "core/message_record.h"
#include "core/path_groups.h"
#include "netlist/statements/global_include.h"
#include "core/paths.h"
#include "core/state_registry.h"
#include "platform/control_ids.h"
#include "platform/dialog2.h"
#include "platform/main_frame.h"
#include "circuit/grid_rect.h"
#include "platform/message_box.h"
#include "platform/prompt_status_bar.h"
#include "plot/run_state.h"
#include "tests/platform/x_event_sync.h"
#include "tests/platform/qt_test_support.h"
#include "tests/support/temp_home.h"

namespace qv::test_ui {

namespace fs = std::filesystem;
using test::WhenModalShows;
using test::TypeFileName;

// The probe menu's analyses (command ids).
inline constexpr int kProbeTransient = 17623, kProbeAc = 17624, kProbeDc = 17625;
// Points of examples/rc_schematic.cir: the wire from 16,6 to 18,6 is the node OUT; R1 lies
// from 8,6 to 14,6.
inline const GridPoint kOutWire{17, 6};
inline const GridPoint kResistor{11, 6};

// The text editor of a document's shown page.
inline TextEditor& ShownTextEditor(CDoc* document) { return TextViewOf(document)->ActiveEditor()->Editor(); }
// The page's text as the editor has it (CR LF between lines).
inline std::string ViewText(CDoc* document) { return ShownTextEditor(document).Text(); }
// A whole new text, as a user's edit would leave it (the document is modified).
inline void SetViewText(CDoc* document, const std::string& text) {
  TextEditor& editor = ShownTextEditor(document);
  editor.SetSelection(0, -1);
  editor.Paste(text);
}
// A line added at the end of the text, as typed.
inline void AppendViewLine(CDoc* document, const std::string& line) {
  TextEditor& editor = ShownTextEditor(document);
  editor.SetSelection(editor.GetLength(), editor.GetLength());
  editor.ClearSelection();
  const std::string& text = editor.Text();
  editor.Paste((text.empty() || text.back() == '\n' ? "" : "\r\n") + line);
}

const char* const kRcCircuit =
    "RC step\r\n"
    "V1 IN 0 PULSE(0 1 0 1U 1U 1 2)\r\n"
    "R1 IN OUT 1K\r\n"
    "C1 OUT 0 100N\r\n"
    ".TRAN 20U 1M\r\n"
    ".PRINT TRAN V(OUT)\r\n"
    ".END\r\n";

inline std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

inline std::string BoxText(QWidget* dialog) {
  std::string text;
  for (QLabel* label : dialog->findChildren<QLabel*>()) text += label->text().toStdString() + "\n";
  return text;
}

// Answers every message box that opens with the button and counts them, until destroyed.
class BoxAnswerer {
 public:
  explicit BoxAnswerer(int button) {
    QObject::connect(&timer_, &QTimer::timeout, [this, button] {
      auto* box = dynamic_cast<CMessageBoxDlg*>(QApplication::activeModalWidget());
      // A box answered is marked (a later box may be made at the same address).
      if (!box || !box->isVisible() || box->property("answered").toBool()) return;
      box->setProperty("answered", true);
      ++count;
      texts.push_back(BoxText(box));
      box->Button(button)->click();
    });
    timer_.start(5);
  }
  int count = 0;
  std::vector<std::string> texts;

 private:
  QTimer timer_;
};

// The typed file dialog that shows next: the name is chosen and OK pressed.
inline void ChooseInFileDialog(const std::string& name) {
  WhenModalShows([name](QWidget* dialog) {
    auto* files = dynamic_cast<CTypedFileDialog*>(dialog);
    ASSERT_TRUE(files) << "no file dialog";
    TypeFileName(files, name);
    static_cast<QDialog*>(files)->accept();
  });
}

// The program's file dialog that shows next: it goes to the file's folder, as a user
// goes there in its list, the file's name is typed into its name box and Enter pressed;
// its title goes to *title when given.
inline void TypeIntoFilePrompt(const std::string& path, std::string* title = nullptr) {
  WhenModalShows([path, title](QWidget* dialog) {
    auto* files = dynamic_cast<QFileDialog*>(dialog);
    ASSERT_TRUE(files) << "no file dialog";
    if (title) *title = files->windowTitle().toStdString();
    files->setDirectory(QString::fromStdString(fs::path(path).parent_path().string()));
    auto* box = files->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_TRUE(box);
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, QString::fromStdString(fs::path(path).filename().string()));
    QTest::keyClick(box, Qt::Key_Return);
  });
}

class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetAllState();
    InstallEngine();
    ASSERT_EQ(StartMainWindow({}, WindowStartOptions{false, false}), 0);
    window = MainWindow::Instance();
    Preferences().quitWarning = 0;
    WaitUntilShown();
  }
  void TearDown() override {
    EndMainWindow();
    ResetAllState();
  }
#ifdef QV_PROGRAM_DATA_DIR
  // The engine started afresh and the main window opened with the shipped symbols and
  // component library (the shapes first: the components find them by name as they load).
  void StartWithShippedLibraries() {
    ResetAllState();
    InstallEngine();
    const std::string shapes = QV_PROGRAM_DATA_DIR "/Standard.shp";
    ASSERT_EQ(AddShapeLibrary(shapes), 0);
    ASSERT_EQ(ReadShapeLibrary(ShapeLibraries().g_shapeLibraries[0], shapes, false), kMsgOk);
    ComponentLibraries().g_componentLibraries.emplace_back().stamp.path = QV_PROGRAM_DATA_DIR "/Demo.cmp";
    ASSERT_EQ(StartMainWindow({}, WindowStartOptions{false, false}), 0);
    window = MainWindow::Instance();
    Preferences().quitWarning = 0;
    WaitUntilShown();
  }
#endif
  // On an X server the window manager maps and places the main window some time after it
  // is shown: until then nothing in it paints, and points on the screen miss.
  void WaitUntilShown() {
    QWidget* frame = window ? window->Frame() : nullptr;
    if (!frame || !frame->isVisible()) return;
    (void)QTest::qWaitForWindowExposed(frame, 60000);
    test::WaitUntilPlaced(frame);
  }
  bool Enabled(int id) {
    window->OnIdle();
    return window->Action(id)->isEnabled();
  }
  fs::path WriteCircuit(const std::string& name, const char* text = kRcCircuit) {
    const fs::path path = home.path() / name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  CDoc* Open(const fs::path& path) {
    std::string name = path.string();
    return OpenDocumentInWindow(name, GetFileDocumentType(name, kTypeForOpen, -1));
  }
#ifdef QV_SOURCE_DIR
  // A text of the example schematic and what takes its place in the copy.
  struct TextReplacement {
    std::string from, to;
  };
  // A copy of the example schematic, named `name` in the test's home, opened in its window
  // (the offer to import its components accepted), maximized and on top; null when it did
  // not open. Each replacement is made wherever its text stands in the copy; a replacement
  // whose text is not there fails the test (the copy would silently be the plain example).
  CCirView* OpenExampleSchematic(const std::vector<TextReplacement>& replacements = {},
                                 const std::string& name = "rc_schematic.cir") {
    const fs::path path = home.path() / name;
    std::string text = ReadFile(fs::path(QV_SOURCE_DIR) / "examples" / "rc_schematic.cir");
    for (const TextReplacement& r : replacements) {
      std::size_t at = text.find(r.from);
      if (at == std::string::npos) {
        ADD_FAILURE() << "the example schematic has no \"" << r.from << "\"";
        return nullptr;
      }
      for (; at != std::string::npos; at = text.find(r.from, at + r.to.size()))
        text.replace(at, r.from.size(), r.to);
    }
    std::ofstream(path, std::ios::binary) << text;
    BoxAnswerer answer(1);
    CCirView* view = SchematicViewOf(Open(path));
    if (!view) return nullptr;
    view->Frame()->showMaximized();
    view->ActivateFrame();
    QApplication::processEvents();
    return view;
  }
#endif

  test::TempHome home;
  MainWindow* window = nullptr;
};

}  // namespace qv::test_ui
