// The schematic window on a real X server: the test starts Xvfb on a free display, runs
// the program's main window there with the example schematic, and sends real mouse and
// key events through the X server (xdotool): the wheel and keys zoom and scroll, a click
// on a page tab changes the page. What the window did is read from its view.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <QTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QThread>
#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/types.h>
#include <unistd.h>

#include "app/engine_startup.h"
#include "app/preferences.h"
#include "app/ui/file_commands.h"
#include "app/ui/main_window.h"
#include "app/ui/window_program.h"
#include "app/document_types.h"
#include "core/state_registry.h"
#include "editor/page_tabs.h"
#include "editor/view_coordinates.h"
#include "editor/ui/page_tab_bar.h"
#include "editor/ui/schematic_area.h"
#include "editor/ui/schematic_view.h"
#include "platform/color_table.h"
#include "platform/main_frame.h"
#include "platform/message_box.h"
#include "tests/support/temp_home.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

// The X server of the test run, started before the QApplication.
struct XServer {
  QProcess process;
  QString display;
  bool Start() {
    const QString xvfb = QStandardPaths::findExecutable("Xvfb");
    if (xvfb.isEmpty()) return false;
    // -displayfd: the server picks a free display and writes its number on fd 1.
    process.start(xvfb, {"-displayfd", "1", "-screen", "0", "1280x800x24", "-nolisten", "tcp"});
    if (!process.waitForStarted(10000)) return false;
    for (int i = 0; i < 100 && display.isEmpty(); ++i) {
      process.waitForReadyRead(100);
      const QString out = QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
      if (!out.isEmpty()) display = ":" + out;
    }
    return !display.isEmpty();
  }
  ~XServer() {
    if (process.state() != QProcess::NotRunning) {
      process.terminate();
      process.waitForFinished(5000);
    }
  }
};

XServer* g_server = nullptr;
bool g_xdotool = false;

// Runs xdotool with the arguments on the test's display; true when it succeeded.
bool XDo(const QStringList& arguments) {
  QProcess tool;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("DISPLAY", g_server->display);
  tool.setProcessEnvironment(environment);
  tool.start("xdotool", arguments);
  if (!tool.waitForFinished(10000)) return false;
  return tool.exitCode() == 0;
}

// Pumps the window's events until the condition holds (at most about two seconds).
bool WaitFor(const std::function<bool()>& condition) {
  for (int i = 0; i < 200; ++i) {
    if (condition()) return true;
    QTest::qWait(10);
  }
  return condition();
}

class X11Scenario : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!g_server) GTEST_SKIP() << "Xvfb is not installed (tools/install-deps installs it)";
    ASSERT_TRUE(g_xdotool) << "xdotool is not installed (tools/install-deps installs it)";
    ResetAllState();
    InstallEngine();
    ASSERT_EQ(StartMainWindow({}, WindowStartOptions{false, false}), 0);
    Preferences().quitWarning = 0;
  }
  void TearDown() override {
    if (!g_server) return;
    EndMainWindow();
    ResetAllState();
  }
  CCirView* OpenExample() {
    const fs::path circuit = home.path() / "rc_schematic.cir";
    fs::copy_file(fs::path(QV_SOURCE_DIR) / "examples" / "rc_schematic.cir", circuit);
    // The example's own shapes go to the import libraries: the load says so in a box.
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [] {
      if (auto* box = dynamic_cast<CMessageBoxDlg*>(QApplication::activeModalWidget())) box->done(1);
    });
    answer.start(20);
    std::string name = circuit.string();
    CDoc* document = OpenDocumentInWindow(name, GetFileDocumentType(name, kTypeForOpen, -1));
    answer.stop();
    CCirView* view = SchematicViewOf(document);
    if (!view) return nullptr;
    MainWindow::Instance()->Frame()->showMaximized();
    view->Frame()->showMaximized();
    MainWindow::Instance()->Frame()->activateWindow();
    WaitFor([&] { return view->Area()->isVisible() && view->Area()->width() > 300; });
    QTest::qWait(200);
    return view;
  }
  // A point of a widget on the screen, for xdotool.
  static QStringList At(QWidget* widget, QPoint point) {
    const QPoint global = widget->mapToGlobal(point);
    return {"mousemove", "--sync", QString::number(global.x()), QString::number(global.y())};
  }

  test::TempHome home;
};

TEST_F(X11Scenario, WheelKeysAndTabsOnARealServer) {
  CCirView* view = OpenExample();
  ASSERT_NE(view, nullptr);
  SchematicArea* area = view->Area();
  const int pane = kPaneBottomRight;
  ASSERT_TRUE(view->PaneExists(pane));
  ASSERT_DOUBLE_EQ(view->PaneZoom(pane), 0.5) << "the example opens at 200 %";
  // The pointer over the drawing; a click gives the view the keyboard.
  ASSERT_TRUE(XDo(At(area, QPoint(200, 150))));
  ASSERT_TRUE(XDo({"click", "1"}));
  ASSERT_TRUE(WaitFor([&] { return area->hasFocus(); })) << "the click did not focus the drawing";
  const GridRect r = view->PaneRect(pane);
  const GridPoint world = PaneToWorld({200 - r.left, 150 - r.top}, {0, 0}, 0.5);
  const std::string readout = "Grid " + std::to_string(world.x) + "," + std::to_string(world.y);
  EXPECT_TRUE(WaitFor([&] { return view->LineReadout() == readout; })) << view->LineReadout() << " not " << readout;

  // The wheel without Ctrl scrolls one line per notch: button 5 is a notch down.
  ASSERT_TRUE(XDo({"click", "5"}));
  EXPECT_TRUE(WaitFor([&] { return view->PaneOrigin(pane).y == 48; })) << view->PaneOrigin(pane).y;
  ASSERT_TRUE(XDo({"click", "4"}));
  EXPECT_TRUE(WaitFor([&] { return view->PaneOrigin(pane).y == 0; }));

  // Ctrl with the wheel: towards the user enlarges, away reduces.
  ASSERT_TRUE(XDo({"keydown", "ctrl"}));
  ASSERT_TRUE(XDo({"click", "5"}));
  ASSERT_TRUE(XDo({"keyup", "ctrl"}));
  EXPECT_TRUE(WaitFor([&] { return view->PaneZoom(pane) == 0.25; })) << view->PaneZoom(pane);
  ASSERT_TRUE(XDo({"keydown", "ctrl"}));
  ASSERT_TRUE(XDo({"click", "4"}));
  ASSERT_TRUE(XDo({"click", "4"}));
  ASSERT_TRUE(XDo({"keyup", "ctrl"}));
  EXPECT_TRUE(WaitFor([&] { return view->PaneZoom(pane) == 2.0 / 3; })) << view->PaneZoom(pane);

  // The keys: Ctrl with the keypad's plus and minus zoom; Ctrl with the arrows scrolls.
  ASSERT_TRUE(XDo({"key", "ctrl+KP_Add"}));
  EXPECT_TRUE(WaitFor([&] { return view->PaneZoom(pane) == 0.5; })) << view->PaneZoom(pane);
  ASSERT_TRUE(XDo({"key", "ctrl+KP_Subtract"}));
  EXPECT_TRUE(WaitFor([&] { return view->PaneZoom(pane) == 2.0 / 3; }));
  ASSERT_TRUE(XDo({"key", "ctrl+KP_Subtract"}));
  ASSERT_TRUE(WaitFor([&] { return view->PaneZoom(pane) == 1.0; }));
  ASSERT_TRUE(XDo({"key", "ctrl+Right"}));
  EXPECT_TRUE(WaitFor([&] { return view->PaneOrigin(pane).x == 48; }));
  ASSERT_TRUE(XDo({"key", "ctrl+Down", "ctrl+Down"}));
  EXPECT_TRUE(WaitFor([&] { return view->PaneOrigin(pane).y == 96; }));
  ASSERT_TRUE(XDo({"key", "ctrl+Home"}));
  EXPECT_TRUE(WaitFor([&] { return view->PaneOrigin(pane) == GridPoint{0, 0}; }));

  // The menu's Windows > Zoom-In.
  MainWindow::Instance()->Command(17504);
  EXPECT_TRUE(WaitFor([&] { return view->PaneZoom(pane) == 2.0 / 3; }));

  // A click on the text page's tab shows its text in the pane.
  CPageTabBar* tabs = view->TabBar(pane);
  ASSERT_TRUE(tabs->isVisible());
  const std::vector<PlacedTab> placed = LayoutTabs(tabs->State());
  int textTab = -1;
  for (std::size_t i = 0; i < placed.size(); ++i)
    if (view->Doc().circuit.pages[static_cast<std::size_t>(placed[i].page)].type == kPageText) textTab = static_cast<int>(i);
  ASSERT_GE(textTab, 0);
  const PlacedTab& tab = placed[static_cast<std::size_t>(textTab)];
  ASSERT_TRUE(XDo(At(tabs, QPoint(tab.x + (tabs->height() - 2) / 2 + tab.textWidth / 2, tabs->height() / 2))));
  ASSERT_TRUE(XDo({"click", "1"}));
  EXPECT_TRUE(WaitFor([&] { return view->PanePage(pane) == tab.page; })) << view->PanePage(pane);
  EXPECT_TRUE(WaitFor([&] { return view->PageEditor(tab.page) && view->PageEditor(tab.page)->isVisible(); }));
  // Ctrl+PageUp from the text goes back a page.
  ASSERT_TRUE(XDo({"key", "ctrl+Prior"}));
  EXPECT_TRUE(WaitFor([&] { return view->PanePage(pane) == tab.page - 1; })) << view->PanePage(pane);
}

// The program itself, started as a user starts it on the server: the example schematic
// is in the picture of its main window, its parts and wires in their colours. The box
// the opening shows (the circuit's shapes go to the import libraries) is answered with
// Enter on the keyboard.
TEST(X11Program, TheExampleSchematicIsDrawn) {
  if (!g_server) GTEST_SKIP() << "Xvfb is not installed";
  ASSERT_TRUE(g_xdotool);
  test::TempHome home;
  const QString picture = QString::fromStdString((home.path() / "main.png").string());
  QProcess program;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("QUASIVOLT_HOME", QString::fromStdString(home.path().string()));
  environment.insert("DISPLAY", g_server->display);
  environment.remove("QT_QPA_PLATFORM");
  program.setProcessEnvironment(environment);
  program.start(QV_PROGRAM_PATH, {QString(QV_SOURCE_DIR) + "/examples/rc_schematic.cir", "--exit-when-idle",
                                  "--screenshot=" + picture});
  ASSERT_TRUE(program.waitForStarted(10000));
  for (int i = 0; i < 60 && !program.waitForFinished(500); ++i) XDo({"key", "--clearmodifiers", "Return"});
  ASSERT_EQ(program.state(), QProcess::NotRunning) << "the program did not end";
  ASSERT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
  QImage image(picture);
  ASSERT_FALSE(image.isNull());
  const QColor part = ColorTable::Get().Color(4), wire = ColorTable::Get().Color(1);
  int parts = 0, wires = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      parts += c == part;
      wires += c == wire;
    }
  EXPECT_GT(parts, 100) << "the battery, resistor, capacitor and ground";
  EXPECT_GT(wires, 80) << "the wires";
}

}  // namespace
}  // namespace qv

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // The X server first, then the application on it.
  qv::XServer server;
  if (server.Start()) {
    qv::g_server = &server;
    qputenv("DISPLAY", server.display.toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "xcb");
    qunsetenv("WAYLAND_DISPLAY");
    qv::g_xdotool = !QStandardPaths::findExecutable("xdotool").isEmpty();
  }
  int qtArgc = 1;
  char name[] = "test_editor_x11";
  char* qtArgv[] = {name, nullptr};
  std::unique_ptr<QApplication> app;
  if (qv::g_server) app = std::make_unique<QApplication>(qtArgc, qtArgv);
  const int result = RUN_ALL_TESTS();
  app.reset();
  return result;
}
