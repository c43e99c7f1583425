#include "instrument/trace_code.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <deque>
#include <filesystem>

#include "instrument/operation_support.h"
#include "instrument/passed_variables56.h"
#include "instrument/trace_module.h"
#include "instrument/trace_module32.h"
#include "model/engine_host.h"
#include "model/procedure_list.h"
#include "model/project_file.h"
#include "model/project_guard.h"
#include "model/project_rewrite.h"
#include "model/session.h"
#include "model/source_lines.h"
#include "model/vb_dialect.h"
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

// Types whose values a trace record can show, as they follow " As ".
constexpr std::array<std::string_view, 7> kRecordedTypes = {
    "Integer", "Single", "Double", "String", "Currency", "Long", "Variant"};

// The line tests below run on every line of a project; they are written as plain
// loops over the line, each with a cheap first test that rules out most lines.

// Whether a parameter's text from its " As " on holds " As " and a recorded type
// (any case): one search for the " As " words instead of one per type.
bool NamesRecordedType(std::string_view type) {
  for (size_t as = FindNoCase(type, " AS "); as != std::string_view::npos;) {
    const std::string_view name = type.substr(as + 4);
    if (std::any_of(kRecordedTypes.begin(), kRecordedTypes.end(),
                    [&](std::string_view t) { return StartsWithNoCase(name, t); }))
      return true;
    const size_t next = FindNoCase(type.substr(as + 1), " AS ");
    as = next == std::string_view::npos ? next : as + 1 + next;
  }
  return false;
}

// Indentation is a good part of most lines: the blanks are counted eight at a
// time while there are that many.
size_t LeadingBlanks(std::string_view line) {
  constexpr uint64_t kEightBlanks = 0x2020202020202020;
  size_t n = 0;
  for (uint64_t word; n + 8 <= line.size(); n += 8) {
    std::memcpy(&word, line.data() + n, 8);
    if (word != kEightBlanks) break;
  }
  while (n < line.size() && line[n] == ' ') ++n;
  return n;
}

// FindNoCase(text, ": Exit"): the colon and the blank have no case, so the
// library search finds the places to compare.
size_t ColonExitAt(std::string_view text) {
  for (size_t at = text.find(": "); at != std::string_view::npos; at = text.find(": ", at + 1)) {
    if (StartsWithNoCase(text.substr(at + 2), "Exit")) return at;
  }
  return std::string_view::npos;
}

// TraceReductionView kept here to be inlined into the line loop, given the
// line's leading blanks, which the comment test counted already: the
// line number and the character after it cut, then leading tabs (each with the
// blanks after it) dropped, then the blanks at both ends trimmed. A line that
// starts with a blank has neither number nor leading tab to drop.
std::string_view ReductionAfter(std::string_view line, size_t indent) {
  size_t begin = indent;
  size_t end = line.size();
  if (indent == 0) {
    if (HasLineNumber(line)) {
      while (begin < end && line[begin] >= '0' && line[begin] <= '9') ++begin;
      if (begin < end) ++begin;
    }
    while (begin < end && line[begin] == '\t') {
      ++begin;
      while (begin < end && line[begin] == ' ') ++begin;
    }
    while (begin < end && line[begin] == ' ') ++begin;
  }
  while (end > begin && line[end - 1] == ' ') --end;
  return line.substr(begin, end - begin);
}

std::string_view ReductionOf(std::string_view line) {
  return ReductionAfter(line, LeadingBlanks(line));
}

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

// Where an inline exit call goes in front of a way out: the first "Exit Sub" in
// code, else the first "Exit Function" (or, in VB5/6 code, "Exit Property") in
// code; npos when there is none. One pass over the "Exit " words.
size_t InlineExitAt(std::string_view line, bool vb56 = false) {
  size_t at = std::string_view::npos;
  for (size_t word = line.find("Exit "); word != std::string_view::npos;
       word = line.find("Exit ", word + 1)) {
    const std::string_view rest = line.substr(word + 5);
    const bool isSub = LineBegins(rest, "Sub");
    if (!isSub && (at != std::string_view::npos ||
                   !(LineBegins(rest, "Function") || (vb56 && LineBegins(rest, "Property")))))
      continue;
    if (!IsCodeAt(line, word)) continue;
    at = word;
    if (isSub) break;
  }
  return at;
}

// The start of the first "VBProcedureTrace 2," in line (any case), else of the
// first "Lumetra 2," of earlier versions; npos when neither. Found by their "2,",
// which few lines hold, and the name in front of it.
size_t InlineCallAt(std::string_view line) {
  constexpr std::string_view kName = "VBProcedureTrace ";
  constexpr std::string_view kLegacyName = "Lumetra ";
  size_t legacy = std::string_view::npos;
  for (size_t two = line.find("2,"); two != std::string_view::npos;
       two = line.find("2,", two + 1)) {
    if (two >= kName.size() && StartsWithNoCase(line.substr(two - kName.size()), kName))
      return two - kName.size();
    if (legacy == std::string_view::npos && two >= kLegacyName.size() &&
        StartsWithNoCase(line.substr(two - kLegacyName.size()), kLegacyName))
      legacy = two - kLegacyName.size();
  }
  return legacy;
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
void JoinContinued(std::string& joined, std::string_view next) {
  if (!joined.empty() && joined.back() == '_') joined.pop_back();
  joined += ReductionOf(next);
}

// '"' + name + "(" + fileName + ")" + '"', the name as ProcedureNameOf gives it.
void AppendProcedureLabel(std::string& out, std::string_view header, int16_t nameStart,
                          std::string_view fileName) {
  const std::string_view rest =
      header.substr(std::min<size_t>(std::max<int>(nameStart, 1) - 1, header.size()));
  out += '"';
  out += TrimView(rest.substr(0, rest.find('(')));
  out += '(';
  out += fileName;
  out += ")\"";
}

// PassedVariableList appended to out, which holds the label: the pairs are
// counted by the commas of both.
void AppendPassedVariables(std::string& out, std::string_view header, int16_t nameStart, int slots,
                           int recorded = 1 << 30) {
  std::string_view text =
      header.substr(std::min<size_t>(std::max<int>(nameStart, 1) - 1, header.size()));
  text = text.substr(0, text.find('\''));

  // The label's commas, and two for each pair (a name holds none).
  long commas = std::count(out.begin(), out.end(), ',');
  int pairs = 0;
  const size_t open = text.find('(');
  if (open != std::string_view::npos) {
    // The list ends at the parenthesis matching its opening one, so an array
    // parameter's "()" does not end it early.
    const size_t close = MatchingParen(text, open);
    const std::string_view params = text.substr(
        open + 1, close == std::string_view::npos ? std::string_view::npos : close - open - 1);
    const bool noParams = TrimView(params).empty();
    size_t from = 0;
    while (from <= params.size() && !noParams) {
      const size_t comma = params.find(',', from);
      const std::string_view param = params.substr(
          from, comma == std::string_view::npos ? std::string_view::npos : comma - from);
      from = comma == std::string_view::npos ? params.size() + 1 : comma + 1;

      std::string_view name = param;
      const size_t as = FindNoCase(param, " AS ");
      if (as != std::string_view::npos) {
        if (!NamesRecordedType(param.substr(as))) continue;
        name = TrimView(param.substr(0, as));
      }
      const size_t byVal = FindNoCase(name, "BYVAL ");
      if (byVal != std::string_view::npos) name.remove_prefix(byVal + 6);
      name = TrimView(name);
      if (EndsWith(name, ")") && !EndsWith(name, "()"))
        name = TrimView(name.substr(0, name.size() - 1));
      if (!IsVariableName(name) || EndsWith(name, "()")) continue;  // arrays are not recorded
      // The module's header has slots pairs; a call with more would not compile.
      if (pairs == slots || pairs == recorded) break;
      out += ", \"";
      out += name;
      out += "=\", ";
      out += name;
      ++pairs;
      commas += 2;
    }
  }

  while (commas < 2L * slots) {
    out += ", \"QRX";
    out += SlotLetters(static_cast<int>(commas / 2));
    out += "=\", \"\"";
    commas += 2;
  }
}

struct AddCounts {
  int seen = 0, traced = 0, exceptions = 0;
  int untracedExits = 0;  // ways out whose statement could hold no form of the call
  long addedLines = 0;

  AddCounts& operator+=(const AddCounts& file) {
    seen += file.seen;
    traced += file.traced;
    exceptions += file.exceptions;
    untracedExits += file.untracedExits;
    addedLines += file.addedLines;
    return *this;
  }
};

// Adds trace code to one source file, line by line.
class TraceInserter {
 public:
  TraceInserter(const SourceEntry& entry, LineReader& reader, SafeRewriter& writer,
                const Session& session, OperationSteps& progress, AddCounts& counts)
      : entry_(entry),
        reader_(reader),
        writer_(writer),
        session_(session),
        progress_(progress),
        counts_(counts),
        slots_(TraceSlots(session.scan.MaxPassedVariables,
                          session.projectKind.version != VBVersion::VB3)),
        syntax_(SyntaxFor(session.projectKind)),
        passVariables_(PassesVariables(session.projectKind)),
        commentsContinue_(session.projectKind.version != VBVersion::VB3) {}

  // Lines are views of the reader's buffer: each is done with before the next read.
  void Run() {
    std::string_view line;
    while (Next(line)) {
      std::string_view eol = eol_;
      // A procedure's first body line is handled like every other line, and may be a
      // header again: handled here in turn, not by a call per header, so that a file
      // of many headers without an end costs no stack.
      for (bool countStep = true; HandleLine(line, eol, countStep);) countStep = false;
    }
  }

 private:
  // The next line and its end (in eol_): the lines read ahead first, then the
  // reader's. The line is valid until the next call, as the reader's views are.
  bool Next(std::string_view& line) {
    if (ahead_.empty()) {
      if (!reader_.NextView(line)) return false;
      eol_ = reader_.LastEol();
      return true;
    }
    current_ = std::move(ahead_.front().first);
    eol_ = ahead_.front().second;
    ahead_.pop_front();
    line = current_;
    return true;
  }

  // How many lines the current statement has after the current line, counted to
  // no more than limit + 1. The lines are read ahead and kept for the line loop;
  // the current line, when it views the reader's buffer, is to be copied first.
  int LinesAfter(int limit) {
    if (!continued_) return 0;
    int n = 0;
    for (const auto& [text, eol] : ahead_) {
      ++n;
      if (!Continues(text) || n > limit) return n;
    }
    std::string_view next;
    while (n <= limit && reader_.NextView(next)) {
      ahead_.emplace_back(std::string(next), reader_.LastEol());
      ++n;
      if (!Continues(next)) break;
    }
    return n;
  }

  // The line with the inline exit call put in at at.
  // A call with no recorded parameters still passes every slot; with many slots
  // it alone is longer than a line, and it is continued over lines of its own
  // when the statement can take them.
  void WriteWithInlineExit(std::string_view line, size_t at, std::string_view eol,
                           bool isContinuation) {
    if (line.size() + shortInlineExit_.size() > kLongestLine) {
      // Nothing but blanks before the exit of a statement that begins the line: the
      // call takes lines of its own in front of it, as before an exit statement.
      if (!isContinuation && line.find_first_not_of(" \t") >= at) {
        WriteCall(exitLine_);
        writer_.Write(line, eol);
        return;
      }
      if (WriteContinuedInlineExit(line, at, eol)) return;
      // No form of the call fits the statement: this way out goes without one,
      // and the result says so.
      ++counts_.untracedExits;
      writer_.Write(line, eol);
      return;
    }
    writer_.Write(line.substr(0, at), {});
    writer_.Write(line.size() + inlineExit_.size() <= kLongestLine ? inlineExit_ : shortInlineExit_,
                  {});
    writer_.Write(line.substr(at), eol);
  }

  // The short exit call over continuation lines: the line's head, then the call's
  // first line; the call's last line, then ": " and the rest of the line. Only
  // when the whole statement, with the lines before this one and those after it,
  // stays within the physical lines VB allows a statement.
  bool WriteContinuedInlineExit(std::string_view& line, size_t at, std::string_view eol) {
    if (!commentsContinue_) return false;
    const int room = kMostContinuations + 1 - (statementLines_ - 1);
    // Dots stand for the head and the rest, so only the call's own commas and
    // strings decide where it is cut.
    std::string statement(at, '.');
    statement.append(kExitCall).append(shortLabel_).append(": ").append(line.size() - at, '.');
    std::vector<std::string> lines = WrapStatement(statement);
    const int taken = static_cast<int>(lines.size());
    if (taken > room || std::any_of(lines.begin(), lines.end(),
                                    [](const std::string& l) { return l.size() > kLongestLine; }))
      return false;
    if (continued_) {
      // The lines read ahead replace the reader's buffer that line views.
      held_.assign(line);
      line = held_;
      if (taken + LinesAfter(room - taken) > room) return false;
    }
    const std::string_view head = line.substr(0, at), rest = line.substr(at);
    lines.front().replace(0, head.size(), head);
    lines.back().replace(lines.back().size() - rest.size(), rest.size(), rest);
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
      writer_.WriteLine(lines[i]);
      ++counts_.addedLines;
    }
    writer_.Write(lines.back(), eol);
    statementLines_ += taken - 1;
    return true;
  }

  // True when line and eol have been read on to the next line to handle.
  bool HandleLine(std::string_view& line, std::string_view& eol, bool countStep) {
    const bool isContinuation = continued_;
    const bool inComment = commentContinued_;
    continued_ = Continues(line);
    statementLines_ = isContinuation ? statementLines_ + 1 : 1;
    // In VB4 and later a comment goes on over " _" like code does: the lines it
    // continues onto are comment, and nothing is put between them.
    commentContinued_ = continued_ && commentsContinue_ &&
                        (inComment || CommentStart(line) != std::string_view::npos ||
                         LineBegins(ReductionOf(line), "Rem "));
    if (inComment) {
      writer_.Write(line, eol);
      return false;
    }
    // The comment test and the reduction both start after the leading blanks.
    const size_t indent = LeadingBlanks(line);
    if (indent < line.size() && line[indent] == '\'') {
      writer_.Write(line, eol);
      return false;
    }
    const std::string_view reduction = ReductionAfter(line, indent);
    if (countStep) progress_.Step();

    int16_t nameStart = 0;
    if (!isContinuation && syntax_.IsStart(reduction, nameStart)) {
      return HandleProcedure(line, eol, reduction, nameStart);
    }
    if (WayOut(reduction)) {
      // Asked before the line changes: reduction is a view of it.
      const bool endsProcedure = ProcedureEnd(reduction);
      if (!label_.empty()) {
        // A statement continued onto this line cannot take a line in between:
        // the call goes in front of the keyword instead.
        if (isContinuation) {
          const size_t at = InlineExitAt(line, syntax_.vb56);
          if (at != std::string::npos) {
            WriteWithInlineExit(line, at, eol, true);
            if (endsProcedure) label_.clear();
            return false;
          }
        } else {
          WriteCall(exitLine_);
        }
      }
      writer_.Write(line, eol);
      if (endsProcedure) label_.clear();
      return false;
    }
    if (!label_.empty()) {
      const size_t at = InlineExitAt(line, syntax_.vb56);
      if (at != std::string::npos && line.find(kCallName) == std::string::npos) {
        WriteWithInlineExit(line, at, eol, isContinuation);
        return false;
      }
    }
    writer_.Write(line, eol);
    return false;
  }

  // line views the header; it is read on into, so it and reduction (a view of it)
  // are used up before the next read.
  // Returns as HandleLine does: true with the body's first line in line and eol.
  bool HandleProcedure(std::string_view& line, std::string_view& eol, std::string_view reduction,
                       int16_t nameStart) {
    ++counts_.seen;
    label_.clear();
    // The header and the lines it continues onto go out unchanged, and before
    // anything that is added, so each is written as it is read.
    writer_.Write(line, eol);
    std::string_view joined = reduction;
    // A header's comment continued with " _" (VB4 and later) takes its lines with it.
    if (Continues(line)) {
      joined_.assign(reduction);
      while (Next(line)) {
        writer_.Write(line, eol_);
        JoinContinued(joined_, line);
        progress_.Step();
        if (!Continues(line)) break;
      }
      joined = joined_;
    }
    continued_ = false;
    commentContinued_ = false;

    if (IsExcepted(joined.substr(std::min<size_t>(nameStart - 1, joined.size())))) {
      ++counts_.exceptions;
      while (Next(line)) {
        writer_.Write(line, eol_);
        if (!IsCommentLine(line) && ProcedureEnd(ReductionOf(line))) break;
      }
      return false;
    }

    // The label is made before the next read, which may replace the text joined
    // views; an already traced procedure then does not use it.
    // A call VB would not accept (longer than its lines allow) records fewer
    // parameters, the last ones first, until it fits.
    const auto makeLabel = [&](std::string& out, int recorded) {
      out.clear();
      if (syntax_.vb56) {
        out += '"';
        out += VB56LabelName(joined, nameStart);
        out += '(';
        out += entry_.name;
        out += ")\"";
        AppendPassedVariables56(out, joined, nameStart, slots_, recorded);
      } else {
        AppendProcedureLabel(out, joined, nameStart, entry_.name);
        if (passVariables_) AppendPassedVariables(out, joined, nameStart, slots_, recorded);
      }
    };
    for (int recorded = slots_;; --recorded) {
      makeLabel(nextLabel_, recorded);
      if (recorded == 0 || CallFits(kEntryCall.size() + nextLabel_.size())) break;
    }
    // An exit put into a line of the programmer's records no parameters when the
    // line would otherwise grow past what VB accepts.
    makeLabel(shortLabel_, 0);

    if (!Next(line)) return false;  // a header on the file's last line
    progress_.Step();
    // A VB5/6 procedure's Attribute lines belong to its header.
    while (syntax_.IsAttributeLine(line)) {
      writer_.Write(line, eol_);
      if (!Next(line)) return false;
      progress_.Step();
    }
    const std::string_view secondEol = eol_;
    if (LineBegins(line, kCallName)) {  // already traced: left as it is
      writer_.Write(line, secondEol);
      continued_ = Continues(line);
      statementLines_ = 1;
      commentContinued_ =
          continued_ && commentsContinue_ && CommentStart(line) != std::string_view::npos;
      return false;
    }
    label_.swap(nextLabel_);
    // The procedure's calls, put together once for all its ways out.
    callLine_.assign(kEntryCall).append(label_);
    WriteCall(callLine_);
    exitLine_.assign(kExitCall).append(label_);
    inlineExit_.assign(exitLine_).append(": ");
    shortInlineExit_.assign(kExitCall).append(shortLabel_).append(": ");
    ++counts_.traced;
    // The body's first line may itself be a way out ("End Sub" of an empty
    // procedure, "If ... Then Exit Sub"): it is handled like every other line.
    eol = secondEol;
    return true;
  }

  // Whether a call of length characters is one VB accepts: one line of at most
  // kLongestLine in VB3, at most kMostContinuations more in VB4 and later.
  bool CallFits(size_t length) const {
    if (length <= kLongestLine) return true;
    if (!commentsContinue_) return false;
    // Cheap bound first: a line holds at least half its width of a call's pieces.
    if (length > (kMostContinuations + 1) * kLongestLine) return false;
    const std::vector<std::string> lines = WrapStatement(std::string(kEntryCall) + nextLabel_);
    return lines.size() <= static_cast<size_t>(kMostContinuations) + 1 &&
           std::all_of(lines.begin(), lines.end(),
                       [](const std::string& line) { return line.size() <= kLongestLine; });
  }

  // A whole-line call, continued over several lines when it is longer than one.
  void WriteCall(const std::string& call) {
    if (call.size() <= kLongestLine) {
      writer_.WriteLine(call);
      ++counts_.addedLines;
      return;
    }
    for (const std::string& line : WrapStatement(call)) {
      writer_.WriteLine(line);
      ++counts_.addedLines;
    }
  }

  // Whether the next line continues this one. VB3 has no continuation lines, and
  // its " _" at the end of a comment is the comment's text.
  bool Continues(std::string_view line) const {
    return commentsContinue_ ? IsContinued(line) : CodeContinues(line);
  }

  bool WayOut(std::string_view reduction) const {
    return syntax_.IsExit(reduction) || syntax_.IsEnd(reduction);
  }
  bool ProcedureEnd(std::string_view reduction) const { return syntax_.IsEnd(reduction); }

  bool IsExcepted(std::string_view fromName) const {
    return IsExceptedProcedure(session_.ExceptionEvents, entry_.name, fromName);
  }

  const SourceEntry& entry_;
  LineReader& reader_;
  SafeRewriter& writer_;
  const Session& session_;
  OperationSteps& progress_;
  AddCounts& counts_;
  const int slots_;
  const ProcedureSyntax syntax_;
  const bool passVariables_;
  const bool commentsContinue_;    // VB4 and later: " _" continues a comment too
  std::string label_;              // set while inside a procedure that received trace code
  bool continued_ = false;         // the previous line ended in " _"
  bool commentContinued_ = false;  // ... and that " _" went on with a comment
  int statementLines_ = 0;         // the current statement's lines so far, added ones too
  // Lines of the current statement read ahead, with their ends; the line taken
  // from them last, the end of the line read last, a line kept over a read-ahead.
  std::deque<std::pair<std::string, std::string_view>> ahead_;
  std::string current_, held_;
  std::string_view eol_;
  // Buffers kept from procedure to procedure.
  std::string nextLabel_, shortLabel_, shortInlineExit_, joined_, callLine_, exitLine_, inlineExit_;
};

bool IsExceptedFile(const Session& session, const std::string& fileName) {
  return lumetra::IsExceptedFile(session.ExceptionEvents, fileName, session.projectKind.IsVB56());
}

std::string CountText(int n) { return " " + IntText(n); }

std::string AddResultMessage(const AddCounts& counts) {
  if (counts.traced == 0)
    return "All Procedures Already Contain" + std::string(kLineBreak) + "Trace Code.";
  std::string message = counts.traced == 1 ? std::string("Trace Code Added To One Procedure")
                                           : "Added Trace Code To" + std::string(kLineBreak) +
                                                 CountText(counts.traced) + " Of" +
                                                 CountText(counts.seen) + " Procedures";
  if (counts.exceptions > 0) {
    message += " With " + IntText(counts.exceptions) + " Exception";
    if (counts.exceptions > 1) message += "s";
  }
  message += ".";
  // A way out whose statement cannot hold the call would make the trace show the
  // procedure as never left: said, so the record is read with that in mind.
  if (counts.untracedExits == 1)
    message += std::string(kLineBreak) + std::string(kLineBreak) +
               "One Exit Has No Trace Code: Its Statement Cannot Hold The Call.";
  if (counts.untracedExits > 1)
    message += std::string(kLineBreak) + std::string(kLineBreak) + IntText(counts.untracedExits) +
               " Exits Have No Trace Code: Their Statements Cannot Hold The Call.";
  return message;
}

std::string RemoveResultMessage(int removed, int procedures) {
  if (removed == 0) return "No Trace Code Found.";
  if (removed == 1) return "Trace Code Removed From One Procedure.";
  return "Removed Trace Code From" + std::string(kLineBreak) + CountText(removed) + " Of" +
         CountText(procedures) + " Procedures.";
}

// A result message with one more sentence below it.
void AppendSentence(std::string& message, const std::string& sentence) {
  if (sentence.empty()) return;
  if (!message.empty()) message += std::string(kLineBreak) + std::string(kLineBreak);
  message += sentence;
}

void DeleteIfExists(const std::filesystem::path& file) {
  if (FileExists(file)) DeleteFile(file);
}

// The program's own modules get no trace code. A removal still takes it out of an
// error module that an earlier version traced.
constexpr EntryFilter kTraceFilter{true, true};
constexpr EntryFilter kTraceRemovalFilter{true, false};

bool HasTraceLine(std::string_view line) {
  bool isEntry = false;
  return IsTraceLine(line, isEntry) || InlineCallAt(line) != std::string_view::npos;
}

}  // namespace

std::string ProcedureNameOf(std::string_view header, int16_t nameStart) {
  std::string_view rest =
      header.substr(std::min<size_t>(std::max<int>(nameStart, 1) - 1, header.size()));
  return Trim(rest.substr(0, rest.find('(')));
}

std::string ProcedureLabel(std::string_view header, int16_t nameStart, std::string_view fileName) {
  std::string label;
  AppendProcedureLabel(label, header, nameStart, fileName);
  return label;
}

std::string PassedVariableList(std::string_view header, int16_t nameStart, std::string_view label,
                               int slots) {
  std::string text(label);
  AppendPassedVariables(text, header, nameStart, slots);
  return text.substr(label.size());
}

bool InsertInlineExit(std::string& line, std::string_view label) {
  const size_t at = InlineExitAt(line);
  if (at == std::string::npos) return false;
  line.insert(at, std::string(kExitCall) + std::string(label) + ": ");
  return true;
}

bool RemoveInlineExit(std::string& line) {
  if (line.find(':') == std::string::npos) return false;  // every inline call has ": Exit"
  const size_t call = InlineCallAt(line);
  if (call == std::string::npos) return false;
  const size_t colon = ColonExitAt(std::string_view(line).substr(call));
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
  std::string_view text = line.substr(LeadingBlanks(line));
  if (HasLineNumber(text)) {
    size_t digits = 0;
    while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') ++digits;
    text.remove_prefix(std::min(digits + 1, text.size()));
  }
  // Both call names start with a V or an L; one compare rules out nearly every line.
  if (text.empty() || (AsciiUpper(text[0]) != 'V' && AsciiUpper(text[0]) != 'L')) return false;
  std::string_view rest;
  if (StartsWithNoCase(text, "VBPROCEDURETRACE ")) {
    rest = text.substr(16);
  } else if (StartsWithNoCase(text, "LUMETRA 1,") || StartsWithNoCase(text, "LUMETRA 2,")) {
    // Earlier versions' call; other lines that start with the word are the user's.
    rest = text.substr(7);
  } else {
    return false;
  }
  // An inline exit call at the start of a continuation line is cut, not dropped.
  if (LineBegins(rest, " 2,") && ColonExitAt(rest) != std::string_view::npos) return false;
  isEntry = LineBegins(rest, " 1");
  return true;
}

OperationResult AddtraceCode(Session& session, EngineHost& runner) {
  ProjectNeeds needs(kTraceFilter);
  needs.master = true;
  needs.skip = [&](const SourceEntry& entry) { return IsExceptedFile(session, entry.name); };
  ProjectOperation guard(session, runner, needs);
  if (guard.Refused()) return {false, guard.Refusal()};

  RetryWatchingHost host(runner);
  OperationResult result;
  if (!host.vb.EndRunBeforeChanges()) return result;
  const LoadedProject& project = guard.Project();
  session.projectKind = project.kind;
  AddCounts counts;  // of the files committed so far
  bool filesDone = false;
  OperationSteps progress(host.run, ProgressTotal(session), false, 95);
  try {
    // The module is generated and listed before the first source calls it, so that
    // a run stopped at any point leaves a project that compiles. When no source
    // can get code, nothing is written.
    const bool anySource = AnySourceToRewrite(project, kTraceFilter, [&](const SourceEntry& e) {
      return IsExceptedFile(session, e.name);
    });
    // The records of the last run no longer match the module: they go, and the
    // result says so.
    std::string removedTrace;
    if (anySource) {
      removedTrace = RemoveRecordedTrace(session, host);
      if (!RegenerateTraceModule(session, host, project, RunEnding::BeforeAndAfter))
        return result;  // reported
      WithRetryOn75(host, session.ProjectFile.filename().string(), [&] {
        AddModuleEntry(session.ProjectFile, TraceModuleEntry(project.kind.vb4Entries),
                       kTraceModuleName);
      });
    }

    // An excepted file is counted before the read-only test and never opened, so a
    // read-only or missing excepted file counts as one exception as well.
    const EntrySkip excepted = [&](const SourceEntry& entry) {
      if (!IsExceptedFile(session, entry.name)) return false;
      ++counts.exceptions;
      return true;
    };
    const RewriteCounts files = RewriteEachFileInParallel<AddCounts>(
        project, host, kTraceFilter, progress,
        [&](const SourceEntry& entry, LineReader& reader, SafeRewriter& writer, AddCounts& file,
            OperationSteps& steps) {
          TraceInserter(entry, reader, writer, session, steps, file).Run();
        },
        [&](const AddCounts& file) { counts += file; }, excepted);
    filesDone = true;
    session.AddedLineCount += counts.addedLines;

    progress.SetBar(95);
    progress.SetBar(97);
    progress.SetBar(98);
    progress.SetBar(100);

    if (counts.traced > 0) host.vb.ReloadAfterChanges();
    result = CompletedResult(
        project, files, AddResultMessage(counts), counts.traced == 0,
        "All Other Procedures Already Contain" + std::string(kLineBreak) + "Trace Code.");
    AppendSentence(result.message, removedTrace);
  } catch (const VBError& e) {
    if (!filesDone) session.AddedLineCount += counts.addedLines;
    ReportOperationError(host, e, "AddtraceCode");
  } catch (const std::filesystem::filesystem_error& e) {
    if (!filesDone) session.AddedLineCount += counts.addedLines;
    ReportOperationError(host, e, "AddtraceCode");
  }
  return result;
}

namespace {

struct RemoveCounts {
  int removed = 0;
  long droppedLines = 0;
};

// Takes the trace code out of one file.
void RemoveTraceLines(LineReader& reader, SafeRewriter& writer, RemoveCounts& counts,
                      OperationSteps& steps) {
  std::string_view line;  // a view of the reader's buffer, used before the next read
  std::string edited;
  bool callContinues = false;  // a call too long for one line goes on onto this one
  bool exitContinues = false;  // an inline exit call goes on; edited holds the head
  while (reader.NextView(line)) {
    steps.Step();
    if (exitContinues) {
      const size_t colon = ColonExitAt(line);
      if (colon == std::string_view::npos) {
        ++counts.droppedLines;
        continue;
      }
      size_t end = colon + 1;
      if (end < line.size() && line[end] == ' ') ++end;
      edited.append(line.substr(end));
      writer.Write(edited, reader.LastEol());
      exitContinues = false;
      continue;
    }
    bool isEntry = false;
    if (!callContinues && IsContinued(line)) {
      // An inline exit call continued over lines of its own: the line's head
      // is kept and joined to what follows the call's colon.
      const size_t call = InlineCallAt(line);
      if (call != std::string_view::npos && !IsTraceLine(line, isEntry) &&
          ColonExitAt(line.substr(call)) == std::string_view::npos) {
        edited.assign(line.substr(0, call));
        ++counts.droppedLines;
        exitContinues = true;
        continue;
      }
    }
    if (callContinues || IsTraceLine(line, isEntry)) {
      if (callContinues && ColonExitAt(line) != std::string_view::npos) {
        // An inline exit call that began a continuation line ends in its
        // colon: what follows is the programmer's, joined to the head.
        size_t end = ColonExitAt(line) + 1;
        if (end < line.size() && line[end] == ' ') ++end;
        edited.append(line.substr(end));
        writer.Write(edited, reader.LastEol());
        callContinues = false;
        continue;
      }
      if (!callContinues) {
        const size_t call = InlineCallAt(line);
        edited.assign(line.substr(0, call == std::string_view::npos ? 0 : call));
      }
      ++counts.droppedLines;
      if (isEntry) ++counts.removed;
      callContinues = IsContinued(line);
      continue;
    }
    if (line.find(':') == std::string_view::npos) {  // every inline call has ": Exit"
      writer.Write(line, reader.LastEol());
      continue;
    }
    edited.assign(line);
    RemoveInlineExit(edited);
    writer.Write(edited, reader.LastEol());
  }
}

}  // namespace

OperationResult RemoveTraceCode(Session& session, EngineHost& runner) {
  ProjectOperation guard(session, runner, ProjectNeeds(kTraceRemovalFilter));
  if (guard.Refused()) return {false, guard.Refusal()};
  RetryWatchingHost host(runner);
  OperationResult result;
  if (!host.vb.EndRunBeforeChanges()) return result;
  RemoveCounts counts;  // of the files committed so far
  bool filesDone = false;
  OperationSteps progress(host.run, ProgressTotal(session), true);
  try {
    const RewriteCounts files = RewriteEachFileInParallel<RemoveCounts>(
        guard.Project(), host, kTraceRemovalFilter, progress,
        [](const SourceEntry&, LineReader& reader, SafeRewriter& writer, RemoveCounts& file,
           OperationSteps& steps) { RemoveTraceLines(reader, writer, file, steps); },
        [&](const RemoveCounts& file) {
          counts.removed += file.removed;
          counts.droppedLines += file.droppedLines;
        });
    filesDone = true;
    session.AddedLineCount -= counts.droppedLines;

    // Sources first, then the entry, then the module: the project lists the module
    // as long as a source may call it. A read-only file that still does keeps both.
    if (!AnyFileHas(files.readOnlyPaths, HasTraceLine)) {
      WithRetryOn75(host, session.ProjectFile.filename().string(),
                    [&] { RemoveModuleEntry(session.ProjectFile, kTraceModuleName, true); });
      DeleteIfExists(session.projectDirectory / kTraceModuleName);
    }
    const std::string removedTrace = RemoveRecordedTrace(session, host);

    progress.SetBar(0);
    if (counts.removed > 0) host.vb.ReloadAfterChanges();
    result = CompletedResult(guard.Project(), files,
                             RemoveResultMessage(counts.removed, session.scan.ProcedureCount),
                             counts.removed == 0);
    AppendSentence(result.message, removedTrace);
  } catch (const VBError& e) {
    if (!filesDone) session.AddedLineCount -= counts.droppedLines;
    ReportOperationError(host, e, "RemoveTraceCode");
  } catch (const std::filesystem::filesystem_error& e) {
    if (!filesDone) session.AddedLineCount -= counts.droppedLines;
    ReportOperationError(host, e, "RemoveTraceCode");
  }
  return result;
}

}  // namespace lumetra
