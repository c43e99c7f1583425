// Per procedure: calls, total time (callees included), self time (callees
// excluded), average per call and share of the run, from one pass over a trace.
// A recursive procedure's total counts its outermost call only, so time is never
// counted twice; its self time is the sum over all its calls.
#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "profile/trace_calls.h"

namespace lumetra {

class OperationProgress;

struct ProcedureProfile {
  ProcedureInfo procedure;
  long long calls = 0;
  long long totalMs = 0;
  long long selfMs = 0;
  long long unended = 0;  // calls without an exit record (closed by the analysis)
  double AverageMs() const { return calls > 0 ? static_cast<double>(totalMs) / calls : 0.0; }
};

struct TraceProfile {
  CallWalk walk;
  std::vector<ProcedureProfile> procedures;  // in order of first appearance
  // The run's time: the time with at least one call open; the self times add up
  // to it.
  long long RunMs() const { return walk.timeInCalls; }
  // Self time as a percentage of the run.
  double SharePercent(const ProcedureProfile& p) const;
};

// also (may be null) is told every call of the same pass, for what a caller builds
// beside the profile.
TraceProfile ProfileTrace(const std::filesystem::path& traceFile,
                          OperationProgress* progress = nullptr, CallVisitor* also = nullptr);

enum class ProfileSort { Self, Total, Calls, Average, Name };
// "self", "total", "calls", "avg", "name"; false for anything else.
bool ParseProfileSort(std::string_view text, ProfileSort& sort);
// Largest first for the numbers, ties (and Name) by label A to Z.
std::vector<const ProcedureProfile*> SortedProcedures(const TraceProfile& profile,
                                                      ProfileSort sort);

enum class ProfileFormat { Text, Csv, Json };
bool ParseProfileFormat(std::string_view text, ProfileFormat& format);

// title: the first line of the text form (the project and the run's start); the
// JSON form carries it as "title". rows: what to show, in order.
void WriteProfile(std::ostream& out, const TraceProfile& profile,
                  const std::vector<const ProcedureProfile*>& rows, ProfileFormat format,
                  const std::string& title);

}  // namespace lumetra
