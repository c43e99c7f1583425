#include "ui_common/gui_engine_host.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QWidget>

#include "idelink/ide_link.h"
#include "model/session.h"
#include "platform/clock.h"
#include "platform/gui/panel3d.h"
#include "ui_common/main_window_link.h"

namespace lumetra {

namespace {
// Events run at most this often in long loops: often enough for Cancel buttons
// and progress bars, rarely enough not to slow the loop down.
constexpr uint32_t kEventsIntervalMs = 5;
// An unload request for the same file within this time counts as a repeat.
constexpr uint32_t kUnloadRepeatWindowMs = 10000;
constexpr int kMaxUnloadRepeats = 3;

constexpr const char* kSourceFilesOpen =
    "Visual Basic Has The Current Project's Source "
    "Files Open. Lumetra Will Unload The Current Project, "
    "Complete This Operation, Then Reload "
    "The Project Into The Visual Basic Environment.";
// While a tool window is open over the main window, the link comes back to that
// window, not to the main window it blocks (whose focus would lead nowhere).
class BackToTheUsersWindow {
 public:
  explicit BackToTheUsersWindow(MainWindowLink& link) : link_(link) {
    QWidget* modal = QApplication::activeModalWidget();
    QWidget* main = link.window();
    if (modal == nullptr || main == nullptr || modal == main) return;
    link.ide().SetOwnWindow(static_cast<unsigned long>(modal->winId()));
    mainId_ = static_cast<unsigned long>(main->winId());
  }
  ~BackToTheUsersWindow() {
    if (mainId_ != 0) link_.ide().SetOwnWindow(mainId_);
  }

 private:
  MainWindowLink& link_;
  unsigned long mainId_ = 0;
};

}  // namespace

GuiEngineHost::GuiEngineHost(MainWindowLink& link)
    : EngineHost(*this, *this, *this, *this), link_(link) {}

MsgAnswer GuiEngineHost::Message(const std::string& text, MsgButtons buttons, MsgIcon icon,
                                 SoundType sound) {
  MessageService& messages = link_.messages();
  if (link_.session().prefs.WindowsSounds != 0) messages.Sound(sound);
  return messages.Show(text, buttons, icon);
}

void GuiEngineHost::LetEventsRun() {
  const uint32_t now = TimeGetTime();
  if (now - lastEvents_ < kEventsIntervalMs) return;
  lastEvents_ = now;
  QCoreApplication::processEvents();
}

void GuiEngineHost::EndRun() {
  BackToTheUsersWindow back(link_);
  (void)link_.ide().KillVBApplication();
}

bool GuiEngineHost::EndRunBeforeChanges() {
  BackToTheUsersWindow back(link_);
  // Nothing locks the sources on this platform: rewritten under a running
  // environment, they would be undone by its next Save.
  while (!link_.ide().KillVBApplication()) {
    if (Message(kStillRunningText, MsgButtons::RetryCancel, MsgIcon::Exclamation,
                SoundType::Warning) != MsgAnswer::Retry)
      return false;
  }
  return true;
}

void GuiEngineHost::ReloadAfterChanges() {
  BackToTheUsersWindow back(link_);
  if (!link_.ide().ReloadCurrentProject())
    Message(kNotReopenedText, MsgButtons::OK, MsgIcon::Exclamation, SoundType::Warning);
}

bool GuiEngineHost::UnloadApplicationAndProceed(const std::string& fileName) {
  const uint32_t now = TimeGetTime();
  if (fileName == unloadFile_ && now - unloadTime_ < kUnloadRepeatWindowMs) {
    ++unloadRepeats_;
  } else {
    unloadFile_ = fileName;
    unloadRepeats_ = 1;
  }
  unloadTime_ = now;
  // The environment is not what holds the file: give the error back to the
  // operation instead of asking for ever.
  if (unloadRepeats_ > kMaxUnloadRepeats) {
    unloadFile_.clear();
    return false;
  }
  Message(kSourceFilesOpen, MsgButtons::OK, MsgIcon::None, SoundType::Warning);
  return EndRunBeforeChanges();
}

void GuiEngineHost::TraceFileCleared() { link_.ClearTraceIndicators(); }

void GuiEngineHost::ColumnsChanged() { link_.InitializeColumnProperties(); }

void GuiEngineHost::Busy(bool on) {
  if (on) {
    ++busyDepth_;
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
  } else if (busyDepth_ > 0) {
    --busyDepth_;
    QApplication::restoreOverrideCursor();
  }
}

void FloodingHost::Progress(int percent) {
  panel_.SetFloodPercent(percent);
  LetEventsRun();
}

}  // namespace lumetra
