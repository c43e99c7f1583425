// One copy per user and program directory: the first copy listens on a local
// socket (owner-only access); a later copy asks it to show itself and ends.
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

  // "lumetra-" + user + "-" + a hash of the program directory.
  static QString ServerName(const std::filesystem::path& programDirectory);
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
