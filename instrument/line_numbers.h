// Line numbers for Erl: AddLineNumbers numbers the executable lines of every
// procedure from 30001 on, ReMoveLineNumbers takes those numbers away again
// (both declared in instrument/operations.h). Numbers up to 30000 are the
// programmer's and are never touched. Also holds the step counting and the retry
// bookkeeping that the line-number and error-code rewriters share.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/engine_host.h"

namespace lumetra {

struct Session;
class VBError;

// Between a line number and the line it numbers. Removal takes the number away
// only together with this whole separator.
inline constexpr std::string_view LineNumberSeparator = " ";

// Lumetra's numbers follow the programmer's range.
inline constexpr long kHighestProgrammerLineNumber = 30000;
// Visual Basic accepts line numbers up to 65529.
inline constexpr long kHighestLineNumber = 65529;

// The number at the front of a line when Lumetra gave it: digits from the first
// character worth more than 30000 and followed by the separator. 0 when none.
long LumetraLineNumber(std::string_view line);

// The progress of one code-manager operation: every examined line is a step,
// counted up from 0 when adding and down from the total when removing; a new whole
// percentage goes to the bar and lets pending events run.
class OperationSteps {
 public:
  // total: the project's line count plus the lines instrumentation added.
  OperationSteps(EngineHost& host, long long total, bool countDown);
  void Step();
  void SetBar(int percent) { meter_.Show(percent); }
  long long Count() const { return count_; }
  void SetCount(long long count) { count_ = count; }

 private:
  EngineHost& host_;
  ProgressMeter meter_;
  long long total_;
  long long count_;
  bool countDown_;
  long long lastPercent_ = -1;
};

// The progress total of the code-manager operations.
long long ProgressTotal(const Session& session);

// Passes everything on to the runner's host and remembers how the user answered a
// locked file (run-time error 75), so that a rewriter can undo the counts of a
// file whose rewrite is tried again, and knows the user was already told when he
// declined.
class RetryWatchingHost : public EngineHost {
 public:
  explicit RetryWatchingHost(EngineHost& host) : host_(host) {}

  void Progress(int percent) override { host_.Progress(percent); }
  void Status(const std::string& text) override { host_.Status(text); }
  void LetEventsRun() override { host_.LetEventsRun(); }
  bool CancelRequested() override { return host_.CancelRequested(); }
  MsgAnswer Message(const std::string& text, MsgButtons buttons, MsgIcon icon,
                    SoundType sound) override {
    return host_.Message(text, buttons, icon, sound);
  }
  void KillVBApplication() override { host_.KillVBApplication(); }
  void ReloadCurrentProject() override { host_.ReloadCurrentProject(); }
  bool UnloadApplicationAndProceed(const std::string& fileName) override;
  void TraceFileCleared() override { host_.TraceFileCleared(); }
  void ColumnsChanged() override { host_.ColumnsChanged(); }
  void Busy(bool on) override { host_.Busy(on); }

  bool TakeRetry();  // true once after the user agreed to a retry
  bool Declined() const { return declined_; }

 private:
  EngineHost& host_;
  bool retryPending_ = false;
  bool declined_ = false;
};

// Reports an error that ended an operation through the shared error report, with
// the code manager's module name and the operation's procedure text; a locked file
// the user chose not to free was already answered and is not reported again.
void ReportOperationError(RetryWatchingHost& host, const VBError& error,
                          const std::string& procedure);

// The state a rewriter keeps across files, put back to where it stood when a file
// is rewritten again after a locked-file retry.
template <class State>
class PerFileState {
 public:
  PerFileState(RetryWatchingHost& host, State& state) : host_(host), state_(state) {}
  // At the start of each file's transformation.
  void BeginFile(const std::filesystem::path& file) {
    if (host_.TakeRetry() && file == file_) {
      state_ = saved_;
      return;
    }
    file_ = file;
    saved_ = state_;
  }

 private:
  RetryWatchingHost& host_;
  State& state_;
  State saved_{};
  std::filesystem::path file_;
};

}  // namespace lumetra
