// The 3D and performance windows on a real X server: the test starts Xvfb on a free
// display, runs a divider stepped in two resistors in the program's main window there,
// adds a 3D window and a performance window whose Properties sheets are filled with real
// typed keys and closed with a real click on OK (xdotool), and turns the 3D view with a
// real mouse drag. With QV_SCREENSHOT_DIR set, the windows are saved there as PNGs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QTabBar>
#include <QPushButton>
#include <QPainter>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "app/engine_startup.h"
#include "app/main_commands.h"
#include "app/preferences.h"
#include "core/document_types.h"
#include "app/ui/file_commands.h"
#include "app/ui/main_window.h"
#include "app/ui/window_program.h"
#include "core/state_registry.h"
#include "perf/ui/derived_color_page.h"
#include "perf/ui/derived_documents.h"
#include "perf/ui/surface_view.h"
#include "platform/color_table.h"
#include "platform/control_ids.h"
#include "platform/property_sheet.h"
#include "platform/doc_frames.h"
#include "platform/main_frame.h"
#include "plot/derived_color_defaults.h"
#include "plot/plot_window_hooks.h"
#include "tests/platform/x_event_sync.h"
#include "tests/support/temp_home.h"
#include "tests/support/x11_session.h"

namespace qv {
namespace {

using test::XDo;

bool WaitFor(const std::function<bool()>& condition) { return test::WaitFor(condition, 300); }

bool MoveTo(QWidget* widget, QPoint local) {
  const QPoint global = test::PlacedGlobalPoint(widget, local);
  return test::PointerIsAt(global) || XDo({"mousemove", "--sync", QString::number(global.x()), QString::number(global.y())});
}

bool Click(QWidget* widget) { return MoveTo(widget, widget->rect().center()) && XDo({"click", "1"}); }

void Shot(QWidget* widget, const char* name) {
  const QByteArray folder = qgetenv("QV_SCREENSHOT_DIR");
  if (folder.isEmpty() || !widget) return;
  widget->grab().save(QString::fromLocal8Bit(folder) + "/" + name);
}

// Fills the next Properties sheet's "What To Plot" with real keys and clicks OK.
void WhenPropertiesShow(const char* expression, bool& done) {
  auto* poll = new QTimer;
  QObject::connect(poll, &QTimer::timeout, [poll, expression, &done] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || modal->windowTitle() != "Properties" || !modal->isVisible()) return;
    poll->stop();
    poll->deleteLater();
    auto* edit = FindControlAs<QLineEdit>(modal, 20556);
    ASSERT_TRUE(edit);
    ASSERT_TRUE(Click(edit));
    if (!WaitFor([&] { return edit->hasFocus(); })) {
      ASSERT_TRUE(Click(edit));
    }
    ASSERT_TRUE(XDo({"key", "ctrl+a"}));
    ASSERT_TRUE(XDo({"type", expression}));
    ASSERT_TRUE(WaitFor([&] { return edit->text() == expression; })) << edit->text().toStdString();
    done = true;
    ASSERT_TRUE(Click(FindControl(modal, 1)));
  });
  poll->start(20);
}

constexpr const char* kDivider =
    "Divider stepped two ways\r\nV1 IN 0 DC 10\r\nR1 IN OUT 1k\r\nR2 OUT 0 1k\r\n.DC V1 0 10 5\r\n"
    ".STEP R1 LIST 1k 2k 3k 5k\r\n.STEP R2 LIST 1k 2k 3k 5k\r\n.PRINT DC V(OUT)\r\n.END\r\n";

// The program's main window with the stepped divider open and its DC sweep run.
MainWindow* StartWithTheDividerRun(const test::TempHome& home) {
  ResetAllState();
  InstallEngine();
  if (StartMainWindow({}, WindowStartOptions{false, false}) != 0) return nullptr;
  Preferences().quitWarning = 0;
  MainWindow* window = MainWindow::Instance();
  window->Frame()->resize(1200, 900);
  window->Frame()->show();
  const std::filesystem::path circuit = home.path() / "divider.ckt";
  std::ofstream(circuit, std::ios::binary) << kDivider;
  std::string name = circuit.string();
  if (!OpenDocumentInWindow(name, GetFileDocumentType(name, kTypeForOpen, -1))) return nullptr;
  window->Command(cmd::kDc);
  window->Command(cmd::kRun);
  return window;
}

TEST(PerfX11, SurfaceAndPerformanceWindowsWorkedWithRealEvents) {
  if (!test::XvfbRunning()) GTEST_SKIP() << "Xvfb is not installed (tools/install-deps installs it)";
  ASSERT_TRUE(test::XdotoolFound()) << "xdotool is not installed (tools/install-deps installs it)";
  test::TempHome home;
  MainWindow* window = StartWithTheDividerRun(home);
  ASSERT_TRUE(window);

  bool typed = false;
  WhenPropertiesShow("High_Y(V(OUT),1)", typed);
  window->OnIdle();
  window->Command(14600);
  ASSERT_TRUE(typed);
  const auto surfaces = DerivedWindowsOfKind(kWindowGraph3D);
  ASSERT_EQ(surfaces.size(), 1u);
  auto* doc = dynamic_cast<Surface3DDoc*>(surfaces.front());
  ASSERT_TRUE(doc && doc->grid.HasData());
  // R1 = 2k, R2 = 3k: grid column 10, row 20.
  EXPECT_NEAR(doc->grid.Y(20, 10), 10.0 * 3 / 5, 1e-9);
  auto* view = dynamic_cast<SurfaceView*>(DocumentWindowOf(*doc).mainView);
  ASSERT_TRUE(view);
  view->ActivateFrame();
  ASSERT_TRUE(WaitFor([&] { return view->isVisible(); }));
  test::WaitUntilPlaced(view->window());
  test::SyncWithXServer();
  // A point of the view that no other window covers (the analysis set-up windows float
  // over the work area).
  QPoint start(-1, -1);
  for (int y = view->height() / 4; y < view->height() * 3 / 4 && start.x() < 0; y += 20)
    for (int x = view->width() / 8; x < view->width() / 2 && start.x() < 0; x += 20)
      if (QApplication::widgetAt(view->mapToGlobal(QPoint(x, y))) == view) start = QPoint(x, y);
  ASSERT_GE(start.x(), 0) << "the 3D view is covered";
  // A real drag turns the view.
  const double yRot = doc->record.yRot, xRot = doc->record.xRot;
  ASSERT_TRUE(MoveTo(view, start));
  ASSERT_TRUE(XDo({"mousedown", "1"}));
  ASSERT_TRUE(MoveTo(view, start + QPoint(60, 20)));
  ASSERT_TRUE(XDo({"mouseup", "1"}));
  ASSERT_TRUE(WaitFor([&] { return doc->record.yRot != yRot; }));
  EXPECT_NEAR(doc->record.yRot, yRot + 30, 1.0);
  EXPECT_NEAR(doc->record.xRot, xRot + 10, 1.0);
  Shot(view, "graph3d-turned.png");
  // Real keys: C shows the contour map, X looks along the X axis.
  view->setFocus();
  ASSERT_TRUE(WaitFor([&] { return view->hasFocus(); }));
  ASSERT_TRUE(XDo({"key", "c"}));
  ASSERT_TRUE(WaitFor([&] { return doc->record.contour == 1; }));
  Shot(view, "graph3d-contour-x11.png");
  ASSERT_TRUE(XDo({"key", "x"}));
  ASSERT_TRUE(WaitFor([&] { return doc->record.contour == 0 && doc->record.yRot == 90; }));
  EXPECT_EQ(doc->record.xRot, 0);

  typed = false;
  WhenPropertiesShow("High_Y(V(OUT),1)*2", typed);
  window->OnIdle();
  window->Command(14570);
  ASSERT_TRUE(typed);
  const auto plots = DerivedWindowsOfKind(kWindowPerformance);
  ASSERT_EQ(plots.size(), 1u);
  auto* performance = dynamic_cast<PerformanceDoc*>(plots.front());
  ASSERT_TRUE(performance);
  const CG2DDoc& plot = performance->plot.Store().Doc();
  ASSERT_EQ(plot.PanelCount(), 1);
  // X = R1 with R2 held at its first value (1k): 2 x 10 x 1k / (R1 + 1k).
  const PlotPanel& panel = plot.Panel(0);
  ASSERT_EQ(panel.lastPoint, 3);
  for (int i = 0; i <= 3; ++i) {
    const double r1 = plot.PointValue(panel.xColumn, i);
    EXPECT_NEAR(plot.PointValue(panel.yColumn, i), 20.0 * 1e3 / (r1 + 1e3), 1e-9) << r1;
  }

  // F5 on the performance window: its Numeric Output dialog, OK clicked, the table file.
  CMDIView* plotView = DocumentWindowOf(*performance).mainView;
  plotView->ActivateFrame();
  ASSERT_TRUE(WaitFor([&] { return plotView->isVisible() && GetTopDocumentView() == plotView; }));
  window->OnIdle();
  // The dialog runs its own loop: a timer inside it takes the name and clicks OK.
  std::string outputPath;
  auto* poll = new QTimer;
  QObject::connect(poll, &QTimer::timeout, [poll, &outputPath] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || modal->windowTitle() != "Numeric Output" || !modal->isVisible()) return;
    poll->stop();
    poll->deleteLater();
    auto* fileEdit = FindControlAs<QLineEdit>(modal, 115);
    ASSERT_TRUE(fileEdit);
    outputPath = fileEdit->text().toStdString();
    Shot(modal, "performance-numeric-output-dialog.png");
    ASSERT_TRUE(Click(FindControl(modal, 1)));
  });
  poll->start(20);
  ASSERT_TRUE(XDo({"key", "F5"}));
  ASSERT_TRUE(WaitFor([&] { return !outputPath.empty() && std::filesystem::exists(outputPath) && !QApplication::activeModalWidget(); }));
  std::ifstream table(outputPath);
  std::stringstream text;
  text << table.rdbuf();
  EXPECT_NE(text.str().find(" High_Y(V(OUT),1)*2 vs R1"), std::string::npos) << text.str();
  EXPECT_NE(text.str().find("R2=1000"), std::string::npos) << text.str();
  EndMainWindow();
  ResetAllState();
}

// "Get" in a derived window's sheet: a real click opens "Get Performance Function", a
// real click on its OK puts the chosen call (the sheet's function over the selected
// curve, parameters as shown) into "What To Plot", and OK keeps it.
TEST(PerfX11, GetPutsTheChosenCallIntoWhatToPlot) {
  if (!test::XvfbRunning()) GTEST_SKIP() << "Xvfb is not installed (tools/install-deps installs it)";
  ASSERT_TRUE(test::XdotoolFound()) << "xdotool is not installed (tools/install-deps installs it)";
  test::TempHome home;
  MainWindow* window = StartWithTheDividerRun(home);
  ASSERT_TRUE(window);

  QString chosen;
  bool sheetSeen = false, getClicked = false;
  auto* poll = new QTimer;
  QObject::connect(poll, &QTimer::timeout, [poll, &chosen, &sheetSeen, &getClicked] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible()) return;
    if (modal->windowTitle() == "Get Performance Function") {
      if (sheetSeen) return;
      sheetSeen = true;
      Shot(modal, "get-performance-function.png");
      ASSERT_TRUE(Click(FindControl(modal, 1)));
    } else if (modal->windowTitle() == "Properties" && !sheetSeen) {
      if (getClicked) return;
      getClicked = true;
      ASSERT_TRUE(Click(FindControl(modal, 20555)));
    } else if (modal->windowTitle() == "Properties") {
      auto* edit = FindControlAs<QLineEdit>(modal, 20556);
      if (!edit || !edit->text().startsWith("Rise_Time(")) return;
      chosen = edit->text();
      poll->stop();
      poll->deleteLater();
      ASSERT_TRUE(Click(FindControl(modal, 1)));
    }
  });
  poll->start(50);
  window->OnIdle();
  window->Command(14570);
  EXPECT_TRUE(sheetSeen);
  EXPECT_EQ(chosen.toStdString(), "Rise_Time(V(OUT),1,1,1,2)");
  const auto plots = DerivedWindowsOfKind(kWindowPerformance);
  ASSERT_EQ(plots.size(), 1u);
  auto* performance = dynamic_cast<PerformanceDoc*>(plots.front());
  ASSERT_TRUE(performance);
  ASSERT_EQ(performance->record.curves.size(), 1u);
  EXPECT_EQ(performance->record.curves[0].spec.expression, chosen.toStdString());
  EndMainWindow();
  ResetAllState();
}

// The 3D window's Properties sheet with real events: a real double click on the view opens
// it, real clicks choose the Color tab, the "Window Background Color" line and a swatch,
// and OK; the window is drawn on the chosen background with its box scales.
TEST(PerfX11, ThreeDColorPageWorkedWithRealClicks) {
  if (!test::XvfbRunning()) GTEST_SKIP() << "Xvfb is not installed (tools/install-deps installs it)";
  ASSERT_TRUE(test::XdotoolFound()) << "xdotool is not installed (tools/install-deps installs it)";
  test::TempHome home;
  MainWindow* window = StartWithTheDividerRun(home);
  ASSERT_TRUE(window);
  bool typed = false;
  WhenPropertiesShow("High_Y(V(OUT),1)", typed);
  window->OnIdle();
  window->Command(14600);
  ASSERT_TRUE(typed);
  const auto surfaces = DerivedWindowsOfKind(kWindowGraph3D);
  ASSERT_EQ(surfaces.size(), 1u);
  auto* doc = dynamic_cast<Surface3DDoc*>(surfaces.front());
  auto* view = doc ? dynamic_cast<SurfaceView*>(DocumentWindowOf(*doc).mainView) : nullptr;
  ASSERT_TRUE(view);
  view->ActivateFrame();
  ASSERT_TRUE(WaitFor([&] { return view->isVisible(); }));
  test::WaitUntilPlaced(view->window());
  test::SyncWithXServer();
  QPoint free(-1, -1);
  for (int y = view->height() / 4; y < view->height() * 3 / 4 && free.x() < 0; y += 20)
    for (int x = view->width() / 8; x < view->width() / 2 && free.x() < 0; x += 20)
      if (QApplication::widgetAt(view->mapToGlobal(QPoint(x, y))) == view) free = QPoint(x, y);
  ASSERT_GE(free.x(), 0) << "the 3D view is covered";

  enum { kWaitSheet, kColorTab, kLine, kSwatch, kDone } step = kWaitSheet;
  auto* poll = new QTimer;
  QObject::connect(poll, &QTimer::timeout, [poll, &step] {
    auto* sheet = dynamic_cast<CPropertySheet2*>(QApplication::activeModalWidget());
    if (!sheet || !sheet->isVisible()) return;
    if (step == kWaitSheet) {
      auto* bar = sheet->findChild<QTabBar*>();
      ASSERT_TRUE(bar);
      for (int i = 0; i < bar->count(); ++i)
        if (bar->tabText(i) == "Color") {
          step = kColorTab;
          ASSERT_TRUE(MoveTo(bar, bar->tabRect(i).center()) && XDo({"click", "1"}));
        }
    } else if (step == kColorTab) {
      auto* list = FindControlAs<QListWidget>(sheet, kDerivedColorObjects);
      if (!list || !list->isVisible()) return;
      const auto items = list->findItems("Window Background Color", Qt::MatchExactly);
      ASSERT_EQ(items.size(), 1);
      step = kLine;
      ASSERT_TRUE(MoveTo(list->viewport(), list->visualItemRect(items.front()).center()) && XDo({"click", "1"}));
    } else if (step == kLine) {
      auto* list = FindControlAs<QListWidget>(sheet, kDerivedColorObjects);
      if (list->currentItem() == nullptr || list->currentItem()->text() != "Window Background Color") return;
      step = kSwatch;
      Shot(sheet, "graph3d-color-page.png");
      ASSERT_TRUE(Click(FindControl(sheet, kDerivedFirstColorButton + 14)));
    } else if (step == kSwatch) {
      if (!FindControlAs<QAbstractButton>(sheet, kDerivedFirstColorButton + 14)->isChecked()) return;
      step = kDone;
      poll->stop();
      poll->deleteLater();
      ASSERT_TRUE(Click(FindControl(sheet, 1)));
    }
  });
  poll->start(50);
  ASSERT_TRUE(MoveTo(view, free));
  ASSERT_TRUE(XDo({"click", "--repeat", "2", "--delay", "80", "1"}));
  ASSERT_TRUE(WaitFor([&] { return step == kDone && !QApplication::activeModalWidget(); }));
  EXPECT_EQ(doc->record.settings.windowBackground, 14);
  const QImage picture = view->Picture();
  EXPECT_EQ(picture.pixelColor(2, picture.height() - 3), ColorTable::Get().Color(14));
  Shot(view, "graph3d-scales.png");

  // F8 and a real click on the surface: the left cursor on a grid point of the runs.
  // A real click in Select mode gives the view the keyboard (and turns nothing).
  ASSERT_TRUE(MoveTo(view, free) && XDo({"click", "1"}));
  ASSERT_TRUE(WaitFor([&] { return view->hasFocus(); }));
  ASSERT_TRUE(XDo({"key", "F8"}));
  ASSERT_TRUE(WaitFor([&] { return view->CursorMode(); }));
  const SurfaceGrid& g = doc->grid;
  QImage scratch(view->size(), QImage::Format_RGB32);
  QPainter painter(&scratch);
  SurfaceProjection projection;
  DrawSurface(painter, scratch.rect(), g, doc->record, doc->Title(), doc->cursors, &projection);
  painter.end();
  // A grid point at stepped values (R1 and R2 of 1k, 2k, 3k, 5k: every 10th point) that
  // no other window covers; the click a fifth of the way into its cell.
  int row = -1, column = -1;
  QPoint click;
  for (int k : {20, 10, 0, 40})
    for (int j : {10, 20, 0, 40}) {
      if (row >= 0) break;
      const int k2 = k < g.patchesZ ? k + 1 : k - 1, j2 = j < g.patchesX ? j + 1 : j - 1;
      const ScreenPoint at = projection.Project(g.x[static_cast<std::size_t>(j)], g.Y(k, j), g.z[static_cast<std::size_t>(k)]);
      const ScreenPoint across =
          projection.Project(g.x[static_cast<std::size_t>(j2)], g.Y(k2, j2), g.z[static_cast<std::size_t>(k2)]);
      const QPoint candidate(at.x + (across.x - at.x) / 5, at.y + (across.y - at.y) / 5);
      if (QApplication::widgetAt(view->mapToGlobal(candidate)) == view) row = k, column = j, click = candidate;
    }
  ASSERT_GE(row, 0) << "every stepped grid point is covered";
  ASSERT_TRUE(MoveTo(view, click) && XDo({"click", "1"}));
  ASSERT_TRUE(WaitFor([&] { return doc->cursors[0].row == row && doc->cursors[0].column == column; }))
      << doc->cursors[0].row << " " << doc->cursors[0].column << " wanted " << row << " " << column;
  double xyz[3];
  ASSERT_TRUE(SurfaceCursorValues(g, doc->cursors[0], xyz));
  // V(OUT) of the divider at those R1 (X) and R2 (Z).
  EXPECT_NEAR(xyz[1], 10.0 * xyz[2] / (xyz[0] + xyz[2]), 1e-9);
  EndMainWindow();
  ResetAllState();
}

// The right button on a real X server: a real drag across half the view turns it half a
// turn about Y (Select mode); in Cursor mode with "Flash Cursor" on the marks blink by the
// view's own timer while it has the keyboard; "Set Default" on the Color page clicked.
TEST(PerfX11, RightButtonTurnsAndCursorMarksBlink) {
  if (!test::XvfbRunning()) GTEST_SKIP() << "Xvfb is not installed (tools/install-deps installs it)";
  ASSERT_TRUE(test::XdotoolFound()) << "xdotool is not installed (tools/install-deps installs it)";
  test::TempHome home;
  MainWindow* window = StartWithTheDividerRun(home);
  ASSERT_TRUE(window);
  bool typed = false;
  WhenPropertiesShow("High_Y(V(OUT),1)", typed);
  window->OnIdle();
  window->Command(14600);
  ASSERT_TRUE(typed);
  const auto surfaces = DerivedWindowsOfKind(kWindowGraph3D);
  ASSERT_EQ(surfaces.size(), 1u);
  auto* doc = dynamic_cast<Surface3DDoc*>(surfaces.front());
  auto* view = doc ? dynamic_cast<SurfaceView*>(DocumentWindowOf(*doc).mainView) : nullptr;
  ASSERT_TRUE(view);
  view->ActivateFrame();
  ASSERT_TRUE(WaitFor([&] { return view->isVisible(); }));
  test::WaitUntilPlaced(view->window());
  test::SyncWithXServer();
  // A row of the view that no other window covers over half its width.
  int row = -1;
  const int half = view->width() / 2;
  for (int y = view->height() / 4; y < view->height() * 3 / 4 && row < 0; y += 10) {
    bool clear = true;
    for (int x = 2; x <= half + 2 && clear; x += 10) clear = QApplication::widgetAt(view->mapToGlobal(QPoint(x, y))) == view;
    if (clear) row = y;
  }
  ASSERT_GE(row, 0) << "the 3D view is covered";
  const double yRot = doc->record.yRot, xRot = doc->record.xRot;
  ASSERT_TRUE(MoveTo(view, QPoint(2, row)));
  ASSERT_TRUE(XDo({"mousedown", "3"}));
  ASSERT_TRUE(WaitFor([&] { return view->RightTurning(); }));
  ASSERT_TRUE(MoveTo(view, QPoint(half / 2, row)));
  ASSERT_TRUE(MoveTo(view, QPoint(half + 2, row)));
  ASSERT_TRUE(XDo({"mouseup", "3"}));
  ASSERT_TRUE(WaitFor([&] { return !view->RightTurning(); }));
  EXPECT_NEAR(std::fmod(yRot - doc->record.yRot + 720.0, 360.0), 180.0, 2.0);
  EXPECT_EQ(doc->record.xRot, xRot);
  Shot(view, "graph3d-right-turn.png");

  // F8, then the marks blink: hidden for a moment by the view's timer, then back.
  doc->record.flashCursor = 1;
  ASSERT_TRUE(MoveTo(view, QPoint(2, row)) && XDo({"click", "1"}));
  ASSERT_TRUE(WaitFor([&] { return view->hasFocus(); }));
  ASSERT_TRUE(XDo({"key", "F8"}));
  ASSERT_TRUE(WaitFor([&] { return view->CursorMode(); }));
  ASSERT_TRUE(WaitFor([&] { return view->CursorMarksHidden(); }));
  ASSERT_TRUE(WaitFor([&] { return !view->CursorMarksHidden(); }));
  doc->record.flashCursor = 0;

  // Real clicks on the Color tab, a grid colour and "Set Default", then Cancel: the window
  // keeps its grid colour, new 3D windows take the chosen one.
  const int gridBefore = doc->record.gridColor;
  const int chosen = gridBefore == 13 ? 14 : 13;
  enum { kSheet, kTab, kLine, kSwatch, kSetDefault, kEnd } step = kSheet;
  auto* poll = new QTimer;
  QObject::connect(poll, &QTimer::timeout, [poll, &step, chosen] {
    auto* sheet = dynamic_cast<CPropertySheet2*>(QApplication::activeModalWidget());
    if (!sheet || !sheet->isVisible()) return;
    if (step == kSheet) {
      auto* bar = sheet->findChild<QTabBar*>();
      ASSERT_TRUE(bar);
      for (int i = 0; i < bar->count(); ++i)
        if (bar->tabText(i) == "Color") {
          step = kTab;
          ASSERT_TRUE(MoveTo(bar, bar->tabRect(i).center()) && XDo({"click", "1"}));
        }
      return;
    }
    auto* list = FindControlAs<QListWidget>(sheet, kDerivedColorObjects);
    if (!list || !list->isVisible()) return;
    QWidget* page = list->parentWidget();
    if (step == kTab) {
      const auto items = list->findItems("Grid Color", Qt::MatchExactly);
      ASSERT_EQ(items.size(), 1);
      step = kLine;
      ASSERT_TRUE(MoveTo(list->viewport(), list->visualItemRect(items.front()).center()) && XDo({"click", "1"}));
    } else if (step == kLine) {
      if (!list->currentItem() || list->currentItem()->text() != "Grid Color") return;
      step = kSwatch;
      ASSERT_TRUE(Click(FindControl(page, kDerivedFirstColorButton + chosen)));
    } else if (step == kSwatch) {
      if (!FindControlAs<QAbstractButton>(page, kDerivedFirstColorButton + chosen)->isChecked()) return;
      step = kSetDefault;
      ASSERT_TRUE(Click(FindControl(page, kCommandSaveAsDefaults)));
    } else if (step == kSetDefault) {
      if (DerivedColors().surface[1] != chosen) return;
      step = kEnd;
      poll->stop();
      poll->deleteLater();
      ASSERT_TRUE(Click(FindControl(sheet, kIdCancel)));
    }
  });
  poll->start(50);
  window->OnIdle();
  window->Command(15678);
  ASSERT_TRUE(WaitFor([&] { return step == kEnd && !QApplication::activeModalWidget(); }));
  EXPECT_EQ(doc->record.gridColor, gridBefore);
  EXPECT_EQ(DerivedColors().surface[1], chosen);
  EXPECT_EQ(Preferences().displayStyles[41].colour, chosen);
  EndMainWindow();
  ResetAllState();
}

}  // namespace
}  // namespace qv

int main(int argc, char** argv) { return qv::test::RunTestsOnXvfb(argc, argv, "test_perf_x11", 1280, 1000); }

namespace qv {
namespace {

// The window's own tool bar button of a command, and a real click on it.
QToolBar* WindowBarOf(CMDIView* view) {
  QWidget* box = view ? view->parentWidget() : nullptr;
  return box ? box->findChild<QToolBar*>("WindowToolBar") : nullptr;
}
QAction* BarButtonOf(CMDIView* view, const char* name) {
  QToolBar* bar = WindowBarOf(view);
  return bar ? bar->findChild<QAction*>(name) : nullptr;
}
bool ClickBarButton(CMDIView* view, const char* name) {
  QAction* action = BarButtonOf(view, name);
  QWidget* button = action ? WindowBarOf(view)->widgetForAction(action) : nullptr;
  return button && button->isVisible() && Click(button);
}

// Real clicks on the windows' own tool bars: the 3D window's Minor Log Grids buttons switch
// its grids (each turning the other off, the Scope > View items checked alike), and the
// analysis window's Data Points button switches its data point marks.
TEST(PerfX11, WindowToolBarButtonsClickedOnX) {
  if (!test::XvfbRunning()) GTEST_SKIP() << "Xvfb is not installed (tools/install-deps installs it)";
  ASSERT_TRUE(test::XdotoolFound()) << "xdotool is not installed (tools/install-deps installs it)";
  test::TempHome home;
  MainWindow* window = StartWithTheDividerRun(home);
  ASSERT_TRUE(window);

  // The analysis window's Data Points button, clicked for real.
  CMDIView* plotView = GetTopDocumentView();
  ASSERT_TRUE(plotView && plotView->kind == 5);
  plotView->ActivateFrame();
  ASSERT_TRUE(WaitFor([&] { return plotView->isVisible(); }));
  test::WaitUntilPlaced(plotView->window());
  test::SyncWithXServer();
  window->OnIdle();
  QAction* dataPoints = BarButtonOf(plotView, "DATAPTS");
  ASSERT_TRUE(dataPoints && dataPoints->isEnabled());
  const bool pointsBefore = dataPoints->isChecked();
  ASSERT_TRUE(ClickBarButton(plotView, "DATAPTS"));
  ASSERT_TRUE(WaitFor([&] { window->OnIdle(); return dataPoints->isChecked() != pointsBefore; }));
  Shot(plotView->Frame(), "analysis-window-tool-bar.png");

  bool typed = false;
  WhenPropertiesShow("High_Y(V(OUT),1)", typed);
  window->OnIdle();
  window->Command(14600);
  ASSERT_TRUE(typed);
  const auto surfaces = DerivedWindowsOfKind(kWindowGraph3D);
  ASSERT_EQ(surfaces.size(), 1u);
  auto* doc = dynamic_cast<Surface3DDoc*>(surfaces.front());
  auto* view = doc ? dynamic_cast<SurfaceView*>(DocumentWindowOf(*doc).mainView) : nullptr;
  ASSERT_TRUE(view);
  view->ActivateFrame();
  ASSERT_TRUE(WaitFor([&] { return view->isVisible(); }));
  test::WaitUntilPlaced(view->window());
  test::SyncWithXServer();
  window->OnIdle();
  QAction* minorLog = BarButtonOf(view, "MINORLOG");
  QAction* minor25 = BarButtonOf(view, "LOG25");
  ASSERT_TRUE(minorLog && minor25);
  ASSERT_TRUE(minorLog->isEnabled() && minor25->isEnabled());
  EXPECT_FALSE(BarButtonOf(view, "PEAK") && BarButtonOf(view, "PEAK")->isEnabled()) << "no cursor search in 3D";
  ASSERT_TRUE(ClickBarButton(view, "MINORLOG"));
  ASSERT_TRUE(WaitFor([&] { return (doc->viewFlags & 0x20) != 0; }));
  window->OnIdle();
  EXPECT_TRUE(minorLog->isChecked());
  ASSERT_TRUE(ClickBarButton(view, "LOG25"));
  ASSERT_TRUE(WaitFor([&] { return doc->record.minorLog25 == 1; }));
  EXPECT_EQ(doc->viewFlags & 0x20, 0) << "the 2 5 grids turn the full minor grids off";
  window->OnIdle();
  EXPECT_TRUE(minor25->isChecked());
  EXPECT_FALSE(minorLog->isChecked());
  Shot(view->Frame(), "graph3d-tool-bar.png");
  EndMainWindow();
  ResetAllState();
}

}  // namespace
}  // namespace qv
