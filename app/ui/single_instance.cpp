/*
 * Passes the files of a newly started program to the one already running for the same user and
 * display, over a local socket. HandToRunningInstance sends one path per line and an empty line as
 * the end, then waits for "OK". SingleInstanceServer gathers the bytes of each connection until
 * that end, answers, and gives the usable paths to onFiles. The two sides meet only if Listen is
 * given the path that InstanceSocketPath returns.
 */
#include "app/ui/single_instance.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QTimer>
#include <QVariant>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <sys/socket.h>
#include <unistd.h>

namespace qv {
namespace {

// This is 262208 bytes, which is kMaxPaths lines of kMaxPath bytes, each with its newline.
constexpr std::size_t kMaxMessage = 64 * 4097;
constexpr std::size_t kMaxPath = 4096;
constexpr int kMaxPaths = 64;

// The peer runs as this user (the socket's folder and mode already keep others out).
bool PeerIsSameUser(const QLocalSocket& socket) {
  struct ucred credentials {};
  socklen_t size = sizeof credentials;
  // The kernel supplies these credentials, so they do not rest on anything the peer sends. If they
  // cannot be read, the peer counts as another user.
  if (getsockopt(static_cast<int>(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0)
    return false;
  return credentials.uid == getuid();
}

}  // namespace

// X11 wins if both displays are set. The screen number is dropped and a local host name counts as
// none, so ":0.1" and "unix:0" both give "x-0", while "box:1.0" gives "x-box-1". The filter
// removes slashes, so the key stays a single file name, and the cut at 40 keeps the socket path
// short.
std::string InstanceDisplayKey(const char* x11Display, const char* waylandDisplay) {
  std::string key;
  if (x11Display && *x11Display) {
    std::string display(x11Display);
    const std::size_t colon = display.rfind(':');
    std::string host = colon == std::string::npos ? std::string() : display.substr(0, colon);
    std::string number = colon == std::string::npos ? display : display.substr(colon + 1);
    if (const std::size_t dot = number.find('.'); dot != std::string::npos) number.resize(dot);  // the screen
    if (host == "unix" || host == "localhost") host.clear();
    key = "x-" + (host.empty() ? std::string() : host + "-") + number;
  } else if (waylandDisplay && *waylandDisplay) {
    key = std::string("w-") + waylandDisplay;
  } else {
    key = "none";
  }
  std::string safe;
  for (char c : key)
    if (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.') safe += c;
  return safe.substr(0, 40);
}

std::string InstanceSocketPath() {
  QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (folder.isEmpty()) folder = QString("/tmp");
  // The user id keeps the names of different users apart when they share the fallback folder.
  const std::string name = "quasivolt-" + std::to_string(getuid()) + "-" +
                           InstanceDisplayKey(std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"));
  return (std::filesystem::path(folder.toStdString()) / name).string();
}

std::vector<std::string> PathsOfInstanceMessage(const std::string& message) {
  std::vector<std::string> paths;
  std::size_t start = 0;
  while (start < message.size() && static_cast<int>(paths.size()) < kMaxPaths) {
    std::size_t end = message.find('\n', start);
    if (end == std::string::npos) end = message.size();
    const std::string line = message.substr(start, end - start);
    // The start moves on before the tests, so that a skipped line cannot be read again. A relative
    // path is skipped because it would be resolved against this program's working folder and not
    // the sender's.
    start = end + 1;
    if (line.empty() || line.size() > kMaxPath || line[0] != '/') continue;
    bool plain = true;
    for (unsigned char c : line) plain = plain && c >= 0x20 && c != 0x7f;
    std::error_code ec;
    if (plain && std::filesystem::is_regular_file(line, ec)) paths.push_back(line);
  }
  return paths;
}

// False means that no running program confirmed the files. The waits add up to at most seven times
// timeoutMs, so 200 gives 1.4 seconds: one part each for connecting and writing, five for the
// answer.
bool HandToRunningInstance(const std::vector<std::string>& paths, int timeoutMs) {
  QLocalSocket socket;
  socket.connectToServer(QString::fromStdString(InstanceSocketPath()));
  if (!socket.waitForConnected(timeoutMs)) return false;
  std::string message;
  for (const std::string& path : paths) message += path + "\n";
  message += "\n";  // the end of the message
  socket.write(message.data(), static_cast<qint64>(message.size()));
  if (!socket.waitForBytesWritten(timeoutMs)) return false;
  // The answer says the files were taken.
  return socket.waitForReadyRead(timeoutMs * 5) && socket.readAll().startsWith("OK");
}

bool SingleInstanceServer::Listen(const std::string& socketPath) {
  server_ = new QLocalServer(this);
  // The option has to be set before listen, which creates the socket with these access rights.
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  const QString name = QString::fromStdString(socketPath);
  if (!server_->listen(name)) {
    // A socket left by a program that ended without closing it: nobody answers on it.
    QLocalSocket probe;
    probe.connectToServer(name);
    // An answer shows that another program is really listening, so its socket must not be removed.
    if (probe.waitForConnected(200)) return false;
    QLocalServer::removeServer(name);
    if (!server_->listen(name)) return false;
  }
  connect(server_, &QLocalServer::newConnection, this, [this] { Accept(); });
  return true;
}

void SingleInstanceServer::Accept() {
  // One signal can stand for several waiting connections, so all of them are fetched.
  while (QLocalSocket* socket = server_->nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    if (!PeerIsSameUser(*socket)) {
      socket->abort();
      continue;
    }
    socket->setProperty("message", QByteArray());
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] { Read(socket); });
    // A peer that never finishes its message is dropped.
    QTimer::singleShot(5000, socket, [socket] { socket->abort(); });
  }
}

void SingleInstanceServer::Read(QLocalSocket* socket) {
  // A message may arrive in pieces, so the part read so far is kept on its socket: "/a\n" waits,
  // and a following "\n" completes it.
  QByteArray message = socket->property("message").toByteArray() + socket->readAll();
  if (static_cast<std::size_t>(message.size()) > kMaxMessage) {
    socket->abort();
    return;
  }
  socket->setProperty("message", message);
  // A lone newline is the complete message of a sender without files; onFiles then gets an empty
  // list.
  if (!message.endsWith("\n\n") && message != "\n") return;
  // The answer goes out before onFiles runs, so the sender does not wait while the files are
  // opened.
  socket->write("OK\n");
  socket->flush();
  socket->disconnectFromServer();
  if (onFiles) onFiles(PathsOfInstanceMessage(message.toStdString()));
}

}  // namespace qv
