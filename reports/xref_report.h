// CreateReport: the cross-reference scanner's three phases, then the output phase
// that writes PROCXREF.DAT and VARXREF.DAT into the project directory; and
// PrintXReferenceReport, which prints a work file or copies it to a text file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "platform/vb_format.h"
#include "reports/xref_tables.h"

namespace lumetra {

class EngineHost;
struct LoadedProject;
class ReportGauges;
class ReportOutput;

struct CreateReportRequest {
  std::filesystem::path projectFile;
  const LoadedProject* project = nullptr;  // see XrefScanRequest
  int64_t progressLines = 0;               // the load scan's procedure + leading lines
  DateTime now = DateTime::Now();
  bool linearLookup = false;
  unsigned threads = 1;  // files parsed at once (see XrefScanRequest)
  // Every record as it is written (see XrefOutputRequest::echo).
  std::function<void(bool procedures, char flag, std::string_view line)> echo;
};

// false when cancelled. tables (when given) receives what the scanner built.
// Throws VBError (a missing file, a failed write).
bool CreateReport(const CreateReportRequest& request, EngineHost& host, ReportGauges* gauges,
                  XrefTables* tables = nullptr);

// CreateReport's two halves, for a caller that gives the tables to something else
// while the work files are written: the scanner's phases, then the output phase.
bool ScanForReport(const CreateReportRequest& request, EngineHost& host, ReportGauges* gauges,
                   XrefTables& tables);
bool WriteReportFiles(const CreateReportRequest& request, const XrefTables& tables,
                      EngineHost& host, ReportGauges* gauges);

// One work-file line as printed on a line of width characters: the heading codes
// expanded (rules of "=", the time, path and page line, centred title and date),
// any other line unchanged.
std::string RenderXrefLine(const std::string& line, int width);
// The same for the report grid, whose page text ends one column before the line's end.
std::string RenderXrefGridLine(const std::string& line, int width);

struct XrefPrintRequest {
  std::filesystem::path workFile;
  bool unreferencedOnly = false;  // stop at the first line of the full cross reference
  int width = 80;                 // the printer's characters per line
};

// Prints records in the order of their work file, as PrintXReferenceReport does,
// for a caller that has them as they are written.
class XrefRecordPrinter {
 public:
  XrefRecordPrinter(const XrefPrintRequest& request, ReportOutput& output)
      : request_(request), output_(output) {}
  // false once the records that follow are not printed (the full cross reference
  // of an unreferenced-only report).
  bool Print(char flag, std::string_view line);

 private:
  const XrefPrintRequest& request_;
  ReportOutput& output_;
  bool ended_ = false;
};

// Prints the work file's lines to output; false when the work file is missing.
// Gauges show the progress and are emptied at the end. Throws ReportStopped, with
// the output unfinished, when the gauges ask to stop.
void PrintXReferenceReport(const XrefPrintRequest& request, ReportOutput& output,
                           ReportGauges* gauges);

}  // namespace lumetra
