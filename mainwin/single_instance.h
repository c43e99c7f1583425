// One copy per user and program directory: the first copy listens on a local
// socket in a directory only the user can reach ($XDG_RUNTIME_DIR, else a 0700
// directory of the user's own under /tmp); a later copy asks it to show itself and
// ends. Each side checks that the other runs as the same user (SO_PEERCRED), so
// nobody else can swallow the starts or make a copy show itself.
#pragma once

#include <QObject>
#include <QString>
#include <filesystem>

class QLocalServer;

namespace lumetra {

class SingleInstance : public QObject {
  Q_OBJECT

 public:
  explicit SingleInstance(QObject* parent = nullptr);

  // The socket's full path: the private directory + "/lumetra-" + a hash of the
  // program directory. Empty when no private directory can be had (then every
  // copy runs on its own).
  static QString ServerName(const std::filesystem::path& programDirectory);
  // The directory the socket lives in: $XDG_RUNTIME_DIR when it is a directory of
  // ours that nobody else may enter, else /tmp/lumetra-UID made so (mode 0700).
  static std::filesystem::path PrivateDirectory();
  // The process at the other end of a connected local socket runs as our user.
  static bool PeerIsSameUser(int socketDescriptor);
  // true when a running copy answered and was asked to show its window.
  static bool AskRunningCopyToShow(const QString& name, int timeoutMs = 1000);

  // Starts listening (a stale socket of a crashed copy is removed first); false
  // when another copy already listens under that name.
  bool Listen(const QString& name);

 signals:
  void ShowRequested();

 private:
  void OnConnection();
  QLocalServer* server_ = nullptr;
};

}  // namespace lumetra
