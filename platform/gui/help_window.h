// The help window: contents, search, the topic text and "how to use help". One
// window serves the whole program; F1 in a window opens that window's topic.
#pragma once

#include <QPointer>
#include <QWidget>
#include <filesystem>

#include "platform/gui/help_engine.h"

class QLineEdit;
class QListWidget;
class QTextBrowser;

namespace lumetra {

class HelpWindow : public QWidget {
  Q_OBJECT

 public:
  // The help file is read on first use: the program directory + "LUMTR96.HLP".
  static void SetHelpFile(const std::filesystem::path& file);
  static std::filesystem::path HelpFile();
  static HelpWindow& Instance();
  // Hides the shared window if there is one (the main window's unload).
  static void CloseHelp();

  void ShowTopic(int number);
  void ShowContents();
  void ShowSearch(const QString& query = QString());
  void ShowHowToUseHelp();

  int CurrentTopic() const { return current_; }
  const HelpEngine& Engine();
  QListWidget* List() const { return list_; }
  QTextBrowser* Text() const { return text_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  HelpWindow();
  void EnsureLoaded();
  void FillContents();
  void FillResults(const QString& query);
  void Present();

  HelpEngine engine_;
  bool loaded_ = false;
  QString loadError_;
  int current_ = 0;
  QLineEdit* search_ = nullptr;
  QListWidget* list_ = nullptr;
  QTextBrowser* text_ = nullptr;
  QPointer<QWidget> modalOwner_;
  bool placed_ = false;
};

// F1 in window (and its children) opens topic. Calling it again changes the topic.
void InstallHelpKey(QWidget* window, int topic);
// The topic InstallHelpKey gave the window or its nearest parent; 0 when none.
int HelpTopicOf(const QWidget* window);
// What a "&Help" button does: open the topic of the window it sits in.
void ShowHelpFor(const QWidget* window);

}  // namespace lumetra
