#include "instrument/line_numbers.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "instrument/operation_support.h"
#include "model/project_guard.h"
#include "model/project_rewrite.h"
#include "model/session.h"
#include "model/source_lines.h"
#include "model/vb_dialect.h"
#include "platform/line_file.h"
#include "platform/parallel.h"
#include "platform/vb_error.h"
#include "platform/vb_value.h"

namespace lumetra {

long LumetraLineNumber(std::string_view line) {
  if (!HasLineNumber(line)) return 0;
  std::string_view digits = LeadingLineNumber(line);
  if (digits.empty()) return 0;
  if (!StartsWith(line.substr(digits.size()), LineNumberSeparator)) return 0;
  // Lumetra never gives a number above what Visual Basic 3 accepts: one there is the
  // programmer's (a "99990 :" that a GoTo names).
  if (digits.size() > 5) return 0;
  long value = 0;
  std::from_chars(digits.data(), digits.data() + digits.size(), value);
  return value > kHighestProgrammerLineNumber && value <= kHighestLineNumber ? value : 0;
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
    if (LineBegins(text, p)) return true;
  return false;
}

bool IsIdentifierChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// "Retry: N = N + 1": a line label followed by a statement, which Visual Basic
// takes no line number in front of.
bool BeginsWithLabel(std::string_view reduced) {
  if (reduced.empty() ||
      !((reduced[0] >= 'A' && reduced[0] <= 'Z') || (reduced[0] >= 'a' && reduced[0] <= 'z')))
    return false;
  size_t end = 1;
  while (end < reduced.size() && IsIdentifierChar(reduced[end])) ++end;
  return end < reduced.size() && reduced[end] == ':' &&
         (end + 1 == reduced.size() || reduced[end + 1] != '=');
}

// Lines that must not or need not carry a number, tested in this order.
bool GetsNoNumber(std::string_view reduced) {
  // Conditional compilation (#If, #ElseIf, #Else, #End If, #Const) and the header
  // and end of a Property procedure, which numbering after the first procedure of a
  // VB4 module runs into, reject a line number.
  if (reduced.empty()) return true;
  // A line of only "_": a number and its blank in front would make it continue
  // onto the next line.
  if (reduced == "_") return true;
  switch (reduced[0]) {  // one compare rules out most lines
    case '#':
      return true;
    case 'P':
      if (LineBegins(reduced, "Property ")) return true;
      break;
    case 'F':
      if (LineBegins(reduced, "Friend ")) return true;
      break;
    case 'E':
      if (LineBegins(reduced, "End Property")) return true;
      break;
    default:
      break;
  }
  if (BeginsWithLabel(reduced)) return true;
  if (StartsWithAny(reduced, {"Case ", "Select Case", "End Select", "Dim "})) return true;
  if (LineBegins(reduced, "Sub ") || LineContains(reduced, " Sub ")) return true;
  if (StartsWithAny(reduced, {"Exit Sub", "End Sub"})) return true;
  if (EndsWith(reduced, ":")) return true;  // a label
  if (LineBegins(reduced, "'")) return true;
  if (LineBegins(reduced, "Function ") || LineContains(reduced, " Function ")) return true;
  if (StartsWithAny(reduced, {"Exit Function", "End Function"})) return true;
  if (StartsWithAny(reduced, {"Private ", "Static ", "Public "})) return true;
  if (HasLineNumber(reduced)) return true;
  return reduced.empty();
}

// VB5/6 adds lines that must not carry a number: a property's exits and a
// procedure's Attribute lines (the other VB5/6 exclusions hold for every project).
bool GetsNoNumber56(std::string_view reduced) {
  return GetsNoNumber(reduced) || StartsWithAny(reduced, {"Exit Property", "Attribute "});
}

std::string_view WithoutLeadingBlanks(std::string_view line) {
  size_t first = line.find_first_not_of(' ');
  return first == std::string_view::npos ? std::string_view() : line.substr(first);
}

// "End Sub" or "End Function" anywhere in the line. Runs on every line of every
// procedure, so both are looked for in one pass over the line.
bool EndsProcedure(std::string_view line) {
  for (size_t at = line.find('E'); at != std::string_view::npos; at = line.find('E', at + 1)) {
    const std::string_view rest = line.substr(at);
    if (StartsWith(rest, "End Sub") || StartsWith(rest, "End Function")) return true;
  }
  return false;
}

// Appends the number with at least five digits ("%05ld"; the numbers given are
// 30001 to 65529). Not through printf: formatting took more time than the rest of
// the line's work.
void AppendNumber(std::string& out, long number) {
  char digits[24];
  const char* end = std::to_chars(digits, digits + sizeof digits, number).ptr;
  for (ptrdiff_t width = end - digits; width < 5; ++width) out += '0';
  out.append(digits, static_cast<size_t>(end - digits));
}

// Counted in fixed runs of 64 bytes, which the compiler turns into vector compares;
// a library search per line end took three times as long (the whole project is
// read once more for this).
long long CountLineFeeds(const char* bytes, size_t size) {
  constexpr size_t kRun = 64;
  long long count = 0;
  size_t at = 0;
  for (; size - at >= kRun; at += kRun) {
    unsigned inRun = 0;
    for (size_t i = 0; i < kRun; ++i) inRun += bytes[at + i] == '\n';
    count += inRun;
  }
  for (; at < size; ++at) count += bytes[at] == '\n';
  return count;
}

// An upper bound of the numbers a file can take: its line count.
long long CountLines(const std::filesystem::path& file) {
  int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;  // the rewrite itself reports why
  char block[1 << 16];
  long long lines = 1;
  for (;;) {
    ssize_t got = ::read(fd, block, sizeof block);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    lines += CountLineFeeds(block, static_cast<size_t>(got));
  }
  ::close(fd);
  return lines;
}

// One line inside a procedure: the programmer's numbers stay, an earlier Lumetra
// number is taken away, and the line gets the next number unless it is one that
// must not carry one. Returns the line to write: a view into line, or into numbered
// (a buffer kept across lines) when it gets a number.
std::string_view NumberLine(std::string_view line, NumberingState& state, std::string& numbered,
                            bool vb56) {
  std::string_view digits = LeadingLineNumber(line);
  std::string_view rest = line;
  long oldNumber = 0;
  if (!digits.empty()) {
    oldNumber = LumetraLineNumber(line);
    if (oldNumber == 0) return line;  // the programmer's number (or none of ours)
    rest.remove_prefix(digits.size() + LineNumberSeparator.size());
    --state.net;
  }
  const std::string_view reduced = NumberingReductionView(rest);
  if ((vb56 ? GetsNoNumber56(reduced) : GetsNoNumber(reduced)) ||
      state.next >= kHighestLineNumber) {
    if (oldNumber != 0) ++state.changedLines;
    return rest;
  }
  ++state.next;
  ++state.net;
  if (oldNumber != state.next) ++state.changedLines;
  numbered.clear();
  AppendNumber(numbered, state.next);
  numbered += LineNumberSeparator;
  numbered += rest;
  return numbered;
}

// Discards what it is given: the writer of a run that only counts the numbers.
struct NoOutput {
  void Write(std::string_view, std::string_view) {}
};

// Numbers one file's procedures from state.next on.
template <class Writer>
void NumberLines(LineReader& reader, Writer& writer, NumberingState& state, OperationSteps& steps,
                 const ProcedureSyntax& syntax) {
  std::string_view line;  // a view of the reader's buffer, used before the next read
  std::string numbered;
  int16_t nameStart = 0;
  bool inside = false;
  bool continued = false;  // the line before ends in " _": this line continues it
  while (reader.NextView(line)) {
    steps.Step();
    if (!continued && syntax.IsStart(WithoutLeadingBlanks(line), nameStart)) inside = true;
    continued = IsContinued(line);
    writer.Write(line, reader.LastEol());
    if (!inside) continue;
    do {
      if (!reader.NextView(line)) return;
      steps.Step();
      bool continuation = continued;
      continued = IsContinued(line);
      // A statement continued over several lines takes its number on the first.
      writer.Write(continuation ? line : NumberLine(line, state, numbered, syntax.vb56),
                   reader.LastEol());
    } while (syntax.vb56 ? !syntax.ContainsEnd(line) : !EndsProcedure(line));
    // In VB5/6 code what lies between procedures (comments that belong to the next
    // one, "#If" lines around it) is left alone.
    if (syntax.vb56) inside = false;
  }
}

// Numbers run on across files; when a file might take the count past what Visual
// Basic accepts, it starts again from 30001 (Erl's report names the module, so the
// line is still found).
long FirstNumberBefore(long next, long long lines) {
  return next + lines > kHighestLineNumber ? kHighestProgrammerLineNumber : next;
}

void NumberFile(const SourceEntry& entry, LineReader& reader, SafeRewriter& writer,
                NumberingState& state, OperationSteps& steps, const ProcedureSyntax& syntax) {
  state.next = FirstNumberBefore(state.next, CountLines(entry.path));
  NumberLines(reader, writer, state, steps, syntax);
}

// The number each file starts from (state.next before its first), as numbering
// the files one after another gives them: worker threads count the lines each
// file has and the numbers it takes (the same from any start the range holds),
// and the starts follow from those. Empty when a file takes numbers up to the
// end of the range, where its count depends on its start.
std::vector<long> FirstNumbers(const std::vector<SourceEntry>& entries, EngineHost& host,
                               const ProcedureSyntax& syntax) {
  struct Plan {
    bool numbered = false;  // a text source the run numbers
    bool capped = false;
    long long lines = 0;
    long taken = 0;
  };
  std::vector<Plan> plans(entries.size());
  ParallelFor(entries.size(), [&](size_t i) {
    Plan& plan = plans[i];
    if (IsReadOnlySource(entries[i].path)) return;
    try {
      LineReader reader(entries[i].path);
      if (reader.IsBinaryForm()) return;
      plan.numbered = true;
      plan.lines = CountLines(entries[i].path);
      NumberingState counted;
      OperationSteps uncounted(host.run, 0, false);
      NoOutput none;
      NumberLines(reader, none, counted, uncounted, syntax);
      plan.taken = counted.next - kHighestProgrammerLineNumber;
      plan.capped = counted.next >= kHighestLineNumber;
    } catch (...) {
      // The rewrite meets the same failure at this file's turn and stops there.
    }
  });
  std::vector<long> first(entries.size(), kHighestProgrammerLineNumber);
  long next = NumberingState{}.next;
  for (size_t i = 0; i < plans.size(); ++i) {
    if (!plans[i].numbered) continue;
    if (plans[i].capped) return {};
    next = first[i] = FirstNumberBefore(next, plans[i].lines);
    next += plans[i].taken;
  }
  return first;
}

// One file numbered on a worker thread from the start FirstNumbers gave it, with
// counts and steps of its own that join the operation's in file order.
class NumberedFile : public FileRewrite {
 public:
  NumberedFile(EngineHost& host, OperationSteps& steps, NumberingState& total, long first,
               const ProcedureSyntax& syntax)
      : steps_(steps),
        total_(total),
        first_(first),
        syntax_(syntax),
        fileSteps_(host.run, 0, false) {}
  void Run(const SourceEntry&, LineReader& reader, SafeRewriter& writer) override {
    file_.next = first_;
    NumberLines(reader, writer, file_, fileSteps_, syntax_);
  }
  void ShowProgress() override { steps_.Advance(fileSteps_.Count()); }
  void Done(const SourceEntry&) override {
    total_.next = file_.next;
    total_.net += file_.net;
    total_.changedLines += file_.changedLines;
  }

 private:
  OperationSteps& steps_;
  NumberingState& total_;
  const long first_;
  const ProcedureSyntax& syntax_;
  OperationSteps fileSteps_;  // counts only: no total, no host
  NumberingState file_;
};

std::string AddedMessage(long net) {
  if (net == 0) return "All Lines Already Numbered";
  if (net == 1) return "Added Line Numbers To 1 Line.";
  return "Added Line Numbers To " + IntText(net) + " Lines.";
}

// --- removing ------------------------------------------------------------------------

struct RemovalState {
  long removed = 0;
};

void UnnumberFile(LineReader& reader, SafeRewriter& writer, RemovalState& state,
                  OperationSteps& steps) {
  std::string_view line;  // a view of the reader's buffer, used before the next read
  bool continued = false;
  while (reader.NextView(line)) {
    steps.Step();
    bool continuation = continued;
    std::string_view text = line;
    // Continuation lines never get a number, so nothing there is ours.
    if (!continuation && LumetraLineNumber(line) != 0) {
      text.remove_prefix(LeadingLineNumber(line).size() + LineNumberSeparator.size());
      ++state.removed;
    }
    // Whether the next line continues this one, judged on the line as the numbering
    // found it.
    continued = IsContinued(text);
    writer.Write(text, reader.LastEol());
  }
}

std::string RemovedMessage(long removed) {
  if (removed == 0) return "No Line Numbers Found.";
  if (removed == 1) return "Removed A Line Number From 1 Line.";
  return "Removed Line Numbers From " + IntText(removed) + " Lines.";
}

// The program's own modules get no numbers of their own; a removal still takes them
// out of an error module that an earlier version numbered.
constexpr EntryFilter kLinesFilter{true, true};
constexpr EntryFilter kLinesRemovalFilter{true, false};

}  // namespace

OperationResult AddLineNumbers(Session& session, EngineHost& runner) {
  ProjectOperation guard(session, runner, ProjectNeeds(kLinesFilter));
  if (guard.Refused()) return {false, guard.Refusal()};
  return RunOperation(runner, "AddLineNumbers", [&](RetryWatchingHost& host) -> OperationResult {
    if (!host.vb.EndRunBeforeChanges()) return {false, ""};
    const LoadedProject& project = guard.Project();
    const ProcedureSyntax& syntax = project.syntax;
    OperationSteps steps(host.run, ProgressTotal(session), false);
    NumberingState state;
    const std::vector<long> first = FirstNumbers(project.Entries(kLinesFilter), host, syntax);
    const RewriteCounts counts =
        !first.empty() ? ForEachSourceFileInParallel(project, host, kLinesFilter,
                                                     [&](size_t i) {
                                                       return std::make_unique<NumberedFile>(
                                                           host, steps, state, first[i], syntax);
                                                     })
                       : RewriteEachFile(project, host, kLinesFilter, state, steps,
                                         [&](const SourceEntry& entry, LineReader& reader,
                                             SafeRewriter& writer) {
                                           NumberFile(entry, reader, writer, state, steps, syntax);
                                         });
    steps.SetBar(100);
    // Renumbering can change lines while the net count stays 0; the environment
    // must not keep its old copy then either.
    if (state.changedLines != 0) host.vb.ReloadAfterChanges();
    return CompletedResult(project, counts, AddedMessage(state.net), state.net == 0,
                           "All Other Lines Already Numbered");
  });
}

OperationResult ReMoveLineNumbers(Session& session, EngineHost& runner) {
  ProjectOperation guard(session, runner, ProjectNeeds(kLinesRemovalFilter));
  if (guard.Refused()) return {false, guard.Refusal()};
  return RunOperation(runner, "ReMoveLineNumbers", [&](RetryWatchingHost& host) -> OperationResult {
    if (!host.vb.EndRunBeforeChanges()) return {false, ""};
    OperationSteps steps(host.run, ProgressTotal(session), true);
    RemovalState state;
    const RewriteCounts counts = RewriteEachFileInParallel<RemovalState>(
        guard.Project(), host, kLinesRemovalFilter, steps,
        [](const SourceEntry&, LineReader& reader, SafeRewriter& writer, RemovalState& file,
           OperationSteps& fileSteps) { UnnumberFile(reader, writer, file, fileSteps); },
        [&](const RemovalState& file) { state.removed += file.removed; });
    steps.SetBar(0);
    if (state.removed != 0) host.vb.ReloadAfterChanges();
    return CompletedResult(guard.Project(), counts, RemovedMessage(state.removed),
                           state.removed == 0);
  });
}

}  // namespace lumetra
