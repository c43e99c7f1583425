/*
 * Lists the procedures in a project's sources and finds the trace rows that name a wanted one.
 * LoadSearchProcedures makes entries of a file and a procedure name, SearchTextFor turns such an
 * entry into the label form the rows carry, and SearchTraceRows tests each row's procedure cell
 * with IsSearchHit. The two search options are kept in the project's ini file through the
 * session's single request object.
 */
#include "reports/procedure_search.h"

#include "model/engine_host.h"
#include "model/session.h"
#include "model/settings.h"
#include "model/source_lines.h"
#include "model/trace_record.h"
#include "model/trace_rows.h"
#include "model/vb_dialect.h"
#include "platform/dos_path.h"
#include "platform/file_system.h"
#include "platform/line_file.h"
#include "platform/record_file.h"
#include "platform/vb_error.h"
#include "platform/vb_value.h"

namespace lumetra {

namespace {

constexpr const char* kSection = "Procedure Search";
constexpr const char* kMatchCaseKey = "Match Case";
constexpr const char* kWholeWordKey = "Match Whole Word";

// Bytes from 0xC0 up count as part of a name, which takes in the accented letters of Windows-1252.
// The cast matters where char is signed, as those bytes would be negative.
bool IsWordCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
         static_cast<unsigned char>(c) >= 0xC0;
}

// An occurrence of word at the position is whole when the characters beside it
// do not continue a name that the word begins or ends.
bool WholeAt(std::string_view text, size_t at, std::string_view word) {
  // The word must not be empty. Load in Form_Load is not whole because of the underscore before
  // it, while MAIN in (MAIN.FRM) is. An end of the word that is no word character is not tested.
  if (IsWordCharacter(word.front()) && at > 0 && IsWordCharacter(text[at - 1])) return false;
  const size_t end = at + word.size();
  if (IsWordCharacter(word.back()) && end < text.size() && IsWordCharacter(text[end])) return false;
  return true;
}

// Returns session.ini itself, so a second call overwrites the first request; finish each access,
// and take its value, before preparing the next.
IniRequest& SearchRequest(Session& session, const char* key) {
  IniRequest& request = session.ini;
  request.file = session.ProjectIni();
  request.section = kSection;
  request.key = key;
  request.defaultValue = "0";
  return request;
}

}  // namespace

std::vector<std::string> LoadSearchProcedures(const Session& session, EngineHost& host) {
  std::vector<std::string> entries;
  ProgressMeter meter(host.run);
  const long long total =
      static_cast<long long>(session.scan.TotalProcedureLines) + session.scan.TotalLeadingLines;
  long long count = 0;

  // A VB5/6 project: every kind of source, and its procedures by the VB5/6 rules.
  const ProjectKind kind = DetectProjectKind(session.ProjectFile);
  const ProcedureSyntax syntax = SyntaxFor(kind);
  LineReader project(session.ProjectFile);
  std::string projectLine;
  while (project.Next(projectLine)) {
    // The trace module's own entry is left out of the list.
    if (FindNoCase(projectLine, "LUMTR96.BAS") != std::string::npos) continue;
    if (!IsProjectSourceEntry(kind, projectLine)) continue;
    std::string rest = projectLine;
    bool isVB4 = false;
    const std::string name = StripVB4Stuff(rest, isVB4);
    const std::filesystem::path file = ResolveDosPath(name, session.projectDirectory);
    // The load scan has warned about missing files and forms not saved as text.
    if (!FileExists(file)) continue;
    LineReader reader(file);
    if (reader.IsBinaryForm()) continue;
    std::string_view line;
    while (reader.NextView(line)) {
      ++count;
      // 500 lines read of 2000 counted by the scan show 25 percent; with no count, nothing is
      // shown, which avoids dividing by zero.
      if (total > 0) meter.Show(static_cast<double>(count * 100 / total));
      const std::string_view code = LTrimView(line);
      int16_t nameStart = 0;
      if (syntax.IsStart(code, nameStart) && nameStart >= 1) {
        // nameStart counts from 1. In "Sub Form_Load ()" it is 5, so the text from offset 4 is
        // taken and cut at the blank, giving Form_Load.
        std::string_view procedure = code.substr(static_cast<size_t>(nameStart) - 1);
        procedure = procedure.substr(0, procedure.find_first_of(" ("));
        // A VB5/6 property is listed by the name its trace label carries ("Name[Let]").
        if (syntax.vb56 && !procedure.empty())
          entries.push_back(name + " " + VB56LabelName(code, nameStart));
        else if (!procedure.empty())
          entries.push_back(name + " " + std::string(procedure));
      }
      host.run.LetEventsRun();
    }
  }
  return entries;
}

// A last argument of 0 reads and 1 writes. Any number but 0 counts as on, which fits the -1 that
// SaveSearchSettings stores, Visual Basic's True.
void ReadSearchSettings(Session& session) {
  AccessINIFile(SearchRequest(session, kMatchCaseKey), 0);
  session.MatchCase = Val(session.ini.value) != 0;
  AccessINIFile(SearchRequest(session, kWholeWordKey), 0);
  session.MatchWholeWord = Val(session.ini.value) != 0;
}

void SaveSearchSettings(Session& session) {
  IniRequest& matchCase = SearchRequest(session, kMatchCaseKey);
  matchCase.value = session.MatchCase ? "-1" : "0";
  AccessINIFile(matchCase, 1);
  IniRequest& wholeWord = SearchRequest(session, kWholeWordKey);
  // matchCase and wholeWord refer to the same object, so the first write has to be done before
  // this point.
  wholeWord.value = session.MatchWholeWord ? "-1" : "0";
  AccessINIFile(wholeWord, 1);
}

namespace {

bool IsVB56SourceName(std::string_view file) {
  // Asks for at least one character before the four of the extension.
  if (file.size() < 5) return false;
  const std::string extension = UCase(file.substr(file.size() - 4));
  for (const char* kind : {".FRM", ".BAS", ".CLS", ".CTL", ".PAG", ".DOB"})
    if (extension == kind) return true;
  return false;
}

}  // namespace

// "MAIN.FRM Form_Load" becomes "Form_Load(MAIN.FRM)"; text that does not look like a list entry is
// searched for as typed.
std::string SearchTextFor(std::string_view typed, bool matchCase, bool vb56) {
  std::string text(typed);
  // A list entry: a form or module name, a blank, and a procedure name. Its rows
  // carry the procedure's label, the name with the file in parentheses.
  const size_t blank = text.rfind(' ');
  if (blank != std::string::npos && blank > 0 && blank + 1 < text.size()) {
    const std::string_view file = std::string_view(text).substr(0, blank);
    std::string_view procedure = std::string_view(text).substr(blank + 1);
    if ((EndsWith(file, ".FRM") || EndsWith(file, ".BAS") || (vb56 && IsVB56SourceName(file))) &&
        file.find(' ') == file.npos) {
      // Cuts a parenthesis the user typed along, so the label does not get two.
      procedure = procedure.substr(0, procedure.find('('));
      if (!procedure.empty()) text = std::string(procedure) + "(" + std::string(file) + ")";
    }
  }
  // Without case matching the text must be in capitals, because IsSearchHit capitalises only the
  // cell.
  return matchCase ? text : UCase(text);
}

bool IsSearchHit(std::string_view procedureCell, const SearchOptions& options) {
  if (options.SearchText.empty()) return false;
  std::string capitals;
  std::string_view text = procedureCell;
  if (!options.MatchCase) {
    capitals = UCase(procedureCell);
    text = capitals;
  }
  for (const std::string_view wanted :
       {std::string_view(options.SearchText), std::string_view(options.OtherSearchText)}) {
    if (wanted.empty()) continue;
    // A rejected occurrence does not end the search: whole word Main in "Main2(Main.FRM)" fails at
    // the 2 and is found inside the parentheses.
    for (size_t at = text.find(wanted); at != std::string_view::npos;
         at = text.find(wanted, at + 1)) {
      if (!options.MatchWholeWord || WholeAt(text, at, wanted)) return true;
    }
  }
  return false;
}

// Relies on the procedure being the last column of a row.
std::string ProcedureCell(const TraceRow& row) {
  return row.cells.empty() ? std::string() : row.cells.back();
}

// first and the row given to onHit count from 0, records from 1. When onHit returns false the
// search stops, with that hit counted; to go on, start at the row after it.
long long SearchTraceRows(const std::filesystem::path& traceFile, const ColumnTable& columns,
                          const SearchOptions& options, EngineHost& host, long long first,
                          const std::function<bool(long long, const TraceRow&)>& onHit) {
  if (!FileExists(traceFile)) return 0;
  const RecordFile trace(traceFile, TraceRecordLength);
  const long long rows = trace.RecordCount();
  ProgressMeter meter(host.run);
  long long hits = 0;
  for (long long row = std::max(0LL, first); row < rows; ++row) {
    const TraceRow decoded = BuildTraceRow(trace.Read(row + 1), columns);
    if (IsSearchHit(ProcedureCell(decoded), options)) {
      ++hits;
      if (!onHit(row, decoded)) break;
    }
    meter.Show(static_cast<double>(row + 1) * 100.0 / static_cast<double>(rows));
    // Events run before the question, so a cancel click already waiting can take effect on this
    // row.
    host.run.LetEventsRun();
    if (host.run.CancelRequested()) break;
  }
  return hits;
}

}  // namespace lumetra
