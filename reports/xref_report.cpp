/*
 * Takes a cross reference from source to printed page. A request is copied into the scanner's own
 * request, the tables the scan fills become the input of the writer, and the writer leaves work
 * files in a directory derived from the project's folder. Printing is a separate step that reads
 * one such file back record by record, expands the heading codes for the page width and sends the
 * lines to the output. The scan must therefore come before the writing, and the writing before the
 * printing.
 */
#include "reports/xref_report.h"

#include <cmath>

#include "model/engine_host.h"
#include "reports/report_gauges.h"
#include "reports/report_output.h"
#include "reports/report_text.h"
#include "reports/xref_scanner.h"
#include "reports/xref_work_file.h"
#include "reports/xref_writer.h"

namespace lumetra {

bool ScanForReport(const CreateReportRequest& request, EngineHost& host, ReportGauges* gauges,
                   XrefTables& tables) {
  XrefScanRequest scan;
  scan.projectFile = request.projectFile;
  scan.project = request.project;
  scan.progressLines = request.progressLines;
  scan.linearLookup = request.linearLookup;
  scan.threads = request.threads;
  return ScanXref(scan, host, gauges, tables);
}

bool WriteReportFiles(const CreateReportRequest& request, const XrefTables& tables,
                      EngineHost& host, ReportGauges* gauges) {
  XrefOutputRequest output;
  output.workDirectory = XrefWorkDirectory(request.projectFile.parent_path());
  output.projectPath = request.projectFile.string();
  output.now = request.now;
  output.sideBySide = request.threads > 1;
  output.echo = request.echo;
  return WriteXrefReports(tables, output, host, gauges);
}

bool CreateReport(const CreateReportRequest& request, EngineHost& host, ReportGauges* gauges,
                  XrefTables* keep) {
  // With keep given the scan fills the caller's tables in place, so they stay available after the
  // files are written; otherwise the tables die with this call.
  XrefTables own;
  XrefTables& tables = keep ? *keep : own;
  if (!ScanForReport(request, host, gauges, tables)) return false;
  return WriteReportFiles(request, tables, host, gauges);
}

namespace {
// A heading is "\=", one code character and its text, which starts at index 3. Shorter lines and
// unknown codes come back unchanged.
std::string Render(const std::string& line, int width, int pageEndGap) {
  if (line.size() < 3 || line[0] != '\\' || line[1] != '=') return line;
  const size_t w = width > 0 ? static_cast<size_t>(width) : 0;
  const std::string_view rest = std::string_view(line).substr(3);
  switch (line[2]) {
    case '0':
    case '4':
      return std::string(w, '=');
    case '1': {
      // time "," path "," page: the path may hold commas of its own.
      std::string out(w, ' ');
      // Splitting at the first and last comma keeps a path whole: "10:30,C:\a,b.vbp,7" gives
      // "10:30", "C:\a,b.vbp" and "7". With one comma the path is empty; with none everything is
      // the time.
      const size_t first = rest.find(',');
      const size_t last = rest.rfind(',');
      const std::string_view time = rest.substr(0, first);
      const std::string_view path = first == std::string_view::npos || last == first
                                        ? std::string_view()
                                        : rest.substr(first + 1, last - first - 1);
      const std::string_view page =
          last == std::string_view::npos ? std::string_view() : rest.substr(last + 1);
      WriteAt(out, 1, time);
      WriteAt(out, CentreColumn(width, path.size()), path);
      // Columns count from 1: at width 80 the page "12" starts in column 79, or 78 with a gap of
      // 1. Signed arithmetic keeps a text longer than the line from wrapping round to a huge
      // column.
      WriteAt(out, static_cast<long>(w) - static_cast<long>(page.size()) + 1 - pageEndGap, page);
      return out;
    }
    case '2':
    case '3': {
      std::string out(w, ' ');
      WriteAt(out, CentreColumn(width, rest.size()), rest);
      return out;
    }
    default:
      return line;
  }
}
}  // namespace

std::string RenderXrefLine(const std::string& line, int width) { return Render(line, width, 0); }
std::string RenderXrefGridLine(const std::string& line, int width) {
  return Render(line, width, 1);
}

bool XrefRecordPrinter::Print(char flag, std::string_view line) {
  if (ended_) return false;
  // Flag '1' marks the full cross reference. Once ended_ is set, later records are refused
  // whatever their flag.
  if (flag == '1' && request_.unreferencedOnly) {
    ended_ = true;
    return false;
  }
  if (!line.empty() && line[0] == '\f')
    output_.PageBreak();
  else if (line.size() >= 2 && line[0] == '\\' && line[1] == '=')
    output_.Line(RenderXrefLine(std::string(line), request_.width));
  else
    output_.Line(line);
  return true;
}

void PrintXReferenceReport(const XrefPrintRequest& request, ReportOutput& output,
                           ReportGauges* gauges) {
  WorkFileReader reader(request.workFile);
  const long long records = reader.RecordCount();
  long long lastPercent = -1;
  // Zero records would divide by zero. Repeated percentages and those outside 0 to 100 are
  // dropped: record 3 of 200 shows 1, while 51 of 50 gives 102 and shows nothing.
  auto progress = [&](long long count) {
    if (!gauges || records == 0) return;
    const long long percent = count * 100 / records;
    if (percent == lastPercent || percent < 0 || percent > 100) return;
    lastPercent = percent;
    for (int g = 0; g < 3; ++g) gauges->Gauge(g, static_cast<int>(percent));
  };
  // The callback returns false both for a requested stop and for the printer's own end. This flag
  // tells them apart: only a stop throws and skips Finish.
  bool stopped = false;
  XrefRecordPrinter printer(request, output);
  reader.ForEach([&](long long n, const WorkRecord& record) {
    if (gauges && gauges->StopRequested()) {
      stopped = true;
      return false;
    }
    if (!printer.Print(record.flag, record.line)) return false;
    progress(n);
    return true;
  });
  if (stopped) {
    if (gauges) gauges->ClearGauges();
    throw ReportStopped{};
  }
  progress(records + 1);
  output.Finish();
  if (gauges) gauges->ClearGauges();
}

}  // namespace lumetra
