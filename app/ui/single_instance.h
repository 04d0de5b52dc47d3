#pragma once
// One running program per user: the first one listens on a local socket in the user's
// runtime folder (named per user, reachable by that user only); a second start hands the
// files of its command line to it and ends. The listener takes nothing but file paths:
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

// The socket's path: the user's runtime folder, "quasivolt-<user id>".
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
