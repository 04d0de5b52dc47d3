// The 3D and Monte Carlo windows' defaults and the 3D view's cursor and mouse through the
// program: "Set Default" on a window's Color page is what the next new window of the kind
// draws with, "Default" brings it back; Default Properties' 3D and Monte Carlo Color
// pages set them too (Cancel leaves them); every derived sheet ends with the kind's Tool
// Bar page and the FFT window's sheet has its FFT page; Scope > Cursor puts a 3D window in
// Cursor mode, its marks blink, and the right button turns it.
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QRadioButton>
#include <QTest>
#include <cmath>
#include <cstdlib>

#include "app/preferences.h"
#include "app/tool_buttons.h"
#include "app/ui/default_properties_sheet.h"
#include "perf/ui/derived_color_page.h"
#include "perf/ui/derived_documents.h"
#include "perf/ui/histogram_properties_sheet.h"
#include "perf/ui/histogram_view.h"
#include "perf/ui/surface_properties_sheet.h"
#include "perf/ui/surface_view.h"
#include "plot/derived_color_defaults.h"
#include "plot/plot_window_hooks.h"
#include "tests/platform/dialog_controls.h"
#include "tests/plot/ui/plot_window_fixture.h"
#include "tests/plot/ui/property_sheet_pages.h"

namespace qv::test_plot {
namespace {

constexpr const char* kDefaultsSteppedDivider =
    "Divider stepped two ways\r\n"
    "V1 IN 0 DC 10\r\n"
    "R1 IN OUT 1k\r\n"
    "R2 OUT 0 1k\r\n"
    ".DC V1 0 10 5\r\n"
    ".STEP R1 LIST 1k 2k 3k 5k\r\n"
    ".STEP R2 LIST 1k 2k 3k 5k\r\n"
    ".PRINT DC V(OUT)\r\n"
    ".END\r\n";

constexpr const char* kDefaultsMonteCarloDivider =
    "Divider with 5% resistors\r\n"
    "V1 IN 0 DC 10\r\n"
    "R1 IN OUT RTOL 1k\r\n"
    "R2 OUT 0 RTOL 1k\r\n"
    ".MODEL RTOL RES(R=1 DEV=5%)\r\n"
    ".DC V1 0 10 5\r\n"
    ".MC 20 GAUSS SEED=3\r\n"
    ".PRINT DC V(OUT)\r\n"
    ".END\r\n";

constexpr const char* kDefaultsTransientSquare =
    "Square wave\r\n"
    "V1 IN 0 PULSE(-1 1 0 1n 1n 0.5m 1m)\r\n"
    "R1 IN 0 1k\r\n"
    ".TRAN 10u 2m\r\n"
    ".PRINT TRAN V(IN)\r\n"
    ".END\r\n";

constexpr int kDefaultsProperties = 15678;

QColor DefaultsColor(int index) { return ColorTable::Get().Color(index); }

std::vector<std::string> DefaultsCaptions(CPropertySheet2* sheet) {
  std::vector<std::string> out;
  for (int i = 0; i < sheet->PageCount(); ++i) out.push_back(sheet->Page(i)->Caption());
  return out;
}

void PickObjectColour(QWidget* page, int listId, const char* line, int colour) {
  auto* list = FindControlAs<QListWidget>(page, listId);
  ASSERT_TRUE(list);
  const auto items = list->findItems(line, Qt::MatchExactly);
  ASSERT_EQ(items.size(), 1) << line;
  list->setCurrentItem(items.front());
  test::ClickControl(page, kDerivedFirstColorButton + colour);
}

class DerivedDefaultsTest : public PlotWindowTest {
 protected:
  void RunCircuit(const char* name, const char* text, int analysis) {
    ASSERT_TRUE(OpenText(name, text));
    window->Command(analysis);
    ASSERT_TRUE(View());
    window->Command(cmd::kRun);
    ASSERT_TRUE(Analysis()->HasPlotData());
  }
  // Adds a window with the command; its new sheet gets the expression and OK.
  template <class Doc>
  Doc* AddWindow(int command, int windowKind, const char* expression) {
    test::WhenModalShows([expression](QWidget* dialog) {
      if (expression) test::TypeIntoControl(dialog, 20556, expression);
      test::ClickControl(dialog, kIdOk);
    });
    window->OnIdle();
    window->Command(command);
    QApplication::processEvents();
    const auto windows = DerivedWindowsOfKind(windowKind);
    return windows.empty() ? nullptr : dynamic_cast<Doc*>(windows.back());
  }
  // The Properties command over the top window.
  void WithTopSheet(const std::function<void(CPropertySheet2*)>& use) {
    bool shown = false;
    test::WhenModalShows([&](QWidget* dialog) {
      shown = true;
      auto* sheet = dynamic_cast<CPropertySheet2*>(dialog);
      ASSERT_TRUE(sheet);
      use(sheet);
      if (sheet->isVisible()) sheet->CancelAllPages();
    });
    window->OnIdle();
    window->Command(kDefaultsProperties);
    EXPECT_TRUE(shown);
    QApplication::processEvents();
  }
  // Options > Default Properties, on the Color page of a tab.
  void WithDefaultsColorPage(const char* tab, const std::function<void(CPropertySheet2*, CPropertyPage2*)>& use) {
    bool shown = false;
    test::WhenModalShows([&](QWidget* dialog) {
      auto* sheet = dynamic_cast<CPropertySheet2*>(dialog);
      ASSERT_TRUE(sheet);
      for (int i = 0; i < sheet->PageCount(); ++i)
        if (sheet->Page(i)->Caption() == tab) {
          sheet->SetActivePage(i);
          QApplication::processEvents();
          CPropertySheet2* inner = sheet->Page(i)->embeddedSheet;
          ASSERT_TRUE(inner);
          for (int j = 0; j < inner->PageCount(); ++j)
            if (inner->Page(j)->Caption() == "Color") {
              inner->SetActivePage(j);
              QApplication::processEvents();
              shown = true;
              use(sheet, inner->Page(j));
            }
        }
      if (sheet->isVisible()) sheet->CancelAllPages();
    });
    window->Command(kDefaultPropertiesCommand);
    EXPECT_TRUE(shown) << tab;
  }
};

TEST_F(DerivedDefaultsTest, EveryDerivedSheetEndsWithItsKindsToolBarPage) {
  RunCircuit("divider2.ckt", kDefaultsSteppedDivider, cmd::kDc);
  auto* surface = AddWindow<Surface3DDoc>(14600, kWindowGraph3D, "High_Y(V(OUT),1)");
  ASSERT_TRUE(surface);
  WindowBarDefault* bar = DefaultWindowBar(kWindowGraph3D);
  ASSERT_TRUE(bar);
  const std::vector<ButtonEntry> opening = bar->entries;
  WithTopSheet([&](CPropertySheet2* sheet) {
    EXPECT_EQ(DefaultsCaptions(sheet),
              (std::vector<std::string>{"Plot", "Options", "Scales and Formats", "Color", "Font", "Tool Bar"}));
    test::ShowSheetPage(sheet, "Tool Bar");
    test::ClickControl(sheet, 20105);  // All Off
    test::ClickControl(sheet, kIdCancel);
  });
  for (std::size_t i = 0; i < opening.size(); ++i) EXPECT_EQ(bar->entries[i].visible, opening[i].visible);
  WithTopSheet([&](CPropertySheet2* sheet) {
    test::ShowSheetPage(sheet, "Tool Bar");
    test::ClickControl(sheet, 20105);
    test::ClickControl(sheet, kIdOk);
  });
  for (const ButtonEntry& e : bar->entries) EXPECT_FALSE(e.command && e.visible);

  auto* performance = AddWindow<PerformanceDoc>(14570, kWindowPerformance, "High_Y(V(OUT),1)");
  ASSERT_TRUE(performance);
  WithTopSheet([&](CPropertySheet2* sheet) {
    EXPECT_EQ(DefaultsCaptions(sheet),
              (std::vector<std::string>{"Plot", "Scales and Formats", "Colors, Fonts, and Lines", "Tool Bar"}));
  });
}

TEST_F(DerivedDefaultsTest, FftWindowSheetEditsItsOwnTimeRange) {
  RunCircuit("square.ckt", kDefaultsTransientSquare, cmd::kTransient);
  auto* fft = AddWindow<FftDoc>(14650, kWindowFft, nullptr);
  ASSERT_TRUE(fft);
  EXPECT_EQ(fft->record.settings.fft.rangeEnd, "TMAX");
  WithTopSheet([&](CPropertySheet2* sheet) {
    const std::vector<std::string> captions = DefaultsCaptions(sheet);
    ASSERT_FALSE(captions.empty());
    EXPECT_EQ(captions.back(), "Tool Bar");
    CPropertyPage2* page = test::ShownSheetPage(sheet, "FFT");
    ASSERT_TRUE(page);
    auto* endLabel = FindControlAs<QLabel>(page, 101);
    ASSERT_TRUE(endLabel);
    EXPECT_EQ(endLabel->text().toStdString(), "Upper Time Limit");
    EXPECT_EQ(test::ControlText(page, 1670), "TMAX");
    EXPECT_EQ(test::ControlText(page, 1671), "TMIN");
    test::TypeIntoControl(page, 1671, " 1e-3 ");
    test::ClickControl(sheet, kIdOk);
  });
  EXPECT_EQ(fft->record.settings.fft.rangeStart, "1e-3");
  // The transform covers the last millisecond: its span is 1 ms.
  EXPECT_NEAR(fft->record.settings.fft.span, 1e-3, 1e-12);
  // Default: the FFT windows' defaults with the transient's whole range.
  WithTopSheet([&](CPropertySheet2* sheet) {
    CPropertyPage2* page = test::ShownSheetPage(sheet, "FFT");
    ASSERT_TRUE(page);
    test::ClickControl(page, kCommandLoadDefaults);
    EXPECT_EQ(test::ControlText(page, 1671), "TMIN");
    test::ClickControl(sheet, kIdCancel);
  });
  EXPECT_EQ(fft->record.settings.fft.rangeStart, "1e-3");
}

TEST_F(DerivedDefaultsTest, ThreeDSetDefaultIsWhatTheNextWindowDrawsWith) {
  RunCircuit("divider2.ckt", kDefaultsSteppedDivider, cmd::kDc);
  auto* first = AddWindow<Surface3DDoc>(14600, kWindowGraph3D, "High_Y(V(OUT),1)");
  ASSERT_TRUE(first);
  const int background = first->record.settings.windowBackground;
  ASSERT_NE(background, 14);

  // Set Default with a new background and patch colouring, then Cancel: this window keeps
  // its own, the defaults (and the preferences that keep them) take the page's.
  WithTopSheet([&](CPropertySheet2* sheet) {
    CPropertyPage2* page = test::ShownSheetPage(sheet, "Color");
    ASSERT_TRUE(page);
    PickObjectColour(page, kDerivedColorObjects, "Window Background Color", 14);
    PickObjectColour(page, kDerivedColorObjects, "Z Axis Plane Color", 11);
    test::ClickControl(page, kSurfacePatchClear + 3);  // Blue
    if (const char* folder = std::getenv("QV_SCREENSHOT_DIR"))
      sheet->grab().save(QString::fromLocal8Bit(folder) + "/graph3d-color-defaults.png");
    test::ClickControl(page, kCommandSaveAsDefaults);
    test::ClickControl(sheet, kIdCancel);
  });
  EXPECT_EQ(first->record.settings.windowBackground, background);
  EXPECT_EQ(DerivedColors().surface[6], 14);
  EXPECT_EQ(DerivedColors().surface[5], 11);
  EXPECT_EQ(DerivedColors().surfacePatchColoring, 3);
  EXPECT_EQ(Preferences().displayStyles[37].colour, 14) << "kept with the preferences";
  EXPECT_EQ(Preferences().patchColoring, 3);

  auto* second = AddWindow<Surface3DDoc>(14600, kWindowGraph3D, "High_Y(V(OUT),1)");
  ASSERT_TRUE(second && second != first);
  EXPECT_EQ(second->record.settings.windowBackground, 14);
  EXPECT_EQ(second->record.backgroundZ, 11);
  EXPECT_EQ(second->record.colorScheme, 3);
  auto* view = dynamic_cast<SurfaceView*>(DocumentWindowOf(*second).mainView);
  ASSERT_TRUE(view);
  const QImage picture = view->Picture();
  EXPECT_EQ(picture.pixelColor(2, picture.height() - 3), DefaultsColor(14));

  // Default on a window changed since: the defaults' colours and patch colouring again.
  WithTopSheet([&](CPropertySheet2* sheet) {
    CPropertyPage2* page = test::ShownSheetPage(sheet, "Color");
    ASSERT_TRUE(page);
    PickObjectColour(page, kDerivedColorObjects, "Window Background Color", 9);
    test::ClickControl(page, kSurfacePatchClear + 5);
    test::ClickControl(page, kCommandLoadDefaults);
    EXPECT_TRUE(FindControlAs<QRadioButton>(page, kSurfacePatchClear + 3)->isChecked());
    test::ClickControl(sheet, kIdOk);
  });
  EXPECT_EQ(second->record.settings.windowBackground, 14);
  EXPECT_EQ(second->record.colorScheme, 3);
}

TEST_F(DerivedDefaultsTest, DefaultPropertiesColorPagesSetNewWindowsAndCancelLeavesThem) {
  RunCircuit("divider_mc.ckt", kDefaultsMonteCarloDivider, cmd::kDc);
  const PreferenceState before = Preferences();
  // Cancel: nothing of the preferences changed.
  WithDefaultsColorPage("Monte Carlo Histograms", [](CPropertySheet2* sheet, CPropertyPage2* page) {
    PickObjectColour(page, kHistogramColorObjects, "Graph Background Color", 13);
    EXPECT_FALSE(FindControl(page, kCommandSaveAsDefaults)->isVisibleTo(page)) << "the page edits the defaults";
    sheet->Button(kIdCancel)->click();
  });
  EXPECT_EQ(Preferences().displayStyles[34].colour, before.displayStyles[34].colour);

  // OK: the next histogram draws its graph on the chosen colour.
  WithDefaultsColorPage("Monte Carlo Histograms", [](CPropertySheet2* sheet, CPropertyPage2* page) {
    PickObjectColour(page, kHistogramColorObjects, "Graph Background Color", 13);
    EXPECT_EQ(Preferences().displayStyles[34].colour, 13);
    if (const char* folder = std::getenv("QV_SCREENSHOT_DIR"))
      sheet->grab().save(QString::fromLocal8Bit(folder) + "/default-properties-histogram-color.png");
    sheet->Button(kIdOk)->click();
  });
  EXPECT_EQ(Preferences().displayStyles[34].colour, 13);
  auto* histogram = AddWindow<HistogramDoc>(17154, kWindowHistogram, "High_Y(V(OUT),1)");
  ASSERT_TRUE(histogram);
  EXPECT_EQ(histogram->record.backgroundColor, 13);
  auto* view = dynamic_cast<HistogramView*>(DocumentWindowOf(*histogram).mainView);
  ASSERT_TRUE(view);
  EXPECT_EQ(view->Picture().pixelColor(3, 3), DefaultsColor(13));

  // The histogram's own Default brings the defaults back after a change; Set Default of
  // another colour is what Default Properties then shows.
  WithTopSheet([&](CPropertySheet2* sheet) {
    EXPECT_EQ(DefaultsCaptions(sheet).back(), "Tool Bar");
    CPropertyPage2* page = test::ShownSheetPage(sheet, "Color");
    ASSERT_TRUE(page);
    PickObjectColour(page, kHistogramColorObjects, "Graph Background Color", 10);
    test::ClickControl(page, kCommandLoadDefaults);
    EXPECT_EQ(histogram->record.backgroundColor, 13);
    PickObjectColour(page, kHistogramColorObjects, "Bar Front Color", 11);
    test::ClickControl(page, kCommandSaveAsDefaults);
    test::ClickControl(sheet, kIdOk);
  });
  EXPECT_EQ(Preferences().displayStyles[35].colour, 11);

  // 3D: Default in Default Properties gives the built-in colours.
  Preferences().displayStyles[41].colour = 5;
  WithDefaultsColorPage("3D Plots", [](CPropertySheet2* sheet, CPropertyPage2* page) {
    test::ClickControl(page, kCommandLoadDefaults);
    sheet->Button(kIdOk)->click();
  });
  EXPECT_EQ(Preferences().displayStyles[41].colour, DerivedColorDefaults{}.surface[1]);
  EXPECT_EQ(DerivedColors().surface[1], DerivedColorDefaults{}.surface[1]);
}

TEST_F(DerivedDefaultsTest, ScopeCursorFlashAndRightButtonTurnOnThreeDWindow) {
  RunCircuit("divider2.ckt", kDefaultsSteppedDivider, cmd::kDc);
  auto* doc = AddWindow<Surface3DDoc>(14600, kWindowGraph3D, "High_Y(V(OUT),1)");
  ASSERT_TRUE(doc);
  auto* view = dynamic_cast<SurfaceView*>(DocumentWindowOf(*doc).mainView);
  ASSERT_TRUE(view);
  view->ActivateFrame();
  QApplication::processEvents();
  ASSERT_EQ(GetTopDocumentView(), view);

  // Scope > Cursor from the main menu.
  QAction* cursor = nullptr;
  for (QAction* menu : window->Frame()->menuBar()->actions())
    if (menu->menu() && menu->text().remove('&') == "Scope")
      for (QAction* item : menu->menu()->actions())
        if (item->data().toInt() == 17577) cursor = item;
  ASSERT_TRUE(cursor);
  for (QAction* menu : window->Frame()->menuBar()->actions())
    if (menu->menu() && menu->text().remove('&') == "Scope") emit menu->menu()->aboutToShow();
  EXPECT_TRUE(cursor->isEnabled());
  EXPECT_FALSE(cursor->isChecked());
  cursor->trigger();
  EXPECT_TRUE(view->CursorMode());
  for (QAction* menu : window->Frame()->menuBar()->actions())
    if (menu->menu() && menu->text().remove('&') == "Scope") emit menu->menu()->aboutToShow();
  EXPECT_TRUE(cursor->isChecked());

  // The marks blink only with Flash Cursor on: gone for a moment, then back.
  view->setFocus();
  QApplication::processEvents();
  const QImage marked = view->Picture();
  view->FlashCursorMarks();
  EXPECT_FALSE(view->CursorMarksHidden()) << "Flash Cursor is off";
  doc->record.flashCursor = 1;
  if (view->hasFocus()) {
    view->FlashCursorMarks();
    EXPECT_TRUE(view->CursorMarksHidden());
    EXPECT_NE(view->Picture(), marked);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view->CursorMarksHidden(); }, 2000));
    EXPECT_EQ(view->Picture(), marked);
  }
  doc->record.flashCursor = 0;

  // Ctrl and the right button turn the view in Cursor mode, a whole width a whole turn;
  // a large grid turns at 100 x 100 patches and is whole again after the release.
  doc->record.patchesX = doc->record.patchesZ = 150;
  doc->Compute();
  ASSERT_EQ(doc->grid.patchesX, 150);
  const double yRot = doc->record.yRot, xRot = doc->record.xRot;
  const int y = view->height() / 2;
  QTest::mousePress(view, Qt::RightButton, Qt::ControlModifier, QPoint(0, y));
  EXPECT_TRUE(view->RightTurning());
  EXPECT_EQ(doc->grid.patchesX, 100);
  QMouseEvent move(QEvent::MouseMove, QPointF(view->width() / 2.0, y), view->mapToGlobal(QPointF(view->width() / 2.0, y)),
                   Qt::NoButton, Qt::RightButton, Qt::ControlModifier);
  QApplication::sendEvent(view, &move);
  QTest::mouseRelease(view, Qt::RightButton, Qt::ControlModifier, QPoint(view->width() / 2, y));
  EXPECT_FALSE(view->RightTurning());
  EXPECT_NEAR(std::fmod(yRot - doc->record.yRot + 720.0, 360.0), 180.0, 1.0);
  EXPECT_EQ(doc->record.xRot, xRot);
  EXPECT_EQ(doc->record.patchesX, 150);
  EXPECT_EQ(doc->grid.patchesX, 150);

  // Without Ctrl the right button places the right cursor and turns nothing.
  const double turned = doc->record.yRot;
  QTest::mousePress(view, Qt::RightButton, Qt::NoModifier, QPoint(view->width() / 2, y));
  QTest::mouseRelease(view, Qt::RightButton, Qt::NoModifier, QPoint(view->width() / 2, y));
  EXPECT_FALSE(view->RightTurning());
  EXPECT_EQ(doc->record.yRot, turned);
}

}  // namespace
}  // namespace qv::test_plot
