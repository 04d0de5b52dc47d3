#pragma once
// Starting the window layer. The program shows its messages, dialogs and windows through
// Qt only when it has a display to show them on; without one (no DISPLAY or
// WAYLAND_DISPLAY, or Qt asked for its offscreen or minimal platform) it stays headless,
// as batch runs and tests need. Whether there is a display at all is the program's own
// decision (HasInteractiveDisplay, core/display_environment.h), made without Qt.
#include <memory>

namespace qv {

class WindowSession {
 public:
  // The Qt application with the Qt UiServices installed; null (and nothing changed)
  // without an interactive display or when the display cannot be opened. With
  // allowOffscreen Qt's offscreen platform serves as well (timing and pictures of the
  // windows without a screen).
  static std::unique_ptr<WindowSession> StartIfDisplay(int& argc, char** argv, bool allowOffscreen = false);
  ~WindowSession();
  WindowSession(const WindowSession&) = delete;
  WindowSession& operator=(const WindowSession&) = delete;

 private:
  WindowSession();
  struct Parts;
  std::unique_ptr<Parts> parts_;
};

// Installs the Qt UiServices and the hooks that only windows can answer (the active and
// main window as message owners, a view's frame and file path, the chooser of plot
// windows to delete, the start-up log's window); undone by
// UninstallWindowServices. Needs a QApplication.
void InstallWindowServices();
// Windows of the application above this layer install their own hooks with the window
// services: each installer runs with true when the services are installed (at once when
// they already are), with false when they are removed. The same installer is added once.
using WindowServiceInstaller = void (*)(bool install);
void AddWindowServiceInstaller(WindowServiceInstaller installer);
void UninstallWindowServices();

}  // namespace qv
