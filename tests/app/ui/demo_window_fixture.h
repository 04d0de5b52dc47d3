#pragma once
// The main window as the program starts it for a demo: the shipped shapes and component
// library loaded, the program folder moved to the test's home (each test puts the demo
// script there), and a demo played from its Help menu command to its end.
#include <QElapsedTimer>
#include <QTimer>
#include <functional>
#include <string>

#include "app/ui/demo_player.h"
#include "circuit/component_library_file.h"
#include "circuit/shape_library.h"
#include "core/paths.h"
#include "tests/app/ui/main_window_fixture.h"

namespace qv::test_ui {

class DemoWindowTest : public MainWindowTest {
 protected:
  void SetUp() override {
    StartWithShippedLibraries();
    programFolder = ProgramDirectory();
    SetProgramDirectory(home.path().string());
    // Nobody watches: the pauses and glides play at a quarter of their length. The
    // events, the runs the player waits for and the states the watch looks at stay.
    SetDemoPace(0.25);
  }
  void TearDown() override {
    if (DemoIsPlaying()) StopDemo(false);
    SetDemoPace(1);
    SetProgramDirectory(programFolder);
    MainWindowTest::TearDown();
  }
  // Chooses the demo's command and plays it to its end with the watch looking every 20 ms
  // (also from inside the dialogs' own loops); false when it did not end in time.
  bool PlayDemo(int command, const std::function<void()>& watch, int milliseconds) {
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, watch);
    timer.start(20);
    if (!Enabled(command)) return false;
    window->Command(command);
    QElapsedTimer clock;
    clock.start();
    while (DemoIsPlaying() && clock.elapsed() < milliseconds) QApplication::processEvents(QEventLoop::AllEvents, 20);
    timer.stop();
    return !DemoIsPlaying();
  }

  std::string programFolder;
};

}  // namespace qv::test_ui
