/*
 * Turns trace records into fixed-width report lines. PrintTraceReport walks the file and, for each
 * record up to rowCount, has a TraceReportAssembler build a line and then emit it. The line
 * counter starts at 0, which makes the first record bring out the heading block; with no record to
 * print there is no heading, yet the output is still finished. Heading and records take their
 * widths and alignments from the same column table. The assembler remembers where the procedure
 * text of its last line began, so a line must be emitted before the next one is assembled.
 */
#include "reports/trace_report.h"

#include <cmath>

#include "model/trace_record.h"
#include "platform/file_system.h"
#include "platform/record_file.h"
#include "platform/vb_error.h"
#include "platform/vb_value.h"
#include "reports/report_gauges.h"
#include "reports/report_output.h"
#include "reports/report_text.h"

namespace lumetra {

namespace {

std::string RightAligned(const std::string& text, size_t width) {
  return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

// The next comma-terminated piece of rest, blank-trimmed; false when none is left.
bool NextPiece(std::string_view& rest, std::string& piece) {
  if (rest.empty()) return false;
  // A last piece without a comma is taken whole: "a, b" gives "a", then "b", then false. After
  // "a," nothing is left, so a trailing comma yields no empty piece.
  const size_t comma = rest.find(',');
  piece = Trim(rest.substr(0, comma));
  rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
  return true;
}

// The last caption is not looked at, the same limit Heading keeps, so both leave out the same
// column. Writing the test as c + 1 also keeps an empty list from wrapping below zero.
int GridColumnOf(const std::vector<std::string>& captions, const std::string& heading) {
  for (size_t c = 0; c + 1 < captions.size(); ++c)
    if (captions[c] == heading) return static_cast<int>(c);
  return -1;
}

}  // namespace

std::vector<std::string> GridCaptionsFor(const ColumnTable& columns) {
  std::vector<std::string> captions;
  for (const ColumnDefinition& c : columns)
    if (c.ColumnStatus == 1) captions.push_back(c.ColumnHeadings);
  return captions;
}

// In a width of 6, "abc" becomes "abc   " for left, "   abc" for right and " abc  " for centred;
// "abcdefgh" becomes "cdefgh" for right and "abcdef" for the others. A width of 0 or less gives an
// empty text.
std::string FitTraceColumn(const std::string& text, int width, int alignment) {
  const size_t w = width > 0 ? static_cast<size_t>(width) : 0;
  if (alignment == 2) {
    if (text.size() >= w) return text.substr(text.size() - w);
    return std::string(w - text.size(), ' ') + text;
  }
  std::string out = text;
  if (alignment == 1) {
    const size_t margin = text.size() < w ? (w - text.size()) / 2 : 0;
    out = std::string(margin, ' ') + text + std::string(margin, ' ');
  }
  out.resize(w, ' ');
  return out;
}

// The request is held by reference, so it must outlive the assembler.
TraceReportAssembler::TraceReportAssembler(const TraceReportRequest& request, ReportOutput& output,
                                           ReportGauges* gauges)
    : request_(request),
      output_(output),
      gauges_(gauges),
      width_(request.toDisk ? (request.includeResources ? 132 : 80) : request.printerWidth) {}

void TraceReportAssembler::Emit(const std::string& line, size_t indent) {
  // At least 1, since a width of 0 would take nothing off the line and the loop below would not
  // end.
  const size_t w = static_cast<size_t>(std::max(width_, 1));
  if (request_.toDisk || line.size() <= w) {
    output_.Line(line);
    return;
  }
  constexpr size_t kLeastRoom = 20;
  // With width 80 and indent 50, a line of 120 characters prints as 80, then 30 and 10 behind the
  // indent. An indent of 61 would leave 19, so it is dropped and the rest uses the full width.
  if (indent + kLeastRoom > w) indent = 0;
  std::string_view rest(line);
  output_.Line(rest.substr(0, w));
  rest.remove_prefix(w);
  while (!rest.empty()) {
    const size_t room = w - indent;
    output_.Line(std::string(indent, ' ') + std::string(rest.substr(0, room)));
    rest.remove_prefix(std::min(room, rest.size()));
  }
}

void TraceReportAssembler::Heading(int64_t& PrintLineNumber) {
  const size_t w = static_cast<size_t>(std::max(width_, 0));
  std::string timeLine(w, ' ');
  WriteAt(timeLine, 1, FormatDate(request_.now, "H:MM AM/PM"));
  WriteAt(timeLine, CentreColumn(width_, request_.projectPath.size()), request_.projectPath);
  const std::string page =
      request_.toDisk ? std::string("Page 1") : "Page " + std::to_string(output_.Page());
  // The page text stops one column short of the right edge: in 80 columns "Page 1" fills columns
  // 74 to 79.
  WriteAt(timeLine, static_cast<long>(w) - static_cast<long>(page.size()), page);
  std::string dateLine(w, ' ');
  const std::string date = FormatDate(request_.now, "MMMM D, YYYY");
  WriteAt(dateLine, CentreColumn(width_, date.size()), date);

  std::string columns;
  const std::vector<std::string>& captions = request_.gridCaptions;
  for (size_t c = 0; c + 1 < captions.size(); ++c) {
    for (const ColumnDefinition& entry : request_.columns) {
      if (entry.ColumnHeadings != captions[c]) continue;
      columns +=
          FitTraceColumn(UCase(entry.ColumnHeadings), entry.ColumnWidths, entry.ColumnAlignments);
      break;
    }
  }
  columns += ' ';
  if (request_.includeResources) columns += kResourceHeading;
  // Taken before the title is added, so that wrapped pieces of the column line start under
  // "PROCEDURE NAME".
  const size_t procedureColumn = columns.size();
  columns += "PROCEDURE NAME";

  for (const std::string& line :
       {std::string(w, '='), timeLine, dateLine, std::string(w, '='), columns}) {
    Emit(line, procedureColumn);
    // Counts lines before any wrapping, so the block adds 5 however many pieces Emit prints, and
    // the nonzero count keeps the heading from coming again.
    ++PrintLineNumber;
  }
}

void TraceReportAssembler::AssembleTraceReportLine(int64_t& PrintLineNumber, int64_t RecordNumber,
                                                   std::string InRecord, std::string& PrintLine) {
  // The values passed to the procedure never reach the report.
  const size_t passed = FindNoCase(InRecord, ",QRX");
  if (passed != std::string::npos) InRecord.erase(passed);
  // rest is a view into InRecord, which must not change from here on.
  std::string_view rest = InRecord;
  if (PrintLineNumber == 0) {
    // The run's start time: the heading shows the time of printing instead.
    if (StartsWith(rest, "/*")) rest.remove_prefix(2);
    const size_t comma = rest.find(',');
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    Heading(PrintLineNumber);
  }

  std::string line;
  std::string name, value;
  while (NextPiece(rest, name)) {
    if (!NextPiece(rest, value)) value.clear();
    // This pair closes the column values; the resource readings and the procedure text follow it.
    if (name == "\\" && value == "\\") break;
    const size_t paren = name.find('(');
    // Only the part before "(" is compared, and as a prefix: "Text(3)" fits a table name beginning
    // with "Text". The first fitting entry whose caption the grid shows is used.
    const size_t k = paren == std::string::npos ? name.size() : paren;
    for (const ColumnDefinition& entry : request_.columns) {
      if (entry.ColumnNames.compare(0, k, name, 0, k) != 0 || entry.ColumnNames.size() < k)
        continue;
      if (GridColumnOf(request_.gridCaptions, entry.ColumnHeadings) < 0) continue;
      const std::string shown =
          entry.ColumnFormats.empty() ? value : FormatText(value, entry.ColumnFormats);
      line += FitTraceColumn(shown, entry.ColumnWidths, entry.ColumnAlignments);
      break;
    }
  }
  line += ' ';

  std::string gdi, user, heap, disk, forms;
  // The five readings are taken off even when they are not printed, because rest must end up at
  // the procedure text.
  NextPiece(rest, gdi);
  NextPiece(rest, user);
  NextPiece(rest, heap);
  NextPiece(rest, disk);
  NextPiece(rest, forms);
  if (request_.includeResources) {
    line += Format(Val(gdi), "#0") + "% ";
    line += Format(Val(user), "#0") + "% ";
    line += RightAligned(Format(std::floor(Val(heap) / 1024), "###,##0"), 6);
    line += "  ";
    // The first character stands alone and the remainder is a number: "C2048" prints "C" and then
    // "2,048" right-aligned in 12.
    line += disk.empty() ? std::string(" ") : disk.substr(0, 1);
    line += RightAligned(
        Format(Val(disk.empty() ? std::string_view() : std::string_view(disk).substr(1)),
               "###,###,##0"),
        12);
    line += RightAligned(Format(Val(forms), "#0"), 3);
    line += ' ';
  }
  procedureColumn_ = line.size();
  line += RTrim(rest);
  PrintLine = line;

  ++PrintLineNumber;
  if (gauges_ && request_.rowCount > 0) {
    const long percent = std::lround(static_cast<double>(RecordNumber) * 100.0 /
                                     static_cast<double>(request_.rowCount));
    // Passes on changed percentages only: with 1000 rows, records 5 to 14 all round to 1, and just
    // the first of them moves the gauges.
    if (percent != lastPercent_ && percent >= 0 && percent <= 100) {
      lastPercent_ = static_cast<int>(percent);
      for (int g = 0; g < 3; ++g) gauges_->Gauge(g, lastPercent_);
    }
  }
}

void PrintTraceReport(const TraceReportRequest& request, ReportOutput& output,
                      ReportGauges* gauges) {
  if (!FileExists(request.traceFile)) throw VBError(vberr::kFileNotFound);
  TraceReportAssembler assembler(request, output, gauges);
  int64_t printLineNumber = 0;
  std::string line;
  ForEachRecord(request.traceFile, TraceRecordLength, [&](long long n, std::string_view bytes) {
    if (n > request.rowCount) return;
    if (gauges && gauges->StopRequested()) throw ReportStopped{};
    assembler.AssembleTraceReportLine(printLineNumber, n, std::string(bytes), line);
    assembler.Emit(line, assembler.ProcedureColumn());
  });
  if (gauges) gauges->ClearGauges();
  output.Finish();
}

}  // namespace lumetra
