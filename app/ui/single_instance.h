#pragma once
// One running program per user and display (the user's desktop session): the first one
// listens on a local socket in the user's runtime folder (named per user and display,
// reachable by that user only); a second start on the same display hands the files of its
// command line to it and ends, while a start on another display runs on its own. The listener takes nothing but file paths:
// each line of a message is an absolute path of an existing file, which the first
// program opens by its type; it never runs commands from the socket, and a peer of
// another user is refused.
#include <QObject>
#include <functional>
#include <string>
#include <vector>

class QLocalServer;
class QLocalSocket;

namespace qv {

// The display a start belongs to, as a name part: the X display without its screen
// number ("x-1" for ":1" and ":1.0", "x-host-10" for "host:10.0"), else the Wayland
// display ("w-wayland-0"), else "none"; only letters, digits, "-", "_" and "." remain.
std::string InstanceDisplayKey(const char* x11Display, const char* waylandDisplay);

// The socket's path: the user's runtime folder, "quasivolt-<user id>-<display key>" of
// the environment's display.
std::string InstanceSocketPath();

// Hands the paths to the running program; false when none listens (or it did not
// answer). An empty list only brings its window forward.
bool HandToRunningInstance(const std::vector<std::string>& paths, int timeoutMs = 1000);

// The paths a message names: its lines that are absolute paths of existing regular files
// (at most 64 of at most 4096 bytes each; anything else in the message is ignored).
std::vector<std::string> PathsOfInstanceMessage(const std::string& message);

class SingleInstanceServer : public QObject {
 public:
  // Listens; false when the socket cannot be made (the program then runs on alone).
  bool Listen(const std::string& socketPath = InstanceSocketPath());
  // Called with the paths of each message, and with none for a start without files.
  std::function<void(const std::vector<std::string>& paths)> onFiles;

 private:
  void Accept();
  void Read(QLocalSocket* socket);
  QLocalServer* server_ = nullptr;
};

}  // namespace qv
