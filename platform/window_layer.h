#pragma once
// Starting the window layer. The program shows its messages, dialogs and windows through
// Qt only when it has a display to show them on; without one (no DISPLAY or
// WAYLAND_DISPLAY, or Qt asked for its offscreen or minimal platform) it stays headless,
// as batch runs and tests need.
#include <memory>

namespace qv {

// Whether the environment names a display a user looks at.
bool HasInteractiveDisplay();

class WindowSession {
 public:
  // The Qt application with the Qt UiServices installed; null (and nothing changed)
  // without an interactive display or when the display cannot be opened.
  static std::unique_ptr<WindowSession> StartIfDisplay(int& argc, char** argv);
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
// windows to delete); undone by
// UninstallWindowServices. Needs a QApplication.
void InstallWindowServices();
void UninstallWindowServices();

}  // namespace qv
