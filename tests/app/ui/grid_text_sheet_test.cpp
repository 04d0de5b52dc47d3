// The Grid Text sheet through the schematic window: a Text mode click places a stepped
// array of texts (and refuses impossible instance counts), a double click on a node name
// edits it, Apply writes at once and Cancel after it puts the text back as it was.
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include "editor/grid_text_edit.h"
#include "editor/ui/grid_text_sheet.h"
#include "editor/ui/schematic_area.h"
#include "editor/ui/schematic_view.h"
#include "platform/color_chooser.h"
#include "tests/app/ui/main_window_fixture.h"

namespace qv::test_ui {
namespace {

class GridTextSheetTest : public MainWindowTest {
 protected:
  // Runs `work` on the sheet once it is up (from the event loop: the sheet is modal).
  static void OnSheet(const std::function<void(CGridTextSheet&)>& work, bool& seen) {
    test::WhenModalShows([work, &seen](QWidget* dialog) {
      if (auto* sheet = dynamic_cast<CGridTextSheet*>(dialog)) {
        seen = true;
        work(*sheet);
      }
    });
  }
  static QPoint At(CCirView& view, GridPoint world) { return view.WorldToClient(world, view.ActivePane()); }
  static std::vector<std::tuple<std::string, int, int>> Texts(const CCirDoc& doc) {
    std::vector<std::tuple<std::string, int, int>> out;
    for (const GridTextRecord& t : doc.circuit.gridTexts) out.emplace_back(t.text, t.x, t.y);
    return out;
  }
};

TEST_F(GridTextSheetTest, ATextModeClickPlacesASteppedArray) {
  CCirView* view = OpenExampleSchematic();
  ASSERT_NE(view, nullptr);
  CCirDoc& doc = view->Doc();
  // Options > Mode > Text.
  view->ActivateFrame();
  window->OnIdle();
  QAction* textMode = nullptr;
  for (QAction* action : window->Frame()->findChildren<QAction*>())
    if (action->data().toInt() == cirview::kModeText && action->isCheckable()) textMode = action;
  ASSERT_NE(textMode, nullptr);
  ASSERT_TRUE(textMode->isEnabled());
  textMode->trigger();
  ASSERT_EQ(view->Mode(), cirview::kModeText);
  bool seen = false, refused = false;
  int boxes = 0;
  OnSheet(
      [&](CGridTextSheet& sheet) {
        auto* text = sheet.findChild<QPlainTextEdit*>("Text");
        text->setPlainText("N1\n");
        sheet.SetActivePage(sheet.PageCount() - 1);  // Stepping
        QApplication::processEvents();
        auto* countX = sheet.findChild<QLineEdit*>("InstancesX");
        countX->setText("0");
        {
          BoxAnswerer ok(kButtonOk);
          sheet.OKAllPages();
          boxes = ok.count;
          refused = sheet.isVisible();
        }
        countX->setText("3");
        sheet.OKAllPages();
      },
      seen);
  QTest::mouseClick(view->Area(), Qt::LeftButton, {}, At(*view, {30, 20}));
  ASSERT_TRUE(seen);
  EXPECT_TRUE(refused) << "no instances: the sheet stays open";
  EXPECT_EQ(boxes, 1);
  const auto texts = Texts(doc);
  ASSERT_EQ(texts.size(), 4u);  // the example's OUT and the three new ones
  EXPECT_EQ(texts[1], std::make_tuple(std::string("N1"), 30, 20));
  EXPECT_EQ(texts[2], std::make_tuple(std::string("N2"), 35, 20));
  EXPECT_EQ(texts[3], std::make_tuple(std::string("N3"), 40, 20));
  // Undo takes the three away at once.
  window->Command(cmd::kEditUndo);
  EXPECT_EQ(Texts(doc).size(), 1u);
}

TEST_F(GridTextSheetTest, ADoubleClickEditsANodeNameAndCancelAfterApplyRestoresIt) {
  CCirView* view = OpenExampleSchematic();
  ASSERT_NE(view, nullptr);
  CCirDoc& doc = view->Doc();
  GridTextRecord& out = doc.circuit.gridTexts.front();
  ASSERT_EQ(out.text, "OUT");
  const ObjectStyle style = out.style;
  bool seen = false;
  std::string shown;
  int fillAfterApply = -1;
  std::uint8_t styleAfterApply = 0;
  OnSheet(
      [&](CGridTextSheet& sheet) {
        shown = sheet.findChild<QPlainTextEdit*>("Text")->toPlainText().toStdString();
        sheet.SetActivePage(1);  // Patterns
        QApplication::processEvents();
        sheet.findChild<ColorChooser*>("Fill")->Swatch(12)->click();
        if (const QByteArray shots = qgetenv("QV_SCREENSHOT_DIR"); !shots.isEmpty())
          sheet.grab().save(QString::fromLocal8Bit(shots) + "/grid-text-sheet.png");
        sheet.SetActivePage(2);  // Orientation
        QApplication::processEvents();
        sheet.findChild<QRadioButton*>("UpsideDown")->click();
        sheet.ApplyAllPages();
        fillAfterApply = out.style.fillColour;
        styleAfterApply = out.font.style;
        sheet.CancelAllPages();
      },
      seen);
  // The text's middle: a little right of its grid point.
  QTest::mouseDClick(view->Area(), Qt::LeftButton, {}, At(*view, {16, 6}) + QPoint(6, 4));
  ASSERT_TRUE(seen);
  EXPECT_EQ(shown, "OUT");
  EXPECT_EQ(fillAfterApply, 12);
  EXPECT_EQ(styleAfterApply & 0x70, 0x40) << "Upside Down alone of the orientation bits";
  EXPECT_EQ(out.style.fillColour, style.fillColour) << "Cancel after Apply restores the text";
  EXPECT_EQ(out.font.style & 0x70, 0);
  EXPECT_EQ(out.text, "OUT");
}

}  // namespace
}  // namespace qv::test_ui
