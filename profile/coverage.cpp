/*
 * Matches the calls of a profiled trace with the procedures found in the project's source files,
 * and reports each as reached, missed or excluded, in plain text or lcov's format. The overloads
 * of MeasureCoverage feed one another: one profiles the trace, the next loads the project, and the
 * last builds the report. Trace and source meet only through Key, so both sides must build it from
 * the same kind of file and label names.
 */
#include "profile/coverage.h"

#include <algorithm>
#include <cstdio>
#include <unordered_map>

#include "model/loaded_project.h"
#include "model/project_file.h"
#include "model/session.h"
#include "platform/vb_value.h"
#include "profile/call_profile.h"

namespace lumetra {

namespace {

std::string Key(std::string_view file, std::string_view labelName) {
  std::string key = UCase(file);
  key += ' ';
  key += UCase(labelName);
  return key;
}

std::string PercentText(double percent) {
  char text[16];
  std::snprintf(text, sizeof text, "%.1f%%", percent);
  return text;
}

// Excluded procedures stay out of the "of" figure: 3 reached, 1 missed and 2 excluded read "3 of 4
// procedures reached (75.0%), 2 excluded".
std::string CountsText(const CoverageCounts& c) {
  std::string text = IntText(c.reached) + " of " + IntText(c.reached + c.missed) +
                     " procedures reached (" + PercentText(c.Percent()) + ")";
  if (c.excluded > 0) text += ", " + IntText(c.excluded) + " excluded";
  return text;
}

// Labels as lcov's FN records take them: no comma (its field separator).
std::string LcovName(const SourceProcedure& p) {
  std::string name = p.labelName;
  for (char& c : name)
    if (c == ',' || c == '\n' || c == '\r') c = '_';
  return name;
}

}  // namespace

double CoverageCounts::Percent() const {
  const int reachable = reached + missed;
  // With nothing to reach the result is 100 instead of a division by zero, so an empty or wholly
  // excluded file does not look uncovered.
  return reachable == 0 ? 100.0 : 100.0 * reached / reachable;
}

// Adding the raw counts weights the project's percentage by procedures: 1 of 1 and 1 of 3 make 2
// of 4, or 50%, not the mean of the two files' percentages.
void CoverageCounts::Add(const CoverageCounts& other) {
  reached += other.reached;
  missed += other.missed;
  excluded += other.excluded;
}

CoverageReport MeasureCoverage(const Session& session, const TraceProfile& profile) {
  // The kind from the files: a session opened without the load scan has none.
  return MeasureCoverage(session, LoadProject(session.ProjectFile), profile);
}

CoverageReport MeasureCoverage(const Session& session, const LoadedProject& project,
                               const TraceProfile& profile) {
  std::unordered_map<std::string, long long> calls;
  // Added up, not assigned, because rows whose names differ only in case share a key.
  for (const ProcedureProfile& p : profile.procedures)
    calls[Key(p.procedure.file, p.procedure.name)] += p.calls;

  CoverageReport report;
  report.startDateTime = profile.walk.startDateTime;
  const ProcedureSyntax& syntax = project.syntax;
  const bool vb56 = project.kind.IsVB56();
  EntryFilter filter;
  filter.skipErrorModule = true;
  for (const SourceEntry& entry : project.Taken(filter)) {
    CoverageFile file;
    file.name = entry.name;
    file.path = entry.path;
    const bool fileExcepted = IsExceptedFile(session.ExceptionEvents, entry.name, vb56);
    for (SourceProcedure& p : ReadFileProcedures(entry.path, syntax, &file.notText)) {
      CoverageProcedure row;
      const auto found = calls.find(Key(entry.name, p.labelName));
      row.calls = found == calls.end() ? 0 : found->second;
      // Calls in the trace win over an exclusion: a procedure on the exception list that was
      // called all the same counts as reached. The calls are found by labelName, while the
      // exception list is asked about fromName.
      if (row.calls > 0)
        row.state = CoverageState::Reached;
      else if (fileExcepted || IsExceptedProcedure(session.ExceptionEvents, entry.name, p.fromName))
        row.state = CoverageState::Excluded;
      else
        row.state = CoverageState::Missed;
      switch (row.state) {
        case CoverageState::Reached:
          ++file.counts.reached;
          break;
        case CoverageState::Missed:
          ++file.counts.missed;
          break;
        case CoverageState::Excluded:
          ++file.counts.excluded;
          break;
      }
      row.procedure = std::move(p);
      file.procedures.push_back(std::move(row));
    }
    report.total.Add(file.counts);
    report.files.push_back(std::move(file));
  }
  return report;
}

CoverageReport MeasureCoverage(const Session& session, OperationProgress* progress) {
  return MeasureCoverage(session, ProfileTrace(session.traceFile, progress));
}

bool ParseCoverageFormat(std::string_view text, CoverageFormat& format) {
  if (text == "text")
    format = CoverageFormat::Text;
  else if (text == "lcov")
    format = CoverageFormat::Lcov;
  else
    return false;
  return true;
}

std::vector<std::string> CoverageTextLines(const CoverageReport& report) {
  std::vector<std::string> lines;
  // One width for all files, so the states line up down the whole report. No name is longer than
  // it, so the padding count below cannot wrap.
  size_t width = 0;
  for (const CoverageFile& f : report.files)
    for (const CoverageProcedure& p : f.procedures)
      width = std::max(width, p.procedure.labelName.size());
  for (const CoverageFile& f : report.files) {
    if (f.notText) {
      lines.push_back(f.name + "  not saved as text: not read");
      lines.emplace_back();
      continue;
    }
    lines.push_back(f.name + "  " + CountsText(f.counts));
    for (const CoverageProcedure& p : f.procedures) {
      std::string line = "  " + p.procedure.labelName;
      line.append(width + 2 - p.procedure.labelName.size(), ' ');
      switch (p.state) {
        case CoverageState::Reached:
          line += "reached, " + IntText(p.calls) + (p.calls == 1 ? " call" : " calls");
          break;
        case CoverageState::Missed:
          line += "not reached";
          break;
        case CoverageState::Excluded:
          line += "excluded from tracing";
          break;
      }
      lines.push_back(std::move(line));
    }
    lines.emplace_back();
  }
  lines.push_back("Project  " + CountsText(report.total));
  return lines;
}

void WriteCoverageText(std::ostream& out, const CoverageReport& report, const std::string& title) {
  if (!title.empty()) out << title << "\n\n";
  for (const std::string& line : CoverageTextLines(report)) out << line << '\n';
}

// Each procedure stands for one line, its header, which is why LF and LH repeat the function
// counts FNF and FNH. The three loops must skip the same excluded procedures, or these sums would
// no longer match the records written. FN and FNDA are tied together by name, so both take it from
// LcovName.
void WriteCoverageLcov(std::ostream& out, const CoverageReport& report,
                       const std::string& testName) {
  out << "TN:" << testName << '\n';
  for (const CoverageFile& f : report.files) {
    if (f.notText) continue;
    out << "SF:" << f.path.string() << '\n';
    int found = 0, hit = 0;
    for (const CoverageProcedure& p : f.procedures) {
      if (p.state == CoverageState::Excluded) continue;
      out << "FN:" << p.procedure.headerLine + 1 << ',' << LcovName(p.procedure) << '\n';
    }
    for (const CoverageProcedure& p : f.procedures) {
      if (p.state == CoverageState::Excluded) continue;
      out << "FNDA:" << p.calls << ',' << LcovName(p.procedure) << '\n';
      ++found;
      if (p.calls > 0) ++hit;
    }
    out << "FNF:" << found << "\nFNH:" << hit << '\n';
    for (const CoverageProcedure& p : f.procedures) {
      if (p.state == CoverageState::Excluded) continue;
      out << "DA:" << p.procedure.headerLine + 1 << ',' << p.calls << '\n';
    }
    out << "LF:" << found << "\nLH:" << hit << "\nend_of_record\n";
  }
}

}  // namespace lumetra
