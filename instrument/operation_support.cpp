/*
 * Turns counted lines into whole percentages, notes how the user answered a locked file, and words
 * the way an operation ended. Counting is a plain comparison until the count reaches nextChange_;
 * ShowCount then divides, works out the next such point and passes a new percentage on.
 * UnloadApplicationAndProceed leaves an answer behind: TakeRetry hands over an agreement once,
 * while a refusal keeps ReportOperationError quiet about the access error that follows. An
 * operation that finishes gets its message from CompletedResult.
 */
#include "instrument/operation_support.h"

#include <algorithm>
#include <limits>

#include "model/error_report.h"
#include "model/project_file.h"
#include "model/session.h"
#include "platform/vb_value.h"

namespace lumetra {

OperationSteps::OperationSteps(OperationProgress& progress, long long total, bool countDown,
                               int upperLimit)
    : progress_(progress),
      meter_(progress),
      total_(total),
      count_(countDown ? total : 0),
      countDown_(countDown),
      upperLimit_(upperLimit) {
  SetCount(count_);
}

// Also used to put the count back for a retried file. lastPercent_ stays as it was, so a
// percentage equal to the last one handled is not shown again.
void OperationSteps::SetCount(long long count) {
  count_ = count;
  if (total_ <= 0) {
    // Never reached: without a total there is no percentage to show.
    nextChange_ =
        countDown_ ? std::numeric_limits<long long>::min() : std::numeric_limits<long long>::max();
    return;
  }
  nextChange_ = countDown_ ? count_ - 1 : count_ + 1;  // the next step looks again
}

// Jumps from one percentage change to the next instead of looping over lines. With total 250,
// counting up from a fresh 0, five steps stop at counts 1, 3 and 5, showing 0, 1 and 2 percent.
void OperationSteps::Advance(long long steps) {
  while (steps > 0) {
    if (total_ <= 0) {
      count_ += countDown_ ? -steps : steps;
      return;
    }
    // The Step() that reaches nextChange_ shows; those before it only count.
    const long long quiet =
        std::max(0LL, (countDown_ ? count_ - nextChange_ : nextChange_ - count_) - 1);
    if (quiet >= steps) {
      count_ += countDown_ ? -steps : steps;
      return;
    }
    count_ += countDown_ ? -(quiet + 1) : quiet + 1;
    steps -= quiet + 1;
    ShowCount();
  }
}

void OperationSteps::ShowCount() {
  const long long percent = count_ * 100 / total_;
  // Must be set before the early return below: with the old value left in place, every later step
  // would come back here and divide.
  nextChange_ = NextChange(percent);
  if (percent == lastPercent_) return;
  lastPercent_ = percent;
  if (percent >= 0 && percent <= upperLimit_) meter_.Show(static_cast<double>(percent));
  progress_.LetEventsRun();
}

// The nearest count, in the direction of counting, whose percentage differs from
// percent (the percentage only moves one way). Below zero, where truncation makes
// the steps uneven, every count is looked at.
long long OperationSteps::NextChange(long long percent) const {
  if (count_ <= 0) return countDown_ ? count_ - 1 : count_ + 1;
  // Rounded up to the first count of the next percentage: with total 250 at 0 percent, (250 + 99)
  // / 100 gives 3, and 3 lines are 1 percent.
  if (!countDown_) return ((percent + 1) * total_ + 99) / 100;
  if (percent == 0) return count_ - 1;
  // One below the lowest count that still gives percent: with total 250 at 40 percent that count
  // is 100, so the result is 99, which is 39 percent.
  return (percent * total_ + 99) / 100 - 1;
}

long long ProgressTotal(const Session& session) {
  return static_cast<long long>(session.scan.TotalProcedureLines) + session.scan.TotalLeadingLines +
         session.AddedLineCount;
}

bool RetryWatchingHost::UnloadApplicationAndProceed(const std::string& fileName) {
  bool retry = vb_.UnloadApplicationAndProceed(fileName);
  if (retry)
    retryPending_ = true;
  else
    declined_ = true;
  return retry;
}

// Clears the answer as it is read, so one agreement puts back the counts of one file at most.
bool RetryWatchingHost::TakeRetry() {
  bool pending = retryPending_;
  retryPending_ = false;
  return pending;
}

namespace {

// "1 Class Module", "2 Class Modules".
std::string Counted(long n, const std::string& one, const std::string& many) {
  return IntText(n) + " " + (n == 1 ? one : many);
}

// The read-only files skipped that are saved as text: a form that is not is
// counted as that.
long ReadOnlyTextFiles(const RewriteCounts& counts) {
  long n = 0;
  for (const std::filesystem::path& file : counts.readOnlyPaths)
    if (!IsFormNotSavedAsText(file)) ++n;
  return n;
}

std::string AllSkippedMessage(const RewriteCounts& counts, const UntakenEntries& untaken) {
  std::vector<std::string> reasons;
  if (untaken.lowerCase > 0)
    reasons.push_back(
        Counted(untaken.lowerCase, "With A Lower-Case Extension", "With Lower-Case Extensions"));
  if (untaken.classModules > 0)
    reasons.push_back(Counted(untaken.classModules, "Class Module", "Class Modules"));
  if (untaken.binaryForms > 0)
    reasons.push_back(
        Counted(untaken.binaryForms, "Form Not Saved As Text", "Forms Not Saved As Text"));
  const long readOnly = ReadOnlyTextFiles(counts);
  if (readOnly > 0) reasons.push_back(Counted(readOnly, "Read-Only File", "Read-Only Files"));
  const long total = untaken.Total() + readOnly;
  std::string message =
      "No Files Changed: " + Counted(total, "Project Entry", "Project Entries") + " Skipped (";
  for (size_t i = 0; i < reasons.size(); ++i) message += (i ? ", " : "") + reasons[i];
  return message + ").";
}

}  // namespace

OperationResult CompletedResult(const LoadedProject& project, const RewriteCounts& counts,
                                std::string message, bool changedNothing,
                                const std::string& allAlready) {
  OperationResult result;
  result.completed = true;
  result.readOnlySkipped = counts.readOnly;
  // True when the only files rewritten were the program's own modules.
  if (changedNothing && counts.filesRewritten == counts.programModulesRewritten) {
    const UntakenEntries untaken = CountUntakenEntries(project.file, project.kind);
    if (untaken.Total() > 0 || !counts.readOnly.empty()) {
      result.message = AllSkippedMessage(counts, untaken);
      return result;
    }
  }
  if (!counts.readOnly.empty()) {
    // With changedNothing set, this is reached only if some other file was rewritten, as the block
    // above returns whenever read-only files were skipped.
    if (changedNothing && !allAlready.empty()) message = allAlready;
    message += " (" + Counted(static_cast<long>(counts.readOnly.size()), "Read-Only File Skipped)",
                              "Read-Only Files Skipped)");
  }
  result.message = std::move(message);
  return result;
}

void ReportOperationError(RetryWatchingHost& host, const VBError& error,
                          const std::string& procedure) {
  // Both tests are needed: an access error the user was never asked about still has to be
  // reported.
  if (error.Number() == vberr::kPathFileAccessError && host.Declined()) return;
  ReportError(host.user, error.Number(), "ADDCODE.FRM", procedure, error.what());
}

void ReportOperationError(RetryWatchingHost& host, const std::filesystem::filesystem_error& error,
                          const std::string& procedure) {
  // Converted first, so that a locked file met through the filesystem library passes the same test
  // for a refusal.
  ReportOperationError(host, VBErrorFromErrno(error.code().value()), procedure);
}

}  // namespace lumetra
