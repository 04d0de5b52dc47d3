#pragma once
// A virtual X display for the window tests: Xvfb started on a display number it picks
// itself (-displayfd, so parallel tests never collide) with a window manager (openbox) on
// it, as on a user's desktop, and both stopped again; and xdotool, which sends real key
// and mouse events through the X server (XTEST), as a user's hands.
#include <string>
#include <vector>

namespace qv::test {

class XvfbServer {
 public:
  // Starts the server (1280 x 800, 24 bits, no TCP) and, when installed, the window
  // manager, returning once it manages the screen; Running() tells whether the server
  // came up.
  explicit XvfbServer(int width = 1280, int height = 800);
  ~XvfbServer();
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;

  bool Running() const { return pid_ > 0 && !display_.empty(); }
  bool WindowManagerRunning() const { return windowManagerPid_ > 0; }
  // ":N"
  const std::string& Display() const { return display_; }

 private:
  void StartWindowManager();
  void StopWindowManager();

  int pid_ = -1;
  int windowManagerPid_ = -1;
  std::string display_;
};

// Whether a program is found on the PATH.
bool ProgramOnPath(const std::string& name);

// Runs xdotool with the arguments on the display; its exit status (-1 when it could not
// start). Its standard output goes into output when given.
int RunXdotool(const std::string& display, const std::vector<std::string>& arguments, std::string* output = nullptr);

}  // namespace qv::test
