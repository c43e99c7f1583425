// The calls of a traced run, read from LUMTR96.DAT in one pass.
//
// A record does not say whether it is an entry or an exit; its procedure's counts
// do: the trace module raises EntryCount(I) when procedure I is entered and
// ExitCount(I) when it is left, so a record whose entry count grew since that
// procedure's last record is an entry, one whose exit count grew is an exit.
// Times are the records' TotalTime, milliseconds since the run's first trace point.
//
// An exit closes the innermost open call of its procedure; calls opened after it
// that never wrote their exit (left by a run-time error) close with it, as the
// trace module itself closes them. Calls still open after the last record (the
// program stopped or crashed) close at the last record's time. A file holding
// several runs (the traced program started again without clearing the trace)
// shows as one timeline: a run starts where TotalTime falls back or where a
// procedure's PreviousLine(I) link is 0 again, and its times follow on from the
// run before.
#pragma once

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace lumetra {

class OperationProgress;

// The fields the analysis reads, by the names the trace module writes.
inline constexpr const char* kTotalTimeField = "TotalTime";
inline constexpr const char* kEntryCountField = "EntryCount(I)";
inline constexpr const char* kExitCountField = "ExitCount(I)";

// A trace the analysis cannot read: a needed field missing from its records, or a
// file that cannot be read. The text is the message for the user.
class TraceAnalysisError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
// The host asked to cancel; nothing was finished.
class TraceAnalysisCancelled : public std::runtime_error {
 public:
  TraceAnalysisCancelled() : std::runtime_error("Cancelled") {}
};

// A procedure as the trace names it: the label "Form_Load(MAIN.FRM)", its name
// before the "(" and the source file between the parentheses. Two procedures of
// one name in different files are two procedures.
struct ProcedureInfo {
  std::string label;
  std::string name;
  std::string file;
};
ProcedureInfo SplitProcedureLabel(std::string_view label);

// The resource part of a record: free GDI and USER resources in percent, free
// global heap in bytes.
struct ResourceSample {
  long long gdi = 0, user = 0, heap = 0;
};

enum class CallEnd {
  Exit,        // its exit record
  WithCaller,  // no exit record: closed when an outer call of it was left
  TraceEnd,    // no exit record: still open at the end of the trace (or of its run)
};

struct CallFrame {
  int procedure = 0;        // index into CallWalk::procedures
  long long start = 0;      // ms on the trace's timeline
  long long childTime = 0;  // ms spent in calls made from it (closed so far)
  bool outermost = true;    // no other call of the same procedure is open below it
};

// What a pass reports, in record order. Leave always closes the innermost open call.
class CallVisitor {
 public:
  virtual ~CallVisitor() = default;
  // passed: the passed-variable text of the entry record (each variable as '"' +
  // label= + value), empty when none. depth = calls open below this one.
  virtual void Enter(const CallFrame& frame, const ProcedureInfo& procedure, size_t depth,
                     std::string_view passed) {}
  virtual void Leave(const CallFrame& frame, long long end, CallEnd how) {}
  // Once per record that holds a resource part, at the record's time.
  virtual void Resources(long long time, const ResourceSample& sample) {}
};

struct CallWalk {
  std::vector<ProcedureInfo> procedures;  // in order of first appearance
  std::string startDateTime;              // the "/*" header's text, if any
  long long records = 0;                  // records in the file
  long long calls = 0;                    // entries
  long long skippedRecords = 0;           // blank, damaged or neither entry nor exit
  long long unmatchedExits = 0;           // exits of a procedure with no open call
  long long endedWithCaller = 0;          // calls closed by CallEnd::WithCaller
  long long openAtEnd = 0;                // calls closed by CallEnd::TraceEnd
  int runs = 0;                           // runs in the file
  long long lastTime = 0;                 // the last record's time (ms)
  long long timeInCalls = 0;              // ms with at least one call open
};

// One pass over the trace file. progress (may be null) gets the percentage and is
// asked for cancelling every block. Throws TraceAnalysisError when the first whole
// record lacks a field the analysis needs (naming it), when the file holds records
// but none a trace module wrote whole (not a trace), or the file cannot be read;
// TraceAnalysisCancelled when progress cancelled. An empty or blank file is an
// empty trace.
CallWalk WalkTraceCalls(const std::filesystem::path& traceFile, CallVisitor& visitor,
                        OperationProgress* progress = nullptr);

}  // namespace lumetra
