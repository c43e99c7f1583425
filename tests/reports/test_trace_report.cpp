// The trace report: its heading block, the shown columns fitted by alignment, the
// resource columns, and what never reaches it (hidden columns, passed variables).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/trace_record.h"
#include "platform/text_device.h"
#include "reports/report_gauges.h"
#include "reports/report_output.h"
#include "reports/trace_report.h"
#include "tests/support/test_support.h"
#include "tests/support/trace_writer.h"

namespace lumetra {
namespace {

using test::TempDir;

// Builds small trace files from made-up records, runs PrintTraceReport on them and compares the
// result with exact text. Record makes one record, test::WriteTraceFile stores a list of them, and
// Request fills in the settings with a fixed clock so that the heading is predictable. The report
// then goes to one of three outputs: a list of lines in memory, a text file on disk, or a
// recording text device behind the printer output. Progress calls are logged beside it, and one
// test uses them to stop the report halfway.
class Lines : public ReportOutput {
 public:
  void Line(std::string_view text) override { lines.emplace_back(text); }
  // A page break takes a place in the list as a line of its own, so an unexpected one changes the
  // line count the tests assert.
  void PageBreak() override { lines.emplace_back("\f"); }
  void Finish() override { finished = true; }
  std::vector<std::string> lines;
  bool finished = false;
};

struct Gauges : ReportGauges {
  // Gauge number and percentage share one int: gauge 2 at 50 percent is stored as 2050.
  // Percentages up to 100 stay clear of the thousands, so each value can be read back and the call
  // order is kept.
  void Gauge(int gauge, int percent) override { shown.push_back(gauge * 1000 + percent); }
  std::vector<int> shown;
};

std::string Record(bool header, const std::string& procedure, long long line = 1) {
  TraceRecordData data;
  if (header) data.startDateTime = "12/22/2026 9:05:00 AM";
  data.fields = {
      {"LineNumber", std::to_string(line)}, {"PreviousLine(I)", "0"}, {"ElapsedTime", "15"},
      {"CumlativeTime(I)", "40"},           {"EntryCount(I)", "1"},   {"ExitCount(I)", "0"}};
  data.gdi = 82;
  data.user = 79;
  data.heap = 14680064;
  data.diskFree = 183500800;
  data.forms = 1;
  data.procedurePart = procedure;
  return BuildTraceRecord(data);
}

TraceReportRequest Request(const std::filesystem::path& trace, long long rows, bool resources) {
  TraceReportRequest r;
  r.traceFile = trace;
  r.rowCount = rows;
  r.columns = DefaultColumnTable();
  // Captions are derived from the column table, so a test that changes the columns afterwards must
  // build them again.
  r.gridCaptions = GridCaptionsFor(r.columns);
  r.includeResources = resources;
  r.projectPath = "C:\\DEMO\\DEMO.MAK";
  r.now = DateTime{2026, 12, 22, 9, 5, 0};
  return r;
}

TEST(TraceReport, DiskFileWithAndWithoutResources) {
  TempDir temp;
  test::WriteTraceFile(temp / "LUMTR96.DAT",
                       {Record(true, "Form_Load(FORM1.FRM)"),
                        Record(false, "Pick(UTIL.BAS)\"Index=3,QRX\"Start=1", 2)});
  for (bool resources : {false, true}) {
    Lines out;
    Gauges gauges;
    PrintTraceReport(Request(temp / "LUMTR96.DAT", 2, resources), out, &gauges);
    ASSERT_EQ(out.lines.size(), 7u);
    // Resource columns widen the page from 80 to 132 characters, and the rules, the centring and
    // the page number all follow that width.
    const size_t w = resources ? 132 : 80;
    EXPECT_EQ(out.lines[0], std::string(w, '='));
    EXPECT_EQ(out.lines[1].size(), w);
    EXPECT_EQ(out.lines[1].substr(0, 7), "9:05 AM");
    EXPECT_EQ(out.lines[1].substr(w - 7), "Page 1 ");
    // The path has 16 characters, so it starts at (80 - 16) / 2 - 1 = 31, or at 57 on the wide
    // page.
    EXPECT_EQ(out.lines[1].find("C:\\DEMO\\DEMO.MAK"), (w - 16) / 2 - 1);
    // The date has 17 characters, which leaves an odd remainder, and the spare space goes to the
    // left: 31 - 1 + 1 = 31 for width 80, and 57 for width 132.
    EXPECT_EQ(out.lines[2].find("December 22, 2026"), (w - 17) / 2 - 1 + ((w - 17) % 2));
    EXPECT_EQ(out.lines[3], std::string(w, '='));
    EXPECT_EQ(out.lines[4], std::string("  LINE    PREV    TIMEENTER EXIT  ") +
                                (resources ? kResourceHeading : "") + "PROCEDURE NAME");
    // The cumulative time of 40 is missing because its column is hidden by default. The first four
    // characters are the line number, which is why the second row can reuse the rest from position
    // 4.
    const std::string values = "   1       0        15  1     0   ";
    const std::string res = resources ? "82% 79% 14,336  C 183,500,800  1 " : "";
    EXPECT_EQ(out.lines[5], values + res + "Form_Load(FORM1.FRM)");
    // The values passed from ",QRX" on never reach the report.
    EXPECT_EQ(out.lines[6], "   2" + values.substr(4) + res + "Pick(UTIL.BAS)\"Index=3");
    EXPECT_TRUE(out.finished);
    // All three gauges show 50 and 100, then are emptied.
    EXPECT_EQ(gauges.shown, (std::vector<int>{50, 1050, 2050, 100, 1100, 2100, 0, 1000, 2000}));
  }
}

// Stopped by its window part of the way: the text file keeps its old contents.
TEST(TraceReport, AStopLeavesTheOldDiskFileInPlace) {
  TempDir temp;
  std::vector<std::string> records;
  for (int i = 1; i <= 10; ++i) records.push_back(Record(i == 1, "Tick(UTIL.BAS)", i));
  test::WriteTraceFile(temp / "LUMTR96.DAT", records);
  test::WriteBytes(temp / "TRACE.TXT", "the last report\r\n");
  struct StopAtFive : Gauges {
    // Answers no five times and yes on the sixth call. The final count of 6 shows that the report
    // does not ask again once it has been told to stop.
    bool StopRequested() override { return ++asked > 5; }
    int asked = 0;
  } gauges;
  std::unique_ptr<ReportOutput> out = DiskFileOutput(temp / "TRACE.TXT");
  EXPECT_THROW(PrintTraceReport(Request(temp / "LUMTR96.DAT", 10, false), *out, &gauges),
               ReportStopped);
  // The output object is destroyed before the file is read, so anything its destructor did to the
  // file would show up in the comparison.
  out.reset();
  EXPECT_EQ(test::ReadBytes(temp / "TRACE.TXT"), "the last report\r\n");
  EXPECT_EQ(gauges.asked, 6);
}

TEST(TraceReport, PrinterWidthShowsThePrintersPage) {
  TempDir temp;
  // Record 1 without the "/*" prefix: its text up to the first comma is still dropped.
  std::string first = Record(false, "Main");
  test::WriteTraceFile(temp / "LUMTR96.DAT", {"12/22/2026," + first.substr(0, 589)});
  RecordingTextDevice device;
  std::unique_ptr<ReportOutput> out = PrinterOutput(device);
  TraceReportRequest request = Request(temp / "LUMTR96.DAT", 1, true);
  request.toDisk = false;
  request.printerWidth = 40;
  PrintTraceReport(request, *out, nullptr);
  ASSERT_GE(device.Lines().size(), 6u);
  for (const auto& line : device.Lines()) EXPECT_LE(line.Text().size(), 40u);
  EXPECT_EQ(device.Lines()[1].Text().substr(40 - 7), "Page 1 ");
  EXPECT_EQ(device.Lines()[4].Text().substr(0, 6), "  LINE");
  EXPECT_TRUE(device.Ended());
}

// On the printer a line longer than the page goes on in lines of its own, under
// the procedure column where that leaves room, so no procedure name is cut.
TEST(TraceReport, PrintedLinesWrapAtThePageEdgeUnderTheProcedureColumn) {
  TempDir temp;
  const std::string name = "cmdRecalculateInventoryTotals_Click(INVENTORYMAIN.FRM)";
  test::WriteTraceFile(temp / "LUMTR96.DAT", {Record(true, name), Record(false, name, 2)});
  struct Case {
    bool resources;
    int width;
    bool underProcedure;  // continuations start under the procedure, else at column 1
  };
  // 90: Letter portrait in Courier New 10. 40 is too narrow
  // for the procedure column with resources.
  const Case cases[] = {{true, 90, true}, {false, 60, true}, {true, 40, false}};
  for (const Case& c : cases) {
    TraceReportRequest request = Request(temp / "LUMTR96.DAT", 2, c.resources);
    Lines whole;
    PrintTraceReport(request, whole, nullptr);  // a file: lines as they stand
    request.toDisk = false;
    request.printerWidth = c.width;
    Lines printed;
    PrintTraceReport(request, printed, nullptr);
    const std::string record = whole.lines.back();
    ASSERT_GT(record.size(), static_cast<size_t>(c.width)) << c.width;
    const size_t indent = c.underProcedure ? record.find(name) : 0;
    // The last record's pieces, from its first line on.
    size_t at = printed.lines.size();
    while (at > 0 && printed.lines[at - 1].rfind("   2", 0) != 0) --at;
    ASSERT_GT(at, 0u);
    std::string joined = printed.lines[at - 1];
    for (size_t i = at; i < printed.lines.size(); ++i) {
      const std::string& piece = printed.lines[i];
      EXPECT_EQ(piece.substr(0, indent), std::string(indent, ' ')) << c.width;
      joined += piece.substr(indent);
    }
    for (const std::string& line : printed.lines)
      EXPECT_LE(line.size(), static_cast<size_t>(c.width)) << line;
    EXPECT_EQ(joined, record) << c.width;
    EXPECT_NE(joined.find(name), std::string::npos);
  }
}

TEST(TraceReport, OnlyShownColumnsAndFittingRules) {
  // The last argument is the alignment: 0 left, 1 centred, 2 right. Text that is too long loses
  // its end, except when right-aligned, where the last characters are kept. Centring "abc" in 6
  // leaves three spaces, one before and two after.
  EXPECT_EQ(FitTraceColumn("abcdef", 4, 0), "abcd");
  EXPECT_EQ(FitTraceColumn("abcdef", 4, 2), "cdef");
  EXPECT_EQ(FitTraceColumn("ab", 6, 1), "  ab  ");
  EXPECT_EQ(FitTraceColumn("abc", 6, 1), " abc  ");
  EXPECT_EQ(FitTraceColumn("abcdefgh", 6, 1), "abcdef");
  // A record with a field of a hidden column ("Cum") prints the shown ones only;
  // with every value column hidden the line is the procedure alone.
  TempDir temp;
  test::WriteTraceFile(temp / "LUMTR96.DAT", {Record(true, "Main")});
  TraceReportRequest request = Request(temp / "LUMTR96.DAT", 1, false);
  // Status 99 hides a column. The captions must be rebuilt after this loop, or the heading would
  // still describe the old set.
  for (ColumnDefinition& c : request.columns)
    if (c.ColumnNames != "ProcedureName") c.ColumnStatus = 99;
  request.gridCaptions = GridCaptionsFor(request.columns);
  Lines out;
  PrintTraceReport(request, out, nullptr);
  EXPECT_EQ(out.lines.back(), " Main");
  EXPECT_EQ(out.lines[4], " PROCEDURE NAME");
}

}  // namespace
}  // namespace lumetra
