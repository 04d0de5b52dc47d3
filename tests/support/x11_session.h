#pragma once
// The virtual X display of a window test program that drives the program's windows with
// real events: `RunTestsOnXvfb` starts Xvfb before the QApplication (the application must
// connect to it), runs every test and stops the server; the tests send mouse and key
// events through the server with `XDo` (xdotool) and pump events with `WaitFor`. Without
// Xvfb no application is made and the tests skip themselves.
#include <gtest/gtest.h>

#include <QApplication>
#include <QStringList>
#include <QTest>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/program_fonts.h"
#include "tests/platform/x_event_sync.h"
#include "tests/support/xvfb_server.h"

namespace qv::test {

struct X11Session {
  const XvfbServer* server = nullptr;
  bool xdotool = false;
};

inline X11Session& X11() {
  static X11Session session;
  return session;
}

inline bool XvfbRunning() { return X11().server != nullptr; }
inline bool XdotoolFound() { return X11().xdotool; }
inline QString XDisplay() { return XvfbRunning() ? QString::fromStdString(X11().server->Display()) : QString(); }

// Runs xdotool with the arguments on the test's display; true when it succeeded.
inline bool XDo(const QStringList& arguments) {
  if (!XvfbRunning()) return false;
  std::vector<std::string> words;
  for (const QString& a : arguments) words.push_back(a.toStdString());
  return RunXdotool(X11().server->Display(), words) == 0;
}

// Pumps the window's events until the condition holds. The guard of a minute only ends a
// wait that would hang a failing test; a loaded machine takes its time. (The old second
// argument, a count of pauses, is no longer a limit.)
inline bool WaitFor(const std::function<bool()>& condition, int = 0) {
  return QTest::qWaitFor(condition, 60000);
}

// The test program's main: the X server first, then the application on it.
inline int RunTestsOnXvfb(int argc, char** argv, const char* programName, int width = 1280, int height = 800) {
  ::testing::InitGoogleTest(&argc, argv);
  XvfbServer server(width, height);
  if (server.Running()) {
    X11().server = &server;
    qputenv("DISPLAY", QByteArray::fromStdString(server.Display()));
    qputenv("QT_QPA_PLATFORM", "xcb");
    qunsetenv("WAYLAND_DISPLAY");
    X11().xdotool = ProgramOnPath("xdotool");
  }
  int qtArgc = 1;
  std::string name = programName;
  char* qtArgv[] = {name.data(), nullptr};
  std::unique_ptr<QApplication> app;
  if (XvfbRunning()) {
    app = std::make_unique<QApplication>(qtArgc, qtArgv);
    UseProgramFonts();
  }
  const int result = RUN_ALL_TESTS();
  app.reset();
  X11() = {};
  return result;
}

}  // namespace qv::test
