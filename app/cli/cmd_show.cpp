// lumetra-cli show PROJECT [FIRST [COUNT]]: the project's trace file as the trace
// grid shows it, one text line per record, in the columns of its column table.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/cli/cli_host.h"
#include "app/cli/cli_project.h"
#include "app/cli/command_registry.h"
#include "model/session.h"
#include "model/trace_rows.h"
#include "model/trace_record.h"
#include "platform/file_system.h"
#include "platform/record_file.h"

namespace lumetra::cli {

namespace {

// A cell cut or padded to the column's width in characters (widths are stored in
// widths of the digit "0", which is one character in a fixed-pitch font).
std::string Fit(const std::string& text, const ColumnDefinition& column, bool last) {
  if (last) return text;
  const size_t width = column.ColumnWidths > 0 ? static_cast<size_t>(column.ColumnWidths) : 1;
  std::string cell = text.size() > width ? text.substr(0, width) : text;
  const size_t pad = width - cell.size();
  switch (column.ColumnAlignments) {
    case 2:
      return std::string(pad, ' ') + cell;
    case 1:
      return std::string(pad / 2, ' ') + cell + std::string(pad - pad / 2, ' ');
    default:
      return cell + std::string(pad, ' ');
  }
}

void PrintRow(const std::vector<std::string>& cells, const std::vector<ColumnDefinition>& shown) {
  std::string line;
  for (size_t i = 0; i < shown.size(); ++i) {
    if (i > 0) line += ' ';
    line += Fit(i < cells.size() ? cells[i] : std::string(), shown[i], i + 1 == shown.size());
  }
  while (!line.empty() && line.back() == ' ') line.pop_back();
  std::printf("%s\n", DisplayText(line).c_str());
}

int RunShow(const CliArgs& args) {
  if (args.empty() || args.size() > 3) {
    std::fprintf(stderr, "usage: lumetra-cli show PROJECT [FIRST [COUNT]]\n");
    return kUsageError;
  }
  CliHost host;
  Session session;
  if (!OpenProjectForCli(args[0], session, host, /*scan=*/false)) return 1;
  if (!FileExists(session.traceFile)) {
    std::fprintf(stderr, "No Trace File. Run The Selected Application To Create A Trace File.\n");
    return 1;
  }
  const long long first = args.size() > 1 ? std::atoll(args[1].c_str()) : 1;
  const long long count = args.size() > 2 ? std::atoll(args[2].c_str()) : 20;
  if (first < 1 || count < 0) {
    std::fprintf(stderr, "FIRST must be 1 or more and COUNT 0 or more\n");
    return 1;
  }

  std::vector<ColumnDefinition> shown;
  for (const ColumnDefinition& c : session.columns)
    if (c.ColumnStatus == 1) shown.push_back(c);
  RecordFile trace(session.traceFile, TraceRecordLength);
  const long long rows = trace.RecordCount();

  std::string caption = session.ProjectFile.string();
  const TraceRow header = BuildTraceRow(trace.Read(1), session.columns);
  if (header.hasHeader) caption += header.dateSuffix;
  std::printf("%s\nLines: %lld\n", DisplayText(caption).c_str(), rows);
  std::vector<std::string> headings;
  for (const ColumnDefinition& c : shown) headings.push_back(c.ColumnHeadings);
  PrintRow(headings, shown);
  for (long long n = first; n < first + count && n <= rows; ++n)
    PrintRow(BuildTraceRow(trace.Read(n), session.columns).cells, shown);
  return 0;
}

const CliCommand kShow{"show", "show PROJECT [FIRST [COUNT]]",
                       "print trace records as the trace grid shows them (default 1 20)",
                       RunShow};

}  // namespace

}  // namespace lumetra::cli
