// The tool buttons' images: every button of the main bars and of every window kind's
// bar shows a drawing of the program's own, legible at 16 and 32 pixels, greyed when
// disabled; the bars show images, not letters.
#include <QImage>
#include <QMdiSubWindow>
#include <QScreen>
#include <cstdlib>
#include <QPainter>
#include <QPixmap>

#include "app/ui/button_icons.h"
#include "platform/drawn_icons.h"
#include "tests/app/ui/main_window_fixture.h"

namespace qv::test_ui {
namespace {

// The share of the square that the drawing covers (alpha above a quarter).
double IconInkShare(const QImage& image) {
  int ink = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) ink += qAlpha(image.pixel(x, y)) > 64;
  return static_cast<double>(ink) / (image.width() * image.height());
}

std::vector<const ToolButtonRow*> RowsOnTheBars() {
  std::vector<const ToolButtonRow*> rows;
  for (const ToolButtonRow& row : ToolButtonTable())
    if ((row.mask & kButtonOnMainBars) && row.group != kGroupComponent) rows.push_back(&row);
  // Every window kind with a bar of its own: circuit, text, libraries, the plot windows.
  for (int kind : {1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 13})
    for (const ButtonEntry& entry : DefaultWindowBar(kind)->entries)
      if (entry.row >= 0) rows.push_back(&ToolButtonTable()[static_cast<std::size_t>(entry.row)]);
  return rows;
}

using ButtonIconsTest = MainWindowTest;

TEST_F(ButtonIconsTest, EveryButtonOfTheMainAndWindowBarsHasItsOwnDrawing) {
  for (const ToolButtonRow* row : RowsOnTheBars()) EXPECT_TRUE(HasOwnButtonDrawing(*row)) << row->name;
}

TEST_F(ButtonIconsTest, DrawingsAreLegibleAtBothSizesAndGreyWhenDisabled) {
  for (const ToolButtonRow* row : RowsOnTheBars()) {
    const QIcon icon = ToolButtonIcon(*row);
    for (int size : {16, 32}) {
      const QImage image = icon.pixmap(QSize(size, size)).toImage();
      ASSERT_EQ(image.size(), QSize(size, size)) << row->name;
      // Something is drawn, and not a filled square.
      const double share = IconInkShare(image);
      EXPECT_GT(share, 0.06) << row->name << " at " << size << " px";
      EXPECT_LT(share, 0.9) << row->name << " at " << size << " px";
    }
    const QImage disabled = icon.pixmap(QSize(16, 16), QIcon::Disabled).toImage();
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) {
        const QRgb p = disabled.pixel(x, y);
        if (qAlpha(p) == 0) continue;
        ASSERT_TRUE(qRed(p) == qGreen(p) && qGreen(p) == qBlue(p)) << row->name << " is grey when disabled";
      }
  }
}

// With QV_ICON_SHEET=FILE.png the drawings are also written as one sheet at 16 and 32
// pixels, enabled and disabled, for a person to look at.
TEST_F(ButtonIconsTest, IconSheetOnRequest) {
  const QString sheet = qEnvironmentVariable("QV_ICON_SHEET");
  if (sheet.isEmpty()) GTEST_SKIP() << "QV_ICON_SHEET not set";
  std::vector<const ToolButtonRow*> rows;
  for (const ToolButtonRow& row : ToolButtonTable())
    if (HasOwnButtonDrawing(row)) rows.push_back(&row);
  constexpr int kPerLine = 16, kCell = 96;
  const int lines = static_cast<int>(rows.size() + kPerLine - 1) / kPerLine;
  QImage image(kPerLine * kCell, lines * 48, QImage::Format_ARGB32);
  image.fill(QColor(0xf0, 0xf0, 0xf0));
  QPainter painter(&image);
  QFont font;
  font.setPixelSize(9);
  painter.setFont(font);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const int x = static_cast<int>(i % kPerLine) * kCell, y = static_cast<int>(i / kPerLine) * 48;
    const QIcon icon = ToolButtonIcon(*rows[i]);
    painter.drawPixmap(x + 4, y + 4, icon.pixmap(16, 16));
    painter.drawPixmap(x + 4, y + 24, icon.pixmap(QSize(16, 16), QIcon::Disabled));
    painter.drawPixmap(x + 26, y + 4, icon.pixmap(32, 32));
    painter.drawText(x + 60, y + 20, QString(rows[i]->name).left(8));
  }
  painter.end();
  EXPECT_TRUE(image.save(sheet));
}

TEST_F(ButtonIconsTest, TheBarsShowImagesNotLetters) {
  CDoc* text = Open(WriteCircuit("rc.ckt"));
  ASSERT_TRUE(text);
  auto* bar = TextViewOf(text)->findChild<QToolBar*>("WindowToolBar");
  ASSERT_TRUE(bar);
  EXPECT_EQ(bar->toolButtonStyle(), Qt::ToolButtonIconOnly);
  for (QAction* action : bar->actions()) {
    if (!action->isSeparator()) {
      EXPECT_FALSE(action->icon().isNull()) << action->objectName().toStdString();
    }
  }
  int mainButtons = 0;
  for (QToolBar* main : window->MainToolBars()) {
    for (QAction* action : main->actions()) {
      if (action->isSeparator() || action->objectName().startsWith("TCOMP")) continue;
      EXPECT_FALSE(action->icon().isNull()) << action->objectName().toStdString();
      ++mainButtons;
    }
  }
  EXPECT_GT(mainButtons, 0);
}

// The main window and every document window show the program's own icon on their title
// bars, not the toolkit's logo (no icon set leaves Qt's).
TEST_F(ButtonIconsTest, EveryWindowShowsTheProgramsOwnIcon) {
  const QIcon ours = DrawnIcon("quasivolt");
  ASSERT_FALSE(ours.isNull());
  const QImage ourImage = ours.pixmap(QSize(32, 32)).toImage().convertToFormat(QImage::Format_ARGB32);
  EXPECT_GT(IconInkShare(ourImage), 0.5) << "the tile fills most of the square";
  CDoc* circuit = Open(WriteCircuit("rc.ckt"));
  ASSERT_TRUE(circuit);
  auto* documentFrame = qobject_cast<QMdiSubWindow*>(DocumentWindowOf(*circuit).mainView->Frame());
  ASSERT_TRUE(documentFrame);
  for (QWidget* shown : std::vector<QWidget*>{window->Frame(), documentFrame}) {
    const QIcon icon = shown->windowIcon();
    ASSERT_FALSE(icon.isNull()) << shown->objectName().toStdString();
    const QImage image = icon.pixmap(QSize(32, 32)).toImage().convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(image, ourImage) << shown->objectName().toStdString();
  }
  if (const char* shots = std::getenv("QV_SCREENSHOT_DIR")) {
    // On X the screen's picture holds the window manager's title bar as well.
    QWidget* frame = window->Frame();
    documentFrame->repaint();
    const QPixmap picture = QGuiApplication::platformName() == "xcb"
                                ? frame->screen()->grabWindow(0, frame->frameGeometry().x(), frame->frameGeometry().y(),
                                                              frame->frameGeometry().width(), 200)
                                : frame->grab(QRect(0, 0, frame->width(), 200));
    picture.save(QString(shots) + "/program-icon-" + QGuiApplication::platformName() + ".png");
  }
}

}  // namespace
}  // namespace qv::test_ui
