#include "instrument/error_code.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "instrument/error_module32.h"
#include "instrument/line_numbers.h"
#include "instrument/operation_support.h"
#include "instrument/trace_module.h"
#include "model/project_file.h"
#include "model/project_guard.h"
#include "model/project_rewrite.h"
#include "model/session.h"
#include "model/source_lines.h"
#include "model/vb_dialect.h"
#include "platform/dos_path.h"
#include "platform/file_system.h"
#include "platform/line_file.h"
#include "platform/parallel.h"
#include "platform/safe_rewrite.h"
#include "platform/vb_error.h"
#include "platform/vb_value.h"

namespace lumetra {

namespace {

constexpr std::string_view kOnErrorLabel = "On Error GoTo LMT_ErrorLabel";
// What the module counts for in the progress total.
constexpr long kErrorModuleLines = 30;
// Lines a procedure's error code consists of: the On Error line and four closing.
constexpr long kLinesPerProcedure = 5;

// One procedure, held while it is examined: in memory, and in an unnamed temporary
// file once it grows past a few megabytes (a header without an end line takes the
// rest of its file with it).
class ProcedureBuffer {
 public:
  ~ProcedureBuffer() { Clear(); }

  void Clear() {
    memory_.clear();
    readPos_ = 0;
    count_ = 0;
    if (spill_) std::fclose(spill_);
    spill_ = nullptr;
  }

  void Append(std::string_view line, std::string_view eol) {
    uint32_t size = static_cast<uint32_t>(line.size());
    char code = eol == "\r\n" ? 2 : eol == "\n" ? 1 : 0;
    memory_.append(reinterpret_cast<const char*>(&size), sizeof size);
    memory_.append(line);
    memory_.push_back(code);
    ++count_;
    if (memory_.size() > kMemoryLimit) Spill();
  }

  size_t Size() const { return count_; }

  void Rewind() {
    readPos_ = 0;
    if (!spill_) return;
    Spill();
    if (std::fflush(spill_) != 0 || std::fseek(spill_, 0, SEEK_SET) != 0)
      throw VBErrorFromErrno(errno);
  }

  // The next line and its line end. The line is a view into the buffer, or into
  // scratch for a procedure that went to the temporary file; it stays valid until
  // the next call.
  std::string_view Next(std::string& scratch, std::string_view& eol) {
    uint32_t size = 0;
    char code = 0;
    std::string_view line;
    if (spill_) {
      scratch.resize(0);
      if (std::fread(&size, sizeof size, 1, spill_) != 1) throw VBError(vberr::kInputPastEndOfFile);
      scratch.resize(size);
      if ((size && std::fread(scratch.data(), 1, size, spill_) != size) ||
          std::fread(&code, 1, 1, spill_) != 1)
        throw VBError(vberr::kInputPastEndOfFile);
      line = scratch;
    } else {
      std::memcpy(&size, memory_.data() + readPos_, sizeof size);
      readPos_ += sizeof size;
      line = std::string_view(memory_).substr(readPos_, size);
      readPos_ += size;
      code = memory_[readPos_++];
    }
    eol = code == 2 ? "\r\n" : code == 1 ? "\n" : "";
    return line;
  }

 private:
  static constexpr size_t kMemoryLimit = 4 << 20;

  void Spill() {
    if (!spill_) spill_ = std::tmpfile();
    if (!spill_) throw VBErrorFromErrno(errno);
    if (!memory_.empty() &&
        std::fwrite(memory_.data(), 1, memory_.size(), spill_) != memory_.size())
      throw VBError(vberr::kDiskFull);
    memory_.clear();
  }

  std::string memory_;
  size_t readPos_ = 0;
  size_t count_ = 0;
  std::FILE* spill_ = nullptr;
};

bool IsLumetraOnError(std::string_view reduced) {
  // Without regard to case; the first letter rules out nearly every line at once.
  return reduced.size() >= kOnErrorLabel.size() && (reduced[0] == 'O' || reduced[0] == 'o') &&
         EqualsNoCase(reduced.substr(0, kOnErrorLabel.size()), kOnErrorLabel);
}

// The trace entry call right after a header, of this version or of earlier ones; the
// error trap goes after it so that the trace code still finds its entry line there.
bool IsTraceEntry(std::string_view reduced) {
  return LineBegins(reduced, "Lumetra ") || LineBegins(reduced, "VBProcedureTrace ");
}

// A header continued over several lines, read as one: each " _" joins the next line.
// Joined in place, so a header of many lines costs its length, not its square.
void JoinContinued(std::string& text, std::string_view nextReduced) {
  text.resize(RTrimView(text).size());
  if (!text.empty() && text.back() == '_') text.pop_back();
  text.resize(RTrimView(text).size());
  text += ' ';
  text += nextReduced;
}

// The header from its name up to, not including, the first ")" after it.
std::string SignatureText(std::string_view header, int16_t nameStart) {
  std::string_view rest = header.substr(static_cast<size_t>(nameStart) - 1);
  size_t close = rest.find(')');
  if (close != std::string_view::npos) rest = rest.substr(0, close);
  return Trim(rest);
}

bool IsSubHeader(std::string_view header) {
  return StartsWith(UCase(header.substr(0, 4)), "SUB ") ||
         FindNoCase(header, " Sub ") != std::string_view::npos;
}

// Text put between double quotes in generated code: a quote is doubled.
std::string QuotedLiteral(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    out += c;
    if (c == '"') out += '"';
  }
  out += '"';
  return out;
}

// The signature's parts, each up to and including a ", " that parts parameters.
std::vector<std::string_view> SignatureParts(std::string_view signature) {
  std::vector<std::string_view> parts;
  size_t from = 0;
  for (size_t at = signature.find(", "); at != std::string_view::npos;
       at = signature.find(", ", from)) {
    parts.push_back(signature.substr(from, at + 2 - from));
    from = at + 2;
  }
  parts.push_back(signature.substr(from));
  return parts;
}

bool LinesVBAccepts(const std::vector<std::string>& lines) {
  return lines.size() <= static_cast<size_t>(kMostContinuations) + 1 &&
         std::all_of(lines.begin(), lines.end(),
                     [](const std::string& line) { return line.size() <= kLongestLine; });
}

// The handler call of a trap, as the lines VB accepts. A signature too long for one
// line is passed, in VB4 and later, as a string put together of one literal per
// parameter and continued over several lines; where even that does not fit (or in
// VB3, which has no continuations) the signature is cut after the parameters that
// fit and ends in "...".
std::vector<std::string> HandlerCallLines(const std::string& indentation, std::string_view fileName,
                                          std::string_view signature, bool continuations) {
  const std::string head = indentation + "LMTErrorHandler " + QuotedLiteral(fileName) + ", ";
  constexpr std::string_view kTail = ", Error$, Err, Erl";
  std::vector<std::string> lines = {head + QuotedLiteral(signature) + std::string(kTail)};
  if (lines.front().size() <= kLongestLine) return lines;
  const std::vector<std::string_view> parts = SignatureParts(signature);
  if (parts.empty()) return lines;
  // The signature's first kept + 1 parameters, with "..." when some are left out.
  const auto cut = [&](size_t kept) {
    std::string text;
    for (size_t i = 0; i <= kept; ++i) text += parts[i];
    if (kept + 1 < parts.size()) text += "...";
    return text;
  };
  const auto oneLine = [&](size_t kept) {
    return std::vector<std::string>{head + QuotedLiteral(cut(kept)) + std::string(kTail)};
  };
  const auto continued = [&](size_t kept) {
    std::string statement = head;
    for (size_t i = 0; i <= kept; ++i) {
      if (i > 0) statement += " & ";
      const bool last = i == kept && kept + 1 < parts.size();
      statement += QuotedLiteral(std::string(parts[i]) + (last ? "..." : ""));
    }
    statement += kTail;
    return WrapStatement(statement, indentation + "    ");
  };
  // Each form grows with the parameters kept, so the most that fit is found by
  // halving (a header of thousands of parameters costs n log n, not n squared).
  const auto most = [&](auto fits) -> std::optional<size_t> {
    if (!fits(0)) return std::nullopt;
    size_t low = 0, high = parts.size() - 1;  // fits(low) holds
    while (low < high) {
      const size_t mid = low + (high - low + 1) / 2;
      if (fits(mid))
        low = mid;
      else
        high = mid - 1;
    }
    return low;
  };
  const std::optional<size_t> single =
      most([&](size_t kept) { return oneLine(kept).front().size() <= kLongestLine; });
  std::optional<size_t> wrapped;
  if (continuations) wrapped = most([&](size_t kept) { return LinesVBAccepts(continued(kept)); });
  // The most parameters either form keeps; at a tie the one line.
  if (single && (!wrapped || *single >= *wrapped)) return oneLine(*single);
  if (wrapped) return continued(*wrapped);
  return continuations ? continued(0) : oneLine(0);
}

std::string LeadingBlanks(std::string_view line) {
  return std::string(line.substr(0, line.find_first_not_of(' ')));
}

// Whether a line begins another branch of an #If: after a header, the branches'
// headers are one procedure's.
bool BeginsAlternative(std::string_view reduced) {
  return LineBegins(reduced, "#Else") &&
         (reduced.size() == 5 || reduced[5] == ' ' || LineBegins(reduced, "#ElseIf "));
}

// --- adding ------------------------------------------------------------------------

struct AddState {
  long seen = 0;
  long given = 0;
  long addedLines = 0;         // by the traps, their handler calls' continuation lines included
  bool continuations = false;  // VB4 and later
  std::string indentation;     // that of the last procedure examined
  long long steps = 0;
  std::mt19937 random;
  // The labels' random numbers drawn for this file beforehand (a run that adds the
  // code to several files at once), taken before random's.
  const std::mt19937::result_type* drawn = nullptr;
  const std::mt19937::result_type* drawnEnd = nullptr;

  std::mt19937::result_type Draw() { return drawn != drawnEnd ? *drawn++ : random(); }
};

// Writer: a SafeRewriter, or NoOutput for a run that only counts.
template <class Writer>
class ErrorCodeAdder {
 public:
  ErrorCodeAdder(const SourceEntry& entry, LineReader& reader, Writer& writer, AddState& state,
                 OperationSteps& steps, ProcedureSyntax syntax)
      : entry_(entry),
        reader_(reader),
        writer_(writer),
        state_(state),
        steps_(steps),
        syntax_(syntax) {}

  // Lines are views of the reader's buffer, each used up before the next read; a
  // procedure is copied into buffer_ as it is read.
  void Run() {
    std::string_view line;
    bool continued = false;
    while (reader_.NextView(line)) {
      steps_.Step();
      int16_t nameStart = 0;
      if (!continued) {
        const std::string_view reduced = ErrorCodeReductionView(line);
        if (syntax_.IsStart(reduced, nameStart)) {
          Procedure(line, reduced, nameStart);
          continue;
        }
      }
      continued = IsContinued(line);
      writer_.Write(line, reader_.LastEol());
    }
  }

 private:
  // headerLine and reduced are views of the reader's buffer, used up (copied) before
  // the next read.
  void Procedure(std::string_view headerLine, std::string_view reduced, int16_t nameStart) {
    ++state_.seen;
    buffer_.Clear();
    buffer_.Append(headerLine, reader_.LastEol());

    std::string header(reduced);
    size_t headerLines = 1;
    bool continued = IsContinued(headerLine);
    std::string_view line;
    while (continued && reader_.NextView(line)) {
      steps_.Step();
      buffer_.Append(line, reader_.LastEol());
      ++headerLines;
      JoinContinued(header, ErrorCodeReductionView(line));
      continued = IsContinued(line);
    }
    const std::string signature = SignatureText(header, nameStart);
    // The exit that fits the procedure: Sub, Function (or, in VB5/6, Property).
    const char* exitKeyword = syntax_.vb56          ? ExitKeyword(syntax_.TypeOf(header, nameStart))
                              : IsSubHeader(header) ? "Exit Sub"
                                                    : "Exit Function";
    // The handler itself must not call itself.
    bool handled = EqualsNoCase(Trim(signature.substr(0, signature.find('('))), "LMTErrorHandler");

    std::string indentation;
    bool indented = false, endFound = false;
    continued = false;
    bool first = true;  // no line of the body read yet (a trace entry call aside)
    size_t entryLines = 0;
    while (reader_.NextView(line)) {
      steps_.Step();
      buffer_.Append(line, reader_.LastEol());
      // Alternative headers of one body ("#If Win32 Then", a header, "#Else", another
      // header, "#End If") are all header: the trap goes after the "#End If", into the
      // body every branch shares. Each header may carry its trace entry call.
      if (first) {
        const std::string_view reduced = ErrorCodeReductionView(line);
        if (continued || IsTraceEntry(reduced)) {
          ++entryLines;
          continued = IsContinued(line);
          continue;
        }
        first = false;
        if (BeginsAlternative(reduced)) {
          headerLines += entryLines + TakeAlternatives();
          continue;
        }
      }
      bool continuation = continued;
      continued = IsContinued(line);
      const std::string_view lineReduced = ErrorCodeReductionView(line);
      if (!continuation && syntax_.IsEnd(lineReduced)) {
        endFound = true;
        break;
      }
      // A continuation line is aligned to its statement, not to the body.
      if (!indented && !continuation && StartsWith(line, " ")) {
        indentation = LeadingBlanks(line);
        indented = true;
      }
      if (LineContains(lineReduced, "On Error GoTo ")) handled = true;
    }
    state_.indentation = indentation;
    // A procedure cut off by the end of its file is left as it is.
    if (!endFound) handled = true;
    WriteBack(headerLines, signature, exitKeyword, indentation, handled);
  }

  // The line just read is the "#Else" or "#ElseIf" after a header: the lines up to
  // and including the "#End If" that closes it go into the buffer as header lines.
  // Returns their count, that line included.
  size_t TakeAlternatives() {
    size_t taken = 1;
    int depth = 1;
    std::string_view line;
    while (depth > 0 && reader_.NextView(line)) {
      steps_.Step();
      buffer_.Append(line, reader_.LastEol());
      ++taken;
      const std::string_view reduced = ErrorCodeReductionView(line);
      if (LineBegins(reduced, "#If ")) ++depth;
      if (LineBegins(reduced, "#End If")) --depth;
    }
    return taken;
  }

  void WriteBack(size_t headerLines, const std::string& signature, const char* exitLine,
                 const std::string& indentation, bool handled) {
    buffer_.Rewind();
    size_t remaining = buffer_.Size();
    std::string scratch;
    std::string_view line, eol;
    auto take = [&] {
      line = buffer_.Next(scratch, eol);
      --remaining;
    };
    for (size_t i = 0; i < headerLines && remaining > 0; ++i) {
      take();
      writer_.Write(line, eol);
    }
    if (remaining == 0) return;
    take();
    // A VB5/6 procedure's Attribute lines stay right under its header.
    while (remaining > 0 && syntax_.IsAttributeLine(line)) {
      writer_.Write(line, eol);
      take();
    }
    if (handled) {
      for (;;) {
        writer_.Write(line, eol);
        if (remaining == 0) return;
        take();
      }
    }
    if (remaining > 0 && IsTraceEntry(ErrorCodeReductionView(line))) {
      bool continued;
      do {
        continued = IsContinued(line);
        writer_.Write(line, eol);
        take();
      } while (continued && remaining > 0);
    }
    const bool give = remaining > 0;  // not an empty procedure
    const std::string label = give ? ErrorLabel(state_.Draw() / 4294967296.0) : "";
    if (give) {
      writer_.WriteLine(indentation + "On Error GoTo " + label);
      ++state_.given;
    }
    while (remaining > 0) {
      writer_.Write(line, eol);
      take();
    }
    if (give) {
      writer_.WriteLine(exitLine);
      writer_.WriteLine(label + ":");
      const std::vector<std::string> call =
          HandlerCallLines(indentation, entry_.name, signature, state_.continuations);
      for (const std::string& callLine : call) writer_.WriteLine(callLine);
      state_.addedLines += kLinesPerProcedure + static_cast<long>(call.size()) - 1;
      writer_.WriteLine(exitLine);
    }
    writer_.Write(line, eol);  // the end line
  }

  const SourceEntry& entry_;
  LineReader& reader_;
  Writer& writer_;
  AddState& state_;
  OperationSteps& steps_;
  const ProcedureSyntax syntax_;
  ProcedureBuffer buffer_;
};

// Discards what it is given: the writer of a run that only counts.
struct NoOutput {
  void Write(std::string_view, std::string_view) {}
  void WriteLine(std::string_view) {}
};

// The random numbers of the labels, file by file, as adding the code to one file
// after another draws them from random: worker threads count the procedures each
// file gives a trap (a count that depends on nothing before it), and the numbers
// are drawn in project order. Each entry's draws are [first[i], first[i + 1]).
struct LabelDraws {
  std::vector<std::mt19937::result_type> numbers;
  std::vector<size_t> first;  // one more than the entries
};

LabelDraws DrawLabels(const std::vector<SourceEntry>& entries, EngineHost& host,
                      const ProcedureSyntax& syntax, bool continuations, std::mt19937& random) {
  std::vector<long> given(entries.size(), 0);
  ParallelFor(entries.size(), [&](size_t i) {
    if (IsReadOnlySource(entries[i].path)) return;
    try {
      LineReader reader(entries[i].path);
      if (reader.IsBinaryForm()) return;
      AddState counted;
      counted.continuations = continuations;
      OperationSteps uncounted(host.run, 0, false);
      NoOutput none;
      ErrorCodeAdder(entries[i], reader, none, counted, uncounted, syntax).Run();
      given[i] = counted.given;
    } catch (...) {
      // The rewrite meets the same failure at this file's turn and stops there.
    }
  });
  LabelDraws draws;
  draws.first.push_back(0);
  for (const long n : given) draws.first.push_back(draws.first.back() + static_cast<size_t>(n));
  draws.numbers.resize(draws.first.back());
  for (auto& number : draws.numbers) number = random();
  return draws;
}

// One file's error code added on a worker thread, its labels from the numbers
// drawn for it, with counts and steps of its own that join the operation's in
// file order.
class ErrorCodeFile : public FileRewrite {
 public:
  ErrorCodeFile(EngineHost& host, OperationSteps& steps, AddState& total, const LabelDraws& draws,
                size_t index, const ProcedureSyntax& syntax)
      : steps_(steps), total_(total), syntax_(syntax), fileSteps_(host.run, 0, false) {
    file_.continuations = total.continuations;
    file_.drawn = draws.numbers.data() + draws.first[index];
    file_.drawnEnd = draws.numbers.data() + draws.first[index + 1];
  }
  void Run(const SourceEntry& entry, LineReader& reader, SafeRewriter& writer) override {
    ErrorCodeAdder(entry, reader, writer, file_, fileSteps_, syntax_).Run();
  }
  void ShowProgress() override { steps_.Advance(fileSteps_.Count()); }
  void Done(const SourceEntry&) override {
    total_.seen += file_.seen;
    total_.given += file_.given;
    total_.addedLines += file_.addedLines;
  }

 private:
  OperationSteps& steps_;
  AddState& total_;
  const ProcedureSyntax& syntax_;
  OperationSteps fileSteps_;  // counts only: no total, no host
  AddState file_;
};

// --- removing ------------------------------------------------------------------------

struct RemoveState {
  long seen = 0;
  long removed = 0;
  long linesRemoved = 0;
};

class ErrorCodeRemover {
 public:
  ErrorCodeRemover(LineReader& reader, SafeRewriter& writer, RemoveState& state,
                   OperationSteps& steps, ProcedureSyntax syntax)
      : reader_(reader), writer_(writer), state_(state), steps_(steps), syntax_(syntax) {}

  // Lines are views of the reader's buffer; a line held back is copied (held_).
  void Run() {
    std::string_view line;
    while (Read(line)) {
      if (!continuation_) CountProcedure();
      if (!continuation_ && IsLumetraOnError(reduced_)) {
        ++state_.removed;
        ++state_.linesRemoved;
        RestOfProcedure();
        continue;
      }
      writer_.Write(line, reader_.LastEol());
    }
  }

 private:
  // Procedures counted as the adder counts them: the headers in the other
  // branches of an #If that follows a header (its trace entry call aside), up to
  // the #End If, are the same procedure's.
  void CountProcedure() {
    if (alternatives_ > 0) {
      if (LineBegins(reduced_, "#If ")) ++alternatives_;
      if (LineBegins(reduced_, "#End If")) --alternatives_;
      return;
    }
    int16_t nameStart = 0;
    if (syntax_.IsStart(reduced_, nameStart)) {
      ++state_.seen;
      afterHeader_ = true;
      return;
    }
    if (!afterHeader_ || IsTraceEntry(reduced_)) return;
    afterHeader_ = false;
    if (BeginsAlternative(reduced_)) alternatives_ = 1;
  }

  bool Read(std::string_view& line) {
    if (!reader_.NextView(line)) return false;
    steps_.Step();
    continuation_ = continued_;
    continued_ = IsContinued(line);
    reduced_ = ErrorCodeReductionView(line);
    return true;
  }

  void WriteHeld() {
    if (!hasHeld_) return;
    writer_.Write(held_, heldEol_);
    hasHeld_ = false;
  }

  // After the generated On Error line: an exit is held back until it is known not
  // to be the one before the generated label; from the label to the end line all
  // is generated.
  void RestOfProcedure() {
    hasHeld_ = false;
    std::string_view line;
    while (Read(line)) {
      const bool statement = !continuation_;
      if (statement && syntax_.IsEnd(reduced_)) {
        WriteHeld();
        writer_.Write(line, reader_.LastEol());
        return;
      }
      if (statement && syntax_.IsExit(reduced_)) {
        WriteHeld();
        held_ = line;
        heldEol_ = reader_.LastEol();
        hasHeld_ = true;
        continue;
      }
      if (statement && LineBegins(reduced_, "LMT_ErrorLabel")) {
        if (hasHeld_) ++state_.linesRemoved;
        hasHeld_ = false;
        ++state_.linesRemoved;
        while (Read(line)) {
          if (!continuation_ && syntax_.IsEnd(reduced_)) {
            writer_.Write(line, reader_.LastEol());
            return;
          }
          ++state_.linesRemoved;
        }
        return;
      }
      WriteHeld();
      if (statement && IsLumetraOnError(reduced_))
        ++state_.linesRemoved;
      else
        writer_.Write(line, reader_.LastEol());
    }
    WriteHeld();
  }

  LineReader& reader_;
  SafeRewriter& writer_;
  RemoveState& state_;
  OperationSteps& steps_;
  const ProcedureSyntax syntax_;
  std::string_view reduced_;  // of the line last read, a view into it
  bool continued_ = false;
  bool continuation_ = false;
  std::string held_, heldEol_;
  bool hasHeld_ = false;
  bool afterHeader_ = false;  // no line of the last header's body read yet
  int alternatives_ = 0;      // the depth of #If within a header's other branches
};

// The error-code operations leave both of the program's own modules alone.
constexpr EntryFilter kErrorFilter{true, true};

// The indentation of a file's last procedure as the adder finds it: that of the
// first indented line of its body (continuation lines left out); nothing when the
// file has no procedure.
std::optional<std::string> LastProcedureIndentation(LineReader& reader,
                                                    const ProcedureSyntax& syntax) {
  std::optional<std::string> last;
  std::string_view line;
  bool continued = false;
  int16_t nameStart = 0;
  while (reader.NextView(line)) {
    if (continued || !syntax.IsStart(ErrorCodeReductionView(line), nameStart)) {
      continued = IsContinued(line);
      continue;
    }
    for (bool header = IsContinued(line); header && reader.NextView(line);)
      header = IsContinued(line);
    std::string indentation;
    bool indented = false, inStatement = false;
    while (reader.NextView(line)) {
      const bool continuation = inStatement;
      inStatement = IsContinued(line);
      const std::string_view reduced = ErrorCodeReductionView(line);
      if (!continuation && syntax.IsEnd(reduced)) break;
      if (!indented && !continuation && StartsWith(line, " ")) {
        indentation = LeadingBlanks(line);
        indented = true;
      }
    }
    last = indentation;
  }
  return last;
}

// The indentation LUMERR96.BAS is written with: that of the last procedure the adder
// examines, found before the sources are rewritten, so that the module is complete
// and listed before the first source calls its handler.
std::string ModuleIndentation(const LoadedProject& project) {
  const ProcedureSyntax& syntax = project.syntax;
  const std::vector<SourceEntry> entries = project.Entries(kErrorFilter);
  for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
    if (IsReadOnlySource(entry->path)) continue;
    try {
      LineReader reader(entry->path);
      if (reader.IsBinaryForm()) continue;
      if (std::optional<std::string> found = LastProcedureIndentation(reader, syntax))
        return *found;
    } catch (const VBError&) {
      // Held open by the environment, say: the rewrite itself deals with that; the
      // indentation is taken from the file before it.
    }
  }
  return {};
}

std::filesystem::path ErrorModulePath(const Session& session) {
  return ResolveDosPath(kErrorModuleFileName, session.projectDirectory);
}

bool IsGeneratedErrorModuleFile(const std::filesystem::path& file) {
  constexpr long long kLargerThanAnyGenerated = 1 << 16;
  long long length = FileLength(file);
  return length >= 0 && length < kLargerThanAnyGenerated &&
         IsGeneratedErrorModule(ReadSmallFile(file));
}

std::string ProjectFileName(const Session& session) {
  return session.ProjectFile.filename().string();
}

uint32_t ClockSeed() {
  auto now = std::chrono::system_clock::now().time_since_epoch().count() ^
             std::chrono::steady_clock::now().time_since_epoch().count();
  return static_cast<uint32_t>(now ^ (now >> 32));
}

}  // namespace

std::string ErrorLabel(double r) {
  long long number = static_cast<long long>(99999999.0 * r + 10000000.0);
  return "LMT_ErrorLabel" + IntText(number);
}

namespace {

// The sample handler of LUMERR96.BAS. The 32-bit one keeps the error number in a
// Long and adds the error's source after the 16-bit text. A component's (an
// ActiveX DLL or control, where VB does not allow End) shows the error and raises
// it again, so that it reaches the caller: the procedure that called the handler is
// in its own error handler then, and passes it on.
std::string ErrorModuleFor(const std::string& i, bool is32, bool component = false) {
  std::vector<std::string> lines = {
      "   Option Explicit",
      "   DefInt A-Z",
      std::string("Sub LMTErrorHandler (FormName As String, ProcedureName As String, ErrorMsg As "
                  "String, ") +
          (is32 ? "ErrorNumber As Long, ErrorLine As Long)" : "ErrorNumber, ErrorLine As Long)"),
      i + "'This a sample of a global error handler.",
      i + "'You can use this sample or write your own.",
      i + "'Set the Const 'Program Name' to your program name.",
      " ",
      i + "Dim Msg As String",
  };
  const std::vector<std::string> ending =
      component
          ? std::vector<std::string>{i + "'A component may not end the program that uses it:",
                                     i + "'the error is shown and raised again for its caller."}
          : std::vector<std::string>{i + "'You can terminate the program here or you can remove",
                                     i + "'the Close and End statements and allow the program \"",
                                     i + "'to return to the procedure where the error occured."};
  lines.insert(lines.begin() + 6, ending.begin(), ending.end());
  if (is32) lines.push_back(i + "Dim Source As String");
  for (const std::string& line :
       {i + "Const IconStop = 16", i + "Const ProgramName = \"Program Name\"", std::string(" ")})
    lines.push_back(line);
  if (is32) lines.push_back(i + "Source = Err.Source");
  for (const std::string& line :
       {i + "Msg = \"Error \" & Format$(ErrorNumber) & \" In \"& FormName &\"(\" & ProcedureName & "
            "\")\" & Chr$(13) & Chr$(10)",
        i + "Msg = Msg & Error$", i + "If ErrorLine <> 0 Then",
        i + i + "Msg = Msg & \" In Line \"& Format$(ErrorLine)", i + "End If",
        i + "Msg = Msg & \".\""})
    lines.push_back(line);
  if (is32)
    for (const std::string& line :
         {i + "If Len(Source) <> 0 Then",
          i + i + "Msg = Msg & Chr$(13) & Chr$(10) & \"Source: \" & Source", i + "End If"})
      lines.push_back(line);
  const std::vector<std::string> last =
      component
          ? std::vector<std::string>{i + "MsgBox Msg, IconStop, ProgramName", std::string(" "),
                                     i + "Err.Raise ErrorNumber, Source, Msg",
                                     std::string("End Sub")}
          : std::vector<std::string>{i + "MsgBox Msg, IconStop, ProgramName", i + "Close",
                                     std::string(" "), i + "End", std::string("End Sub")};
  lines.insert(lines.end(), last.begin(), last.end());
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

}  // namespace

std::string ErrorModuleText(const std::string& i) { return ErrorModuleFor(i, false); }

std::string ErrorModuleText32(const std::string& i) { return ErrorModuleFor(i, true); }

std::string ComponentErrorModuleText(const std::string& i) { return ErrorModuleFor(i, true, true); }

bool IsGeneratedErrorModule(const std::string& bytes) {
  // Line numbers Lumetra gave it do not make it the programmer's.
  std::string text;
  text.reserve(bytes.size());
  for (size_t at = 0; at < bytes.size();) {
    size_t end = bytes.find('\n', at);
    end = end == std::string::npos ? bytes.size() : end + 1;
    std::string_view line = std::string_view(bytes).substr(at, end - at);
    if (LumetraLineNumber(line) != 0)
      line.remove_prefix(LeadingLineNumber(line).size() + LineNumberSeparator.size());
    text += line;
    at = end;
  }
  // The fourth line shows the indentation the module was written with.
  size_t start = 0;
  for (int line = 1; line < 4; ++line) {
    start = text.find("\r\n", start);
    if (start == std::string::npos) return false;
    start += 2;
  }
  size_t blanks = text.find_first_not_of(' ', start);
  if (blanks == std::string::npos) return false;
  const std::string indentation = text.substr(start, blanks - start);
  return text == ErrorModuleText(indentation) || text == ErrorModuleText32(indentation) ||
         text == ComponentErrorModuleText(indentation);
}

OperationResult AddErrorCodeSeeded(Session& session, EngineHost& runner, uint32_t seed) {
  ProjectOperation guard(session, runner, ProjectNeeds(kErrorFilter));
  if (guard.Refused()) return {false, guard.Refusal()};
  return RunOperation(runner, "AddErrorCode", [&](RetryWatchingHost& host) -> OperationResult {
    if (!host.vb.EndRunBeforeChanges()) return {false, ""};
    const LoadedProject& project = guard.Project();
    session.projectKind = project.kind;
    const ProcedureSyntax& syntax = project.syntax;
    OperationSteps steps(host.run, ProgressTotal(session), false);

    // The module is written and listed before the first source calls it, so that a
    // run stopped at any point leaves a project that compiles. One the programmer
    // has made his own handler stays as he wrote it.
    const std::filesystem::path module = ErrorModulePath(session);
    // When no source can get code, nothing is written.
    const bool anySource = AnySourceToRewrite(project, kErrorFilter);
    if (anySource && (!FileExists(module) || IsGeneratedErrorModuleFile(module))) {
      const std::string indentation = ModuleIndentation(project);
      const std::string text = project.IsComponent()         ? ComponentErrorModuleText(indentation)
                               : session.projectKind.is32Bit ? ErrorModuleText32(indentation)
                                                             : ErrorModuleText(indentation);
      WithRetryOn75(host, kErrorModuleFileName, [&] { SafeWriteFile(module, text); });
    }
    if (anySource) {
      session.AddedLineCount += kErrorModuleLines;
      WithRetryOn75(host, ProjectFileName(session), [&] {
        AddModuleEntry(session.ProjectFile, ErrorModuleEntry(project.kind.vb4Entries),
                       kErrorModuleFileName);
      });
    }

    AddState state;
    state.random.seed(seed);
    state.continuations = session.projectKind.version != VBVersion::VB3;
    const LabelDraws draws =
        DrawLabels(project.Entries(kErrorFilter), host, syntax, state.continuations, state.random);
    const RewriteCounts counts =
        ForEachSourceFileInParallel(project, host, kErrorFilter, [&](size_t i) {
          return std::make_unique<ErrorCodeFile>(host, steps, state, draws, i, syntax);
        });
    session.AddedLineCount += state.addedLines;
    steps.SetBar(100);
    if (state.given > 0) host.vb.ReloadAfterChanges();

    std::string message;
    if (state.given == 0) {
      message = "All Procedures Already Contain Error Code.";
    } else if (state.given == 1) {
      message = "Added Error Code To One Procedure.";
    } else {
      host.run.Status("Module LUMERR96.BAS Added To Project.");
      message = "Added Error Code\r\nTo " + IntText(state.given) + " Of " + IntText(state.seen) +
                " Procedures.";
    }
    return CompletedResult(project, counts, message, state.given == 0,
                           "All Other Procedures Already Contain Error Code.");
  });
}

OperationResult AddErrorCode(Session& session, EngineHost& host) {
  return AddErrorCodeSeeded(session, host, ClockSeed());
}

OperationResult ReMoveErrorCode(Session& session, EngineHost& runner) {
  ProjectOperation guard(session, runner, ProjectNeeds(kErrorFilter));
  if (guard.Refused()) return {false, guard.Refusal()};
  return RunOperation(runner, "ReMoveErrorCode", [&](RetryWatchingHost& host) -> OperationResult {
    if (!host.vb.EndRunBeforeChanges()) return {false, ""};
    const LoadedProject& project = guard.Project();
    const ProcedureSyntax& syntax = project.syntax;
    OperationSteps steps(host.run, ProgressTotal(session), true);
    RemoveState state;
    const RewriteCounts counts = RewriteEachFileInParallel<RemoveState>(
        project, host, kErrorFilter, steps,
        [&](const SourceEntry&, LineReader& reader, SafeRewriter& writer, RemoveState& file,
            OperationSteps& fileSteps) {
          ErrorCodeRemover(reader, writer, file, fileSteps, syntax).Run();
        },
        [&](const RemoveState& file) {
          state.seen += file.seen;
          state.removed += file.removed;
          state.linesRemoved += file.linesRemoved;
        });
    session.AddedLineCount -= state.linesRemoved;

    // No source calls the handler any more: the entry goes (even when the file is
    // gone, or the project would not load), then the module. A read-only file that
    // still calls it keeps both.
    const bool stillCalled = AnyFileHas(counts.readOnlyPaths, [](std::string_view line) {
      return IsLumetraOnError(ErrorCodeReductionView(line));
    });
    if (!stillCalled)
      WithRetryOn75(host, ProjectFileName(session),
                    [&] { RemoveModuleEntry(session.ProjectFile, kErrorModuleFileName, false); });
    const std::filesystem::path module = ErrorModulePath(session);
    if (!stillCalled && FileExists(module)) {
      if (IsGeneratedErrorModuleFile(module))
        WithRetryOn75(host, kErrorModuleFileName, [&] { DeleteFile(module); });
      session.AddedLineCount -= kErrorModuleLines;
    }
    steps.SetBar(0);
    if (state.removed > 0) host.vb.ReloadAfterChanges();

    std::string message = "No Error Code Found.";
    if (state.removed > 0) {
      host.run.Status("Module LUMERR96.BAS Removed From Project.");
      message = "Removed Error Code\r\nFrom " + IntText(state.removed) + " Of " +
                IntText(state.seen) + " Procedures.";
    }
    return CompletedResult(project, counts, message, state.removed == 0);
  });
}

}  // namespace lumetra
