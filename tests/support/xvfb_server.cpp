/*
 * Runs Xvfb, openbox and xdotool as child processes and learns from pipes, X events and exit
 * statuses how far each has come. The constructor starts Xvfb, reads its display number from a
 * pipe, then starts openbox on that display and waits until it manages the screen. The destructor
 * stops openbox before the server it is connected to. RunXdotool needs only a display name and
 * keeps no state between calls.
 */
#include "tests/support/xvfb_server.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#ifdef QV_HAVE_XCB
#include <xcb/xcb.h>
#endif

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>

extern char** environ;

namespace qv::test {
namespace {

// The environment of a child with DISPLAY set to the display.
std::vector<std::string> EnvironmentWithDisplay(const std::string& display) {
  std::vector<std::string> variables;
  // Only a match at position 0 counts, so DISPLAY=:0 is dropped while WAYLAND_DISPLAY stays. Left
  // in, the inherited entry would come first and usually win the lookup.
  for (char** e = environ; *e; ++e)
    if (std::string(*e).rfind("DISPLAY=", 0) != 0) variables.emplace_back(*e);
  variables.push_back("DISPLAY=" + display);
  return variables;
}

// The pointers lead into the strings' own buffers, so texts must outlive the result and stay
// unchanged. The closing null ends the list, as argv and envp require.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& t : texts) pointers.push_back(t.data());
  pointers.push_back(nullptr);
  return pointers;
}

#ifdef QV_HAVE_XCB
// Whether a window manager manages the screen: it names its check window in the root
// window's _NET_SUPPORTING_WM_CHECK property.
bool WindowManagerNamed(xcb_connection_t* connection, xcb_window_t root, xcb_atom_t check) {
  xcb_get_property_reply_t* reply =
      xcb_get_property_reply(connection, xcb_get_property(connection, 0, root, check, XCB_ATOM_WINDOW, 0, 1), nullptr);
  // One window id takes 4 bytes. An absent property gives length 0 and a failed request a null
  // reply, and both count as unmanaged.
  const bool named = reply && xcb_get_property_value_length(reply) == 4;
  std::free(reply);
  return named;
}

// Waits until the window manager has taken the screen: told by the root window's property
// change, not by a pause. False when the manager ended or the guard of a minute ran out.
bool WaitForWindowManager(const std::string& display, pid_t manager) {
  xcb_connection_t* connection = xcb_connect(display.c_str(), nullptr);
  // xcb_connect returns an object even when it fails, and that object must still be disconnected.
  if (xcb_connection_has_error(connection)) {
    xcb_disconnect(connection);
    return false;
  }
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
  const char* name = "_NET_SUPPORTING_WM_CHECK";
  xcb_intern_atom_reply_t* atom =
      xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
  const xcb_atom_t check = atom ? atom->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
  std::free(atom);
  // Property changes of the root window are reported from here on; the check below then
  // cannot miss one made in between.
  const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
  xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &mask);
  xcb_flush(connection);
  const auto guard = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  bool managed = check != XCB_ATOM_NONE && WindowManagerNamed(connection, root, check);
  while (!managed && check != XCB_ATOM_NONE && std::chrono::steady_clock::now() < guard) {
    int status = 0;
    // WNOHANG makes the call return 0 at once while the manager is running, so the loop goes on to
    // wait for events.
    if (waitpid(manager, &status, WNOHANG) == manager) break;
    pollfd reader{xcb_get_file_descriptor(connection), POLLIN, 0};
    // The poll's bound only lets the loop notice a manager that died without a word.
    if (poll(&reader, 1, 200) < 0) break;
    bool changed = false;
    // The queue is emptied before the next poll, because events xcb has already read from the
    // socket no longer make the descriptor readable.
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
      // The mask strips the top bit, which marks events sent by another client.
      if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY &&
          reinterpret_cast<xcb_property_notify_event_t*>(event)->atom == check)
        changed = true;
      std::free(event);
    }
    if (xcb_connection_has_error(connection)) break;
    // The property is read again because a notification also comes when it is deleted.
    if (changed) managed = WindowManagerNamed(connection, root, check);
  }
  xcb_disconnect(connection);
  return managed;
}
#else
// Without XCB this answer makes StartWindowManager stop openbox again, so the display has no
// window manager.
bool WaitForWindowManager(const std::string&, pid_t) { return false; }
#endif

}  // namespace

bool ProgramOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::stringstream folders(path ? path : "/usr/bin:/bin");
  for (std::string folder; std::getline(folders, folder, ':');) {
    std::error_code ec;
    const std::filesystem::path candidate = std::filesystem::path(folder) / name;
    // The file check is needed besides X_OK, which folders pass too. With ec, an unreadable PATH
    // entry counts as not found instead of throwing.
    if (std::filesystem::is_regular_file(candidate, ec) && access(candidate.c_str(), X_OK) == 0) return true;
  }
  return false;
}

XvfbServer::XvfbServer(int width, int height) {
  if (!ProgramOnPath("Xvfb")) return;
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return;
  // The child inherits the pipe's write end under the same number, so the number can be passed as
  // an argument.
  const std::string fd = std::to_string(pipeEnds[1]);
  const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
  std::vector<std::string> arguments = {"Xvfb", "-displayfd", fd, "-screen", "0", screen, "-nolisten", "tcp"};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  std::vector<char*> argv = Pointers(arguments);
  const int spawned = posix_spawnp(&pid, "Xvfb", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // With the parent's copy closed, a server that dies early ends the read below at once instead of
  // after the timeout.
  close(pipeEnds[1]);
  if (spawned != 0) {
    close(pipeEnds[0]);
    return;
  }
  pid_ = pid;
  // The server writes its display number once it accepts connections.
  std::string number;
  pollfd reader{pipeEnds[0], POLLIN, 0};
  // Each byte may take up to 10 seconds. The bytes 9, 9 and a newline give "99", hence display
  // ":99".
  while (poll(&reader, 1, 10000) > 0) {
    char c;
    if (read(pipeEnds[0], &c, 1) != 1 || c == '\n') break;
    number += c;
  }
  close(pipeEnds[0]);
  // display_ stays empty here, so Running() is false, but pid_ is set and the destructor still
  // ends the process.
  if (number.empty()) return;
  display_ = ":" + number;
  StartWindowManager();
}

void XvfbServer::StartWindowManager() {
  if (!ProgramOnPath("openbox")) return;
  std::vector<std::string> arguments = {"openbox", "--sm-disable", "--config-file", QV_OPENBOX_RC};
  std::vector<std::string> environment = EnvironmentWithDisplay(display_);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  std::vector<char*> argv = Pointers(arguments), env = Pointers(environment);
  const int spawned = posix_spawnp(&pid, "openbox", &actions, nullptr, argv.data(), env.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return;
  windowManagerPid_ = pid;
  // A manager that has not taken the screen is stopped, and the server stays usable without one.
  if (!WaitForWindowManager(display_, pid)) StopWindowManager();
}

void XvfbServer::StopWindowManager() {
  // The guard matters because kill with -1 signals every process the user may signal, and with 0
  // the whole process group.
  if (windowManagerPid_ <= 0) return;
  kill(windowManagerPid_, SIGTERM);
  int status = 0;
  waitpid(windowManagerPid_, &status, 0);
  // Makes a second call do nothing.
  windowManagerPid_ = -1;
}

XvfbServer::~XvfbServer() {
  StopWindowManager();
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  int status = 0;
  waitpid(pid_, &status, 0);
}

int RunXdotool(const std::string& display, const std::vector<std::string>& arguments, std::string* output) {
  std::vector<std::string> argv = {"xdotool"};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  std::vector<std::string> environment = EnvironmentWithDisplay(display);
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
  posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
  pid_t pid = -1;
  std::vector<char*> args = Pointers(argv), env = Pointers(environment);
  const int spawned = posix_spawnp(&pid, "xdotool", &actions, nullptr, args.data(), env.data());
  posix_spawn_file_actions_destroy(&actions);
  // Until the parent's write end is closed, the read loop below would never see the end of the
  // output.
  close(pipeEnds[1]);
  std::string text;
  char buffer[512];
  // The output is read before waiting for the exit, since a child blocked on a full pipe would
  // never end.
  for (ssize_t n; spawned == 0 && (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
  close(pipeEnds[0]);
  if (spawned != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  if (output) *output = text;
  // An xdotool killed by a signal gives -1, the same as one that could not start.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace qv::test
