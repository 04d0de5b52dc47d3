// The filter designer on a real X server: the test starts Xvfb on a free display, opens
// Design > Active Filters in the program's main window there and works the sheet with
// real mouse and key events sent through the server (xdotool): the order typed into the
// Design page, the Bode and Step buttons clicked, the Options page chosen by its tab. With
// QV_SCREENSHOT_DIR set, each page and response window is saved there as a PNG.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <functional>

#include "app/engine_startup.h"
#include "app/main_commands.h"
#include "app/preferences.h"
#include "app/ui/main_window.h"
#include "app/ui/window_program.h"
#include "circuit/component_library.h"
#include "circuit/shape_library.h"
#include "core/paths.h"
#include "core/state_registry.h"
#include "editor/ui/schematic_view.h"
#include "filter/ui/filter_sheet.h"
#include "tests/filter/ui/designer_window.h"
#include "tests/filter/ui/filter_sheet_finder.h"
#include "platform/control_ids.h"
#include "platform/doc_frames.h"
#include "platform/main_frame.h"
#include "tests/filter/ui/butterworth_truth.h"
#include "tests/platform/x_event_sync.h"
#include "tests/support/temp_home.h"
#include "tests/support/x11_session.h"

namespace qv {
namespace {

using test::XDo;

bool WaitFor(const std::function<bool()>& condition) { return test::WaitFor(condition, 300); }

// A real click at the middle of the widget.
bool Click(QWidget* widget) {
  const QPoint global = test::PlacedGlobalPoint(widget, widget->rect().center());
  return (test::PointerIsAt(global) ||
          XDo({"mousemove", "--sync", QString::number(global.x()), QString::number(global.y())})) &&
         XDo({"click", "1"});
}

void Shot(QWidget* widget, const char* name) {
  const QByteArray folder = qgetenv("QV_SCREENSHOT_DIR");
  if (folder.isEmpty() || !widget) return;
  widget->grab().save(QString::fromLocal8Bit(folder) + "/" + name);
}

TEST(FilterX11, DesignerWorkedWithRealEvents) {
  if (!test::XvfbRunning()) GTEST_SKIP() << "Xvfb is not installed (tools/install-deps installs it)";
  ASSERT_TRUE(test::XdotoolFound()) << "xdotool is not installed (tools/install-deps installs it)";
  test::TempHome home;
  ASSERT_NO_FATAL_FAILURE(test::StartDesignerMainWindow(home.path()));
  Preferences().quitWarning = 0;
  MainWindow::Instance()->Frame()->show();

  bool finished = false;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    CFilterSheet* s = test::ShownFilterSheet();
    if (!s || !s->isVisible()) return;
    poll.stop();
    s->Designer().showCircuit = 0;
    s->move(20, 20);
    s->activateWindow();
    ASSERT_TRUE(WaitFor([&] { return s->isVisible() && s->design->isVisible(); }));
    ASSERT_TRUE(test::WaitUntilPlaced(s));
    // Low-pass, Butterworth, Mode 2, cutoff 1k, order 4: clicks and typed keys.
    ASSERT_TRUE(Click(FindControl(s->design, 16200)));
    ASSERT_TRUE(Click(FindControl(s->design, 16205)));
    // Mode 1 shows the sketch of the requirements.
    ASSERT_TRUE(Click(FindControl(s->design, 16292)));
    ASSERT_TRUE(WaitFor([&] { return FindControl(s->design, 16244)->isVisible(); }));
    Shot(s, "filter_design_mode1.png");
    ASSERT_TRUE(Click(FindControl(s->design, 16293)));
    ASSERT_TRUE(WaitFor([&] { return FindControl(s->design, 16223)->isVisible(); }));
    auto type = [&](int id, const char* text) {
      // A click on a window that is not active may only activate it: a second one focuses.
      ASSERT_TRUE(Click(FindControl(s->design, id)));
      if (!WaitFor([&] { return FindControl(s->design, id)->hasFocus(); })) {
        ASSERT_TRUE(Click(FindControl(s->design, id)));
      }
      ASSERT_TRUE(WaitFor([&] { return FindControl(s->design, id)->hasFocus(); }));
      ASSERT_TRUE(XDo({"key", "ctrl+a"}));
      ASSERT_TRUE(XDo({"type", text}));
      ASSERT_TRUE(XDo({"key", "Tab"}));
    };
    type(16221, "1k");
    type(16223, "4");
    ASSERT_TRUE(WaitFor([&] { return s->Designer().designOrder == 4 && s->Designer().spec.lowHighMode2.cutoff == 1000; }))
        << s->Designer().designOrder;
    Shot(s, "filter_design_page.png");
    // Bode: the window opens on the click and shows the designed response.
    s->Designer().plotPhase = s->Designer().plotGroupDelay = 1;
    s->Designer().separatePlots = 1;
    ASSERT_TRUE(Click(test::SheetButton(*s, kFilterBodeButton)));
    ASSERT_TRUE(WaitFor([&] { return s->ResponseWindow(kFilterPlotBode) != nullptr; }));
    FilterResponseWindow* bode = s->ResponseWindow(kFilterPlotBode);
    bode->move(700, 20);
    ASSERT_TRUE(WaitFor([&] { return bode->isVisible() && bode->Plot()->repaints > 0; }));
    const FilterResponseColumns& c = bode->Columns();
    ASSERT_FALSE(c.frequency.empty());
    for (std::size_t i = 0; i < c.frequency.size(); i += 25)
      EXPECT_NEAR(c.gainDb[i], test::ButterworthDb(4, c.frequency[i], 1000), 2e-3 + 1e-4 * std::abs(c.gainDb[i]));
    ASSERT_TRUE(Click(test::SheetButton(*s, kFilterStepButton)));
    ASSERT_TRUE(WaitFor([&] { return s->ResponseWindow(kFilterPlotStep) != nullptr; }));
    FilterResponseWindow* step = s->ResponseWindow(kFilterPlotStep);
    step->move(700, 380);
    ASSERT_TRUE(WaitFor([&] { return step->isVisible() && step->Plot()->repaints > 0; }));
    const FilterTimeColumns& t = step->TimeColumns();
    for (std::size_t i = 0; i < t.time.size(); i += 25)
      EXPECT_NEAR(t.value[i], test::ButterworthStep(4, t.time[i], 1000), 2e-4);
    test::SyncWithXServer();
    Shot(bode, "filter_bode_window.png");
    Shot(step, "filter_step_window.png");
    // The order typed anew replots the open windows at once.
    s->activateWindow();
    test::SyncWithXServer();
    const int before = bode->Plot()->repaints;
    type(16223, "6");
    ASSERT_TRUE(WaitFor([&] { return s->Designer().designOrder == 6; }));
    EXPECT_TRUE(WaitFor([&] { return bode->Plot()->repaints > before; }));
    EXPECT_NEAR(bode->Columns().gainDb.back(), test::ButterworthDb(6, bode->Columns().frequency.back(), 1000), 0.05);
    // The other pages, chosen by their tabs.
    QTabBar* tabs = s->findChild<QTabBar*>();
    ASSERT_NE(tabs, nullptr);
    for (int page = 1; page < 3; ++page) {
      const QRect r = tabs->tabRect(page);
      const QPoint global = test::PlacedGlobalPoint(tabs, r.center());
      if (!test::PointerIsAt(global))
        ASSERT_TRUE(XDo({"mousemove", "--sync", QString::number(global.x()), QString::number(global.y())}));
      ASSERT_TRUE(XDo({"click", "1"}));
      ASSERT_TRUE(WaitFor([&] { return s->ActiveIndex() == page; })) << page;
      test::SyncWithXServer();
      Shot(s, page == 1 ? "filter_implementation_page.png" : "filter_options_page.png");
    }
    EXPECT_EQ(s->activePage->stageList->rowCount(), 3);
    // OK with a real click: the design is built.
    QPushButton* ok = nullptr;
    for (QPushButton* b : s->findChildren<QPushButton*>())
      if (b->text().remove('&') == "OK") ok = b;
    ASSERT_NE(ok, nullptr);
    finished = true;
    ASSERT_TRUE(Click(ok));
  });
  poll.start(10);
  // A message box of the build is a failure of its own: its text is reported.
  QTimer boxes;
  QObject::connect(&boxes, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || modal == test::ShownFilterSheet() || !finished) return;
    std::string text;
    for (QLabel* label : modal->findChildren<QLabel*>()) text += label->text().toStdString() + " ";
    ADD_FAILURE() << "message: " << text;
    modal->close();
  });
  boxes.start(50);
  MainWindow::Instance()->Command(cmd::kActiveFilters);
  boxes.stop();
  EXPECT_TRUE(finished);
  // The built circuit is in front, in a schematic window of its own.
  CCirView* front = nullptr;
  ASSERT_TRUE(WaitFor([&] {
    front = dynamic_cast<CCirView*>(GetTopDocumentView());
    return front && !front->Doc().circuit.elements.empty();
  }));
  test::WaitUntilPlaced(front->window());
  test::SyncWithXServer();
  Shot(MainWindow::Instance()->Frame(), "filter_built_circuit.png");
  EXPECT_EQ(test::ShownFilterSheet(), nullptr);
  EndMainWindow();
  ResetAllState();
}

}  // namespace
}  // namespace qv

int main(int argc, char** argv) { return qv::test::RunTestsOnXvfb(argc, argv, "test_filter_x11", 1280, 1000); }
