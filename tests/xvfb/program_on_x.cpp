#include "tests/xvfb/program_on_x.h"

#include <cstdlib>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/support/xvfb_server.h"

extern char** environ;

namespace qv::test {

ProgramOnX::ProgramOnX(const std::string& display, const std::filesystem::path& home,
                       const std::filesystem::path& runtime, const std::vector<std::string>& arguments)
    : output_(home / ("program-output-" + std::to_string(reinterpret_cast<std::uintptr_t>(this)) + ".txt")) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string v(*e);
    if (v.rfind("DISPLAY=", 0) == 0 || v.rfind("QUASIVOLT_HOME=", 0) == 0 || v.rfind("XDG_RUNTIME_DIR=", 0) == 0 ||
        v.rfind("QT_QPA_PLATFORM=", 0) == 0 || v.rfind("WAYLAND_DISPLAY=", 0) == 0)
      continue;
    env.push_back(v);
  }
  env.push_back("DISPLAY=" + display);
  env.push_back("QUASIVOLT_HOME=" + home.string());
  env.push_back("XDG_RUNTIME_DIR=" + runtime.string());
  std::vector<std::string> argv = {QV_PROGRAM_PATH};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  std::vector<char*> a, e;
  for (std::string& s : argv) a.push_back(s.data());
  a.push_back(nullptr);
  for (std::string& s : env) e.push_back(s.data());
  e.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, output_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  if (posix_spawn(&pid, a[0], &actions, nullptr, a.data(), e.data()) == 0) pid_ = pid;
  posix_spawn_file_actions_destroy(&actions);
}

ProgramOnX::~ProgramOnX() {
  if (Running()) {
    kill(pid_, SIGTERM);
    if (WaitForExit(3000) < 0) {
      kill(pid_, SIGKILL);
      WaitForExit(3000);
    }
  }
  std::error_code ec;
  std::filesystem::remove(output_, ec);
}

bool ProgramOnX::Running() {
  if (pid_ <= 0 || status_ >= 0) return false;
  int status = 0;
  if (waitpid(pid_, &status, WNOHANG) == pid_) {
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
    return false;
  }
  return true;
}

int ProgramOnX::WaitForExit(int milliseconds) {
  WaitUntil(milliseconds, [this] { return !Running(); });
  return status_;
}

std::string ProgramOnX::Output() const {
  std::ifstream in(output_);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> WindowsNamed(const std::string& display, const std::string& pattern) {
  std::string output;
  RunXdotool(display, {"search", "--onlyvisible", "--name", pattern}, &output);
  std::vector<std::string> ids;
  std::stringstream lines(output);
  for (std::string line; std::getline(lines, line);)
    if (!line.empty()) ids.push_back(line);
  return ids;
}

bool WaitForWindow(const std::string& display, const std::string& pattern, int milliseconds) {
  return WaitUntil(milliseconds, [&] { return !WindowsNamed(display, pattern).empty(); });
}

bool WaitForFocus(const std::string& display, const std::string& pattern, int milliseconds) {
  return WaitUntil(milliseconds, [&] {
    std::string focused;
    if (RunXdotool(display, {"getwindowfocus"}, &focused) != 0) return false;
    while (!focused.empty() && (focused.back() == '\n' || focused.back() == ' ')) focused.pop_back();
    for (const std::string& id : WindowsNamed(display, pattern))
      if (id == focused) return true;
    return false;
  });
}

void PressKeys(const std::string& display, const std::vector<std::string>& keys) {
  for (const std::string& key : keys) RunXdotool(display, {"key", "--delay", "30", key});
}

bool PressKeysTo(const std::string& display, const std::string& pattern, const std::vector<std::string>& keys) {
  if (!WaitForFocus(display, pattern, 60000)) return false;
  PressKeys(display, keys);
  return true;
}

bool PressKeyUntilWindow(const std::string& display, const std::string& key, const std::string& pattern,
                         int milliseconds) {
  // The key goes to the program's main window once the window manager has given it the
  // focus: a key pressed before would be lost.
  if (!PressKeysTo(display, "^Quasivolt", {key})) return false;
  return WaitForWindow(display, pattern, milliseconds);
}

bool WindowRect(const std::string& display, const std::string& pattern, int rect[4]) {
  const std::vector<std::string> ids = WindowsNamed(display, pattern);
  if (ids.empty()) return false;
  std::string output;
  RunXdotool(display, {"getwindowgeometry", "--shell", ids.front()}, &output);
  int found = 0;
  std::stringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    const std::size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    const std::string key = line.substr(0, eq);
    const int value = std::atoi(line.c_str() + eq + 1);
    const char* const keys[4] = {"X", "Y", "WIDTH", "HEIGHT"};
    for (int i = 0; i < 4; ++i)
      if (key == keys[i]) rect[i] = value, ++found;
  }
  return found == 4;
}

// Whether the X server's pointer stands at the screen point. The program runs in its own
// process, so the pointer is asked of the server (test::PointerIsAt asks this process's
// toolkit, which has no display here).
namespace {
bool PointerIsAtOnX(const std::string& display, int x, int y) {
  std::string where;
  if (RunXdotool(display, {"getmouselocation", "--shell"}, &where) != 0) return false;
  std::istringstream lines(where);
  int atX = -1, atY = -1;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("X=", 0) == 0) atX = std::atoi(line.c_str() + 2);
    else if (line.rfind("Y=", 0) == 0) atY = std::atoi(line.c_str() + 2);
  }
  return atX == x && atY == y;
}
}  // namespace

void MovePointer(const std::string& display, int x, int y) {
  // xdotool's --sync waits for the pointer to move, and one already at the point never
  // does: the wait would last until xdotool gives up (some 15 s).
  if (PointerIsAtOnX(display, x, y)) return;
  RunXdotool(display, {"mousemove", "--sync", std::to_string(x), std::to_string(y)});
}

void ClickAt(const std::string& display, int x, int y, int button) {
  MovePointer(display, x, y);
  RunXdotool(display, {"click", std::to_string(button)});
}

bool WaitUntil(int milliseconds, const std::function<bool()>& condition) {
  // The time is a guard against a hang, never a pause: a busy machine gets a minute at least.
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(milliseconds, 60000));
  while (std::chrono::steady_clock::now() < end) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return condition();
}

ExampleOnX::ExampleOnX(const std::string& display, const std::filesystem::path& home) {
  namespace fs = std::filesystem;
  const fs::path runtime = home / "runtime";
  fs::create_directories(runtime);
  fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
  circuit = home / "rc_schematic.cir";
  // A program started again finds the copy its last run may have changed.
  fs::copy_file(fs::path(QV_SOURCE_DIR) / "examples" / "rc_schematic.cir", circuit, fs::copy_options::skip_existing);
  program = std::make_unique<ProgramOnX>(display, home, runtime, std::vector<std::string>{circuit.string()});
  if (!program->Started() || !WaitForWindow(display, "^Quasivolt", 60000)) return;
  // A fresh user folder: the circuit's own component definitions are offered for import
  // (a message box titled "Quasivolt", answered with Enter), then the tip of the day shows
  // (closed with Esc); a copy a last run left takes no import and goes to the tip at once.
  const bool settled = WaitUntil(60000, [&] {
    if (!WindowsNamed(display, "^Tip of the Day$").empty()) return true;
    if (!WindowsNamed(display, "^Quasivolt$").empty()) PressKeysTo(display, "^Quasivolt$", {"Return"});
    return false;
  });
  if (!settled || !PressKeysTo(display, "^Tip of the Day$", {"Escape"}) ||
      !WaitUntil(60000, [&] { return WindowsNamed(display, "^Tip of the Day$").empty(); }) ||
      WindowsNamed(display, "Quasivolt .*rc_schematic").empty()) {
    for (const std::string& id : WindowsNamed(display, ".")) windows += id + " ";
    return;
  }
  ready = true;
}

}  // namespace qv::test
