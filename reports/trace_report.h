// The trace report: the trace file as text, one heading block and then one line
// per record, in the columns the trace grid shows, optionally with the system
// resource readings of each record, ending with the procedure text.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "model/column_table.h"
#include "platform/vb_format.h"

namespace lumetra {

class ReportGauges;
class ReportOutput;

// "GDI USR MEMORY DR  DISK SPACE FC ": the resource columns' heading.
inline constexpr const char* kResourceHeading = "GDI USR MEMORY DR  DISK SPACE FC ";

struct TraceReportRequest {
  std::filesystem::path traceFile;
  long long rowCount = 0;                 // the trace grid's rows: the records printed
  std::vector<std::string> gridCaptions;  // the grid's column captions, in grid order
  ColumnTable columns;
  bool includeResources = false;
  bool toDisk = true;     // a text file: 132 characters wide with resources, else 80
  int printerWidth = 80;  // the printer's characters per line
  std::string projectPath;
  DateTime now = DateTime::Now();
};

// The grid's column captions for a column table: its shown entries' headings.
std::vector<std::string> GridCaptionsFor(const ColumnTable& columns);

// A heading or value fitted into width characters: left (0) padded on the right
// and cut, right (2) padded on the left keeping the rightmost characters, centred
// (1) with equal margins, then padded and cut.
std::string FitTraceColumn(const std::string& text, int width, int alignment);

class TraceReportAssembler {
 public:
  TraceReportAssembler(const TraceReportRequest& request, ReportOutput& output,
                       ReportGauges* gauges);
  int Width() const { return width_; }
  // One record into one line; before the first (PrintLineNumber 0) the heading
  // block goes to output. PrintLineNumber counts every line output.
  void AssembleTraceReportLine(int64_t& PrintLineNumber, int64_t RecordNumber, std::string InRecord,
                               std::string& PrintLine);
  // A line to the output: to a file as it stands; to the printer in pieces of the
  // width, each piece after the first starting at column `indent` + 1 (column 1
  // when fewer than 20 characters would be left there), so nothing is cut off.
  void Emit(const std::string& line, size_t indent = 0);
  // Where the procedure part of the last assembled line begins (0-based): the
  // column its printed continuation lines start at.
  size_t ProcedureColumn() const { return procedureColumn_; }

 private:
  void Heading(int64_t& PrintLineNumber);

  const TraceReportRequest& request_;
  ReportOutput& output_;
  ReportGauges* gauges_;
  int width_;
  int lastPercent_ = -1;
  size_t procedureColumn_ = 0;
};

// Prints the whole trace (rowCount records) to output, then empties the gauges
// and finishes the output. Throws VBError when the trace file cannot be read, and
// ReportStopped, with the output unfinished, when the gauges ask to stop.
void PrintTraceReport(const TraceReportRequest& request, ReportOutput& output,
                      ReportGauges* gauges);

}  // namespace lumetra
