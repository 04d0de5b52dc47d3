// Runs a test program on a virtual X display of its own: starts Xvfb on a free display,
// runs the program there with Qt's X11 platform, stops the display and passes the
// program's exit status on. Without Xvfb the program is not run and the test is counted
// as skipped (status 77).
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "tests/support/xvfb_server.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: run_on_xvfb program [arguments]\n");
    return 2;
  }
  qv::test::XvfbServer server;
  if (!server.Running()) {
    std::fprintf(stderr, "run_on_xvfb: Xvfb is not installed or did not start\n");
    return 77;
  }
  const pid_t child = fork();
  if (child == 0) {
    setenv("DISPLAY", server.Display().c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    unsetenv("WAYLAND_DISPLAY");
    execv(argv[1], argv + 1);
    std::perror("run_on_xvfb");
    _exit(127);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
