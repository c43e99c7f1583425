// Coverage of a run: for every procedure the project has (as the model reads its
// sources), whether the trace entered it and how often, and per file and project
// the share reached. Procedures the exception list keeps out of tracing are
// excluded, not missed: the run could not have shown them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "model/procedure_list.h"

namespace lumetra {

struct LoadedProject;
class OperationProgress;
struct Session;
struct TraceProfile;

enum class CoverageState { Reached, Missed, Excluded };

struct CoverageProcedure {
  SourceProcedure procedure;
  CoverageState state = CoverageState::Missed;
  long long calls = 0;
};

struct CoverageCounts {
  int reached = 0, missed = 0, excluded = 0;
  // Reached among the procedures the run could reach, in percent (100 when none).
  double Percent() const;
  void Add(const CoverageCounts& other);
};

struct CoverageFile {
  std::string name;  // as the project file lists it
  std::filesystem::path path;
  bool notText = false;                       // a form not saved as text: nothing in it is read
  std::vector<CoverageProcedure> procedures;  // in file order
  CoverageCounts counts;
};

struct CoverageReport {
  std::vector<CoverageFile> files;  // in project-file order
  CoverageCounts total;
  std::string startDateTime;  // the trace's "/*" header text, if any
};

// Matches the procedures of the session's project with the profile of its trace
// (a procedure is one trace label: file and label name, without regard to case).
// Throws VBError when a source file cannot be read.
CoverageReport MeasureCoverage(const Session& session, const TraceProfile& profile);
// The same for the session's project as the caller loaded it (LoadProject).
CoverageReport MeasureCoverage(const Session& session, const LoadedProject& project,
                               const TraceProfile& profile);
// The same with the trace read from session.traceFile (TraceAnalysisError when it
// cannot be read).
CoverageReport MeasureCoverage(const Session& session, OperationProgress* progress = nullptr);

enum class CoverageFormat { Text, Lcov };
bool ParseCoverageFormat(std::string_view text, CoverageFormat& format);

// The text form: title, one block per file (each procedure: reached with its calls,
// missed, excluded), the project's totals.
void WriteCoverageText(std::ostream& out, const CoverageReport& report, const std::string& title);
// An lcov tracefile: per source file SF (its path), FN/FNDA per procedure traced
// (excluded ones are left out), FNF/FNH, and a DA line for each header line.
void WriteCoverageLcov(std::ostream& out, const CoverageReport& report,
                       const std::string& testName);
// The text lines as the report window shows and prints them (without a title).
std::vector<std::string> CoverageTextLines(const CoverageReport& report);

}  // namespace lumetra
