// The host the engine tests run the engines with: it records messages, progress,
// environment requests and main-window follow-ups, and answers questions from a
// queue (Yes by default).
#pragma once

#include <string>
#include <vector>

#include "model/engine_host.h"

namespace lumetra::test {

class RecordingHost : public OperationProgress,
                      public UserMessages,
                      public VbEnvironment,
                      public MainWindowFollowUps,
                      public EngineHost {
 public:
  RecordingHost() : EngineHost(*this, *this, *this, *this) {}

  void Progress(int percent) override { progress.push_back(percent); }
  void Status(const std::string& text) override { statuses.push_back(text); }
  void LetEventsRun() override {}
  bool CancelRequested() override { return false; }
  void Busy(bool) override {}

  MsgAnswer Message(const std::string& text, MsgButtons buttons, MsgIcon icon,
                    SoundType sound) override;
  void FileConcerned(const std::string& path) override { filesConcerned.push_back(path); }

  void EndRun() override { ++kills; }
  // Ending the run always succeeds here, and counts as one.
  bool EndRunBeforeChanges() override {
    EndRun();
    return true;
  }
  void ReloadAfterChanges() override { ++reloads; }
  bool UnloadApplicationAndProceed(const std::string& fileName) override;

  void TraceFileCleared() override { ++traceCleared; }
  void ColumnsChanged() override { ++columnsChanged; }

  struct Shown {
    std::string text;
    MsgButtons buttons;
    MsgIcon icon;
    SoundType sound;
  };
  std::vector<Shown> messages;
  std::vector<MsgAnswer> answers;  // used front to back; then Yes / OK
  std::vector<int> progress;
  std::vector<std::string> statuses;
  std::vector<std::string> unloadRequests;
  std::vector<std::string> filesConcerned;  // FileConcerned's arguments in turn
  bool unloadAnswer = false;
  int kills = 0, reloads = 0, traceCleared = 0, columnsChanged = 0;

 private:
  size_t nextAnswer_ = 0;
};

}  // namespace lumetra::test
