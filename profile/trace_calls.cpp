#include "profile/trace_calls.h"

#include <cerrno>
#include <cstdio>
#include <deque>
#include <memory>
#include <unordered_map>

#include "model/engine_host.h"
#include "model/trace_record.h"
#include "platform/file_system.h"
#include "platform/vb_error.h"
#include "platform/vb_value.h"
#include "profile/call_record.h"

namespace lumetra {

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
  info.file = std::string(label.substr(open + 1, (close == std::string_view::npos ? label.size() : close) - open - 1));
  return info;
}

namespace {

// The procedure's label: the ProcedureName value up to and including its first
// ")", the rule the other readers of the trace use. Without a ProcedureName field
// (its column renamed "ProcedureName", which drops it from the records) the
// procedure part, which starts with the label after its indent, stands in.
std::string_view LabelOf(const CallRecord& record) {
  std::string_view text = record.procedureName.data() ? record.procedureName
                                                      : LTrimView(record.procedurePart);
  const size_t close = text.find(')');
  if (close != std::string_view::npos) return text.substr(0, close + 1);
  const size_t quote = text.find('"');
  return RTrimView(quote == std::string_view::npos ? text : text.substr(0, quote));
}

std::string_view PassedOf(const CallRecord& record) {
  const size_t quote = record.procedurePart.find('"');
  return quote == std::string_view::npos ? std::string_view() : record.procedurePart.substr(quote);
}

std::string MissingFieldMessage(const std::string& field, const std::string& column) {
  return "The trace has no " + field + " field, which the profile needs: the project's column "
         "table does not record the " + column + " column. Give the column back (Reset All "
         "restores the default columns), add trace code again and run the program again.";
}

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

class Walker {
 public:
  Walker(CallVisitor& visitor, CallWalk& walk) : visitor_(visitor), walk_(walk) {}

  void Record(std::string_view bytes) {
    ++walk_.records;
    const CallRecord record = ScanCallRecord(bytes);
    if (record.hasHeader && walk_.startDateTime.empty())
      walk_.startDateTime = std::string(TrimView(record.startDateTime));
    if (!record.terminated || record.totalTime.data() == nullptr ||
        record.entryCount.data() == nullptr || record.exitCount.data() == nullptr) {
      if (!record.blank && record.terminated && !sawUsable_) ThrowMissing(record);
      ++walk_.skippedRecords;
      return;
    }
    const std::string_view label = LabelOf(record);
    if (label.empty()) {
      ++walk_.skippedRecords;
      return;
    }
    sawUsable_ = true;
    const long long total = FieldNumber(record.totalTime);
    const int procedure = ProcedureId(label);
    Procedure& p = procs_[procedure];

    const bool restarted = record.previousLine.data() && !record.previousLine.empty() &&
                           FieldNumber(record.previousLine) == 0 && p.seen;
    if (walk_.runs == 0 || total < lastTotal_ || restarted) NewRun();
    lastTotal_ = total;
    const long long now = offset_ + total;
    walk_.lastTime = now;

    const long long entries = FieldNumber(record.entryCount);
    const long long exits = FieldNumber(record.exitCount);
    const bool entering = entries > p.entries;
    const bool leaving = !entering && exits > p.exits;
    p.entries = entries;
    p.exits = exits;
    p.seen = true;

    if (record.gdi.data() && !record.gdi.empty() && record.user.data() && !record.user.empty()) {
      ResourceSample sample;
      sample.gdi = FieldNumber(record.gdi);
      sample.user = FieldNumber(record.user);
      sample.heap = FieldNumber(record.heap);
      visitor_.Resources(now, sample);
    }
    if (entering) {
      Enter(procedure, now, PassedOf(record));
    } else if (leaving) {
      Leave(procedure, now);
    } else {
      ++walk_.skippedRecords;
    }
  }

  void Finish() { CloseAll(CallEnd::TraceEnd); }

 private:
  struct Procedure {
    long long entries = 0, exits = 0;
    bool seen = false;  // a record of it in the current run
    int open = 0;       // its calls on the stack
  };

  int ProcedureId(std::string_view label) {
    auto found = ids_.find(label);
    if (found != ids_.end()) return found->second;
    const int id = static_cast<int>(walk_.procedures.size());
    walk_.procedures.push_back(SplitProcedureLabel(label));
    procs_.emplace_back();
    // The key views a copy of the label that never moves.
    labels_.emplace_back(label);
    ids_.emplace(labels_.back(), id);
    return id;
  }

  void NewRun() {
    // The calls of the run before never returned; its time line goes on.
    CloseAll(CallEnd::TraceEnd);
    offset_ = walk_.lastTime;
    for (Procedure& p : procs_) p = Procedure();
    ++walk_.runs;
  }

  void Enter(int procedure, long long now, std::string_view passed) {
    if (stack_.empty()) busySince_ = now;
    CallFrame frame;
    frame.procedure = procedure;
    frame.start = now;
    frame.outermost = procs_[procedure].open == 0;
    ++procs_[procedure].open;
    stack_.push_back(frame);
    ++walk_.calls;
    visitor_.Enter(stack_.back(), walk_.procedures[procedure], stack_.size() - 1, passed);
  }

  void Leave(int procedure, long long now) {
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
    const CallFrame frame = stack_.back();
    stack_.pop_back();
    --procs_[frame.procedure].open;
    if (how == CallEnd::WithCaller) ++walk_.endedWithCaller;
    if (how == CallEnd::TraceEnd) ++walk_.openAtEnd;
    visitor_.Leave(frame, end, how);
    if (!stack_.empty()) {
      stack_.back().childTime += end - frame.start;
    } else {
      walk_.timeInCalls += end - busySince_;
    }
  }

  [[noreturn]] void ThrowMissing(const CallRecord& record) {
    if (record.totalTime.data() == nullptr) throw TraceAnalysisError(MissingFieldMessage(kTotalTimeField, "TotalTime"));
    if (record.entryCount.data() == nullptr)
      throw TraceAnalysisError(MissingFieldMessage(kEntryCountField, "EntryCount()"));
    throw TraceAnalysisError(MissingFieldMessage(kExitCountField, "ExitCount()"));
  }

  CallVisitor& visitor_;
  CallWalk& walk_;
  std::vector<Procedure> procs_;
  std::deque<std::string> labels_;
  std::unordered_map<std::string_view, int> ids_;
  std::vector<CallFrame> stack_;
  long long offset_ = 0, lastTotal_ = 0, busySince_ = 0;
  bool sawUsable_ = false;
};

}  // namespace

CallWalk WalkTraceCalls(const std::filesystem::path& traceFile, CallVisitor& visitor,
                        EngineHost* host) {
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(traceFile.c_str(), "rb"));
  if (!file) {
    const VBError error = VBErrorFromErrno(errno);
    throw TraceAnalysisError("Cannot read " + traceFile.string() + ": " + error.what() + ".");
  }
  const long long length = FileLength(traceFile);
  std::unique_ptr<ProgressMeter> meter;
  if (host) meter = std::make_unique<ProgressMeter>(*host);

  CallWalk walk;
  Walker walker(visitor, walk);
  // About 128 KB: a block that stays in the processor's cache while it is decoded
  // reads twice as fast as a larger one.
  constexpr size_t kRecordsPerBlock = 218;
  std::string block(kRecordsPerBlock * TraceRecordLength, '\0');
  long long done = 0;
  for (;;) {
    const size_t got = std::fread(block.data(), 1, block.size(), file.get());
    for (size_t off = 0; off < got; off += TraceRecordLength)
      walker.Record(std::string_view(block.data() + off, std::min(TraceRecordLength, got - off)));
    done += static_cast<long long>(got);
    if (host) {
      if (length > 0) meter->Show(100.0 * static_cast<double>(done) / static_cast<double>(length));
      host->LetEventsRun();
      if (host->CancelRequested()) throw TraceAnalysisCancelled();
    }
    if (got < block.size()) break;
  }
  if (std::ferror(file.get()))
    throw TraceAnalysisError("Cannot read " + traceFile.string() + ": " +
                             VBErrorText(vberr::kPathFileAccessError) + ".");
  walker.Finish();
  if (host && meter->Last() < 100) meter->Show(100);
  return walk;
}

}  // namespace lumetra
