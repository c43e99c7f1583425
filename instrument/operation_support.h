// What the code manager's add and remove operations (trace code, line numbers,
// error code) share: the step progress, the total it runs to, a host that notices
// locked-file retries, the counts a retried file puts back, and how an error that
// ends an operation is reported.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <utility>

#include "instrument/operations.h"
#include "model/engine_host.h"
#include "model/project_rewrite.h"
#include "platform/vb_error.h"

namespace lumetra {

struct Session;

// The progress of one operation: every examined line is a step, counted up from 0
// when adding and down from the total when removing; a new whole percentage within
// 0..upperLimit goes to the bar, and any new one lets pending events run. With no
// total nothing is shown and no events run. The percentage is worked out again only
// when the count reaches the next one (a division per line cost as much as the rest
// of a line's tests).
class OperationSteps {
 public:
  // total: the project's line count plus the lines instrumentation added.
  OperationSteps(OperationProgress& progress, long long total, bool countDown,
                 int upperLimit = 100);
  void Step() {
    if (countDown_ ? --count_ > nextChange_ : ++count_ < nextChange_) return;
    ShowCount();
  }
  // steps Step() calls made elsewhere (a file rewritten on a worker thread, which
  // counted them with a host-less OperationSteps), shown as those calls show them.
  void Advance(long long steps);
  void SetBar(int percent) { meter_.Show(percent); }
  long long Count() const { return count_; }
  bool CountsDown() const { return countDown_; }
  void SetCount(long long count);

 private:
  void ShowCount();
  long long NextChange(long long percent) const;

  OperationProgress& progress_;
  ProgressMeter meter_;
  long long total_;
  long long count_;
  bool countDown_;
  int upperLimit_;
  long long nextChange_;
  long long lastPercent_ = -1;
};

// The progress total of the code-manager operations.
long long ProgressTotal(const Session& session);

// The runner's host with its environment watched: remembers how the user answered
// a locked file (run-time error 75), so that a rewriter can undo the counts of a
// file whose rewrite is tried again, and knows the user was already told when he
// declined.
class RetryWatchingHost : public VbEnvironment, public EngineHost {
 public:
  explicit RetryWatchingHost(EngineHost& host)
      : EngineHost(host.run, host.user, *this, host.mainWindow), vb_(host.vb) {}

  void EndRun() override { vb_.EndRun(); }
  bool EndRunBeforeChanges() override { return vb_.EndRunBeforeChanges(); }
  void ReloadAfterChanges() override { vb_.ReloadAfterChanges(); }
  bool UnloadApplicationAndProceed(const std::string& fileName) override;

  bool TakeRetry();  // true once after the user agreed to a retry
  bool Declined() const { return declined_; }

 private:
  VbEnvironment& vb_;
  bool retryPending_ = false;
  bool declined_ = false;
};

// Reports an error that ended an operation through the shared error report, with
// the code manager's module name and the operation's procedure text; a locked file
// the user chose not to free was already answered and is not reported again.
void ReportOperationError(RetryWatchingHost& host, const VBError& error,
                          const std::string& procedure);
void ReportOperationError(RetryWatchingHost& host, const std::filesystem::filesystem_error& error,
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
  // The state as the files written so far left it (the one being rewritten left out).
  const State& AtFileStart() const { return saved_; }

 private:
  RetryWatchingHost& host_;
  State& state_;
  State saved_{};
  std::filesystem::path file_;
};

// ForEachSourceFile for a rewriter that counts its steps in state.steps: a file
// tried again after a locked-file retry starts from the state, and the progress
// count, it began with. rewrite(entry, reader, writer) does one file.
template <class State, class Rewrite>
RewriteCounts RewriteEachFile(const LoadedProject& project, RetryWatchingHost& host,
                              EntryFilter filter, State& state, OperationSteps& steps,
                              Rewrite rewrite) {
  PerFileState<State> perFile(host, state);
  return ForEachSourceFile(project, host, filter,
                           [&](const SourceEntry& entry, LineReader& reader, SafeRewriter& writer) {
                             perFile.BeginFile(entry.path);
                             steps.SetCount(state.steps);
                             rewrite(entry, reader, writer);
                             state.steps = steps.Count();
                           });
}

// ForEachSourceFileInParallel for a rewriter whose files do not depend on one
// another: each file gets a State{} and step count of its own, rewrite(entry,
// reader, writer, state, fileSteps) does it on a worker thread, its steps are shown
// through steps when its turn comes, and merge(state) adds it to the operation's
// counts once it is committed.
template <class State, class Rewrite, class Merge>
RewriteCounts RewriteEachFileInParallel(const LoadedProject& project, EngineHost& host,
                                        EntryFilter filter, OperationSteps& steps, Rewrite rewrite,
                                        Merge merge, const EntrySkip& skip = {}) {
  class File : public FileRewrite {
   public:
    File(EngineHost& host, OperationSteps& steps, Rewrite& rewrite, Merge& merge)
        : steps_(steps),
          fileSteps_(host.run, 0, steps.CountsDown()),
          rewrite_(rewrite),
          merge_(merge) {}
    void Run(const SourceEntry& entry, LineReader& reader, SafeRewriter& writer) override {
      rewrite_(entry, reader, writer, state_, fileSteps_);
    }
    void ShowProgress() override {
      steps_.Advance(fileSteps_.CountsDown() ? -fileSteps_.Count() : fileSteps_.Count());
    }
    void Done(const SourceEntry&) override { merge_(state_); }

   private:
    OperationSteps& steps_;
    OperationSteps fileSteps_;  // counts only: no total, no host
    Rewrite& rewrite_;
    Merge& merge_;
    State state_{};
  };
  return ForEachSourceFileInParallel(
      project, host, filter,
      [&](size_t) { return std::make_unique<File>(host, steps, rewrite, merge); }, skip);
}

// The result of an operation that went through the project's files, with message
// as the operation words it. The read-only files skipped are counted after it
// (" (2 Read-Only Files Skipped)") and named in the result. When nothing but the
// program's own modules was rewritten although entries were skipped, the message
// says why instead ("No Files Changed: 3 Project Entries Skipped (2 With
// Lower-Case Extensions, 1 Class Module)."). changedNothing: the operation found
// nothing to do; allAlready, when given, replaces a message that claims everything
// already had the change, which cannot be said of files that were not read.
OperationResult CompletedResult(const LoadedProject& project, const RewriteCounts& counts,
                                std::string message, bool changedNothing,
                                const std::string& allAlready = {});

// Runs an operation's body(host) with a RetryWatchingHost around runner; an error
// that ends it is reported under procedure and gives an operation not completed.
template <class Body>
OperationResult RunOperation(EngineHost& runner, const std::string& procedure, Body body) {
  RetryWatchingHost host(runner);
  try {
    return body(host);
  } catch (const VBError& e) {
    ReportOperationError(host, e, procedure);
  } catch (const std::filesystem::filesystem_error& e) {
    ReportOperationError(host, e, procedure);
  }
  return {false, ""};
}

}  // namespace lumetra
