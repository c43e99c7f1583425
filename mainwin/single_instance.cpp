/*
 * Lets a later start of the program hand over to a copy that is already running, through a local
 * socket. Both sides derive the same path from ServerName. The later copy sends its request with
 * AskRunningCopyToShow and waits for an answer; the first copy, after Listen, takes connections in
 * OnConnection and emits ShowRequested. An empty name makes both calls return false.
 */
#include "mainwin/single_instance.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QLocalServer>
#include <QLocalSocket>
#include <cstdlib>
#include <string>

namespace lumetra {

namespace {
// The only request there is; anything else a peer sends is ignored.
constexpr char kShowRequest[] = "SHOW\n";
}  // namespace

SingleInstance::SingleInstance(QObject* parent) : QObject(parent) {}

namespace {

// A directory we may keep a socket in: a real directory (not a link), ours, and
// closed to group and others.
bool IsPrivateDirectory(const std::filesystem::path& dir) {
  struct stat st {};
  // lstat does not follow a link, so a link to a directory fails S_ISDIR. The mask 077 covers the
  // group and other bits: mode 0700 leaves 0 and passes, 0750 leaves 050 and is refused.
  return ::lstat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
         (st.st_mode & 077) == 0;
}

}  // namespace

std::filesystem::path SingleInstance::PrivateDirectory() {
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
    const std::filesystem::path dir(runtime);
    if (dir.is_absolute() && IsPrivateDirectory(dir)) return dir;
  }
  const char* tmp = std::getenv("TMPDIR");
  const std::filesystem::path dir =
      std::filesystem::path(tmp && *tmp ? tmp : "/tmp") /
      ("lumetra-" + std::to_string(static_cast<unsigned long>(::getuid())));
  ::mkdir(dir.c_str(), 0700);  // fails harmlessly when it is there already
  // Made by someone else first, or opened up: not ours to trust.
  return IsPrivateDirectory(dir) ? dir : std::filesystem::path();
}

bool SingleInstance::PeerIsSameUser(int socketDescriptor) {
  if (socketDescriptor < 0) return false;
  struct ucred peer {};
  socklen_t length = sizeof peer;
  // The kernel supplies these credentials, not the peer's own messages.
  if (::getsockopt(socketDescriptor, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0) return false;
  return length == sizeof peer && peer.uid == ::getuid();
}

QString SingleInstance::ServerName(const std::filesystem::path& programDirectory) {
  const std::filesystem::path privateDir = PrivateDirectory();
  if (privateDir.empty()) return QString();
  std::error_code ec;
  // Resolves links and dot parts, so two spellings of one directory give the same hash. If that
  // fails, the path is hashed as it was given.
  std::filesystem::path dir = std::filesystem::weakly_canonical(programDirectory, ec);
  if (ec) dir = programDirectory;
  const QByteArray hash =
      QCryptographicHash::hash(QByteArray::fromStdString(dir.string()), QCryptographicHash::Sha1)
          .toHex()
          .left(16);
  return QString::fromStdString((privateDir / ("lumetra-" + hash.toStdString())).string());
}

// The timeout applies to each of the three waits separately, so the default of 1000 ms can add up
// to about 3 seconds.
bool SingleInstance::AskRunningCopyToShow(const QString& name, int timeoutMs) {
  if (name.isEmpty()) return false;
  QLocalSocket socket;
  socket.connectToServer(name);
  if (!socket.waitForConnected(timeoutMs)) return false;
  if (!PeerIsSameUser(static_cast<int>(socket.socketDescriptor()))) return false;
  socket.write(kShowRequest);
  if (!socket.waitForBytesWritten(timeoutMs)) return false;
  // The first copy answers once it has shown its window.
  const bool answered = socket.waitForReadyRead(timeoutMs) && socket.readAll().startsWith("OK");
  socket.disconnectFromServer();
  return answered;
}

bool SingleInstance::Listen(const QString& name) {
  if (server_) return true;
  if (name.isEmpty()) return false;
  {
    QLocalSocket probe;
    probe.connectToServer(name);
    if (probe.waitForConnected(200)) return false;  // a live copy holds the name
  }
  // Must follow the probe: removing the socket file of a live copy would cut it off from later
  // starts.
  QLocalServer::removeServer(name);
  auto* server = new QLocalServer(this);
  server->setSocketOptions(QLocalServer::UserAccessOption);
  if (!server->listen(name)) {
    delete server;
    return false;
  }
  // Set only after listen succeeded, so a failed attempt leaves server_ null and Listen can be
  // tried again.
  server_ = server;
  connect(server_, &QLocalServer::newConnection, this, &SingleInstance::OnConnection);
  return true;
}

void SingleInstance::OnConnection() {
  // One signal may stand for several waiting connections, so the loop runs until the queue gives
  // nullptr.
  while (QLocalSocket* socket = server_->nextPendingConnection()) {
    if (!PeerIsSameUser(static_cast<int>(socket->socketDescriptor()))) {
      socket->abort();
      socket->deleteLater();
      continue;
    }
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
      const QByteArray request = socket->readAll();
      if (!request.startsWith("SHOW")) return;
      // Directly connected slots finish before OK is written, so the asking copy gets its answer
      // after they have run.
      emit ShowRequested();
      socket->write("OK\n");
      socket->flush();
    });
  }
}

}  // namespace lumetra
