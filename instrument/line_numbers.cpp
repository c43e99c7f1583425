#include "instrument/line_numbers.h"

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "core/error_report.h"
#include "core/session.h"
#include "instrument/operations.h"
#include "instrument/project_rewrite.h"
#include "instrument/source_lines.h"
#include "platform/vb_error.h"
#include "platform/vb_value.h"

namespace lumetra {

// --- shared by the line-number and error-code rewriters ---------------------------

OperationSteps::OperationSteps(EngineHost& host, long long total, bool countDown)
    : host_(host),
      meter_(host),
      total_(total),
      count_(countDown ? total : 0),
      countDown_(countDown) {}

void OperationSteps::Step() {
  count_ += countDown_ ? -1 : 1;
  if (total_ <= 0) return;
  long long percent = count_ * 100 / total_;
  if (percent == lastPercent_) return;
  lastPercent_ = percent;
  meter_.Show(static_cast<double>(percent));
  host_.LetEventsRun();
}

long long ProgressTotal(const Session& session) {
  return static_cast<long long>(session.scan.TotalProcedureLines) + session.scan.TotalLeadingLines +
         session.AddedLineCount;
}

bool RetryWatchingHost::UnloadApplicationAndProceed(const std::string& fileName) {
  bool retry = host_.UnloadApplicationAndProceed(fileName);
  if (retry)
    retryPending_ = true;
  else
    declined_ = true;
  return retry;
}

bool RetryWatchingHost::TakeRetry() {
  bool pending = retryPending_;
  retryPending_ = false;
  return pending;
}

void ReportOperationError(RetryWatchingHost& host, const VBError& error,
                          const std::string& procedure) {
  if (error.Number() == vberr::kPathFileAccessError && host.Declined()) return;
  ReportError(host, error.Number(), "ADDCODE.FRM", procedure, error.what());
}

long LumetraLineNumber(std::string_view line) {
  std::string_view digits = LeadingLineNumber(line);
  if (digits.empty()) return 0;
  if (!StartsWith(line.substr(digits.size()), LineNumberSeparator)) return 0;
  if (digits.size() > 9) return kHighestLineNumber + 1;  // far beyond any VB number
  long value = std::stol(std::string(digits));
  return value > kHighestProgrammerLineNumber ? value : 0;
}

namespace {

// --- adding ------------------------------------------------------------------------

struct NumberingState {
  long next = kHighestProgrammerLineNumber;  // raised before each use
  long net = 0;                              // numbers given minus old Lumetra numbers taken away
  long changedLines = 0;                     // lines whose text differs from before
  long long steps = 0;
};

bool StartsWithAny(std::string_view text, std::initializer_list<std::string_view> prefixes) {
  for (std::string_view p : prefixes)
    if (StartsWith(text, p)) return true;
  return false;
}

bool Contains(std::string_view text, std::string_view what) {
  return text.find(what) != std::string_view::npos;
}

// Lines that must not or need not carry a number, tested in this order.
bool GetsNoNumber(std::string_view reduced) {
  if (StartsWithAny(reduced, {"Case ", "Select Case", "End Select", "Dim "})) return true;
  if (StartsWith(reduced, "Sub ") || Contains(reduced, " Sub ")) return true;
  if (StartsWithAny(reduced, {"Exit Sub", "End Sub"})) return true;
  if (EndsWith(reduced, ":")) return true;  // a label
  if (StartsWith(reduced, "'")) return true;
  if (StartsWith(reduced, "Function ") || Contains(reduced, " Function ")) return true;
  if (StartsWithAny(reduced, {"Exit Function", "End Function"})) return true;
  if (StartsWithAny(reduced, {"Private ", "Static ", "Public "})) return true;
  if (HasLineNumber(reduced)) return true;
  return reduced.empty();
}

std::string_view WithoutLeadingBlanks(std::string_view line) {
  size_t first = line.find_first_not_of(' ');
  return first == std::string_view::npos ? std::string_view() : line.substr(first);
}

bool EndsProcedure(std::string_view line) {
  return Contains(line, "End Sub") || Contains(line, "End Function");
}

std::string FormatNumber(long number) {
  char text[24];
  std::snprintf(text, sizeof text, "%05ld", number);
  return text;
}

// An upper bound of the numbers a file can take: its line count.
long long CountLines(const std::filesystem::path& file) {
  std::FILE* f = std::fopen(file.c_str(), "rb");
  if (!f) return 0;  // the rewrite itself reports why
  char block[1 << 16];
  long long lines = 1;
  size_t got;
  while ((got = std::fread(block, 1, sizeof block, f)) > 0) {
    const char* p = block;
    const char* end = block + got;
    while ((p = static_cast<const char*>(std::memchr(p, '\n', end - p))) != nullptr) {
      ++lines;
      ++p;
    }
  }
  std::fclose(f);
  return lines;
}

// One line inside a procedure: the programmer's numbers stay, an earlier Lumetra
// number is taken away, and the line gets the next number unless it is one that
// must not carry one.
std::string NumberLine(const std::string& line, NumberingState& state) {
  std::string_view digits = LeadingLineNumber(line);
  std::string_view rest = line;
  long oldNumber = 0;
  if (!digits.empty()) {
    oldNumber = LumetraLineNumber(line);
    if (oldNumber == 0) return line;  // the programmer's number (or none of ours)
    rest.remove_prefix(digits.size() + LineNumberSeparator.size());
    --state.net;
  }
  if (GetsNoNumber(NumberingReduction(rest)) || state.next >= kHighestLineNumber) {
    if (oldNumber != 0) ++state.changedLines;
    return std::string(rest);
  }
  ++state.next;
  ++state.net;
  if (oldNumber != state.next) ++state.changedLines;
  std::string numbered = FormatNumber(state.next);
  numbered += LineNumberSeparator;
  numbered += rest;
  return numbered;
}

void NumberFile(const SourceEntry& entry, LineReader& reader, LineRewriter& writer,
                NumberingState& state, OperationSteps& steps) {
  // Numbers run on across files; when this file might take the count past what
  // Visual Basic accepts, it starts again from 30001 (Erl's report names the
  // module, so the line is still found).
  if (state.next + CountLines(entry.path) > kHighestLineNumber)
    state.next = kHighestProgrammerLineNumber;

  std::string line;
  int16_t nameStart = 0;
  bool inside = false;
  bool continued = false;  // the line before ends in " _": this line continues it
  while (reader.Next(line)) {
    steps.Step();
    if (!continued && IsProcedureStart(WithoutLeadingBlanks(line), nameStart)) inside = true;
    continued = IsContinued(line);
    writer.Write(line, reader.LastEol());
    if (!inside) continue;
    do {
      if (!reader.Next(line)) return;
      steps.Step();
      bool continuation = continued;
      continued = IsContinued(line);
      // A statement continued over several lines takes its number on the first.
      writer.Write(continuation ? line : NumberLine(line, state), reader.LastEol());
    } while (!EndsProcedure(line));
  }
}

std::string AddedMessage(long net) {
  if (net == 0) return "All Lines Already Numbered";
  if (net == 1) return "Added Line Numbers To 1 Line.";
  return "Added Line Numbers To " + IntText(net) + " Lines.";
}

// --- removing ------------------------------------------------------------------------

struct RemovalState {
  long removed = 0;
  long long steps = 0;
};

void UnnumberFile(LineReader& reader, LineRewriter& writer, RemovalState& state,
                  OperationSteps& steps) {
  std::string line;
  bool continued = false;
  while (reader.Next(line)) {
    steps.Step();
    bool continuation = continued;
    continued = IsContinued(line);
    std::string_view text = line;
    // Continuation lines never get a number, so nothing there is ours.
    if (!continuation && LumetraLineNumber(line) != 0) {
      text.remove_prefix(LeadingLineNumber(line).size() + LineNumberSeparator.size());
      ++state.removed;
    }
    writer.Write(text, reader.LastEol());
  }
}

std::string RemovedMessage(long removed) {
  if (removed == 0) return "No Line Numbers Found.";
  if (removed == 1) return "Removed A Line Number From 1 Line.";
  return "Removed Line Numbers From " + IntText(removed) + " Lines.";
}

}  // namespace

OperationResult AddLineNumbers(Session& session, EngineHost& runner) {
  RetryWatchingHost host(runner);
  try {
    host.KillVBApplication();
    OperationSteps steps(host, ProgressTotal(session), false);
    NumberingState state;
    PerFileState<NumberingState> perFile(host, state);
    ForEachSourceFile(session, host, EntryFilter{},
                      [&](const SourceEntry& entry, LineReader& reader, LineRewriter& writer) {
                        perFile.BeginFile(entry.path);
                        steps.SetCount(state.steps);
                        NumberFile(entry, reader, writer, state, steps);
                        state.steps = steps.Count();
                      });
    steps.SetBar(100);
    // Renumbering can change lines while the net count stays 0; the environment
    // must not keep its old copy then either.
    if (state.changedLines != 0) host.ReloadCurrentProject();
    return {true, AddedMessage(state.net)};
  } catch (const VBError& e) {
    ReportOperationError(host, e, "AddLineNumbers");
  } catch (const std::filesystem::filesystem_error& e) {
    ReportOperationError(host, VBErrorFromErrno(e.code().value()), "AddLineNumbers");
  }
  return {false, ""};
}

OperationResult ReMoveLineNumbers(Session& session, EngineHost& runner) {
  RetryWatchingHost host(runner);
  try {
    host.KillVBApplication();
    OperationSteps steps(host, ProgressTotal(session), true);
    RemovalState state;
    state.steps = steps.Count();
    PerFileState<RemovalState> perFile(host, state);
    ForEachSourceFile(session, host, EntryFilter{},
                      [&](const SourceEntry& entry, LineReader& reader, LineRewriter& writer) {
                        perFile.BeginFile(entry.path);
                        steps.SetCount(state.steps);
                        UnnumberFile(reader, writer, state, steps);
                        state.steps = steps.Count();
                      });
    steps.SetBar(0);
    if (state.removed != 0) host.ReloadCurrentProject();
    return {true, RemovedMessage(state.removed)};
  } catch (const VBError& e) {
    ReportOperationError(host, e, "ReMoveLineNumbers");
  } catch (const std::filesystem::filesystem_error& e) {
    ReportOperationError(host, VBErrorFromErrno(e.code().value()), "ReMoveLineNumbers");
  }
  return {false, ""};
}

}  // namespace lumetra
