// How an engine talks to whoever runs it: the desktop windows, the CLI or a test.
// Engines never show anything themselves; progress, messages, questions and the
// link to the Visual Basic environment leave through this interface.
#pragma once

#include <string>

#include "platform/message_service.h"

namespace lumetra {

class EngineHost {
 public:
  virtual ~EngineHost() = default;

  // A new whole percentage for the running operation's progress bar (already
  // filtered by ProgressMeter: only changes, only 0..100).
  virtual void Progress(int percent) {}
  // The progress panel's caption or the message panel's text, where an operation
  // shows one ("Scanning" + CR LF + path, "Current Procedure" ...).
  virtual void Status(const std::string& text) {}
  // DoEvents: let pending window events run (called often; must be cheap).
  virtual void LetEventsRun() {}
  // A Cancel button was pressed.
  virtual bool CancelRequested() { return false; }

  // MakeSound(sound) then MsgBox(text, buttons, icon).
  virtual MsgAnswer Message(const std::string& text, MsgButtons buttons = MsgButtons::OK,
                            MsgIcon icon = MsgIcon::None, SoundType sound = SoundType::Warning) = 0;

  // The Visual Basic environment: end a run of the traced program before files
  // change; reload the project afterwards (when "Auto Reload" is on).
  virtual void KillVBApplication() {}
  virtual void ReloadCurrentProject() {}
  // KillVBApplication before the first file changes. false: the environment still
  // runs the project (its next Save would undo the rewrite) and the user chose not
  // to wait; the operation then ends before it writes anything.
  virtual bool EndRunBeforeChanges() {
    KillVBApplication();
    return true;
  }
  // A source file is held open (run-time error 75): ask the user to let the
  // environment unload the program; true = ended, retry the failed step.
  virtual bool UnloadApplicationAndProceed(const std::string& fileName) { return false; }
  // The file the steps that follow read or write, "" after them: an error they
  // report concerns that file (the CLI names it first).
  virtual void FileConcerned(const std::string& path) {}

  // The main window's follow-ups of a trace-module regeneration: the trace file was
  // deleted (grid row count 0, resource panels cleared) and the column table was
  // saved (rebuild the grid columns).
  virtual void TraceFileCleared() {}
  virtual void ColumnsChanged() {}
  // Hourglass pointer on / off around long steps.
  virtual void Busy(bool on) {}
};

// The progress rule: a percentage is passed on only when its whole value changes
// and lies in 0..100.
class ProgressMeter {
 public:
  explicit ProgressMeter(EngineHost& host) : host_(host) {}
  void Show(double percent);
  void Reset() { last_ = -1; }
  int Last() const { return last_; }

 private:
  EngineHost& host_;
  int last_ = -1;
};

}  // namespace lumetra
