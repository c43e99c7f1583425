// The grid row, caption suffix and status readings one trace record gives.
#include <gtest/gtest.h>

#include "model/trace_record.h"
#include "model/trace_rows.h"

namespace lumetra {
namespace {

TraceRecordData DefaultRecord() {
  TraceRecordData data;
  data.fields = {{"LineNumber", "12"},
                 {"PreviousLine(I)", "7"},
                 {"ElapsedTime", "35"},
                 {"CumlativeTime", "120"},
                 {"Percent", "4.6"},
                 {"TotalTime", "900"},
                 {"EntryCount(I)", "3"},
                 {"ExitCount(I)", "2"},
                 {"ProcedureName", "Form_Load(FORM1.FRM)"}};
  data.gdi = 49;
  data.user = 72;
  data.heap = 2048 * 1024 + 1000;
  data.drive = 'C';
  data.diskFree = 1234567890;
  data.forms = 3;
  data.procedurePart = "Form_Load(FORM1.FRM)\"Index=2";
  return data;
}

TEST(TraceRows, DefaultColumnsFromAFullRecord) {
  const TraceRow row = BuildTraceRow(BuildTraceRecord(DefaultRecord()), DefaultColumnTable());
  // Shown: Line, Prev, Time, Enter, Exit, Procedure Name; hidden pairs are skipped.
  const std::vector<std::string> expected = {"12", "7", "35",
                                             "3",  "2", ".Form_Load(FORM1.FRM)\"Index=2"};
  EXPECT_EQ(row.cells, expected);
  EXPECT_FALSE(row.hasHeader);
  EXPECT_TRUE(row.dateSuffix.empty());
  ASSERT_TRUE(row.status.present);
  EXPECT_EQ(row.status.gdiPercent, 49);
  EXPECT_EQ(row.status.gdiColour, kLevelYellow);
  EXPECT_EQ(row.status.userPercent, 72);
  EXPECT_EQ(row.status.userColour, kLevelGreen);
  EXPECT_EQ(row.status.memory, "Mem: 2,048");
  EXPECT_EQ(row.status.disk, "C 1,234,567,890 ");
  EXPECT_EQ(row.status.forms, "Forms: 3");
}

TEST(TraceRows, HeaderRecordGivesTheCaptionSuffix) {
  TraceRecordData data = DefaultRecord();
  data.startDateTime = "12/22/2026 9:05:00 AM";
  const TraceRow row = BuildTraceRow(BuildTraceRecord(data), DefaultColumnTable());
  EXPECT_TRUE(row.hasHeader);
  EXPECT_EQ(row.dateSuffix, " - December 22, 2026 9:05 AM");
  EXPECT_EQ(row.cells[0], "12");  // the header is not taken for a field

  EXPECT_EQ(TraceDateSuffix("1/2/2027 11:59:59 PM"), " - January 2, 2027 11:59 PM");
  EXPECT_EQ(TraceDateSuffix("not a date"), "");
}

TEST(TraceRows, FormatsAndMatchingByKey) {
  ColumnTable table = DefaultColumnTable();
  table[4].ColumnStatus = 1;  // "%" with format "#0"
  table[0].ColumnFormats = "0000";
  TraceRecordData data = DefaultRecord();
  // Upper-case field names still match; "Line" alone is another variable, not
  // the LineNumber column.
  data.fields = {{"LINENUMBER", "12"},
                 {"Percent", "4.6"},
                 {"Line", "99"},
                 {"entrycount(J)", "8"},
                 {"Unknown", "x"}};
  const TraceRow row = BuildTraceRow(BuildTraceRecord(data), table);
  ASSERT_EQ(row.cells.size(), 7u);
  EXPECT_EQ(row.cells[0], "0012");
  EXPECT_EQ(row.cells[1], "");   // Prev: not in the record
  EXPECT_EQ(row.cells[3], "5");  // "%" rounded by "#0"
  EXPECT_EQ(row.cells[4], "8");  // Enter, matched by "EntryCount("
}

TEST(TraceRows, ColumnsSharingAHeadingOrAKeyEachGetTheirOwnValue) {
  ColumnTable table = DefaultColumnTable();
  // Two watch variables on the same array, and two columns headed alike.
  table.insert(table.end() - 1, {"Totals()", "Tot", 5, "", 2, "1", 1});
  table.insert(table.end() - 1, {"Totals()", "Tot", 5, "", 2, "3", 1});
  table.insert(table.end() - 1, {"Counter()", "C", 5, "", 2, "I", 1});
  table.insert(table.end() - 1, {"Counter()", "C", 5, "", 2, "I", 1});
  TraceRecordData data = DefaultRecord();
  data.fields = {{"LineNumber", "1"},      {"Totals(3)", "30"},
                 {"Totals(1)", "10"},      {"Counter(I)", "first"},
                 {"Counter(I)", "second"}, {"ProcedureName", "Main(MOD.BAS)"}};
  const TraceRow row = BuildTraceRow(BuildTraceRecord(data), table);
  ASSERT_EQ(row.cells.size(), 10u);
  EXPECT_EQ(row.cells[5], "10");  // Totals(1) by its full expression
  EXPECT_EQ(row.cells[6], "30");  // Totals(3)
  EXPECT_EQ(row.cells[7], "first");
  EXPECT_EQ(row.cells[8], "second");
}

TEST(TraceRows, ShortAndDamagedRecords) {
  const ColumnTable table = DefaultColumnTable();
  const std::string full = BuildTraceRecord(DefaultRecord());
  // Empty, blank, cut inside the pairs, cut inside the resources.
  for (const std::string& record : {std::string(), std::string(600, ' ')}) {
    const TraceRow row = BuildTraceRow(record, table);
    EXPECT_EQ(row.cells, std::vector<std::string>(6)) << "[" << record.size() << "]";
    EXPECT_FALSE(row.status.present);
  }
  const TraceRow cutInPairs = BuildTraceRow(full.substr(0, 30), table);
  EXPECT_EQ(cutInPairs.cells[0], "12");
  EXPECT_FALSE(cutInPairs.status.present);

  // Every length of the record decodes without fault (the file may end anywhere).
  for (size_t n = 0; n <= full.size(); ++n) {
    const TraceRow row = BuildTraceRow(std::string_view(full).substr(0, n), table);
    ASSERT_EQ(row.cells.size(), 6u) << n;
  }
}

TEST(TraceRows, RecordWithoutTerminatorHasNoReadings) {
  // The pairs run to the end of the record: no "\,\," and so no resource part.
  std::string record = "LineNumber,5,ElapsedTime,9,ProcedureName,Sub1(A.BAS),";
  record.resize(600, ' ');
  const TraceRow row = BuildTraceRow(record, DefaultColumnTable());
  EXPECT_EQ(row.cells[0], "5");
  EXPECT_EQ(row.cells[2], "9");
  EXPECT_EQ(row.cells[5], "Sub1(A.BAS)");
  EXPECT_FALSE(row.status.present);
}

TEST(TraceRows, LevelColoursAndIconRules) {
  struct Case {
    int percent, status, icon;
  } cases[] = {{0, kLevelRed, kLevelRed},        {19, kLevelRed, kLevelRed},
               {20, kLevelRed, kLevelYellow},    {21, kLevelYellow, kLevelYellow},
               {49, kLevelYellow, kLevelYellow}, {50, kLevelGreen, kLevelGreen},
               {100, kLevelGreen, kLevelGreen}};
  for (const Case& c : cases) {
    EXPECT_EQ(ResourceLevelColour(c.percent), c.status) << c.percent;
    EXPECT_EQ(IconLevelColour(c.percent), c.icon) << c.percent;
  }
  EXPECT_EQ(IconMemoryFigure(100000), 100000);
  EXPECT_EQ(IconMemoryFigure(100001), 97);
  const IconBands bands = IconBandsFor(32);
  EXPECT_EQ(bands.separator, 2);
  EXPECT_EQ(bands.band, 8);
}

}  // namespace
}  // namespace lumetra
