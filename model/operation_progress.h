// The running operation's side of the front end: its progress bar and caption,
// the pending window events, its Cancel button and the hourglass.
#pragma once

#include <string>

namespace lumetra {

class OperationProgress {
 public:
  virtual ~OperationProgress() = default;
  // A new whole percentage for the progress bar (ProgressMeter passes on only
  // changes, only 0..100).
  virtual void Progress(int percent) = 0;
  // The progress panel's caption or the message panel's text, where an operation
  // shows one ("Scanning" + CR LF + path, "Current Procedure" ...).
  virtual void Status(const std::string& text) = 0;
  // DoEvents: let pending window events run (called often; must be cheap).
  virtual void LetEventsRun() = 0;
  // A Cancel button was pressed.
  virtual bool CancelRequested() = 0;
  // Hourglass pointer on / off around long steps.
  virtual void Busy(bool on) = 0;
};

// For a runner that shows no progress: nothing is shown, no events run, and the
// operation is never cancelled.
class NoProgress : public OperationProgress {
 public:
  void Progress(int) override {}
  void Status(const std::string&) override {}
  void LetEventsRun() override {}
  bool CancelRequested() override { return false; }
  void Busy(bool) override {}
};

// The progress rule: a percentage is passed on only when its whole value changes
// and lies in 0..100.
class ProgressMeter {
 public:
  explicit ProgressMeter(OperationProgress& progress) : progress_(progress) {}
  void Show(double percent);
  void Reset() { last_ = -1; }
  int Last() const { return last_; }

 private:
  OperationProgress& progress_;
  int last_ = -1;
};

}  // namespace lumetra
