/*
 * Builds the sorted list of files and procedures from which exceptions are chosen, and turns a
 * column table into a line of headings and back. LoadProcedureNames reads the project file, then
 * each source it names, and orders the result with ListOrderLess, the same order InsertSorted
 * relies on. CurrentArrangement and ApplyArrangement are counterparts: the first joins the
 * headings of the shown columns with commas, the second splits such a text and reorders the table
 * by it. Nothing is kept between calls.
 */
#include "instrument/exceptions_headings.h"

#include <algorithm>
#include <unordered_set>

#include "model/engine_host.h"
#include "model/session.h"
#include "model/source_lines.h"
#include "model/vb_dialect.h"
#include "platform/dos_path.h"
#include "platform/file_system.h"
#include "platform/line_file.h"
#include "platform/vb_value.h"

namespace fs = std::filesystem;

namespace lumetra {

namespace {

// File entries carry this prefix while the list is filled so that they sort before
// every procedure entry ('.' sorts before letters and digits).
constexpr const char* kFilePrefix = ".........";
// Must equal the length of kFilePrefix, since this many characters are cut from each file entry
// after sorting.
constexpr size_t kFilePrefixLength = 9;

bool Holds(const std::vector<std::string>& list, const std::string& entry) {
  return std::find(list.begin(), list.end(), entry) != list.end();
}

// Procedure entries keep the blanks their header had before "("; whether one is
// already excepted is decided on the trimmed text.
bool HoldsProcedure(const std::vector<std::string>& list, const std::string& entry) {
  const std::string wanted = Trim(entry);
  return std::any_of(list.begin(), list.end(),
                     [&](const std::string& e) { return Trim(e) == wanted; });
}

}  // namespace

// Texts that differ only in case fall back to a plain compare, so their order is fixed and does
// not depend on how they were inserted.
bool ListOrderLess(const std::string& a, const std::string& b) {
  const std::string ua = UCase(a), ub = UCase(b);
  return ua != ub ? ua < ub : a < b;
}

size_t InsertSorted(std::vector<std::string>& list, const std::string& entry) {
  // The list must already be in ListOrderLess order. An entry equal to an existing one goes in
  // after it; duplicates are not refused.
  const size_t at = static_cast<size_t>(
      std::upper_bound(list.begin(), list.end(), entry, ListOrderLess) - list.begin());
  list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), entry);
  return at;
}

std::vector<std::string> LoadProcedureNames(const Session& session, EngineHost& host,
                                            const std::vector<std::string>& excepted) {
  std::vector<std::string> entries;
  ProgressMeter meter(host.run);
  const long long total = static_cast<long long>(session.scan.TotalProcedureLines) +
                          session.scan.TotalLeadingLines + session.AddedLineCount;
  long long count = 0;

  // The sources by the rules of the project's kind (VB4 and later: any case of
  // extension), and its procedures by the VB5/6 rules where they apply.
  const ProjectKind kind = DetectProjectKind(session.ProjectFile);
  const ProcedureSyntax syntax = SyntaxFor(kind);
  std::unordered_set<std::string> listed;
  LineReader project(session.ProjectFile);
  std::string projectLine;
  while (project.Next(projectLine)) {
    if (!IsProjectSourceEntry(kind, projectLine)) continue;
    if (FindNoCase(projectLine, "LUMTR96.BAS") != std::string::npos) continue;
    std::string rest = projectLine;
    bool isVB4 = false;
    const std::string name = StripVB4Stuff(rest, isVB4);
    // Excepting a file drops only its own entry; its procedures are still read and listed below.
    if (!Holds(excepted, name)) entries.push_back(kFilePrefix + name);

    const fs::path file = ResolveDosPath(name, session.projectDirectory);
    if (!FileExists(file)) continue;  // the load scan has reported it
    LineReader reader(file);
    if (reader.IsBinaryForm()) continue;  // not saved as text: no procedures to read
    std::string line;
    while (reader.Next(line)) {
      ++count;
      if (total > 0) meter.Show(static_cast<double>(count * 100 / total));
      const std::string code = LTrim(line);
      int16_t nameStart = 0;
      if (syntax.IsStart(code, nameStart)) {
        // nameStart counts from 1: with 5 for "Sub Main()", substr(4) gives "Main()", and the cut
        // at "(" leaves "Main".
        std::string procedure = code.substr(static_cast<size_t>(nameStart) - 1);
        procedure = procedure.substr(0, procedure.find('('));
        // A VB5/6 property's Get, Let and Set share one entry.
        const std::string entry = name + " " + procedure;
        // The insert runs only for VB5/6, so in other projects a repeated name is listed each time
        // it occurs.
        if (!HoldsProcedure(excepted, entry) && (!syntax.vb56 || listed.insert(Trim(entry)).second))
          entries.push_back(entry);
      }
      host.run.LetEventsRun();
    }
  }

  std::sort(entries.begin(), entries.end(), ListOrderLess);
  // Sorting has put the prefixed entries in front, so the first one without the prefix ends the
  // loop.
  for (std::string& entry : entries) {
    if (!StartsWith(entry, kFilePrefix)) break;
    entry.erase(0, kFilePrefixLength);
  }
  return entries;
}

std::string CurrentArrangement(const ColumnTable& table) {
  std::string joined;
  bool first = true;
  for (const ColumnDefinition& column : table) {
    if (column.ColumnStatus != 1) continue;
    // A flag decides this, not whether joined is empty, so a blank first heading still gets its
    // separator.
    if (!first) joined += ", ";
    joined += column.ColumnHeadings;
    first = false;
  }
  return joined;
}

int ArrangementToSelect(const HeadingsCollection& headings, const std::string& current) {
  if (headings.empty()) return -1;
  // Counts down without letting the unsigned index wrap: size 3 visits 2, 1, 0.
  for (size_t i = headings.size(); i-- > 0;)
    if (headings[i] == current) return static_cast<int>(i);
  return 0;
}

void ApplyArrangement(ColumnTable& table, const std::string& arrangement) {
  const ColumnTable copy = table;
  std::vector<bool> used(copy.size(), false);
  ColumnTable arranged;
  size_t start = 0;
  // For "A, B" (size 4) start goes 0, 2, 5 and the loop ends. An empty arrangement still gives one
  // pass with a blank heading.
  while (start <= arrangement.size()) {
    size_t comma = arrangement.find(',', start);
    if (comma == std::string::npos) comma = arrangement.size();
    const std::string heading = Trim(arrangement.substr(start, comma - start));
    start = comma + 1;
    for (size_t i = 0; i < copy.size(); ++i) {
      // A column is taken once, so a heading named twice picks the next column of that name, if
      // there is one.
      if (used[i] || !EqualsNoCase(Trim(copy[i].ColumnHeadings), heading)) continue;
      arranged.push_back(copy[i]);
      arranged.back().ColumnStatus = 1;
      used[i] = true;
      break;
    }
  }
  // Columns not named keep their relative order from the old table.
  for (size_t i = 0; i < copy.size(); ++i) {
    if (used[i]) continue;
    arranged.push_back(copy[i]);
    arranged.back().ColumnStatus = 0;
  }
  table = std::move(arranged);
}

std::string HeadingDeleteProblem(size_t entries, int selected) {
  // Tested first, so a single entry gives this message even when nothing is selected.
  if (entries == 1) return "Cannot Delete Last Heading";
  if (selected < 0) return "No Heading Selected";
  return {};
}

}  // namespace lumetra
