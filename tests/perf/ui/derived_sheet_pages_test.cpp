// The 3D and Monte Carlo histogram windows' Properties sheets through the program: the
// sheet is opened by the Properties command over the window, the pages are used as the
// user does, and the window's drawing and record follow (Apply at once, Cancel back).
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QTabWidget>

#include "core/number_eval.h"
#include "perf/ui/derived_color_page.h"
#include "perf/ui/derived_documents.h"
#include "perf/ui/derived_plot_view.h"
#include "perf/ui/histogram_properties_sheet.h"
#include "perf/ui/histogram_view.h"
#include "perf/ui/surface_properties_sheet.h"
#include "perf/ui/surface_view.h"
#include "platform/font_conversions.h"
#include "plot/ui/goto_performance_dialog.h"
#include "plot/ui/performance_diagram_view.h"
#include "plot/ui/plot_commands.h"
#include "sweep/run_range.h"
#include "tests/platform/dialog_controls.h"
#include "tests/plot/ui/plot_window_fixture.h"
#include "tests/plot/ui/property_sheet_pages.h"

namespace qv::test_plot {
namespace {

constexpr int kSheetPropertiesCommand = 15678;

constexpr const char* kSheetTwoWayDivider =
    "Divider stepped two ways\r\n"
    "V1 IN 0 DC 10\r\n"
    "R1 IN OUT 1k\r\n"
    "R2 OUT 0 1k\r\n"
    ".DC V1 0 10 5\r\n"
    ".STEP R1 LIST 1k 2k 3k 5k\r\n"
    ".STEP R2 LIST 1k 2k 3k 5k\r\n"
    ".PRINT DC V(OUT)\r\n"
    ".END\r\n";

constexpr const char* kSheetMonteCarloDivider =
    "Divider with 5% resistors\r\n"
    "V1 IN 0 DC 10\r\n"
    "R1 IN OUT RTOL 1k\r\n"
    "R2 OUT 0 RTOL 1k\r\n"
    ".MODEL RTOL RES(R=1 DEV=5%)\r\n"
    ".DC V1 0 10 5\r\n"
    ".MC 50 GAUSS SEED=3\r\n"
    ".PRINT DC V(OUT)\r\n"
    ".END\r\n";

QColor SheetColor(int index) { return ColorTable::Get().Color(index); }

// Selects the line of the "Objects" list and clicks the colour's swatch.
void ChooseSheetColor(QWidget* sheet, int listId, const char* line, int colour) {
  auto* list = FindControlAs<QListWidget>(sheet, listId);
  ASSERT_TRUE(list);
  const auto items = list->findItems(line, Qt::MatchExactly);
  ASSERT_EQ(items.size(), 1) << line;
  list->setCurrentItem(items.front());
  test::ClickControl(sheet, kDerivedFirstColorButton + colour);
}

std::vector<std::string> SheetCaptions(CPropertySheet2* sheet) {
  std::vector<std::string> out;
  for (int i = 0; i < sheet->PageCount(); ++i) out.push_back(sheet->Page(i)->Caption());
  return out;
}

class DerivedSheetPagesTest : public PlotWindowTest {
 protected:
  // Adds the window of the command; its new sheet gets the expression and OK.
  template <class Doc>
  Doc* AddSheetWindow(int command, int windowKind, const char* expression) {
    test::WhenModalShows([expression](QWidget* dialog) {
      test::TypeIntoControl(dialog, 20556, expression);
      test::ClickControl(dialog, kIdOk);
    });
    window->OnIdle();
    window->Command(command);
    QApplication::processEvents();
    const auto windows = DerivedWindowsOfKind(windowKind);
    return windows.empty() ? nullptr : dynamic_cast<Doc*>(windows.back());
  }
  // The Properties command over the top window, with `use` run on its sheet.
  void WithPropertiesSheet(const std::function<void(CPropertySheet2*)>& use) {
    bool shown = false;
    test::WhenModalShows([&](QWidget* dialog) {
      shown = true;
      auto* sheet = dynamic_cast<CPropertySheet2*>(dialog);
      ASSERT_TRUE(sheet);
      EXPECT_EQ(sheet->windowTitle(), "Properties");
      use(sheet);
      if (sheet->isVisible()) sheet->CancelAllPages();
    });
    window->OnIdle();
    window->Command(kSheetPropertiesCommand);
    EXPECT_TRUE(shown);
    QApplication::processEvents();
  }
};

TEST_F(DerivedSheetPagesTest, ThreeDSheetPagesChangeTheSurfaceAndCancelPutsItBack) {
  ASSERT_TRUE(OpenText("divider2.ckt", kSheetTwoWayDivider));
  window->Command(cmd::kDc);
  ASSERT_TRUE(View());
  window->Command(cmd::kRun);
  ASSERT_EQ(Analysis()->BranchCount(), 16);
  auto* doc = AddSheetWindow<Surface3DDoc>(14600, kWindowGraph3D, "High_Y(V(OUT),1)");
  ASSERT_TRUE(doc);
  auto* view = dynamic_cast<SurfaceView*>(DocumentWindowOf(*doc).mainView);
  ASSERT_TRUE(view);
  const QImage before = view->Picture();
  ASSERT_EQ(before.pixelColor(2, before.height() - 3), SheetColor(15));
  const int textBefore = doc->record.settings.textFont.colour;
  ASSERT_NE(textBefore, 10);

  // Color: the window background and the text colour; Apply redraws at once.
  WithPropertiesSheet([&](CPropertySheet2* sheet) {
    EXPECT_EQ(SheetCaptions(sheet),
              (std::vector<std::string>{"Plot", "Options", "Scales and Formats", "Color", "Font", "Tool Bar"}));
    test::ShowSheetPage(sheet, "Color");
    ChooseSheetColor(sheet, kDerivedColorObjects, "Window Background Color", 14);
    ChooseSheetColor(sheet, kDerivedColorObjects, "Text Color", 10);
    test::ClickControl(sheet, kIdApply);
    EXPECT_EQ(doc->record.settings.windowBackground, 14);
    const QImage applied = view->Picture();
    EXPECT_EQ(applied.pixelColor(2, applied.height() - 3), SheetColor(14));
    EXPECT_GT(TextPixelsNear(applied, QPoint(applied.width() / 2, 8), 8, 10), 0) << "the title in the text colour";
    // Cancel after Apply: the colours the page found, and the drawing with them.
    test::ClickControl(sheet, kIdCancel);
  });
  EXPECT_EQ(doc->record.settings.windowBackground, 15);
  EXPECT_EQ(doc->record.settings.textFont.colour, textBefore);
  EXPECT_EQ(view->Picture(), before);

  // Options: patch counts that are not positive become 2; "Clear" patches turn the
  // isolines on; a title of the user's own.
  doc->record.isolines = 0;
  WithPropertiesSheet([&](CPropertySheet2* sheet) {
    test::ShowSheetPage(sheet, "Options");
    test::TypeIntoControl(sheet, kSurfacePatchesX, "0");
    test::TypeIntoControl(sheet, kSurfacePatchesZ, "-5");
    auto* isolines = FindControlAs<QCheckBox>(sheet, kSurfaceIsolines);
    ASSERT_TRUE(isolines);
    EXPECT_FALSE(isolines->isChecked());
    test::ClickControl(sheet, kSurfaceAutoTitle);
    test::TypeIntoControl(sheet, kSurfaceTitle, "Divider output");
    test::ShowSheetPage(sheet, "Color");
    test::ClickControl(sheet, kSurfacePatchClear);
    EXPECT_TRUE(isolines->isChecked());
    test::ClickControl(sheet, kIdOk);
  });
  EXPECT_EQ(doc->record.patchesX, 2);
  EXPECT_EQ(doc->record.patchesZ, 2);
  EXPECT_EQ(doc->grid.patchesX, 2);
  EXPECT_EQ(doc->record.colorScheme, 0);
  EXPECT_EQ(doc->record.isolines, 1);
  EXPECT_EQ(doc->Title(), "Divider output");
  // The corners of a 2 x 2 surface are still the runs' results.
  EXPECT_NEAR(doc->grid.Y(0, 0), 5.0, 1e-9);
  EXPECT_NEAR(doc->grid.Y(2, 2), 5.0, 1e-9);
  EXPECT_NEAR(doc->grid.Y(2, 0), 10.0 * 5 / 6, 1e-9);

  // Scales and Formats: the X scale format in the number format dialog, described beside
  // its button; the slope unit.
  WithPropertiesSheet([&](CPropertySheet2* sheet) {
    test::ShowSheetPage(sheet, "Scales and Formats");
    test::WhenModalShows([](QWidget* dialog) {
      test::ClickControl(dialog, 5801);  // Scientific
      test::TypeIntoControl(dialog, 5805, "5");
      test::ClickControl(dialog, kIdOk);
    });
    test::ClickControl(sheet, kSurfaceFirstFormatButton);
    auto* description = FindControlAs<QLabel>(sheet, 19787);
    ASSERT_TRUE(description);
    EXPECT_EQ(description->text().toStdString(), "5 Digit Scientific");
    auto* slope = FindControlAs<QComboBox>(sheet, kSurfaceSlopeCombo);
    ASSERT_TRUE(slope);
    slope->setCurrentIndex(2);
    emit slope->activated(2);
    test::ClickControl(sheet, kIdOk);
  });
  EXPECT_EQ(doc->record.scaleFormats[0].Describe(), "5 Digit Scientific");
  EXPECT_EQ(doc->record.slopeCalculation, 2);
}

TEST_F(DerivedSheetPagesTest, HistogramSheetSetsColoursFormatAndTitle) {
  ASSERT_TRUE(OpenText("divider_mc.ckt", kSheetMonteCarloDivider));
  window->Command(cmd::kDc);
  ASSERT_TRUE(View());
  window->Command(cmd::kRun);
  ASSERT_EQ(Analysis()->BranchCount(), 50);
  auto* doc = AddSheetWindow<HistogramDoc>(17154, kWindowHistogram, "High_Y(V(OUT),1)");
  ASSERT_TRUE(doc);
  ASSERT_EQ(doc->values.size(), 50u);
  auto* view = dynamic_cast<HistogramView*>(DocumentWindowOf(*doc).mainView);
  ASSERT_TRUE(view);
  const QImage before = view->Picture();
  const std::string lowBefore = doc->record.rangeLow;
  ASSERT_EQ(before.pixelColor(3, 3), SheetColor(15));

  // Graph background and a value format applied, then cancelled: all as it was.
  WithPropertiesSheet([&](CPropertySheet2* sheet) {
    EXPECT_EQ(SheetCaptions(sheet), (std::vector<std::string>{"Plot", "Font", "Color", "Tool Bar"}));
    test::ShowSheetPage(sheet, "Font");
    QWidget* size = FindControl(sheet, 1003);
    ASSERT_TRUE(size);
    EXPECT_FALSE(size->isEnabled()) << "the histogram sizes its font to the window";
    test::ShowSheetPage(sheet, "Color");
    ChooseSheetColor(sheet, kHistogramColorObjects, "Graph Background Color", 14);
    test::ShowSheetPage(sheet, "Plot");
    test::WhenModalShows([](QWidget* dialog) {
      test::ClickControl(dialog, 5801);  // Scientific
      test::TypeIntoControl(dialog, 5805, "3");
      test::ClickControl(dialog, kIdOk);
    });
    test::ClickControl(sheet, kHistogramFormatButton);
    EXPECT_EQ(FindControlAs<QLabel>(sheet, kHistogramFormatText)->text().toStdString(), "3 Digit Scientific");
    test::ClickControl(sheet, kIdApply);
    EXPECT_EQ(view->Picture().pixelColor(3, 3), SheetColor(14));
    EXPECT_NE(doc->record.rangeLow, lowBefore);
    EXPECT_NE(view->valueList->item(0)->text().toStdString().find('E'), std::string::npos);
    test::ClickControl(sheet, kIdCancel);
  });
  EXPECT_EQ(doc->record.backgroundColor, 15);
  EXPECT_EQ(doc->record.rangeLow, lowBefore);
  EXPECT_EQ(view->Picture(), before);

  // OK keeps a title of the user's own, the format and the colours.
  WithPropertiesSheet([&](CPropertySheet2* sheet) {
    test::ClickControl(sheet, kHistogramAutoTitle);
    test::TypeIntoControl(sheet, kHistogramTitle, "Spread of V(OUT)");
    test::ShowSheetPage(sheet, "Color");
    ChooseSheetColor(sheet, kHistogramColorObjects, "Bar Top/Side Color", 10);
    test::ClickControl(sheet, kIdOk);
  });
  EXPECT_EQ(doc->Title(), "Spread of V(OUT)");
  EXPECT_EQ(doc->record.shadowColor, 10);
  EXPECT_GT(ColorPixelsNear(view->Picture(), QPoint(view->Picture().width() / 2, view->Picture().height() / 2),
                            view->Picture().height() / 2 - 1, 10),
            0);
  // The statistics are those of the values whatever the sheet did.
  double mean = 0;
  for (double v : doc->values) mean += v / 50.0;
  EXPECT_NEAR(doc->statistics.mean, mean, 1e-12);
}

constexpr const char* kSheetDividerWithTemperatures =
    "Divider stepped two ways at two temperatures\r\n"
    "V1 IN 0 DC 10\r\n"
    "R1 IN OUT 1k\r\n"
    "R2 OUT 0 1k\r\n"
    ".DC V1 0 10 5\r\n"
    ".STEP R1 LIST 1k 2k 3k 5k\r\n"
    ".STEP R2 LIST 1k 2k 4k\r\n"
    ".TEMP 27 50\r\n"
    ".PRINT DC V(OUT)\r\n"
    ".END\r\n";

// Chooses an item of a held-value combo as the user does.
void ChooseHeldValue(QWidget* sheet, int id, const char* text) {
  auto* combo = FindControlAs<QComboBox>(sheet, id);
  ASSERT_TRUE(combo) << id;
  const int index = combo->findText(text);
  ASSERT_GE(index, 0) << text;
  combo->setCurrentIndex(index);
  emit combo->activated(index);
}

// "All" of R2 draws one curve of the divider's output against R1 per value of R2; only one
// variable can be "All" at a time, and an added curve follows it.
TEST_F(DerivedSheetPagesTest, PerformanceAllChoiceDrawsACurvePerValueAndStaysAlone) {
  ASSERT_TRUE(OpenText("divider_t.ckt", kSheetDividerWithTemperatures));
  window->Command(cmd::kDc);
  ASSERT_TRUE(View());
  window->Command(cmd::kRun);
  ASSERT_EQ(Analysis()->BranchCount(), 24);
  bool shown = false;
  test::WhenModalShows([&](QWidget* dialog) {
    shown = true;
    test::TypeIntoControl(dialog, 20556, "High_Y(V(OUT),1)");
    auto* x = FindControlAs<QComboBox>(dialog, 20543);
    ASSERT_TRUE(x);
    x->setCurrentIndex(x->findText("R1"));
    // R1 runs along X: its held value is not offered.
    EXPECT_FALSE(FindControl(dialog, 20522)->isVisibleTo(dialog));
    auto* temperature = FindControlAs<QComboBox>(dialog, 20501);
    auto* r2 = FindControlAs<QComboBox>(dialog, 20523);
    ASSERT_TRUE(temperature && r2);
    EXPECT_EQ(r2->count(), 4);  // All, 1000, 2000, 4000
    EXPECT_EQ(r2->itemText(3).toStdString(), "4000");
    ChooseHeldValue(dialog, 20501, "All");
    ChooseHeldValue(dialog, 20523, "All");
    EXPECT_EQ(temperature->currentText().toStdString(), "27");
    test::ClickControl(dialog, 15726);  // Add: the new curve follows the "All"
    test::ClickControl(dialog, kIdOk);
  });
  window->OnIdle();
  window->Command(14570);
  ASSERT_TRUE(shown);
  const auto windows = DerivedWindowsOfKind(kWindowPerformance);
  ASSERT_EQ(windows.size(), 1u);
  auto* doc = dynamic_cast<PerformanceDoc*>(windows.front());
  ASSERT_TRUE(doc);
  ASSERT_EQ(doc->record.curves.size(), 2u);
  for (const DerivedCurve& c : doc->record.curves) {
    EXPECT_EQ(c.spec.cases.steppingCases[1], kAllChoice);
    EXPECT_EQ(c.spec.cases.temperatureCase, 0);
  }
  // One family per R2 value, each the divider's output against R1 at 10 V in.
  const CG2DDoc& plot = doc->plot.Store().Doc();
  ASSERT_EQ(plot.BranchCount(), 3);
  const double r2[3] = {1e3, 2e3, 4e3}, r1[4] = {1e3, 2e3, 3e3, 5e3};
  const PlotPanel& panel = plot.Panel(0);
  ASSERT_EQ(panel.lastPoint + 1, 12);
  for (int b = 0; b < 3; ++b)
    for (int i = 0; i < 4; ++i) {
      const int point = 4 * b + i;
      EXPECT_NEAR(plot.PointValue(panel.xColumn, point), r1[i], 1e-9);
      EXPECT_NEAR(plot.PointValue(panel.yColumn, point), 10.0 * r2[b] / (r1[i] + r2[b]), 1e-9) << b << " " << i;
    }
}

constexpr const char* kSheetSteppedDivider =
    "Divider stepped in R1\r\n"
    "V1 IN 0 DC 10\r\n"
    "R1 IN OUT 1k\r\n"
    "R2 OUT 0 1k\r\n"
    ".DC V1 0 10 5\r\n"
    ".STEP R1 LIST 1k 2k 3k 4k\r\n"
    ".PRINT DC V(OUT)\r\n"
    ".END\r\n";

constexpr int kPlotColorObjects = 20201, kPlotFirstCurveLine = 12;

// Selects a line of the Colors, Fonts, and Lines page's list and clicks a swatch.
void ChoosePlotLineColor(QWidget* sheet, int line, int colour) {
  auto* list = FindControlAs<QListWidget>(sheet, kPlotColorObjects);
  ASSERT_TRUE(list);
  list->setCurrentRow(line);
  test::ClickControl(sheet, kDerivedFirstColorButton + colour);
}

// The performance window's Scales and Formats and Colors pages: a fixed Y range and the
// curve's and the graph's colours reach the drawing and the window's record; curves added
// and deleted on the Plot page keep their own styles; Cancel after Apply undoes it all.
TEST_F(DerivedSheetPagesTest, PerformanceSheetScalesAndColorsReachTheDrawing) {
  ASSERT_TRUE(OpenText("divider_r1.ckt", kSheetSteppedDivider));
  window->Command(cmd::kDc);
  ASSERT_TRUE(View());
  window->Command(cmd::kRun);
  ASSERT_EQ(Analysis()->BranchCount(), 4);
  auto* doc = AddSheetWindow<PerformanceDoc>(14570, kWindowPerformance, "High_Y(V(OUT),1)");
  ASSERT_TRUE(doc);
  auto* view = dynamic_cast<DerivedPlotView*>(DocumentWindowOf(*doc).mainView);
  ASSERT_TRUE(view);
  ASSERT_NE(doc->record.curves[0].style.lineColor, 10);

  WithPropertiesSheet([&](CPropertySheet2* sheet) {
    EXPECT_EQ(SheetCaptions(sheet),
              (std::vector<std::string>{"Plot", "Scales and Formats", "Colors, Fonts, and Lines", "Tool Bar"}));
    test::ShowSheetPage(sheet, "Scales and Formats");
    test::EnterIntoControl(sheet, 20213, "0");
    test::EnterIntoControl(sheet, 20215, "20");
    test::ShowSheetPage(sheet, "Colors, Fonts, and Lines");
    ChoosePlotLineColor(sheet, 2, 14);  // Graph Background
    ChoosePlotLineColor(sheet, kPlotFirstCurveLine, 10);
    test::ClickControl(sheet, kIdOk);
  });
  const DerivedCurve& c = doc->record.curves[0];
  EXPECT_EQ(c.autoScale[1], 0);
  EXPECT_EQ(c.rangeMin[1], 0);
  EXPECT_EQ(c.rangeMax[1], 20);
  EXPECT_EQ(c.autoScale[0], 1) << "X keeps its automatic range";
  EXPECT_EQ(c.style.lineColor, 10);
  EXPECT_EQ(doc->record.settings.plotColors.backgroundColor, 14);
  const PlotPanel& panel = doc->plot.Store().Doc().Panel(0);
  EXPECT_EQ(panel.low[1], 0);
  EXPECT_EQ(panel.high[1], 20);
  // The points are the divider's output whatever the scales: 10 k / (R1 + 1k) at 10 V in.
  for (int i = 0; i <= panel.lastPoint; ++i) {
    const double r1 = doc->plot.Store().Doc().PointValue(panel.xColumn, i);
    EXPECT_NEAR(doc->plot.Store().Doc().PointValue(panel.yColumn, i), 10e3 / (r1 + 1e3), 1e-9);
  }
  const QImage picture = view->Picture();
  if (const char* folder = std::getenv("QV_SCREENSHOT_DIR"))
    picture.save(QString::fromStdString((fs::path(folder) / "performance-colors.png").string()));
  EXPECT_GT(ColorPixelsNear(picture, QPoint(picture.width() / 2, picture.height() / 2), 30, 14), 500);
  EXPECT_GT(ColorPixelsNear(picture, QPoint(picture.width() / 2, picture.height() / 2), picture.height() / 2 - 2, 10), 20);

  // Two curves added, the third coloured 9, the middle one deleted: the first keeps 10,
  // the last keeps 9. Then Cancel after Apply: one curve again.
  WithPropertiesSheet([&](CPropertySheet2* sheet) {
    test::ClickControl(sheet, 15726);
    test::ClickControl(sheet, 15726);
    test::ShowSheetPage(sheet, "Colors, Fonts, and Lines");
    ChoosePlotLineColor(sheet, kPlotFirstCurveLine + 2, 9);
    test::ShowSheetPage(sheet, "Plot");
    FindControlAs<QListWidget>(sheet, 20202)->setCurrentRow(1);
    test::ClickControl(sheet, 15727);
    test::ClickControl(sheet, kIdApply);
    ASSERT_EQ(doc->record.curves.size(), 2u);
    EXPECT_EQ(doc->record.curves[0].style.lineColor, 10);
    EXPECT_EQ(doc->record.curves[1].style.lineColor, 9);
    EXPECT_EQ(doc->plot.Store().Doc().PanelCount(), 2);
    test::ClickControl(sheet, kIdCancel);
  });
  ASSERT_EQ(doc->record.curves.size(), 1u);
  EXPECT_EQ(doc->record.curves[0].style.lineColor, 10);
  EXPECT_EQ(doc->plot.Store().Doc().PanelCount(), 1);
}

// The pixels of a picture's band that differ from the band's first pixel.
int SheetInkIn(const QImage& picture, int top, int bottom) {
  const QRgb background = picture.pixel(0, top);
  int n = 0;
  for (int y = std::max(top, 0); y < std::min(bottom, picture.height()); ++y)
    for (int x = 0; x < picture.width(); ++x) n += picture.pixel(x, y) != background;
  return n;
}

// Cursor mode in a 3D window: the cursors sit on grid points whose values are the runs'
// results, a click on the surface moves the left cursor there and a right click the right
// one, the arrows step them, and the read-out table shows their values, difference and
// slope.
TEST_F(DerivedSheetPagesTest, ThreeDCursorsReadTheRunsResults) {
  ASSERT_TRUE(OpenText("divider3.ckt", kSheetTwoWayDivider));
  window->Command(cmd::kDc);
  ASSERT_TRUE(View());
  window->Command(cmd::kRun);
  auto* doc = AddSheetWindow<Surface3DDoc>(14600, kWindowGraph3D, "High_Y(V(OUT),1)");
  ASSERT_TRUE(doc);
  auto* view = dynamic_cast<SurfaceView*>(DocumentWindowOf(*doc).mainView);
  ASSERT_TRUE(view);
  const SurfaceGrid& g = doc->grid;
  ASSERT_EQ(g.patchesX, 40);
  const QImage plain = view->Picture();
  view->setFocus();
  QTest::keyClick(view, Qt::Key_F8);  // Cursor mode
  ASSERT_TRUE(view->CursorMode());
  // The cursors start at the two X ends of the first row: R1 1k and 5k with R2 1k.
  double left[3], right[3];
  ASSERT_TRUE(SurfaceCursorValues(g, doc->cursors[0], left));
  ASSERT_TRUE(SurfaceCursorValues(g, doc->cursors[1], right));
  EXPECT_NEAR(left[0], 1e3, 1e-9);
  EXPECT_NEAR(left[1], 5.0, 1e-9);
  EXPECT_NEAR(right[0], 5e3, 1e-9);
  EXPECT_NEAR(right[1], 10.0 / 6, 1e-9);
  std::vector<SurfaceCursorRow> table = SurfaceCursorTable(g, doc->record, doc->cursors);
  ASSERT_EQ(table.size(), 3u);
  EXPECT_EQ(table[0].title, "High_Y(V(OUT),1)");
  // Three digits of the value format: within half a percent.
  auto number = [](const std::string& text) { return EvaluateNumberTextOrZero(text.c_str()); };
  EXPECT_NEAR(number(table[0].left), 5.0, 5e-3 * 5.0) << table[0].left;
  EXPECT_NEAR(number(table[0].delta), 10.0 / 6 - 5.0, 5e-3 * 3.34) << table[0].delta;
  EXPECT_NEAR(number(table[0].slope), (10.0 / 6 - 5.0) / 4e3, 5e-3 * 8.4e-4) << table[0].slope;
  EXPECT_NEAR(number(table[1].delta), 4e3, 5e-3 * 4e3) << table[1].delta;
  // The table is drawn under the box.
  const QImage withTable = view->Picture();
  const int h = QFontMetrics(CreateFontFromSpec(doc->record.settings.textFont)).height();
  EXPECT_GT(SheetInkIn(withTable, withTable.height() - 5 * h, withTable.height()),
            SheetInkIn(plain, plain.height() - 5 * h, plain.height()) + 200);

  // A click near the grid point R1 = 2k (column 10), R2 = 3k (row 20) puts the left cursor
  // there: V(OUT) = 10 x 3k / 5k.
  QImage scratch(view->size(), QImage::Format_RGB32);
  QPainter painter(&scratch);
  SurfaceProjection projection;
  DrawSurface(painter, scratch.rect(), g, doc->record, doc->Title(), doc->cursors, &projection);
  painter.end();
  const ScreenPoint at = projection.Project(g.x[10], g.Y(20, 10), g.z[20]);
  const ScreenPoint across = projection.Project(g.x[11], g.Y(21, 11), g.z[21]);
  const QPoint click(at.x + (across.x - at.x) / 5, at.y + (across.y - at.y) / 5);
  QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, click);
  EXPECT_EQ(doc->cursors[0].row, 20);
  EXPECT_EQ(doc->cursors[0].column, 10);
  ASSERT_TRUE(SurfaceCursorValues(g, doc->cursors[0], left));
  EXPECT_NEAR(left[1], 6.0, 1e-9);
  QTest::mouseClick(view, Qt::RightButton, Qt::NoModifier, click);
  EXPECT_EQ(doc->cursors[1].row, 20);
  // A click beside the box moves nothing.
  EXPECT_FALSE(view->PlaceCursorAt(0, QPoint(2, 2)));
  EXPECT_EQ(doc->cursors[0].column, 10);
  // Arrows: Right steps the left cursor one column (R1 + 100 ohms), Shift+Up the right
  // one a row (R2 + 100 ohms).
  view->setFocus();
  QTest::keyClick(view, Qt::Key_Right);
  QTest::keyClick(view, Qt::Key_Up, Qt::ShiftModifier);
  EXPECT_EQ(doc->cursors[0].column, 11);
  EXPECT_EQ(doc->cursors[1].row, 21);
  ASSERT_TRUE(SurfaceCursorValues(g, doc->cursors[1], right));
  EXPECT_NEAR(right[2], 3.1e3, 1e-9);
  if (const char* folder = std::getenv("QV_SCREENSHOT_DIR"))
    view->Picture().save(QString::fromStdString((fs::path(folder) / "graph3d-cursors.png").string()));
  // Select mode (Ctrl+E) leaves Cursor mode; the arrows turn the view again.
  QTest::keyClick(view, Qt::Key_E, Qt::ControlModifier);
  EXPECT_FALSE(view->CursorMode());
  const double yRot = doc->record.yRot;
  QTest::keyClick(view, Qt::Key_Right);
  EXPECT_NE(doc->record.yRot, yRot);
}

// "Get" in the performance sheet: the function sheet draws what the chosen function
// measures on its sample curve, and the drawing follows the function chosen.
TEST_F(DerivedSheetPagesTest, PerformanceFunctionSheetDrawsTheChosenFunction) {
  ASSERT_TRUE(OpenText("divider_get.ckt", kSheetSteppedDivider));
  window->Command(cmd::kDc);
  ASSERT_TRUE(View());
  window->Command(cmd::kRun);
  bool drawn = false;
  test::WhenModalShows([&drawn](QWidget* dialog) {
    test::WhenModalShows([&drawn](QWidget* sheet) {
      EXPECT_EQ(sheet->windowTitle(), "Get Performance Function");
      auto* diagram = FindControlAs<PerformanceDiagramView>(sheet, kControlPerformanceDiagram);
      auto* function = FindControlAs<QComboBox>(sheet, kControlPerformanceFunction);
      ASSERT_TRUE(diagram && function);
      // The sheet's drawing is the chosen function's own (a drawing of that function
      // alone, the same size, has the same pixels).
      const auto drawingOf = [&](int index) {
        PerformanceDiagramView alone(diagram->parentWidget());  // the sheet's font and colours
        alone.setFont(diagram->font());
        alone.resize(diagram->size());
        alone.SetFunction(index);
        return alone.grab().toImage().convertToFormat(diagram->grab().toImage().format());
      };
      const int riseIndex = function->findText("Rise_Time"), peakIndex = function->findText("Peak_X");
      EXPECT_EQ(MakePerformanceDiagram(riseIndex).help, "Finds DX from Y=LOW to Y=HIGH");
      EXPECT_EQ(MakePerformanceDiagram(peakIndex).help, "Finds X at the N'th local Y peak");
      function->setCurrentIndex(riseIndex);
      const QImage rise = diagram->grab().toImage();
      EXPECT_EQ(rise, drawingOf(riseIndex));
      function->setCurrentIndex(peakIndex);
      const QImage peaks = diagram->grab().toImage();
      EXPECT_EQ(peaks, drawingOf(peakIndex));
      EXPECT_NE(rise, peaks);
      // The first peak's marker is drawn on the curve's highest point.
      const QPoint top = diagram->PointOf(9);
      EXPECT_GT(ColorPixelsNear(peaks, top, 4, 0), 0);
      if (const char* folder = std::getenv("QV_SCREENSHOT_DIR"))
        sheet->grab().save(QString::fromStdString((fs::path(folder) / "performance-function-diagram.png").string()));
      drawn = true;
      test::ClickControl(sheet, kIdOk);
    });
    test::ClickControl(dialog, 20555);
    test::ClickControl(dialog, kIdOk);
  });
  window->OnIdle();
  window->Command(14570);
  EXPECT_TRUE(drawn);
  const auto windows = DerivedWindowsOfKind(kWindowPerformance);
  ASSERT_EQ(windows.size(), 1u);
  EXPECT_EQ(dynamic_cast<PerformanceDoc*>(windows.front())->record.curves[0].spec.expression.rfind("Peak_X(V(OUT)", 0), 0u);
}

constexpr const char* kSheetSquareWave =
    "Square wave\r\n"
    "V1 OUT 0 PULSE(-1 1 0 1n 1n 0.5m 1m)\r\n"
    "R1 OUT 0 1k\r\n"
    ".TRAN 1u 1m 0 1u\r\n"
    ".PLOT TRAN V(OUT)\r\n"
    ".END\r\n";

// The performance and FFT windows' Plot pages hold the window's title with its "Auto" box
// and each curve's "Show" and "Plot Group": a title of the user's own reaches the window,
// a hidden curve is not drawn, a plot group is kept, and Cancel leaves the title alone.
TEST_F(DerivedSheetPagesTest, PerformanceAndFftPlotPagesSetTitleShowAndPlotGroup) {
  ASSERT_TRUE(OpenText("divider_r1.ckt", kSheetSteppedDivider));
  window->Command(cmd::kDc);
  ASSERT_TRUE(View());
  window->Command(cmd::kRun);
  auto* performance = AddSheetWindow<PerformanceDoc>(14570, kWindowPerformance, "High_Y(V(OUT),1)");
  ASSERT_TRUE(performance);
  const std::string automatic = performance->Title();
  EXPECT_EQ(automatic.rfind("Performance: High_Y(V(OUT),1)", 0), 0u) << automatic;
  WithPropertiesSheet([&](CPropertySheet2* sheet) {
    auto* title = FindControlAs<QLineEdit>(sheet, 20300);
    auto* autoBox = FindControlAs<QCheckBox>(sheet, 20301);
    ASSERT_TRUE(title && autoBox);
    EXPECT_TRUE(autoBox->isChecked());
    EXPECT_TRUE(title->isReadOnly());
    EXPECT_EQ(title->text().toStdString(), automatic);
    test::ClickControl(sheet, 20301);
    EXPECT_FALSE(title->isReadOnly());
    test::TypeIntoControl(sheet, 20300, "Output high against R1");
    test::ClickControl(sheet, kIdCancel);
  });
  EXPECT_EQ(performance->Title(), automatic) << "Cancel keeps the automatic title";
  WithPropertiesSheet([&](CPropertySheet2* sheet) {
    test::ClickControl(sheet, 20301);
    test::TypeIntoControl(sheet, 20300, "Output high against R1");
    test::ClickControl(sheet, kIdOk);
  });
  EXPECT_EQ(performance->Title(), "Output high against R1");
  window->Command(cmd::kExitAnalysis);

  ASSERT_TRUE(OpenText("square.ckt", kSheetSquareWave));
  window->Command(cmd::kTransient);
  ASSERT_TRUE(View());
  window->Command(cmd::kRun);
  ASSERT_TRUE(Analysis()->HasPlotData());
  test::WhenModalShows([](QWidget* dialog) {
    test::ClickControl(dialog, 1656);
    test::ClickControl(dialog, kIdOk);
  });
  window->OnIdle();
  window->Command(14650);
  QApplication::processEvents();
  ASSERT_EQ(DerivedWindowsOfKind(kWindowFft).size(), 1u);
  auto* fft = dynamic_cast<FftDoc*>(DerivedWindowsOfKind(kWindowFft).front());
  ASSERT_TRUE(fft);
  auto* view = dynamic_cast<DerivedPlotView*>(DocumentWindowOf(*fft).mainView);
  ASSERT_TRUE(view);
  const QImage shown = view->Picture();
  WithPropertiesSheet([&](CPropertySheet2* sheet) {
    EXPECT_EQ(FindControlAs<QLineEdit>(sheet, 20300)->text().toStdString(), "FFT: Harm(V(OUT))");
    auto* show = FindControlAs<QCheckBox>(sheet, 20203);
    auto* group = FindControlAs<QComboBox>(sheet, 20204);
    ASSERT_TRUE(show && group);
    EXPECT_TRUE(show->isChecked());
    EXPECT_EQ(group->currentText().toStdString(), "1");
    test::ClickControl(sheet, 20203);
    group->setCurrentIndex(group->findText("3"));
    if (const char* folder = std::getenv("QV_SCREENSHOT_DIR")) sheet->grab().save(QString(folder) + "/fft-plot-page.png");
    test::ClickControl(sheet, kIdOk);
  });
  ASSERT_EQ(fft->record.curves.size(), 1u);
  EXPECT_EQ(fft->record.curves[0].enable, 0);
  EXPECT_EQ(fft->record.curves[0].plotNumber, 3);
  EXPECT_NE(view->Picture(), shown) << "the hidden curve is no longer drawn";
}

}  // namespace
}  // namespace qv::test_plot
