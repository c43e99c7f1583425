#include "instrument/trace_module.h"

#include <algorithm>
#include <system_error>

#include "instrument/operations.h"
#include "instrument/trace_module32.h"
#include "model/engine_host.h"
#include "model/error_report.h"
#include "model/project_guard.h"
#include "model/session.h"
#include "model/settings.h"
#include "model/trace_record.h"
#include "model/vb_dialect.h"
#include "platform/file_system.h"
#include "platform/line_file.h"
#include "platform/safe_rewrite.h"
#include "platform/vb_error.h"
#include "platform/vb_format.h"
#include "platform/vb_value.h"

namespace lumetra {

namespace {

constexpr std::string_view kGridVariable = "TraceGridVariable = ";
constexpr std::string_view kOutRecord = "OutRecord = OutRecord & ";
constexpr std::string_view kPassedMarker = "'--APPEND PASSED VARIABLES TO RECORD";
// Matched exactly, leading blanks included, and reused to write the new line, so a stamped line is
// still recognised as a sync line.
constexpr std::string_view kSyncLine = "   Const ThisProgramsSyncCode = ";
constexpr std::string_view kIndent = "   ";

bool IsHeaderLine(std::string_view line) {
  return StartsWith(line, "Sub ") || line.find(" Sub ") != std::string_view::npos;
}

bool StartsColumnBlock(std::string_view line) { return StartsWith(LTrimView(line), kGridVariable); }

bool InColumnBlock(std::string_view line) {
  const std::string_view text = LTrimView(line);
  return StartsWith(text, kGridVariable) || StartsWith(text, kOutRecord);
}

bool IsSyncLine(std::string_view line) { return StartsWith(line, kSyncLine); }

std::string SyncLine(const std::string& syncCode) {
  return std::string(kSyncLine) + "\"" + syncCode + "\"";
}

// The header with one label/value parameter pair per slot: "..., QRXA As Variant,
// QRX0 As Variant)". The master's header ends in ")", which is put back last.
std::string HeaderWithSlots(std::string_view header, int slots) {
  // The empty test keeps size() - 1 from wrapping round to a huge length.
  std::string text(header.substr(0, header.empty() ? 0 : header.size() - 1));
  for (int k = 0; k < slots; ++k)
    text += ", QRX" + SlotLetters(k) + " As Variant, QRX" + IntText(k) + " As Variant";
  return text + ")";
}

// Characters the master's header takes before its slots, with room to spare.
constexpr size_t kHeaderAllowance = 100;

size_t SlotPairLength(int k) {
  return (", QRX" + SlotLetters(k) + " As Variant, QRX" + IntText(k) + " As Variant").size();
}

}  // namespace

int TraceSlots(int maxPassedVariables, bool continuations) {
  // Wrapped, a line holds a little less than kLongestLine of pairs: one pair at
  // most is carried over to the next line.
  const size_t budget = continuations
                            ? (kMostContinuations + 1) * (kLongestLine - 2 * SlotPairLength(9999))
                            : kLongestLine;
  size_t used = kHeaderAllowance;
  int slots = 0;
  while (slots < std::max(1, maxPassedVariables)) {
    used += SlotPairLength(slots);
    if (used > budget) break;
    ++slots;
  }
  return std::max(1, slots);
}

std::vector<std::string> WrapStatement(std::string_view statement, std::string_view indent) {
  if (statement.size() <= kLongestLine) return {std::string(statement)};
  // The pieces after each ", " and each " & " outside a string literal.
  std::vector<std::string_view> pieces;
  bool inString = false;
  size_t from = 0;
  for (size_t i = 0; i < statement.size(); ++i) {
    if (statement[i] == '"') inString = !inString;
    const bool joins =
        statement[i] == ',' || (statement[i] == '&' && i > 0 && statement[i - 1] == ' ');
    if (!inString && joins && i + 1 < statement.size() && statement[i + 1] == ' ') {
      pieces.push_back(statement.substr(from, i + 1 - from));  // with its comma or "&"
      from = i + 2;
      ++i;
    }
  }
  pieces.push_back(statement.substr(from));
  std::vector<std::string> lines(1);
  for (std::string_view piece : pieces) {
    std::string& line = lines.back();
    const bool last = piece.data() == pieces.back().data();
    // A line that goes on ends in " _"; the last one does not.
    if (!line.empty() && line.size() + 1 + piece.size() + (last ? 0 : 2) > kLongestLine) {
      line += " _";
      lines.emplace_back(indent);
    }
    if (!lines.back().empty() && lines.back() != indent) lines.back() += ' ';
    lines.back() += piece;
  }
  return lines;
}

// Letters count as A to Z, then AA, with no zero digit, hence the n - 1 in each step. Slot 0 gives
// "A" and slot 25 "Z"; slot 26 starts with n = 27, yields "A", goes on with n = 1 and yields "A"
// again: "AA".
std::string SlotLetters(int slot) {
  std::string letters;
  for (int n = slot + 1; n > 0; n = (n - 1) / 26)
    letters.insert(letters.begin(), static_cast<char>('A' + (n - 1) % 26));
  return letters;
}

// Each column kept gives two lines, the second adding the field's name and its value to the
// record, each followed by a comma. The closing line is added even when no column is kept.
std::vector<std::string> ColumnBlockLines(const ColumnTable& columns) {
  std::vector<std::string> lines;
  const std::string indent(kIndent);
  for (const ColumnDefinition& column : columns) {
    // The procedure column keeps its pair unless its heading was renamed to the
    // field's own name, which the readers would take for the procedure part.
    if (column.ColumnStatus == 0 || EqualsNoCase(column.ColumnHeadings, "ProcedureName")) continue;
    const std::string field = FieldExpression(column);
    lines.push_back(indent + std::string(kGridVariable) + "\"" + field + "\"");
    lines.push_back(indent + std::string(kOutRecord) + "\"" + field + ",\" & " + field +
                    " & \",\"");
  }
  lines.push_back(indent + std::string(kOutRecord) + "\"\\,\\,\"");
  return lines;
}

std::vector<std::string> PassedVariableBlockLines(int slots) {
  // Nested, so the first empty value (a filler slot) ends the list.
  std::vector<std::string> lines;
  for (int k = 0; k < slots; ++k) {
    // Deep nesting stops indenting before the lines grow past what VB accepts.
    const std::string nest(3 * std::min(k, 200), ' ');
    lines.push_back(nest + "   If Len(QRX" + IntText(k) + ") Then");
    lines.push_back(nest + "      OutRecord = OutRecord & chr$(34) & QRX" + SlotLetters(k) +
                    " & Format$(QRX" + IntText(k) + ")");
  }
  for (int k = slots - 1; k >= 0; --k)
    lines.push_back(std::string(3 * std::min(k, 200), ' ') + "   End If");
  return lines;
}

void GenerateTraceModule(const std::filesystem::path& master, const std::filesystem::path& target,
                         const TraceModuleOptions& options) {
  LineReader reader(master);
  SafeRewriter writer(target, reader.Style());
  std::string line;

  // Header pass: up to and including the entry procedure's header.
  for (;;) {
    if (!reader.Next(line)) throw VBError(vberr::kInputPastEndOfFile);
    if (!IsHeaderLine(line) ||
        (options.is32Bit && FindNoCase(line, "Declare ") != std::string::npos)) {
      writer.Write(line, reader.LastEol());
      continue;
    }
    if (options.isVB4) {
      writer.Write(line, reader.LastEol());
    } else {
      const std::string header = HeaderWithSlots(line, options.slots);
      const std::vector<std::string> lines =
          options.continuations ? WrapStatement(header) : std::vector<std::string>{header};
      for (size_t i = 0; i + 1 < lines.size(); ++i) writer.WriteLine(lines[i]);
      writer.Write(lines.back(), reader.LastEol());
    }
    break;
  }

  bool columnsDone = false;
  bool haveLine = reader.Next(line);
  while (haveLine) {
    std::string eol(reader.LastEol());
    if (!columnsDone && StartsColumnBlock(line)) {
      // Drop the master's block; the first line after it stays current.
      bool more = false;
      while ((more = reader.Next(line)) && InColumnBlock(line)) {
      }
      eol = reader.LastEol();
      for (const std::string& generated : ColumnBlockLines(options.columns))
        writer.WriteLine(generated);
      columnsDone = true;
      if (!more) break;
    }
    if (!options.isVB4 && FindNoCase(line, kPassedMarker) != std::string::npos) {
      writer.Write(line, eol);
      for (const std::string& generated : PassedVariableBlockLines(options.slots))
        writer.WriteLine(generated);
      if (!reader.Next(line)) break;
      eol = reader.LastEol();
    }
    writer.Write(IsSyncLine(line) ? SyncLine(options.syncCode) : line, eol);
    haveLine = reader.Next(line);
  }
  writer.Commit();
}

std::string RemoveRecordedTrace(const Session& session, EngineHost& host) {
  const long long length = FileLength(session.traceFile);
  if (length < 0) return {};
  DeleteFile(session.traceFile);
  host.mainWindow.TraceFileCleared();
  const long long records = length / static_cast<long long>(TraceRecordLength);
  return "The Previous Trace " + session.traceFile.filename().string() + " (" +
         std::to_string(records) + (records == 1 ? " Record" : " Records") + ") Was Removed.";
}

bool RegenerateTraceModule(Session& session, EngineHost& host, const LoadedProject& project,
                           RunEnding ending, std::string* removed) {
  const std::filesystem::path module = session.projectDirectory / kTraceModuleName;
  bool done = false;
  if (!host.vb.EndRunBeforeChanges()) return false;
  host.run.Busy(true);
  try {
    const std::string note = RemoveRecordedTrace(session, host);
    if (removed && !note.empty()) *removed = note;
    session.SyncCode = DateTimeText(DateTime::Now());

    // Generated straight from the master into the work file: a failure leaves the
    // project's previous module in place instead of an unadapted copy.
    session.projectKind = project.kind;
    TraceModuleOptions options;
    options.isVB4 = !PassesVariables(session.projectKind);
    options.is32Bit = session.projectKind.is32Bit;
    options.continuations = session.projectKind.version != VBVersion::VB3;
    options.slots = TraceSlots(session.scan.MaxPassedVariables, options.continuations);
    options.columns = session.columns;
    options.syncCode = session.SyncCode;
    GenerateTraceModule(TraceModuleMaster(session.programDirectory, session.projectKind), module,
                        options);
    host.run.LetEventsRun();

    if (ending == RunEnding::BeforeAndAfter) host.vb.EndRun();
    host.mainWindow.TraceFileCleared();
    SaveSettings(session);
    host.mainWindow.ColumnsChanged();
    done = true;
  } catch (const VBError& e) {
    ReportError(host.user, e.Number(), "VBCODE.BAS", "Update_LUMETRA_BAS (", e.what());
  } catch (const std::filesystem::filesystem_error& e) {
    const VBError error = VBErrorFromErrno(e.code().value());
    ReportError(host.user, error.Number(), "VBCODE.BAS", "Update_LUMETRA_BAS (", error.what());
  }
  host.run.Busy(false);
  return done;
}

bool Update_LUMETRA_BAS(Session& session, EngineHost& host, RunEnding ending) {
  const std::filesystem::path module = session.projectDirectory / kTraceModuleName;
  if (session.projectDirectory.empty() || !FileExists(module)) return true;
  ProjectNeeds needs;
  needs.master = true;
  needs.rewritesSources = false;  // only LUMTR96.BAS is written
  ProjectOperation guard(session, host, needs);
  if (guard.Refused()) return false;
  std::string removed;
  if (!RegenerateTraceModule(session, host, guard.Project(), ending, &removed)) return false;
  // The user changed the configuration, not the trace: losing it is told.
  if (!removed.empty())
    host.user.Message(removed, MsgButtons::OK, MsgIcon::Information, SoundType::Default);
  return true;
}

}  // namespace lumetra
