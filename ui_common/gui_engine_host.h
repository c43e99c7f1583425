// The desktop program's engine host: messages through the message service (with the
// sound first), events run at most every few milliseconds, the environment link,
// and the main window's follow-ups. Tool windows derive from it to route progress
// and status to their own panels.
#pragma once

#include <cstdint>
#include <string>

#include "model/engine_host.h"

namespace lumetra {

class MainWindowLink;
class Panel3D;

class GuiEngineHost : public OperationProgress,
                      public UserMessages,
                      public VbEnvironment,
                      public MainWindowFollowUps,
                      public EngineHost {
 public:
  explicit GuiEngineHost(MainWindowLink& link);

  // The main window's own operations show no progress and cannot be cancelled;
  // tool windows route progress and status to their panels.
  void Progress(int) override {}
  void Status(const std::string&) override {}
  void LetEventsRun() override;
  bool CancelRequested() override { return false; }
  void Busy(bool on) override;

  MsgAnswer Message(const std::string& text, MsgButtons buttons, MsgIcon icon,
                    SoundType sound) override;
  // A message box shows the text as the operation words it.
  void FileConcerned(const std::string&) override {}

  void EndRun() override;
  // Asks Retry or Cancel while the environment goes on running the project.
  bool EndRunBeforeChanges() override;
  // Says so when the project could not be reopened there.
  void ReloadAfterChanges() override;
  bool UnloadApplicationAndProceed(const std::string& fileName) override;

  void TraceFileCleared() override;
  void ColumnsChanged() override;

 protected:
  MainWindowLink& link_;

 private:
  uint32_t lastEvents_ = 0;
  int busyDepth_ = 0;
  // Repeated unload requests for one file (error 75 that ending the run in the
  // environment does not cure) stop after a few, so an operation cannot loop.
  std::string unloadFile_;
  int unloadRepeats_ = 0;
  uint32_t unloadTime_ = 0;
};

// A tool window's host whose progress floods one of its panels; events run at
// each new percentage, so the window repaints while the engine works.
class FloodingHost : public GuiEngineHost {
 public:
  FloodingHost(MainWindowLink& link, Panel3D& panel) : GuiEngineHost(link), panel_(panel) {}
  void Progress(int percent) override;

 private:
  Panel3D& panel_;
};

}  // namespace lumetra
