#include "instrument/trace_code.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <vector>

#include "core/engine_host.h"
#include "core/error_report.h"
#include "core/session.h"
#include "instrument/operations.h"
#include "instrument/project_file.h"
#include "instrument/project_rewrite.h"
#include "instrument/source_lines.h"
#include "instrument/trace_module.h"
#include "platform/file_system.h"
#include "platform/line_file.h"
#include "platform/vb_error.h"
#include "platform/vb_format.h"
#include "platform/vb_value.h"

namespace lumetra {

namespace {

constexpr std::string_view kEntryCall = "VBProcedureTrace 1, ";
constexpr std::string_view kExitCall = "VBProcedureTrace 2, ";
constexpr std::string_view kCallName = "VBProcedureTrace ";
constexpr std::string_view kLineBreak = "\n\r";

// Types whose values a trace record can show, tested in this order.
constexpr std::array<std::string_view, 7> kRecordedTypes = {
    " As Integer", " As Single", " As Double", " As String",
    " As Currency", " As Long", " As Variant"};

// The closing parenthesis that belongs to the one at open, or npos.
size_t MatchingParen(std::string_view text, size_t open) {
  int depth = 0;
  for (size_t i = open; i < text.size(); ++i) {
    if (text[i] == '(') ++depth;
    if (text[i] == ')' && --depth == 0) return i;
  }
  return std::string_view::npos;
}

// Whether position at of line is code: not inside a string literal and not in
// the comment after an apostrophe.
bool IsCodeAt(std::string_view line, size_t at) {
  bool inString = false;
  for (size_t i = 0; i < at; ++i) {
    if (line[i] == '"') inString = !inString;
    if (line[i] == '\'' && !inString) return false;
  }
  return !inString;
}

// Position of keyword in the code part of line, or npos.
size_t FindInCode(std::string_view line, std::string_view keyword) {
  for (size_t at = line.find(keyword); at != std::string_view::npos;
       at = line.find(keyword, at + 1)) {
    if (IsCodeAt(line, at)) return at;
  }
  return std::string_view::npos;
}

bool IsWayOut(std::string_view reduction) {
  return StartsWith(reduction, "Exit Sub") || StartsWith(reduction, "End Sub") ||
         StartsWith(reduction, "Exit Function") || StartsWith(reduction, "End Function");
}

bool IsProcedureEnd(std::string_view reduction) {
  return StartsWith(reduction, "End Sub") || StartsWith(reduction, "End Function");
}

// Where a comment starts: the first apostrophe outside a string literal.
size_t CommentStart(std::string_view line) {
  bool inString = false;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '"') inString = !inString;
    if (line[i] == '\'' && !inString) return i;
  }
  return std::string_view::npos;
}

// A " _" at the end of a comment is part of the comment, not a continuation.
bool CodeContinues(std::string_view line) {
  return IsContinued(line) && CommentStart(line) == std::string_view::npos;
}

bool IsCommentLine(std::string_view line) {
  const size_t first = line.find_first_not_of(' ');
  return first != std::string_view::npos && line[first] == '\'';
}

// A header continued over several lines read as one: the "_" dropped, the next
// line's text (reduced) put after the blank before it.
std::string JoinContinued(std::string joined, std::string_view next) {
  if (!joined.empty() && joined.back() == '_') joined.pop_back();
  return joined + TraceReduction(next);
}

// The operation's progress bar: every examined line is a step, counted up when
// adding and down from the total when removing; a new whole percentage within
// 0..upperLimit goes to the bar.
class TraceProgress {
 public:
  TraceProgress(EngineHost& host, long long total, bool countDown, int upperLimit)
      : host_(host), meter_(host), total_(std::max<long long>(1, total)),
        count_(countDown ? total : 0), countDown_(countDown), upperLimit_(upperLimit) {}

  void Step() {
    count_ += countDown_ ? -1 : 1;
    const long long percent = count_ * 100 / total_;
    if (percent == lastPercent_) return;
    lastPercent_ = percent;
    if (percent >= 0 && percent <= upperLimit_) meter_.Show(static_cast<double>(percent));
    host_.LetEventsRun();
  }
  void SetBar(int percent) { meter_.Show(percent); }

 private:
  EngineHost& host_;
  ProgressMeter meter_;
  long long total_;
  long long count_;
  bool countDown_;
  int upperLimit_;
  long long lastPercent_ = -1;
};

long long ProgressTotal(const Session& session) {
  return static_cast<long long>(session.scan.TotalProcedureLines) +
         session.scan.TotalLeadingLines + session.AddedLineCount;
}

// Passes everything to the runner's host and notes when the user let a locked
// file's rewrite be tried again, so the counts of the failed attempt are undone.
class RetryNotingHost : public EngineHost {
 public:
  explicit RetryNotingHost(EngineHost& host) : host_(host) {}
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
  bool UnloadApplicationAndProceed(const std::string& fileName) override {
    const bool retry = host_.UnloadApplicationAndProceed(fileName);
    retryPending = retry;
    declined = !retry;
    return retry;
  }
  void TraceFileCleared() override { host_.TraceFileCleared(); }
  void ColumnsChanged() override { host_.ColumnsChanged(); }
  void Busy(bool on) override { host_.Busy(on); }

  bool declined = false;      // the user was told about a locked file and let it be
  bool retryPending = false;  // the failed step is being tried again

 private:
  EngineHost& host_;
};

// The counts of a run across files. A file whose rewrite is tried again after a
// locked-file answer starts over from the counts it began with; moving on to the
// next file means the previous one was written.
template <class Counts>
class FileTally {
 public:
  explicit FileTally(RetryNotingHost& host) : host_(host) {}
  Counts& Begin(const std::filesystem::path& file) {
    if (host_.retryPending && file == file_) {
      current = atFileStart_;
    } else {
      atFileStart_ = current;
      file_ = file;
    }
    host_.retryPending = false;
    return current;
  }
  // What the files written so far counted (the file being rewritten left out).
  const Counts& Written(bool allFilesDone) const { return allFilesDone ? current : atFileStart_; }

  Counts current{};

 private:
  RetryNotingHost& host_;
  Counts atFileStart_{};
  std::filesystem::path file_;
};

struct AddCounts {
  int seen = 0, traced = 0, exceptions = 0;
  long addedLines = 0;
};

// Adds trace code to one source file, line by line.
class TraceInserter {
 public:
  TraceInserter(const SourceEntry& entry, LineReader& reader, LineRewriter& writer,
                const Session& session, TraceProgress& progress, AddCounts& counts)
      : entry_(entry), reader_(reader), writer_(writer), session_(session),
        progress_(progress), counts_(counts),
        slots_(std::max<int>(1, session.scan.MaxPassedVariables)) {}

  void Run() {
    std::string line;
    while (reader_.Next(line)) HandleLine(line, reader_.LastEol(), true);
  }

 private:
  void HandleLine(std::string& line, std::string_view eol, bool countStep) {
    const bool isContinuation = continued_;
    continued_ = CodeContinues(line);
    if (IsCommentLine(line)) {
      writer_.Write(line, eol);
      return;
    }
    const std::string_view reduction = TraceReductionView(line);
    if (countStep) progress_.Step();

    int16_t nameStart = 0;
    if (!isContinuation && IsProcedureStart(reduction, nameStart)) {
      HandleProcedure(line, std::string(eol), std::string(reduction), nameStart);
      return;
    }
    if (IsWayOut(reduction)) {
      if (!label_.empty()) {
        // A statement continued onto this line cannot take a line in between:
        // the call goes in front of the keyword instead.
        if (isContinuation) {
          InsertInlineExit(line, label_);
        } else {
          writer_.WriteLine(std::string(kExitCall) + label_);
          ++counts_.addedLines;
        }
      }
      writer_.Write(line, eol);
      if (IsProcedureEnd(reduction)) label_.clear();
      return;
    }
    if (!label_.empty() && line.find("Exit ") != std::string::npos &&
        line.find(kCallName) == std::string::npos)
      InsertInlineExit(line, label_);
    writer_.Write(line, eol);
  }

  void HandleProcedure(const std::string& first, const std::string& firstEol,
                       const std::string& reduction, int16_t nameStart) {
    ++counts_.seen;
    label_.clear();
    // The header and the lines it continues onto.
    std::vector<std::pair<std::string, std::string>> header{{first, firstEol}};
    std::string joined = reduction;
    std::string line;
    while (CodeContinues(header.back().first) && reader_.Next(line)) {
      header.emplace_back(line, std::string(reader_.LastEol()));
      joined = JoinContinued(std::move(joined), line);
      progress_.Step();
    }
    continued_ = false;
    auto writeHeader = [&] {
      for (const auto& [text, eol] : header) writer_.Write(text, eol);
    };

    if (IsExcepted(joined.substr(std::min<size_t>(nameStart - 1, joined.size())))) {
      ++counts_.exceptions;
      writeHeader();
      while (reader_.Next(line)) {
        writer_.Write(line, reader_.LastEol());
        if (!IsCommentLine(line) && IsProcedureEnd(TraceReduction(line))) break;
      }
      return;
    }

    if (!reader_.Next(line)) {  // a header on the file's last line
      writeHeader();
      return;
    }
    const std::string secondEol(reader_.LastEol());
    progress_.Step();
    writeHeader();
    if (StartsWith(line, kCallName)) {  // already traced: left as it is
      writer_.Write(line, secondEol);
      continued_ = CodeContinues(line);
      return;
    }
    label_ = ProcedureLabel(joined, nameStart, entry_.name);
    if (!session_.IsVB4Project) label_ += PassedVariableList(joined, nameStart, label_, slots_);
    writer_.WriteLine(std::string(kEntryCall) + label_);
    ++counts_.addedLines;
    ++counts_.traced;
    // The body's first line may itself be a way out ("End Sub" of an empty
    // procedure, "If ... Then Exit Sub"): it is handled like every other line.
    HandleLine(line, secondEol, false);
  }

  // A procedure entry of the exceptions matches every procedure of the file whose
  // name starts with the entry's text after the file name.
  bool IsExcepted(std::string_view fromName) const {
    const std::string key = entry_.name + " " + std::string(fromName);
    for (const std::string& exception : session_.ExceptionEvents) {
      if (exception.size() <= key.size() &&
          EqualsNoCase(std::string_view(key).substr(0, exception.size()), exception))
        return true;
    }
    return false;
  }

  const SourceEntry& entry_;
  LineReader& reader_;
  LineRewriter& writer_;
  const Session& session_;
  TraceProgress& progress_;
  AddCounts& counts_;
  const int slots_;
  std::string label_;       // set while inside a procedure that received trace code
  bool continued_ = false;  // the previous line ended in " _"
};

// The file entries at the head of the exception list name files left untraced.
bool IsExceptedFile(const Session& session, const std::string& fileName) {
  for (const std::string& exception : session.ExceptionEvents) {
    const std::string tail = UCase(exception.size() >= 4 ? exception.substr(exception.size() - 4)
                                                         : exception);
    if (tail != ".BAS" && tail != ".FRM") return false;
    if (EqualsNoCase(exception, fileName)) return true;
  }
  return false;
}

std::string CountText(int n) { return " " + IntText(n); }

std::string AddResultMessage(const AddCounts& counts) {
  if (counts.traced == 0) return "All Procedures Already Contain" + std::string(kLineBreak) + "Trace Code.";
  std::string message = counts.traced == 1
                            ? std::string("Trace Code Added To One Procedure")
                            : "Added Trace Code To" + std::string(kLineBreak) +
                                  CountText(counts.traced) + " Of" + CountText(counts.seen) +
                                  " Procedures";
  if (counts.exceptions > 0) {
    message += " With " + IntText(counts.exceptions) + " Exception";
    if (counts.exceptions > 1) message += "s";
  }
  return message + ".";
}

std::string RemoveResultMessage(int removed, int procedures) {
  if (removed == 0) return "No Trace Code Found.";
  if (removed == 1) return "Trace Code Removed From One Procedure.";
  return "Removed Trace Code From" + std::string(kLineBreak) + CountText(removed) + " Of" +
         CountText(procedures) + " Procedures.";
}

void ReportFailure(RetryNotingHost& host, const VBError& error, const char* procedure) {
  // A locked file the user chose not to free was answered already.
  if (error.Number() == vberr::kPathFileAccessError && host.declined) return;
  ReportError(host, error.Number(), "ADDCODE.FRM", procedure, error.what());
}

VBError AsVBError(const std::filesystem::filesystem_error& e) {
  return VBErrorFromErrno(e.code().value());
}

void DeleteIfExists(const std::filesystem::path& file) {
  if (FileExists(file)) DeleteFile(file);
}

}  // namespace

std::string ProcedureNameOf(std::string_view header, int16_t nameStart) {
  std::string_view rest = header.substr(std::min<size_t>(std::max<int>(nameStart, 1) - 1, header.size()));
  return Trim(rest.substr(0, rest.find('(')));
}

std::string ProcedureLabel(std::string_view header, int16_t nameStart, std::string_view fileName) {
  return "\"" + ProcedureNameOf(header, nameStart) + "(" + std::string(fileName) + ")\"";
}

std::string PassedVariableList(std::string_view header, int16_t nameStart, std::string_view label,
                               int slots) {
  std::string text(header.substr(std::min<size_t>(std::max<int>(nameStart, 1) - 1, header.size())));
  text = text.substr(0, text.find('\''));

  std::string list;
  int pairs = 0;
  const size_t open = text.find('(');
  if (open != std::string::npos) {
    // The list ends at the parenthesis matching its opening one, so an array
    // parameter's "()" does not end it early.
    const size_t close = MatchingParen(text, open);
    const std::string params =
        text.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1);
    size_t from = 0;
    while (from <= params.size() && !Trim(params).empty()) {
      const size_t comma = params.find(',', from);
      std::string param = params.substr(from, comma == std::string::npos ? std::string::npos
                                                                          : comma - from);
      from = comma == std::string::npos ? params.size() + 1 : comma + 1;

      std::string name = param;
      const size_t as = FindNoCase(param, " AS ");
      if (as != std::string::npos) {
        const std::string_view type = std::string_view(param).substr(as);
        const bool recorded = std::any_of(kRecordedTypes.begin(), kRecordedTypes.end(),
                                          [&](std::string_view t) {
                                            return FindNoCase(type, t) != std::string::npos;
                                          });
        if (!recorded) continue;
        name = Trim(param.substr(0, as));
      }
      const size_t byVal = FindNoCase(name, "BYVAL ");
      if (byVal != std::string::npos) name.erase(0, byVal + 6);
      name = Trim(name);
      if (EndsWith(name, ")") && !EndsWith(name, "()")) name = Trim(name.substr(0, name.size() - 1));
      if (name.empty() || EndsWith(name, "()")) continue;  // arrays are not recorded
      // The module's header has slots pairs; a call with more would not compile.
      if (pairs == slots) break;
      list += ", \"" + name + "=\", " + name;
      ++pairs;
    }
  }

  long commas = std::count(label.begin(), label.end(), ',') + std::count(list.begin(), list.end(), ',');
  while (commas < 2L * slots) {
    list += ", \"QRX" + SlotLetters(static_cast<int>(commas / 2)) + "=\", \"\"";
    commas += 2;
  }
  return list;
}

bool InsertInlineExit(std::string& line, std::string_view label) {
  for (std::string_view keyword : {std::string_view("Exit Sub"), std::string_view("Exit Function")}) {
    const size_t at = FindInCode(line, keyword);
    if (at == std::string_view::npos) continue;
    line.insert(at, std::string(kExitCall) + std::string(label) + ": ");
    return true;
  }
  return false;
}

bool RemoveInlineExit(std::string& line) {
  if (line.find(':') == std::string::npos) return false;  // every inline call has ": Exit"
  size_t call = FindNoCase(line, "VBProcedureTrace 2,");
  if (call == std::string::npos) call = FindNoCase(line, "Lumetra 2,");
  if (call == std::string::npos) return false;
  const size_t colon = FindNoCase(std::string_view(line).substr(call), ": Exit");
  if (colon == std::string::npos) return false;
  // Exactly what was put in: the call, its label, the colon and the blank after.
  size_t end = call + colon + 1;
  if (end < line.size() && line[end] == ' ') ++end;
  line.erase(call, end - call);
  return true;
}

bool IsTraceLine(std::string_view line, bool& isEntry) {
  isEntry = false;
  // The trace-removal reduction (leading blanks, capitals, a line number) read in
  // place: only the start of the line decides.
  std::string_view text = line.substr(std::min(line.find_first_not_of(' '), line.size()));
  if (!text.empty() && text.front() >= '1' && text.front() <= '9') {
    size_t digits = 0;
    while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') ++digits;
    text.remove_prefix(std::min(digits + 1, text.size()));
  }
  auto startsNoCase = [&](std::string_view prefix) {
    return text.size() >= prefix.size() && EqualsNoCase(text.substr(0, prefix.size()), prefix);
  };
  std::string_view rest;
  if (startsNoCase("VBPROCEDURETRACE ")) {
    rest = text.substr(16);
  } else if (startsNoCase("LUMETRA 1,") || startsNoCase("LUMETRA 2,")) {
    // Earlier versions' call; other lines that start with the word are the user's.
    rest = text.substr(7);
  } else {
    return false;
  }
  // An inline exit call at the start of a continuation line is cut, not dropped.
  if (StartsWith(rest, " 2,") && FindNoCase(rest, ": EXIT") != std::string_view::npos) return false;
  isEntry = StartsWith(rest, " 1");
  return true;
}

OperationResult AddtraceCode(Session& session, EngineHost& runner) {
  RetryNotingHost host(runner);
  OperationResult result;
  host.KillVBApplication();
  FileTally<AddCounts> tally(host);
  bool filesDone = false;
  TraceProgress progress(host, ProgressTotal(session), false, 95);
  try {
    ForEachSourceFile(session, host, EntryFilter{}, [&](const SourceEntry& entry, LineReader& reader,
                                                        LineRewriter& writer) {
      AddCounts& counts = tally.Begin(entry.path);
      if (IsExceptedFile(session, entry.name)) {
        ++counts.exceptions;
        std::string line;
        while (reader.Next(line)) writer.Write(line, reader.LastEol());
        return;
      }
      TraceInserter(entry, reader, writer, session, progress, counts).Run();
    });
    filesDone = true;
    const AddCounts& counts = tally.current;
    session.AddedLineCount += counts.addedLines;

    progress.SetBar(95);
    WithRetryOn75(host, session.ProjectFile.filename().string(), [&] {
      AddModuleEntry(session.ProjectFile, TraceModuleEntry(session.IsVB4Project), kTraceModuleName);
    });

    // The module must exist for the generator to adapt it.
    session.SyncCode = DateTimeText(DateTime::Now());
    progress.SetBar(97);
    CopyStampedTraceModule(session.programDirectory / kTraceModuleName,
                           session.projectDirectory / kTraceModuleName, session.SyncCode);

    DeleteIfExists(session.traceFile);
    host.TraceFileCleared();
    Update_LUMETRA_BAS(session, host);
    progress.SetBar(98);
    progress.SetBar(100);

    if (counts.traced > 0) host.ReloadCurrentProject();
    result.completed = true;
    result.message = AddResultMessage(counts);
  } catch (const VBError& e) {
    if (!filesDone) session.AddedLineCount += tally.Written(false).addedLines;
    ReportFailure(host, e, "AddtraceCode");
  } catch (const std::filesystem::filesystem_error& e) {
    if (!filesDone) session.AddedLineCount += tally.Written(false).addedLines;
    ReportFailure(host, AsVBError(e), "AddtraceCode");
  }
  return result;
}

struct RemoveCounts {
  int removed = 0;
  long droppedLines = 0;
};

OperationResult RemoveTraceCode(Session& session, EngineHost& runner) {
  RetryNotingHost host(runner);
  OperationResult result;
  host.KillVBApplication();
  FileTally<RemoveCounts> tally(host);
  bool filesDone = false;
  TraceProgress progress(host, ProgressTotal(session), true, 100);
  try {
    ForEachSourceFile(session, host, EntryFilter{}, [&](const SourceEntry& entry, LineReader& reader,
                                                        LineRewriter& writer) {
      RemoveCounts& counts = tally.Begin(entry.path);
      std::string line;
      while (reader.Next(line)) {
        progress.Step();
        bool isEntry = false;
        if (IsTraceLine(line, isEntry)) {
          ++counts.droppedLines;
          if (isEntry) ++counts.removed;
          continue;
        }
        RemoveInlineExit(line);
        writer.Write(line, reader.LastEol());
      }
    });
    filesDone = true;
    const RemoveCounts& counts = tally.current;
    session.AddedLineCount -= counts.droppedLines;

    WithRetryOn75(host, session.ProjectFile.filename().string(),
                  [&] { RemoveModuleEntry(session.ProjectFile, kTraceModuleName, true); });
    DeleteIfExists(session.projectDirectory / kTraceModuleName);
    DeleteIfExists(session.traceFile);
    host.TraceFileCleared();

    progress.SetBar(0);
    if (counts.removed > 0) host.ReloadCurrentProject();
    result.completed = true;
    result.message = RemoveResultMessage(counts.removed, session.scan.ProcedureCount);
  } catch (const VBError& e) {
    if (!filesDone) session.AddedLineCount -= tally.Written(false).droppedLines;
    ReportFailure(host, e, "RemoveTraceCode");
  } catch (const std::filesystem::filesystem_error& e) {
    if (!filesDone) session.AddedLineCount -= tally.Written(false).droppedLines;
    ReportFailure(host, AsVBError(e), "RemoveTraceCode");
  }
  return result;
}

}  // namespace lumetra
