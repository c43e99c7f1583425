// lumetra-cli times PROJECT [--by name|time|calls] [--format text|csv]: the
// procedures-by-time list of the project's trace: each traced procedure with the
// seconds spent in it and its number of calls, sorted as the window sorts them.
#include <cstdio>
#include <string>

#include "app/cli/cli_host.h"
#include "app/cli/cli_output.h"
#include "app/cli/cli_project.h"
#include "app/cli/command_registry.h"
#include "model/session.h"
#include "model/trace_record.h"
#include "platform/file_system.h"
#include "platform/safe_rewrite.h"
#include "platform/vb_value.h"
#include "reports/procedures_by_time.h"

namespace lumetra::cli {

namespace {

constexpr const char* kNoTraceFile =
    "No Trace File. Run The Selected Application To Create A Trace File.";

// Thousandths as seconds with three decimals, without rounding through a double.
std::string Seconds(long long thousandths) {
  const bool negative = thousandths < 0;
  const unsigned long long magnitude = negative
                                           ? 0ULL - static_cast<unsigned long long>(thousandths)
                                           : static_cast<unsigned long long>(thousandths);
  char buf[48];
  std::snprintf(buf, sizeof buf, "%s%llu.%03llu", negative ? "-" : "", magnitude / 1000,
                magnitude % 1000);
  return buf;
}

// A CSV field: quoted when it holds a comma, a quote or a line break.
std::string CsvField(std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

int RunTimes(const CliArgs& args) {
  std::string project, by = "time", format = "text";
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if ((a == "--by" || a == "--format") && i + 1 < args.size()) {
      (a == "--by" ? by : format) = args[++i];
    } else if (!a.empty() && a[0] != '-' && project.empty()) {
      project = a;
    } else {
      return UsageError();
    }
  }
  const int key = by == "name" ? 0 : by == "time" ? 1 : by == "calls" ? 2 : -1;
  if (project.empty() || key < 0 || (format != "text" && format != "csv")) {
    return UsageError();
  }

  CliHost host;
  Session session;
  const std::optional<LoadedProject> opened =
      OpenProjectForCli(project, session, host, /*scan=*/false);
  if (!opened) return 1;
  // No trace run or other operation changes the project while its trace is read.
  DirectoryLocks reading;
  if (!LockProjectToRead(*opened, reading)) return 1;
  TellLeftOutEntries(*opened);
  if (FileLength(session.traceFile) < static_cast<long long>(TraceRecordLength)) {
    PrintError(session.traceFile.string() + ": " + kNoTraceFile);
    return 1;
  }
  // CSV gives whole names; the 58-character cut belongs to the printed list.
  std::vector<TimeRecord> records = TakeAPicture(session.traceFile, host, format == "csv");
  if (key != 1) SortTimeRecords(records, key);

  if (format == "csv") {
    Out("name,seconds,calls\n");
    for (const TimeRecord& r : records)
      Outf("%s,%s,%lld\n", CsvField(RTrimView(r.ProcedureName)).c_str(),
           Seconds(r.TimeUsed).c_str(), r.TimesCalled);
  } else {
    Out(RTrim(TimesPageHeading(1, {})[5]) + "\n");
    for (const TimeRecord& r : records) Out(TimesDetailLine(r) + "\n");
  }
  return 0;
}

const CliCommand kTimes{"times",
                        "PROJECT",
                        {{"--by", "K", "name|time|calls", "time", "the order of the procedures"},
                         {"--format", "F", "text|csv", "text", "the output's form"}},
                        "procedures of the trace with their total time and calls",
                        RunTimes};

}  // namespace

}  // namespace lumetra::cli
