// The analysis window's Properties sheet (F10) beyond its curve pages: the Tool Bar page of
// the window kind's bar (OK keeps the buttons and side, Cancel leaves them), and the
// Colors, Fonts, and Lines page's "Set Default" and "Default", which write and read the
// colours new analysis windows take.
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <algorithm>
#include <cstdlib>

#include "app/preferences.h"
#include "app/tool_buttons.h"
#include "plot/plot_window_hooks.h"
#include "plot/ui/plot_color_sample.h"
#include "plot/ui/plot_properties_sheet.h"
#include "tests/platform/dialog_controls.h"
#include "tests/plot/ui/plot_window_fixture.h"
#include "tests/plot/ui/property_sheet_pages.h"

namespace qv::test_plot {
namespace {

constexpr int kDefaultsGridLine = 1, kDefaultsFirstSwatch = 19800;
constexpr int kBarAllOff = 20105, kBarAllOn = 20104, kBarLeft = 20111;

class PlotSheetDefaultsTest : public PlotWindowTest {
 protected:
  void RunRc() {
    ASSERT_TRUE(OpenExample("rc_lowpass.ckt"));
    StartAndRun(cmd::kTransient);
    ASSERT_GE(Analysis()->PanelCount(), 1);
  }
  // F10 on the analysis window, the sheet worked by `action`.
  void WithPlotSheet(const std::function<void(CG2DPropSheet*)>& action) {
    bool shown = false;
    test::WhenModalShows([&](QWidget* dialog) {
      shown = true;
      auto* sheet = dynamic_cast<CG2DPropSheet*>(dialog);
      ASSERT_TRUE(sheet);
      action(sheet);
      if (sheet->isVisible()) sheet->CancelAllPages();
    });
    window->OnIdle();
    View()->setFocus();
    QTest::keyClick(View(), Qt::Key_F10);
    if (!shown) window->Command(kPropertiesCommand);
    ASSERT_TRUE(shown);
    QApplication::processEvents();
  }
  static void ChooseLineColour(QWidget* sheet, int line, int colour) {
    auto* list = FindControlAs<QListWidget>(sheet, 20201);
    ASSERT_TRUE(list);
    list->setCurrentRow(line);
    test::ClickControl(sheet, kDefaultsFirstSwatch + colour);
  }
};

int VisibleButtons(const WindowBarDefault& bar) {
  int n = 0;
  for (const ButtonEntry& e : bar.entries) n += e.command != 0 && e.visible;
  return n;
}

TEST_F(PlotSheetDefaultsTest, ToolBarPageKeepsTheAnalysisWindowsBarOnOkOnly) {
  RunRc();
  WindowBarDefault* bar = DefaultWindowBar(5);
  ASSERT_TRUE(bar);
  ASSERT_GT(VisibleButtons(*bar), 0);
  const WindowBarDefault opening = *bar;

  // Cancel after changes: the bar as it was.
  WithPlotSheet([&](CG2DPropSheet* sheet) {
    ASSERT_GT(sheet->PageCount(), 0);
    EXPECT_EQ(sheet->Page(sheet->PageCount() - 1)->Caption(), "Tool Bar");
    test::ShowSheetPage(sheet, "Tool Bar");
    test::ClickControl(sheet, kBarAllOff);
    test::ClickControl(sheet, kBarLeft);
    test::ClickControl(sheet, kIdCancel);
  });
  EXPECT_EQ(VisibleButtons(*bar), VisibleButtons(opening));
  EXPECT_EQ(bar->position, opening.position);

  // OK: every button hidden and the bar on the left, kept for new windows.
  WithPlotSheet([&](CG2DPropSheet* sheet) {
    test::ShowSheetPage(sheet, "Tool Bar");
    if (const char* folder = std::getenv("QV_SCREENSHOT_DIR"))
      sheet->grab().save(QString::fromLocal8Bit(folder) + "/plot-properties-tool-bar.png");
    // The last page's tab shown, and every other one with it.
    test::ExpectEveryTabInView(sheet);
    test::ClickControl(sheet, kBarAllOff);
    test::ClickControl(sheet, kBarLeft);
    test::ClickControl(sheet, kIdOk);
  });
  EXPECT_EQ(VisibleButtons(*bar), 0);
  EXPECT_EQ(bar->position, 0);

  // All On shows every button again.
  WithPlotSheet([&](CG2DPropSheet* sheet) {
    test::ShowSheetPage(sheet, "Tool Bar");
    test::ClickControl(sheet, kBarAllOn);
    test::ClickControl(sheet, kIdOk);
  });
  EXPECT_EQ(VisibleButtons(*bar), static_cast<int>(std::count_if(bar->entries.begin(), bar->entries.end(),
                                                                  [](const ButtonEntry& e) { return e.command != 0; })));
}

TEST_F(PlotSheetDefaultsTest, SetDefaultAndDefaultCarryColoursBetweenWindowAndDefaults) {
  RunRc();
  CG2DDoc& doc = *Analysis();
  const int gridBefore = doc.plotColors.gridColor;
  const int chosen = gridBefore == 13 ? 14 : 13;
  ASSERT_NE(Preferences().plot2D.grid.colour, chosen);

  // Set Default takes the page's grid colour (and the curve's style) into the defaults of
  // new analysis windows; Cancel of the sheet keeps the window as it was.
  WithPlotSheet([&](CG2DPropSheet* sheet) {
    CPropertyPage2* page = test::ShownSheetPage(sheet, "Colors, Fonts, and Lines");
    ASSERT_TRUE(page);
    ChooseLineColour(page, kDefaultsGridLine, chosen);
    ChooseLineColour(page, 12, 10);  // the curve
    test::ClickControl(page, kCommandSaveAsDefaults);
    test::ClickControl(sheet, kIdCancel);
  });
  EXPECT_EQ(Preferences().plot2D.grid.colour, chosen);
  EXPECT_EQ(Preferences().plot2D.waveforms[0].lineColor, 10);
  EXPECT_EQ(PlotDefaults().colors.gridColor, chosen) << "new windows take it";
  EXPECT_EQ(doc.plotColors.gridColor, gridBefore);

  // Default on a window whose grid is another colour brings the defaults' back, and OK
  // draws with it.
  WithPlotSheet([&](CG2DPropSheet* sheet) {
    CPropertyPage2* page = test::ShownSheetPage(sheet, "Colors, Fonts, and Lines");
    ASSERT_TRUE(page);
    ChooseLineColour(page, kDefaultsGridLine, 12);
    test::ClickControl(page, kCommandLoadDefaults);
    EXPECT_EQ(sheet->Data().working.window.colors.gridColor, chosen);
    EXPECT_EQ(sheet->Data().working.panels[0].style.lineColor, 10);
    test::ClickControl(sheet, kIdOk);
  });
  EXPECT_EQ(doc.plotColors.gridColor, chosen);
  View()->Redraw();
  const QImage picture = View()->Picture();
  EXPECT_GT(ColorPixelsNear(picture, QPoint(picture.width() / 2, picture.height() / 2), picture.height() / 2 - 2, 10), 20)
      << "the curve in the default curve colour";
}

// The page's sample plot writes its scale labels and the curve's name in the general text
// font: at 20 points each still reads whole inside the sample (the margins were fixed for
// a small font, so "100" and "-100" were cut at the left and the name at the bottom).
TEST_F(PlotSheetDefaultsTest, TheColorPagesSampleShowsItsLabelsWholeAtALargeFont) {
  RunRc();
  WithPlotSheet([&](CG2DPropSheet* sheet) {
    CPropertyPage2* page = test::ShownSheetPage(sheet, "Colors, Fonts, and Lines");
    ASSERT_TRUE(page);
    auto* list = FindControlAs<QListWidget>(page, 20201);
    ASSERT_TRUE(list);
    list->setCurrentRow(0);  // General Text
    auto* size = FindControlAs<QComboBox>(page, 1665);
    ASSERT_TRUE(size && size->isEnabled());
    size->setFocus();
    size->lineEdit()->selectAll();
    QTest::keyClicks(size->lineEdit(), "20");
    list->setCurrentRow(list->count() - 1);  // the curve: its name under the sample
    QApplication::processEvents();
    auto* sample = dynamic_cast<PlotColorSample*>(FindControl(page, 1006));
    ASSERT_TRUE(sample);
    const QFontMetrics metrics(sample->TextFont());
    EXPECT_GE(metrics.height(), 20) << "the font is large";
    const std::vector<PlotColorSample::Text> texts = sample->Texts();
    ASSERT_EQ(texts.size(), 3u);
    for (const PlotColorSample::Text& t : texts) {
      EXPECT_TRUE(sample->rect().contains(t.box)) << t.text.toStdString() << " leaves the sample";
      EXPECT_GE(t.box.width(), metrics.horizontalAdvance(t.text)) << t.text.toStdString();
      EXPECT_GE(t.box.height(), metrics.height()) << t.text.toStdString();
      EXPECT_FALSE(t.box.intersects(sample->Graph().adjusted(1, 1, -1, -1))) << t.text.toStdString() << " over the graph";
    }
    if (const char* folder = std::getenv("QV_SCREENSHOT_DIR"))
      sheet->grab().save(QString(folder) + "/plot-properties-colors-large-font.png");
  });
}

}  // namespace
}  // namespace qv::test_plot
