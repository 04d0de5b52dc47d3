#pragma once
// The built program started on an X display as a user starts it (its own user folder and
// runtime folder), watched and ended by the test; and waits on its windows by name.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qv::test {

class ProgramOnX {
 public:
  // Starts the program with the arguments on the display; home is its QUASIVOLT_HOME,
  // runtime its XDG_RUNTIME_DIR (where the single-instance socket lives).
  ProgramOnX(const std::string& display, const std::filesystem::path& home, const std::filesystem::path& runtime,
             const std::vector<std::string>& arguments);
  ~ProgramOnX();
  ProgramOnX(const ProgramOnX&) = delete;
  ProgramOnX& operator=(const ProgramOnX&) = delete;

  bool Started() const { return pid_ > 0; }
  // Whether it still runs; its exit status once it ended (-1 while it runs).
  bool Running();
  int WaitForExit(int milliseconds);
  std::string Output() const;  // what it printed on standard output

 private:
  int pid_ = -1;
  int status_ = -1;
  std::filesystem::path output_;
};

// The program started on the display with a copy of the example schematic in a new user
// folder (home), past the offer to import the circuit's components and the tip of the
// day: its schematic window is up when `ready` is true. The copy is home/rc_schematic.cir
// (kept when it is there: a program started again opens what the last run left).
struct ExampleOnX {
  ExampleOnX(const std::string& display, const std::filesystem::path& home);
  std::filesystem::path circuit;
  std::unique_ptr<ProgramOnX> program;
  bool ready = false;
  std::string windows;  // the display's window names when it did not get ready
};

// The window ids of the display whose names match the regular expression (xdotool's).
std::vector<std::string> WindowsNamed(const std::string& display, const std::string& pattern);
// Waits until a window of that name exists; false after the time.
bool WaitForWindow(const std::string& display, const std::string& pattern, int milliseconds);
// Waits until a window of that name has the input focus.
bool WaitForFocus(const std::string& display, const std::string& pattern, int milliseconds);
// Presses keys on the display (xdotool key names: "Escape", "alt+1", "F2" ...): they go
// to the window that has the focus, in order.
void PressKeys(const std::string& display, const std::vector<std::string>& keys);
// Presses the keys once the window of that name has the focus (a key pressed while a
// window is still coming up is lost); false when it never gets it.
bool PressKeysTo(const std::string& display, const std::string& pattern, const std::vector<std::string>& keys);
// Presses a key in the main window and waits until a window of that name shows.
bool PressKeyUntilWindow(const std::string& display, const std::string& key, const std::string& pattern,
                         int milliseconds);
// The screen rectangle (x, y, width, height) of the first window of that name; false when
// there is none.
bool WindowRect(const std::string& display, const std::string& pattern, int rect[4]);
// Moves the pointer to a screen point and clicks there (button 1 left, 3 right).
void ClickAt(const std::string& display, int x, int y, int button = 1);
// Moves the pointer to a screen point.
void MovePointer(const std::string& display, int x, int y);

// Waits for a condition. The time only guards against a hang: it is at least a minute.
bool WaitUntil(int milliseconds, const std::function<bool()>& condition);

}  // namespace qv::test
