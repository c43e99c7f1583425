#include "mainwin/single_instance.h"

#include <QCryptographicHash>
#include <QLocalServer>
#include <QLocalSocket>
#include <unistd.h>

namespace lumetra {

namespace {
// The only request there is; anything else a peer sends is ignored.
constexpr char kShowRequest[] = "SHOW\n";
}  // namespace

SingleInstance::SingleInstance(QObject* parent) : QObject(parent) {}

QString SingleInstance::ServerName(const std::filesystem::path& programDirectory) {
  std::error_code ec;
  std::filesystem::path dir = std::filesystem::weakly_canonical(programDirectory, ec);
  if (ec) dir = programDirectory;
  const QByteArray hash =
      QCryptographicHash::hash(QByteArray::fromStdString(dir.string()), QCryptographicHash::Sha1)
          .toHex()
          .left(16);
  return QStringLiteral("lumetra-%1-%2").arg(static_cast<qulonglong>(getuid())).arg(hash);
}

bool SingleInstance::AskRunningCopyToShow(const QString& name, int timeoutMs) {
  QLocalSocket socket;
  socket.connectToServer(name);
  if (!socket.waitForConnected(timeoutMs)) return false;
  socket.write(kShowRequest);
  if (!socket.waitForBytesWritten(timeoutMs)) return false;
  // The first copy answers once it has shown its window.
  const bool answered = socket.waitForReadyRead(timeoutMs) && socket.readAll().startsWith("OK");
  socket.disconnectFromServer();
  return answered;
}

bool SingleInstance::Listen(const QString& name) {
  if (server_) return true;
  {
    QLocalSocket probe;
    probe.connectToServer(name);
    if (probe.waitForConnected(200)) return false;  // a live copy holds the name
  }
  QLocalServer::removeServer(name);
  auto* server = new QLocalServer(this);
  server->setSocketOptions(QLocalServer::UserAccessOption);
  if (!server->listen(name)) {
    delete server;
    return false;
  }
  server_ = server;
  connect(server_, &QLocalServer::newConnection, this, &SingleInstance::OnConnection);
  return true;
}

void SingleInstance::OnConnection() {
  while (QLocalSocket* socket = server_->nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
      const QByteArray request = socket->readAll();
      if (!request.startsWith("SHOW")) return;
      emit ShowRequested();
      socket->write("OK\n");
      socket->flush();
    });
  }
}

}  // namespace lumetra
