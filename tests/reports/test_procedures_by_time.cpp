// Procedures by time: reading the trace into one line per procedure, the three
// sort orders and the printed list.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

#include "model/trace_record.h"
#include "platform/text_device.h"
#include "platform/vb_value.h"
#include "reports/procedures_by_time.h"
#include "tests/support/test_support.h"
#include "tests/support/trace_writer.h"

namespace lumetra {
namespace {

using test::RecordingHost;
using test::TempDir;

// A record of the default columns naming one procedure.
std::string Record(const std::string& procedure, const std::string& elapsed,
                   const std::string& entries, bool header = false) {
  TraceRecordData data;
  if (header) data.startDateTime = "12/22/2026 9:05:00 AM";
  data.fields = {
      {"LineNumber", "1"},        {"PreviousLine(I)", "0"}, {"ElapsedTime", elapsed},
      {"CumlativeTime", "0"},     {"Percent", "0"},         {"TotalTime", "0"},
      {"EntryCount(I)", entries}, {"ExitCount(I)", "0"},    {"ProcedureName", procedure}};
  data.procedurePart = procedure;
  return BuildTraceRecord(data);
}

// A record of other text, blank-filled to the record length.
std::string Blank(std::string text) {
  text.resize(TraceRecordLength, ' ');
  return text;
}

std::string Padded(std::string name) {
  name.resize(kProcedureNameWidth, ' ');
  return name;
}

std::vector<TimeRecord> Picture(const std::vector<std::string>& records, bool wholeNames = false) {
  TempDir dir;
  test::WriteTraceFile(dir / "LUMTR96.DAT", records);
  RecordingHost host;
  TimeRecordList list(wholeNames);
  ReadProcedureTimes(dir / "LUMTR96.DAT", -1, host, list);
  return list.Take();
}

TimeRecord Make(const std::string& name, long long time, long long calls) {
  return {Padded(name), time, calls};
}

std::vector<std::string> Names(const std::vector<TimeRecord>& records) {
  std::vector<std::string> names;
  for (const TimeRecord& r : records) names.push_back(std::string(RTrimView(r.ProcedureName)));
  return names;
}

}  // namespace

TEST(ProceduresByTime, RecordsGiveNameTimeAndCount) {
  struct Case {
    const char* label;
    std::string record;
    bool named;
    std::string name;
    long long elapsed, count;
    bool hasCount;
  } cases[] = {
      {"plain", Record("Form_Load(FORM1.FRM)", "61", "3"), true, "Form_Load(FORM1.FRM)", 61, 3,
       true},
      {"header record", Record("Main(UTIL.BAS)", "0", "1", true), true, "Main(UTIL.BAS)", 0, 1,
       true},
      {"half rounds to even", Record("A()", "62.5", "2.5"), true, "A()", 62, 2, true},
      {"counts past 16 bits", Record("A()", "7", "40000"), true, "A()", 7, 40000, true},
      {"times past 32 bits", Record("A()", "3000000000", "1"), true, "A()", 3000000000LL, 1, true},
      {"blanks and a fraction", "ProcedureName,A(),ElapsedTime, 1 2.6,", true, "A()", 13, 0, false},
      {"name up to the first )", "ProcedureName,Pick(Start)x),ElapsedTime,5,", true, "Pick(Start)",
       5, 0, false},
      {"no elapsed time", "ProcedureName,A(),EntryCount(I),4,", true, "A()", 0, 4, true},
      {"no procedure field", "LineNumber,1,ElapsedTime,5,\\,\\,", false, "", 0, 0, false},
      {"no comma after the field", "LineNumber,1,ProcedureName", false, "", 0, 0, false},
      {"no closing parenthesis", "ProcedureName,Broken,ElapsedTime,5,", false, "", 0, 0, false},
      {"name cut to 58", "ProcedureName," + std::string(70, 'x') + "(),", true,
       std::string(58, 'x'), 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TimeSample sample;
    ASSERT_EQ(ReadTimeSample(c.record, sample), c.named);
    if (!c.named) continue;
    EXPECT_EQ(sample.name, c.name);
    EXPECT_EQ(sample.elapsed, c.elapsed);
    EXPECT_EQ(sample.hasCount, c.hasCount);
    if (c.hasCount) {
      EXPECT_EQ(sample.entryCount, c.count);
    }
  }
}

TEST(ProceduresByTime, SumsTimesKeepsLastCountInOrderOfFirstAppearance) {
  const std::string longA = std::string(58, 'L') + "A()";
  const std::string longB = std::string(58, 'L') + "B()";
  const std::vector<TimeRecord> list = Picture({
      Record("Form_Load(MAIN.FRM)", "0", "1", /*header=*/true),
      Record("Pick(UTIL.BAS)", "0", "1"),
      Record("Pick(UTIL.BAS)", "61", "1"),
      Record("pick(UTIL.BAS)", "5", "1"),  // another case: another procedure
      Record("Pick(UTIL.BAS)", "14", "2"),
      Record(longA, "3", "1"),
      Record(longB, "4", "7"),  // the same first 58 characters: merged
      Blank("garbage without a procedure"),
      Record("Form_Load(MAIN.FRM)", "100", "1"),
  });
  ASSERT_EQ(list.size(), 4u);
  EXPECT_EQ(Names(list), (std::vector<std::string>{"Form_Load(MAIN.FRM)", "Pick(UTIL.BAS)",
                                                   "pick(UTIL.BAS)", std::string(58, 'L')}));
  EXPECT_EQ(list[0].ProcedureName.size(), kProcedureNameWidth);
  EXPECT_EQ(list[0].TimeUsed, 100);
  EXPECT_EQ(list[1].TimeUsed, 75);
  EXPECT_EQ(list[1].TimesCalled, 2);
  EXPECT_EQ(list[2].TimeUsed, 5);
  EXPECT_EQ(list[3].TimeUsed, 7);
  EXPECT_EQ(list[3].TimesCalled, 7);

  // Whole names: the two long names stay apart and whole, without padding.
  const std::vector<TimeRecord> whole =
      Picture({Record(longA, "3", "1"), Record(longB, "4", "7"), Record(longA, "2", "2")},
              /*wholeNames=*/true);
  ASSERT_EQ(whole.size(), 2u);
  EXPECT_EQ(whole[0].ProcedureName, longA);
  EXPECT_EQ(whole[0].TimeUsed, 5);
  EXPECT_EQ(whole[1].ProcedureName, longB);
  EXPECT_EQ(whole[1].TimesCalled, 7);
}

// The list built through the hash equals the one the linear search from element 0
// upward builds, over a seeded trace full of near-equal names.
TEST(ProceduresByTime, HashIndexGivesTheLinearSearchResult) {
  const uint32_t seed = 20261222;
  uint32_t state = seed;
  auto next = [&state](uint32_t n) {
    state = state * 1664525u + 1013904223u;
    return (state >> 8) % n;
  };
  const std::string stem = std::string(50, 'p');
  std::vector<std::string> pool = {
      "Main(UTIL.BAS)",
      "MAIN(UTIL.BAS)",
      "Main(util.bas)",
      stem + "1234567()",
      stem + "1234567(X)",  // equal to the one before in its first 58 characters
      stem + "123456 ()",
      stem + "123456 (Y)",
      "A()",
      "A ()",
      "Form_Load(MAIN.FRM)"};
  // And enough other names for the index to grow a few times.
  for (int i = 0; i < 300; ++i) pool.push_back("P" + std::to_string(i) + "(M.BAS)");
  std::vector<std::string> records;
  for (int i = 0; i < 6000; ++i) {
    if (next(50) == 0) {
      records.push_back(Blank("LineNumber,1,\\,\\,"));
      continue;
    }
    records.push_back(Record(pool[next(static_cast<uint32_t>(pool.size()))],
                             std::to_string(next(1000)), std::to_string(next(40000)), i == 0));
  }

  // Records whose fields stand in other orders, inside other names, or across the
  // places where a quick scan of the record might look in steps.
  const std::vector<std::string> odd = {
      "EntryCount(I),5,ProcedureName,Q(),ElapsedTime,7,",
      "MyElapsedTime,99,ElapsedTime,5,XEntryCount(I),8,ProcedureName,R(),",
      std::string(15, 'P') + "ProcedureName,S(),ElapsedTime,1,",
      std::string(29, 'E') + "ElapsedTime,4,ProcedureName," + std::string(70, 'T') + "(),",
      "/*12/22/2026 ProcedureName,T(),ElapsedTime,2,EntryCount(I),3,ProcedureName,U(),",
      "ProcedureName,V(),ElapsedTime,2.5,EntryCount(I), 4 ,",
  };
  for (int i = 0; i < 200; ++i)
    records.push_back(Blank(odd[next(static_cast<uint32_t>(odd.size()))]));

  // The reference: each field looked for from the start of the record, the numbers
  // read by Val, and a search of the list from its first element.
  auto numberAfter = [](const std::string& record, const std::string& field, long long& value) {
    const size_t at = record.find(field);
    if (at == std::string::npos) return false;
    const size_t comma = record.find(',', at + field.size());
    if (comma == std::string::npos) return false;
    const std::string text = record.substr(comma + 1, record.find(',', comma + 1) - comma - 1);
    value = static_cast<long long>(std::nearbyint(Val(text)));
    return true;
  };
  std::vector<TimeRecord> linear;
  for (std::string record : records) {
    if (record.rfind("/*", 0) == 0) {
      record.erase(0, 2);
      if (record.find(',') != std::string::npos) record.erase(0, record.find(',') + 1);
    }
    const size_t at = record.find("ProcedureName");
    if (at == std::string::npos) continue;
    const size_t comma = record.find(',', at + 13);
    if (comma == std::string::npos) continue;
    const size_t close = record.find(')', comma + 1);
    if (close == std::string::npos) continue;
    const std::string name = Padded(record.substr(comma + 1, close - comma).substr(0, 58));
    long long elapsed = 0, count = 0;
    numberAfter(record, "ElapsedTime", elapsed);
    const bool hasCount = numberAfter(record, "EntryCount(I)", count);
    size_t e = 0;
    while (e < linear.size() && linear[e].ProcedureName != name) ++e;
    if (e == linear.size()) {
      linear.push_back({name, elapsed, hasCount ? count : 0});
    } else {
      linear[e].TimeUsed += elapsed;
      if (hasCount) linear[e].TimesCalled = count;
    }
  }

  const std::vector<TimeRecord> hashed = Picture(records);
  ASSERT_EQ(hashed.size(), linear.size()) << "seed " << seed;
  for (size_t i = 0; i < linear.size(); ++i) {
    EXPECT_EQ(hashed[i].ProcedureName, linear[i].ProcedureName) << "seed " << seed << " at " << i;
    EXPECT_EQ(hashed[i].TimeUsed, linear[i].TimeUsed) << "seed " << seed << " at " << i;
    EXPECT_EQ(hashed[i].TimesCalled, linear[i].TimesCalled) << "seed " << seed << " at " << i;
  }
}

TEST(ProceduresByTime, ReadsAsManyRecordsAsAskedAndNothingWithoutATrace) {
  TempDir dir;
  RecordingHost host;
  TimeRecordList none;
  ReadProcedureTimes(dir / "LUMTR96.DAT", -1, host, none);
  EXPECT_TRUE(none.Records().empty());

  // Two whole records and a cut third one: the cut one is not a record yet.
  test::WriteTraceFile(dir / "LUMTR96.DAT", {Record("A()", "1", "1"), Record("B()", "2", "1")});
  test::WriteBytes(dir / "LUMTR96.DAT",
                   test::ReadBytes(dir / "LUMTR96.DAT") + Record("C()", "3", "1").substr(0, 300));
  TimeRecordList first;
  ReadProcedureTimes(dir / "LUMTR96.DAT", 1, host, first);
  EXPECT_EQ(first.Records().size(), 1u);
  TimeRecordList all;
  host.progress.clear();
  ReadProcedureTimes(dir / "LUMTR96.DAT", -1, host, all);
  EXPECT_EQ(Names(all.Records()), (std::vector<std::string>{"A()", "B()"}));
  EXPECT_EQ(host.progress, (std::vector<int>{50, 100}));

  // A trace read in several runs, ending exactly at a run's end and just past it:
  // every record counted once.
  for (long long count : {8192LL, 8193LL}) {
    std::string bytes;
    const std::string one = Record("A()", "3", "1");
    for (long long i = 0; i < count; ++i) bytes += one;
    test::WriteBytes(dir / "LUMTR96.DAT", bytes);
    TimeRecordList blocks;
    ReadProcedureTimes(dir / "LUMTR96.DAT", -1, host, blocks);
    ASSERT_EQ(blocks.Records().size(), 1u);
    EXPECT_EQ(blocks.Records()[0].TimeUsed, 3 * count);
  }

  // Times of 9e18 ms add up to the largest total, not a wrapped negative one.
  test::WriteTraceFile(dir / "LUMTR96.DAT", {Record("A()", "9000000000000000000", "1"),
                                             Record("A()", "9000000000000000000", "2")});
  TimeRecordList huge;
  ReadProcedureTimes(dir / "LUMTR96.DAT", -1, host, huge);
  ASSERT_EQ(huge.Records().size(), 1u);
  EXPECT_EQ(huge.Records()[0].TimeUsed, std::numeric_limits<long long>::max());
}

TEST(ProceduresByTime, RunsReadSideBySideGiveWhatTheRecordsOneByOneGive) {
  // Runs of records are condensed on several threads and joined in file order.
  // Negative and huge times saturate on the way, which a run's sum would not
  // show: the middle run carries them, the runs around it plain ones.
  const struct {
    const char* label;
    std::vector<std::string> middle;
  } cases[] = {
      {"plain", {"3", "1"}},
      {"a negative time", {"5", "-3", "2"}},
      {"huge times", {"9000000000000000000", "7", "4611686018427387904"}},
      {"down from the top", {"9000000000000000000", "9000000000000000000", "-9000000000000000000"}},
      {"up from the bottom", {"-9000000000000000000", "-9000000000000000000", "5"}},
  };
  constexpr int kRun = 4096;  // records per run of the reader
  for (const auto& c : cases) {
    std::vector<std::string> records;
    for (int i = 0; i < 2 * kRun + 10; ++i) {
      const bool middle = i >= kRun && i < 2 * kRun;
      const std::string name = i % 3 == 0   ? "A()"
                               : i % 3 == 1 ? "B()"
                                            : "C" + std::to_string(i % 50) + "()";
      const std::string time =
          i % 3 == 0 && middle ? c.middle[static_cast<size_t>(i / 3) % c.middle.size()] : "2";
      records.push_back(Record(name, time, std::to_string(i % 7), i == 0));
    }
    TimeRecordList byRecord;
    TimeSample sample;
    for (const std::string& record : records)
      if (ReadTimeSample(record, sample)) byRecord.Add(sample);

    TempDir dir;
    test::WriteTraceFile(dir / "LUMTR96.DAT", records);
    RecordingHost host;
    TimeRecordList read;
    ReadProcedureTimes(dir / "LUMTR96.DAT", -1, host, read);
    const std::vector<TimeRecord>& want = byRecord.Records();
    const std::vector<TimeRecord>& got = read.Records();
    ASSERT_EQ(got.size(), want.size()) << c.label;
    for (size_t i = 0; i < want.size(); ++i) {
      EXPECT_EQ(got[i].ProcedureName, want[i].ProcedureName) << c.label << " at " << i;
      EXPECT_EQ(got[i].TimeUsed, want[i].TimeUsed) << c.label << " " << want[i].ProcedureName;
      EXPECT_EQ(got[i].TimesCalled, want[i].TimesCalled) << c.label << " " << want[i].ProcedureName;
    }
    // Every percentage once, in order, as the records reach it.
    std::vector<int> percents;
    for (int p = 0; p <= 100; ++p) percents.push_back(p);
    EXPECT_EQ(host.progress, percents) << c.label;
  }
}

TEST(ProceduresByTime, SortsByNameTimeAndCallsAsNumbers) {
  const std::vector<TimeRecord> list = {Make("beta()", 99999000, 9),
                                        Make("Alpha()", 100000000, 40000),
                                        Make("gamma()", 5, 32767), Make("ALPHA2()", 120, 100000)};
  std::vector<TimeRecord> byName = list, byTime = list, byCalls = list;
  SortTimeRecords(byName, 0);
  SortTimeRecords(byTime, 1);
  SortTimeRecords(byCalls, 2);
  EXPECT_EQ(Names(byName), (std::vector<std::string>{"Alpha()", "ALPHA2()", "beta()", "gamma()"}));
  // 100000 seconds is more than 99999 seconds, though "100000.000" < "99999.000".
  EXPECT_EQ(Names(byTime), (std::vector<std::string>{"Alpha()", "beta()", "ALPHA2()", "gamma()"}));
  EXPECT_EQ(Names(byCalls), (std::vector<std::string>{"ALPHA2()", "Alpha()", "gamma()", "beta()"}));
}

TEST(ProceduresByTime, EqualKeysEndInTheExchangeProceduresOrder) {
  // Equal keys are exchanged: with one gap of 1 three equal times come out reversed.
  std::vector<TimeRecord> three = {Make("A()", 5, 1), Make("B()", 5, 1), Make("C()", 5, 1)};
  SortTimeRecords(three, 1);
  EXPECT_EQ(Names(three), (std::vector<std::string>{"C()", "B()", "A()"}));
  // Five: gaps 2 and 1. Worked by hand from the procedure:
  // gap 2: A,B,C,D,E (D=9) -> i1 A/C swap -> C,B,A,D,E; i2 B/D swap -> C,D,A,B,E;
  //        i3 A/E swap -> C,D,E,B,A, j1 C/E swap -> E,D,C,B,A;
  // gap 1: i1 E/D (D=9 >= 5) swap -> D,E,C,B,A; i2 E/C swap -> D,C,E,B,A, j1 D/C no;
  //        i3 E/B swap -> D,C,B,E,A, j2 C/B swap -> D,B,C,E,A, j1 D/B no;
  //        i4 E/A swap -> D,B,C,A,E, j3 C/A swap -> D,B,A,C,E, j2 B/A swap -> D,A,B,C,E.
  std::vector<TimeRecord> five = {Make("A()", 5, 1), Make("B()", 5, 1), Make("C()", 5, 1),
                                  Make("D()", 9, 1), Make("E()", 5, 1)};
  SortTimeRecords(five, 1);
  EXPECT_EQ(Names(five), (std::vector<std::string>{"D()", "A()", "B()", "C()", "E()"}));
}

namespace {

// The exchanges themselves: positions from 1, the gap halved from n, each pass an
// insertion that exchanges equal keys too. The reference the sort must match.
void ExchangeSort(std::vector<TimeRecord>& records, int key) {
  auto outOfOrder = [key](const TimeRecord& first, const TimeRecord& second) {
    if (key == 0) {
      std::string a = first.ProcedureName, b = second.ProcedureName;
      for (char& c : a) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      for (char& c : b) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      return a >= b;
    }
    return key == 1 ? second.TimeUsed >= first.TimeUsed : second.TimesCalled >= first.TimesCalled;
  };
  const long long n = static_cast<long long>(records.size());
  for (long long gap = n / 2; gap > 0; gap /= 2)
    for (long long i = 1; i <= n - gap; ++i)
      for (long long j = i; j >= 1 && outOfOrder(records[j - 1], records[j + gap - 1]); j -= gap)
        std::swap(records[j - 1], records[j + gap - 1]);
}

}  // namespace

TEST(ProceduresByTime, SortMatchesTheExchangesOnManyEqualKeys) {
  // Random lists of every small size and a few larger ones, keys drawn from few
  // values (names that differ only in case count as equal); each record is told
  // apart by its other fields. The same order, element for element, on each key.
  std::mt19937 random(20);
  std::vector<size_t> sizes;
  for (size_t n = 0; n <= 40; ++n) sizes.push_back(n);
  for (size_t n : {63, 64, 65, 127, 500, 1001}) sizes.push_back(n);
  const std::vector<std::string> names = {"a()", "A()", "b()", "B()", "c()", "Ab()", "aB()"};
  for (const size_t n : sizes)
    for (const long long distinct : {1, 3, 50})
      for (const int key : {0, 1, 2}) {
        std::vector<TimeRecord> list;
        for (size_t i = 0; i < n; ++i) {
          const long long few = static_cast<long long>(random()) % distinct;
          const long long unique = static_cast<long long>(i);
          if (key == 0)
            list.push_back(Make(names[static_cast<size_t>(few) % names.size()], unique, unique));
          else
            list.push_back(Make("P" + std::to_string(i) + "()", key == 1 ? few : unique,
                                key == 2 ? few : unique));
        }
        std::vector<TimeRecord> expected = list, sorted = list;
        ExchangeSort(expected, key);
        SortTimeRecords(sorted, key);
        ASSERT_EQ(sorted.size(), expected.size());
        for (size_t i = 0; i < n; ++i) {
          ASSERT_EQ(sorted[i].ProcedureName, expected[i].ProcedureName)
              << "n " << n << " key " << key << " distinct " << distinct << " at " << i;
          ASSERT_EQ(sorted[i].TimeUsed, expected[i].TimeUsed) << "n " << n << " key " << key;
          ASSERT_EQ(sorted[i].TimesCalled, expected[i].TimesCalled) << "n " << n << " key " << key;
        }
      }
}

namespace {

TimesReportHeading Heading(const std::string& project = "/home/vb/ORDERS.MAK") {
  TimesReportHeading heading;
  heading.projectFile = project;
  heading.when = {2026, 12, 22, 9, 5, 0};
  return heading;
}

}  // namespace

TEST(ProceduresByTime, PageHeadingAndDetailLayout) {
  const std::vector<std::string> heading = TimesPageHeading(3, Heading());
  ASSERT_EQ(heading.size(), 6u);
  for (const std::string& line : heading) EXPECT_EQ(line.size(), 80u) << line;
  EXPECT_EQ(heading[0], std::string(80, '='));
  EXPECT_EQ(heading[1], "9:05 AM" + std::string(14, ' ') + "Lumetra 96 Procedures By Time Report" +
                            std::string(16, ' ') + "Page 3 ");
  // 19 characters: 40 - 9.5 rounds to the even column 30.
  EXPECT_EQ(heading[2], std::string(29, ' ') + "/home/vb/ORDERS.MAK" + std::string(32, ' '));
  // "Tuesday, December 22, 2026": 26 characters from column 27.
  EXPECT_EQ(heading[3], std::string(26, ' ') + "Tuesday, December 22, 2026" + std::string(28, ' '));
  EXPECT_EQ(heading[4], std::string(80, '='));
  EXPECT_EQ(heading[5],
            "PROCEDURE NAME" + std::string(47, ' ') + "TIME USED" + std::string(4, ' ') + "CALLED");

  const std::string name58 = std::string(57, 'N') + ")";
  EXPECT_EQ(TimesDetailLine(Make(name58, 1234567, 40000)), name58 + "   1,234.567    40,000");
  EXPECT_EQ(TimesDetailLine(Make("A()", 0, 0)), Padded("A()") + "  " + "      .000" + "         0");

  // A path wider than the page starts at the first column and is cut at the 80th.
  const std::string longPath = "/" + std::string(99, 'd') + "/P.MAK";
  const std::string projectLine = TimesPageHeading(1, Heading(longPath))[2];
  EXPECT_EQ(projectLine, longPath.substr(0, 80));
}

TEST(ProceduresByTime, FiftyTwoProceduresFillAPage) {
  for (int count : {52, 53}) {
    SCOPED_TRACE(count);
    std::vector<TimeRecord> list;
    for (int i = 0; i < count; ++i) list.push_back(Make("P" + std::to_string(i) + "()", i, 1));
    RecordingTextDevice device;
    RecordingHost host;
    PrintTheList(list, device, Heading(), host);
    EXPECT_TRUE(device.Ended());
    const auto& lines = device.Lines();
    ASSERT_EQ(lines.size(), static_cast<size_t>(6 + count + (count > 52 ? 6 : 0)));
    EXPECT_EQ(lines[6].Text().substr(0, 3), "P0(");
    EXPECT_EQ(lines[57].page, 1);
    EXPECT_EQ(lines[57].Text().substr(0, 4), "P51(");
    if (count == 53) {
      EXPECT_EQ(lines[58].page, 2);
      EXPECT_EQ(lines[58].Text(), std::string(80, '='));
      EXPECT_NE(lines[59].Text().find("Page 2"), std::string::npos);
      EXPECT_EQ(lines[64].Text().substr(0, 4), "P52(");
    }
    EXPECT_EQ(host.progress.front(), 0);
    EXPECT_EQ(host.progress.back(), static_cast<int>((count - 1) * 100.0 / count + 0.5));
  }
}

}  // namespace lumetra
