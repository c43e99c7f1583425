// lumetra-cli show PROJECT [FIRST [COUNT]]: the project's trace file as the trace
// grid shows it, one text line per record, in the columns of its column table.
#include <charconv>
#include <cstdio>
#include <limits>
#include <string>

#include "app/cli/cli_host.h"
#include "app/cli/cli_output.h"
#include "app/cli/cli_project.h"
#include "app/cli/command_registry.h"
#include "app/cli/grid_row_text.h"
#include "model/session.h"
#include "model/trace_record.h"
#include "model/trace_rows.h"
#include "platform/file_system.h"
#include "platform/record_file.h"

namespace lumetra::cli {

namespace {

// Digits only, no sign: what FIRST and COUNT take. A number past the range is the
// largest one (a count of 99999999999999999999 shows the rows to the end).
bool WholeNumber(const std::string& text, long long& value) {
  const auto r = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || text[0] == '-' || r.ptr != text.data() + text.size()) return false;
  if (r.ec == std::errc::result_out_of_range) value = std::numeric_limits<long long>::max();
  return r.ec == std::errc() || r.ec == std::errc::result_out_of_range;
}

int RunShow(const CliArgs& args) {
  if (args.empty() || args.size() > 3) {
    return UsageError();
  }
  long long first = 1, count = 20;
  if ((args.size() > 1 && !WholeNumber(args[1], first)) ||
      (args.size() > 2 && !WholeNumber(args[2], count)) || first < 1)
    return UsageError("FIRST must be a whole number of 1 or more and COUNT one of 0 or more");
  CliHost host;
  Session session;
  if (!OpenProjectForCli(args[0], session, host, /*scan=*/false)) return 1;
  if (!TraceFileThere(session)) return 1;

  RecordFile trace(session.traceFile, TraceRecordLength);
  const long long rows = trace.RecordCount();

  std::string caption = session.ProjectFile.string();
  const TraceRow header = BuildTraceRow(trace.Read(1), session.columns);
  if (header.hasHeader) caption += header.dateSuffix;
  Outf("%s\nLines: %lld\n", caption.c_str(), rows);
  Out(GridHeadingText(session.columns) + "\n");
  for (long long n = first; n <= rows && n - first < count; ++n) {
    const TraceRow row = BuildTraceRow(trace.Read(n), session.columns);
    Out(GridRowText(row.cells, session.columns) + "\n");
  }
  // Asked for rows the trace does not have: say where it ends.
  if (count > 0 && first > rows) {
    Err("lumetra-cli: show: record " + std::to_string(first) + " is past the end of " +
        session.traceFile.string() + ", which holds " + std::to_string(rows) +
        (rows == 1 ? " record.\n" : " records.\n"));
    return 1;
  }
  return 0;
}

const CliCommand kShow{"show",
                       "PROJECT [FIRST [COUNT]]",
                       {},
                       "print trace records as the trace grid shows them (default 1 20)",
                       RunShow};

}  // namespace

}  // namespace lumetra::cli
