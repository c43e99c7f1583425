/*
 * Turns the flat sequence of trace records back into nested calls and reports them to a visitor.
 * WalkTraceCalls pulls blocks in file order and feeds each record to a Walker, which compares the
 * record's entry and exit counters with the last ones of that procedure to tell an entry from an
 * exit. Entries push a frame on the stack and exits pop down to the matching one, while the totals
 * gather in the CallWalk. Finish must follow the last record, or calls still open are never
 * reported as left.
 */
#include "profile/trace_calls.h"

#include <algorithm>
#include <memory>

#include "model/operation_progress.h"
#include "model/trace_record.h"
#include "platform/file_system.h"
#include "platform/saturating.h"
#include "platform/vb_error.h"
#include "platform/vb_value.h"
#include "profile/call_record.h"
#include "profile/record_blocks.h"

namespace lumetra {

// "Load (Main.frm)" gives the name "Load" and the file "Main.frm". Without an opening parenthesis
// the whole label is the name and the file stays empty; without a closing one the file runs to the
// end of the label.
ProcedureInfo SplitProcedureLabel(std::string_view label) {
  ProcedureInfo info;
  info.label = std::string(label);
  const size_t open = label.find('(');
  if (open == std::string_view::npos) {
    info.name = info.label;
    return info;
  }
  info.name = std::string(TrimView(label.substr(0, open)));
  const size_t close = label.find(')', open);
  info.file = std::string(
      label.substr(open + 1, (close == std::string_view::npos ? label.size() : close) - open - 1));
  return info;
}

namespace {

std::string MissingFieldMessage(const std::string& field, const std::string& column) {
  return "The trace has no " + field +
         " field, which the profile needs: the project's column "
         "table does not record the " +
         column +
         " column. Give the column back (Reset All "
         "restores the default columns), add trace code again and run the program again.";
}

class Walker {
 public:
  Walker(CallVisitor& visitor, CallWalk& walk) : visitor_(visitor), walk_(walk) {}

  void Record(const CallRecord& record) {
    ++walk_.records;
    if (record.hasHeader && walk_.startDateTime.empty())
      walk_.startDateTime = std::string(TrimView(record.startDateTime));
    if (!record.blank) ++nonBlank_;
    if (!record.usable) {
      // A null data pointer marks a field the record does not have, as opposed to one that is
      // there but empty.
      const bool missing =
          !record.totalTime.data() || !record.entryCount.data() || !record.exitCount.data();
      // Only a complete record before the first usable one proves that the column is missing from
      // the trace; after that, a bad record is just skipped and counted.
      if (!record.blank && record.terminated && missing && !sawUsable_) ThrowMissing(record);
      ++walk_.skippedRecords;
      return;
    }
    sawUsable_ = true;
    const long long total = record.totalMs;
    const int procedure = ProcedureId(record.label, record.labelHash);
    // Taken after ProcedureId, which may grow procs_ and move its elements. NewRun resets them in
    // place, so the reference stays valid and then reads zero counters.
    Procedure& p = procs_[procedure];

    const bool restarted = record.previous == 0 && p.seen;
    // The run's clock going back, or a procedure already seen starting again from 0, means the
    // program was run again into the same trace.
    if (walk_.runs == 0 || total < lastTotal_ || restarted) NewRun();
    lastTotal_ = total;
    // Runs are laid end to end: if the first ended at 500, a record at 20 in the second falls at
    // 520.
    const long long now = SaturatingAdd(offset_, total);
    walk_.lastTime = now;

    // One record gives one event at most, and an entry wins when both counters rose.
    const bool entering = record.entries > p.entries;
    const bool leaving = !entering && record.exits > p.exits;
    p.entries = record.entries;
    p.exits = record.exits;
    p.seen = true;

    if (record.hasResources) {
      ResourceSample sample;
      sample.gdi = record.gdiValue;
      sample.user = record.userValue;
      sample.heap = record.heapValue;
      // Sent before the entry or exit of the same record, and also when the record turns out to be
      // neither.
      visitor_.Resources(now, sample);
    }
    if (entering) {
      Enter(procedure, now, record.passed);
    } else if (leaving) {
      Leave(procedure, now);
    } else {
      ++walk_.skippedRecords;
    }
  }

  void Finish() { CloseAll(CallEnd::TraceEnd); }
  // Records there were, but not one a trace module wrote whole: not a trace file.
  bool NothingUsable() const { return nonBlank_ > 0 && !sawUsable_; }

 private:
  struct Procedure {
    long long entries = 0, exits = 0;
    bool seen = false;  // a record of it in the current run
    int open = 0;       // its calls on the stack
  };

  // Open addressing on the hash the decoder worked out: a lookup per record.
  int ProcedureId(std::string_view label, uint64_t hash) {
    if (table_.empty()) table_.assign(1024, -1);
    // The mask works because the table size is a power of two: 1024, then doubled.
    size_t mask = table_.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
      const int id = table_[i];
      if (id < 0) break;
      if (hashes_[id] == hash && labels_[id] == label) return id;
    }
    const int id = static_cast<int>(walk_.procedures.size());
    walk_.procedures.push_back(SplitProcedureLabel(label));
    procs_.emplace_back();
    labels_.emplace_back(label);
    hashes_.push_back(hash);
    // Kept at most half full, so a probe always meets a free slot and ends. The 513th label
    // doubles 1024 slots to 2048, and all ids, the new one included, are placed again.
    if (2 * labels_.size() > table_.size()) {
      table_.assign(table_.size() * 2, -1);
      mask = table_.size() - 1;
      for (size_t k = 0; k < hashes_.size(); ++k) Place(static_cast<int>(k), mask);
    } else {
      Place(id, mask);
    }
    return id;
  }
  void Place(int id, size_t mask) {
    size_t i = hashes_[id] & mask;
    while (table_[i] >= 0) i = (i + 1) & mask;
    table_[i] = id;
  }

  void NewRun() {
    // The calls of the run before never returned; its time line goes on.
    CloseAll(CallEnd::TraceEnd);
    // Read after the old calls are closed and before the new run's first record moves lastTime on.
    offset_ = walk_.lastTime;
    // Counters start again, but ids and labels are kept, so a procedure has one id across runs.
    for (Procedure& p : procs_) p = Procedure();
    ++walk_.runs;
  }

  void Enter(int procedure, long long now, std::string_view passed) {
    if (stack_.empty()) busySince_ = now;
    CallFrame frame;
    frame.procedure = procedure;
    frame.start = now;
    // Read before the count goes up: in a recursion only the first open call is outermost.
    frame.outermost = procs_[procedure].open == 0;
    ++procs_[procedure].open;
    stack_.push_back(frame);
    ++walk_.calls;
    visitor_.Enter(stack_.back(), walk_.procedures[procedure], stack_.size() - 1, passed);
  }

  void Leave(int procedure, long long now) {
    // Searches from the innermost call. With A, B, C on the stack, an exit of A stops at 1: C and
    // B end with their caller, then A by its own exit. An exit with no open call leaves the stack
    // alone.
    size_t at = stack_.size();
    while (at > 0 && stack_[at - 1].procedure != procedure) --at;
    if (at == 0) {
      ++walk_.unmatchedExits;
      return;
    }
    while (stack_.size() >= at) Pop(now, stack_.size() == at ? CallEnd::Exit : CallEnd::WithCaller);
  }

  void CloseAll(CallEnd how) {
    while (!stack_.empty()) Pop(walk_.lastTime, how);
  }

  void Pop(long long end, CallEnd how) {
    // Copied, because the pop destroys it. Its childTime is complete, since its callees were
    // popped before it.
    const CallFrame frame = stack_.back();
    stack_.pop_back();
    --procs_[frame.procedure].open;
    if (how == CallEnd::WithCaller) ++walk_.endedWithCaller;
    if (how == CallEnd::TraceEnd) ++walk_.openAtEnd;
    visitor_.Leave(frame, end, how);
    if (!stack_.empty()) {
      // The caller is charged the callee's whole duration, nested calls included: 100 to 180 adds
      // 80.
      stack_.back().childTime =
          SaturatingAdd(stack_.back().childTime, SaturatingSub(end, frame.start));
    } else {
      // Added only when the stack empties, so nested calls are not counted twice.
      walk_.timeInCalls = SaturatingAdd(walk_.timeInCalls, SaturatingSub(end, busySince_));
    }
  }

  [[noreturn]] void ThrowMissing(const CallRecord& record) {
    if (record.totalTime.data() == nullptr)
      throw TraceAnalysisError(MissingFieldMessage(kTotalTimeField, "TotalTime"));
    if (record.entryCount.data() == nullptr)
      throw TraceAnalysisError(MissingFieldMessage(kEntryCountField, "EntryCount()"));
    throw TraceAnalysisError(MissingFieldMessage(kExitCountField, "ExitCount()"));
  }

  CallVisitor& visitor_;
  CallWalk& walk_;
  std::vector<Procedure> procs_;
  std::vector<std::string> labels_;
  std::vector<uint64_t> hashes_;
  std::vector<int> table_;
  std::vector<CallFrame> stack_;
  long long offset_ = 0, lastTotal_ = 0, busySince_ = 0;
  bool sawUsable_ = false;
  long long nonBlank_ = 0;
};

}  // namespace

CallWalk WalkTraceCalls(const std::filesystem::path& traceFile, CallVisitor& visitor,
                        OperationProgress* progress) {
  RecordBlockReader reader;
  if (const int error = reader.Open(traceFile))
    throw TraceAnalysisError("Cannot read " + traceFile.string() + ": " +
                             VBErrorFromErrno(error).what() + ".");
  const long long length = FileLength(traceFile);
  std::unique_ptr<ProgressMeter> meter;
  if (progress) meter = std::make_unique<ProgressMeter>(*progress);

  CallWalk walk;
  Walker walker(visitor, walk);
  long long done = 0;
  while (const RecordBlock* block = reader.Next()) {
    // The decoders wrote the labels on other processors: fetch a few records ahead.
    const std::vector<CallRecord>& records = block->records;
    for (size_t i = 0; i < records.size(); ++i) {
      if (i + 4 < records.size()) {
        __builtin_prefetch(records[i + 4].label.data());
        __builtin_prefetch(records[i + 4].passed.data());
      }
      walker.Record(records[i]);
    }
    done += static_cast<long long>(block->bytes);
    if (progress) {
      // An empty file would divide by zero, and the cap keeps a file that grew meanwhile at 100
      // percent.
      if (length > 0)
        meter->Show(100.0 * static_cast<double>(std::min(done, length)) /
                    static_cast<double>(length));
      progress->LetEventsRun();
      // Checked once per block. A cancelled walk throws without Finish, so the visitor gets no
      // Leave for the open calls.
      if (progress->CancelRequested()) throw TraceAnalysisCancelled();
    }
  }
  // Comes before Finish, so a trace cut off by a read error is not taken for one that ended.
  if (reader.ReadError() != 0)
    throw TraceAnalysisError("Cannot read " + traceFile.string() + ": " +
                             VBErrorFromErrno(reader.ReadError()).what() + ".");
  // A trace that is empty or holds only blank records passes and gives a walk without calls.
  if (walker.NothingUsable())
    throw TraceAnalysisError("The trace file " + traceFile.string() +
                             " holds no whole trace record.");
  walker.Finish();
  if (progress && meter->Last() < 100) meter->Show(100);
  return walk;
}

}  // namespace lumetra
