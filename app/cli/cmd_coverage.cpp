// lumetra-cli coverage PROJECT [--format text|lcov] [--to FILE]: which procedures
// of the project the trace's run entered and how often, per file and for the
// project; --format lcov gives a tracefile for genhtml. FILE is replaced only when
// the report is complete.
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>

#include "app/cli/cli_host.h"
#include "app/cli/cli_output.h"
#include "app/cli/cli_project.h"
#include "app/cli/command_registry.h"
#include "model/session.h"
#include "model/trace_rows.h"
#include "platform/file_system.h"
#include "platform/safe_rewrite.h"
#include "platform/vb_error.h"
#include "profile/call_profile.h"
#include "profile/coverage.h"

namespace lumetra::cli {

namespace {

extern const CliCommand kCoverage;

int RunCoverage(const CliArgs& args) {
  const ParsedArgs parsed = ParseArgs(kCoverage, args);
  CoverageFormat format = CoverageFormat::Text;
  if (parsed.operands.size() != 1 ||
      !ParseCoverageFormat(parsed.Value(kCoverage, "--format", "text"), format))
    return UsageError();
  const std::string& project = parsed.operands[0];
  const std::string to = parsed.Value(kCoverage, "--to");
  if (parsed.Has("--to") && to.empty()) return UsageError("--to needs a file name");

  CliHost host;
  Session session;
  const std::optional<LoadedProject> opened =
      OpenProjectForCli(project, session, host, /*scan=*/false);
  if (!opened) return 1;
  // The sources are read whole: no operation may change them meanwhile.
  DirectoryLocks reading;
  if (!LockProjectToRead(*opened, reading)) return 1;
  if (!OutputAllowed(session, to)) return 1;
  if (!TraceFileThere(session)) return 1;
  try {
    const CoverageReport report =
        MeasureCoverage(session, *opened, ProfileTrace(session.traceFile));
    std::ostringstream text;
    if (format == CoverageFormat::Lcov)
      WriteCoverageLcov(text, report, session.ProjectFile.stem().string());
    else
      WriteCoverageText(
          text, report,
          "Coverage of " + session.ProjectFile.string() + TraceDateSuffix(report.startDateTime));
    // The text report is for people; lcov is read by tools, in UTF-8.
    const OutputEncoding encoding =
        format == CoverageFormat::Lcov ? OutputEncoding::Utf8 : OutEncoding();
    if (to.empty()) {
      OutRaw(EncodeOutputText(text.str(), encoding));
      return 0;
    }
    SafeWriteFile(to, EncodeOutputText(text.str(), encoding));
    Outf("%s: %d of %d procedures reached\n", to.c_str(), report.total.reached,
         report.total.reached + report.total.missed);
    return 0;
  } catch (const TraceAnalysisError& e) {
    return Fail(e.what());
  } catch (const VBError& e) {
    return Fail("Error " + std::to_string(e.Number()) + ": " + e.what());
  }
}

const CliCommand kCoverage{
    "coverage",
    "PROJECT",
    {{"--format", "F", "text|lcov", "text", "the output's form; lcov is a tracefile for genhtml"},
     {"--to", "FILE", nullptr, nullptr, "write into FILE instead of stdout"}},
    "procedures the trace's run reached, per file and project",
    RunCoverage};

}  // namespace

}  // namespace lumetra::cli
