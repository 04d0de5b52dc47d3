// The Edit menu's copies of a window: the visible schematic as a bitmap without its
// selection, the box region's part of it, and the whole page as an SVG picture on the
// clipboard and in a file, through the program's menu.
#include <QImage>
#include <QSvgRenderer>

#include "app/ui/window_picture_export.h"
#include "editor/box_operations.h"
#include "editor/ui/schematic_area.h"
#include "editor/view_coordinates.h"
#include "core/path_groups.h"
#include "core/paths.h"
#include "tests/app/ui/main_window_fixture.h"
#include "tests/platform/file_prompt_answer.h"

namespace qv::test_ui {
namespace {

class WindowPictureExportTest : public MainWindowTest {
 protected:
  // Chooses the command from the Edit menu as a click on its entry would.
  void ChooseFromEditMenu(int id) {
    window->OnIdle();
    QAction* action = window->Action(id);
    ASSERT_TRUE(action);
    ASSERT_TRUE(window->Menu(kMenuEdit)->actions().contains(action)) << id;
    ASSERT_TRUE(action->isEnabled()) << id;
    action->trigger();
    QApplication::processEvents();
  }
  // The page's extent and one grid unit around its far sides.
  QSize PageSizeFine(CCirView& view) {
    const GridRect& extent = view.Doc().circuit.pages[static_cast<std::size_t>(view.PanePage(view.ActivePane()))].extent;
    return QSize((extent.right + 1) * kFinePerWorld, (extent.bottom + 1) * kFinePerWorld);
  }
};

// The number of pixels whose colour is not the image's most common one (the background).
int InkPixels(const QImage& image) {
  std::map<QRgb, int> counts;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) ++counts[image.pixel(x, y)];
  int most = 0;
  for (const auto& [colour, count] : counts) most = std::max(most, count);
  return image.width() * image.height() - most;
}

TEST_F(WindowPictureExportTest, TheVisibleSchematicIsCopiedWithoutItsSelection) {
  CCirView* view = OpenExampleSchematic();
  ASSERT_TRUE(view);
  ChooseFromEditMenu(kCopyVisibleBitmap);
  const QImage plain = QApplication::clipboard()->image();
  ASSERT_FALSE(plain.isNull());
  // The area without the scroll bars and the page tabs beside the horizontal one.
  const GridRect pane = view->PaneRect(view->ActivePane());
  EXPECT_EQ(plain.size(), QSize(pane.right - pane.left, pane.bottom - pane.top) * view->Area()->devicePixelRatio());
  EXPECT_GT(InkPixels(plain), 100);
  // Everything selected: the screen shows the highlight, the copy does not.
  window->Command(cmd::kEditSelectAll);
  QApplication::processEvents();
  ASSERT_NE(view->Area()->grab().toImage().convertToFormat(plain.format()), plain);
  ChooseFromEditMenu(kCopyVisibleBitmap);
  const QImage selected = QApplication::clipboard()->image().convertToFormat(plain.format());
  if (selected != plain && std::getenv("QV_SCREENSHOT_DIR")) {
    plain.save(QString(std::getenv("QV_SCREENSHOT_DIR")) + "/copy-plain.png");
    selected.save(QString(std::getenv("QV_SCREENSHOT_DIR")) + "/copy-selected.png");
  }
  EXPECT_EQ(selected, plain);
}

TEST_F(WindowPictureExportTest, TheBoxCommandCopiesTheBoxRegionOnScreen) {
  CCirView* view = OpenExampleSchematic();
  ASSERT_TRUE(view);
  EXPECT_FALSE(Enabled(kCopyBoxBitmap));  // no box region yet
  const int pane = view->ActivePane();
  struct Case {
    GridRect box;
    bool copies;
  };
  const Case cases[] = {
      {{4, 2, 20, 10}, true},       // around R1 and the output wire
      {{6000, 6000, 6010, 6010}, false},  // far off the visible pane: nothing is copied
  };
  for (const Case& c : cases) {
    SetBox(view->Doc(), c.box);
    ASSERT_TRUE(Enabled(kCopyBoxBitmap));
    QApplication::clipboard()->clear();
    ChooseFromEditMenu(kCopyBoxBitmap);
    const QImage copied = QApplication::clipboard()->image();
    if (!c.copies) {
      EXPECT_TRUE(copied.isNull());
      continue;
    }
    const GridPoint a = WorldToPane({c.box.left, c.box.top}, view->PaneOrigin(pane), view->PaneZoom(pane));
    const GridPoint b = WorldToPane({c.box.right, c.box.bottom}, view->PaneOrigin(pane), view->PaneZoom(pane));
    const qreal ratio = view->Area()->devicePixelRatio();
    EXPECT_EQ(copied.size(), QSize(b.x - a.x + 1, b.y - a.y + 1) * ratio);
    // The same pixels as that part of the whole visible copy.
    const QImage whole = VisibleWindowImage(*view, false);
    const GridRect r = view->PaneRect(pane);
    EXPECT_EQ(copied.convertToFormat(whole.format()),
              whole.copy(QRect(QPoint(r.left + a.x, r.top + a.y) * ratio, copied.size())));
    EXPECT_GT(InkPixels(copied), 10);
  }
}

TEST_F(WindowPictureExportTest, TheWholePageGoesToTheClipboardAndToFilesAsPictures) {
  CCirView* view = OpenExampleSchematic();
  ASSERT_TRUE(view);
  // Zoomed in, so only part of the page is on screen: the picture is still the whole page.
  view->SetPaneZoom(view->ActivePane(), 0.25);
  const QSize page = PageSizeFine(*view);
  ASSERT_TRUE(page.width() > 0 && page.height() > 0);
  for (const int id : {kCopyWholeWindowWmf, kCopyWholeWindowEmf}) {
    QApplication::clipboard()->clear();
    ChooseFromEditMenu(id);
    const QMimeData* data = QApplication::clipboard()->mimeData();
    ASSERT_TRUE(data && data->hasFormat("image/svg+xml")) << id;
    QSvgRenderer svg(data->data("image/svg+xml"));
    ASSERT_TRUE(svg.isValid()) << id;
    EXPECT_EQ(svg.viewBox().size(), page) << id;
    EXPECT_TRUE(data->hasImage()) << id;
  }
  // To files: SVG by default, PNG for a name ending in .png. The prompt offers the
  // circuit's name as an SVG picture in the picture folder; the next one opens in the folder
  // of the file chosen last.
  const fs::path pictures = home.path() / "pictures";
  fs::create_directories(pictures);
  Paths().userPaths[kPathPicture] = pictures.string() + "/";
  PathGroups().initialPathMode = kInitialPathLast;
  const std::vector<std::pair<std::string, fs::path>> answers = {{"picture.svg", pictures / "picture.svg"},
                                                                 {(home.path() / "picture.png").string(),
                                                                  home.path() / "picture.png"}};
  for (const auto& [typed, path] : answers) {
    test::ShownFilePrompt prompt;
    test::AnswerNextFilePrompt(prompt, typed);
    ChooseFromEditMenu(kCopyWholeWindowFile);
    EXPECT_EQ(prompt.title, "Copy the Entire Window to a Picture File");
    EXPECT_EQ(prompt.filters, "SVG Picture (*.svg *.SVG);;PNG Image (*.png *.PNG)");
    EXPECT_EQ(prompt.folder, test::PromptFolderOf(pictures.string())) << typed;
    EXPECT_EQ(prompt.name, "rc_schematic.svg");
    ASSERT_TRUE(fs::exists(path)) << typed;
    if (path.extension() == ".png") {
      const QImage image(QString::fromStdString(path.string()));
      EXPECT_EQ(image.size(), page);
      EXPECT_GT(InkPixels(image), 100);
      if (const char* shots = std::getenv("QV_SCREENSHOT_DIR")) image.save(QString(shots) + "/schematic-page-picture.png");
    } else {
      QSvgRenderer svg(QString::fromStdString(path.string()));
      EXPECT_EQ(svg.viewBox().size(), page);
      QImage drawn(page, QImage::Format_ARGB32);
      drawn.fill(Qt::white);
      QPainter painter(&drawn);
      svg.render(&painter);
      painter.end();
      EXPECT_GT(InkPixels(drawn), 100);
      // Drawn as vectors, not as one embedded bitmap.
      EXPECT_EQ(ReadFile(path).find("<image"), std::string::npos);
    }
  }
  test::ShownFilePrompt cancelled;
  test::AnswerNextFilePrompt(cancelled, "");
  ChooseFromEditMenu(kCopyWholeWindowFile);
  EXPECT_EQ(cancelled.folder, test::PromptFolderOf(home.path().string())) << "the folder chosen last";
}

TEST_F(WindowPictureExportTest, ATextWindowHasNoWholeWindowPictureOrBox) {
  CDoc* document = Open(WriteCircuit("rc.ckt"));
  ASSERT_TRUE(document);
  for (const int id : {kCopyBoxBitmap, kCopyWholeWindowWmf, kCopyWholeWindowFile, kCopyWholeWindowEmf})
    EXPECT_FALSE(Enabled(id)) << id;
  EXPECT_TRUE(Enabled(kCopyVisibleBitmap));
}

}  // namespace
}  // namespace qv::test_ui
