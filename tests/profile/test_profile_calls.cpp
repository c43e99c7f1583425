// The call analysis: entries matched to exits, self and total time, calls left
// open, runs, and the fields a trace must hold.
#include <gtest/gtest.h>

#include <fstream>
#include <limits>
#include <map>
#include <numeric>

#include "model/trace_record.h"
#include "platform/vb_value.h"
#include "profile/call_profile.h"
#include "profile/call_record.h"
#include "profile/record_blocks.h"
#include "tests/profile/made_up_traces.h"

namespace lumetra {
namespace {

using test::MadeUpTrace;

// Copies the rows, since several tests pass a profile that is gone after the call. Tests read the
// result with at(), which throws for a label that is not there instead of giving a row of zeros.
std::map<std::string, ProcedureProfile> ByLabel(const TraceProfile& profile) {
  std::map<std::string, ProcedureProfile> rows;
  for (const ProcedureProfile& p : profile.procedures) rows[p.procedure.label] = p;
  return rows;
}

// Builds, writes and profiles a trace in one go. The trace and its directory object end here, so
// the profile has to stand on its own afterwards.
TraceProfile ProfileOf(void (*build)(MadeUpTrace&)) {
  MadeUpTrace t;
  build(t);
  return ProfileTrace(t.Write());
}

// The reference stays valid because the list of traces is static. An unknown name throws, so a
// misspelt one cannot pass unnoticed.
const test::NamedTrace& Shared(const std::string& name) {
  for (const auto& t : test::SharedTraces())
    if (name == t.name) return t;
  throw std::runtime_error("no trace " + name);
}

// What must hold for every trace: self time within total, the self times adding
// up to the run, totals within the run.
void CheckInvariants(const TraceProfile& profile, const std::string& what) {
  // The sums agree because each millisecond inside a call counts as self time for just one
  // procedure, the innermost open one. In LeftOpen that is 40 for Form_Load, 10 for cmdSave_Click,
  // 10 for Save and 5 for Log: 65, the time of the run.
  long long selfSum = 0;
  for (const ProcedureProfile& p : profile.procedures) {
    EXPECT_GE(p.selfMs, 0) << what << " " << p.procedure.label;
    EXPECT_LE(p.selfMs, p.totalMs) << what << " " << p.procedure.label;
    EXPECT_LE(p.totalMs, profile.RunMs()) << what << " " << p.procedure.label;
    selfSum += p.selfMs;
  }
  EXPECT_EQ(selfSum, profile.RunMs()) << what;
}

TEST(ProfileCalls, EveryTraceKeepsSelfWithinTotalAndAddsUpToTheRun) {
  for (const auto& shared : test::SharedTraces())
    CheckInvariants(ProfileOf(shared.build), shared.name);
  CheckInvariants(ProfileTrace(test::DemoTrace()), "demo");
}

TEST(ProfileCalls, DemoTraceMatchesEveryExitToItsEntry) {
  const TraceProfile profile = ProfileTrace(test::DemoTrace());
  // 346 records are 173 entries and 173 exits, which fits the zero counts of unmatched and open
  // calls below.
  EXPECT_EQ(profile.walk.records, 346);
  EXPECT_EQ(profile.walk.calls, 173);
  EXPECT_EQ(profile.walk.unmatchedExits, 0);
  EXPECT_EQ(profile.walk.openAtEnd + profile.walk.endedWithCaller, 0);
  EXPECT_EQ(profile.walk.skippedRecords, 0);
  EXPECT_EQ(profile.walk.runs, 1);
  EXPECT_EQ(profile.walk.startDateTime, "3/14/1996 10:42:17 AM");
  const auto rows = ByLabel(profile);
  // LoadInventory: entered at 216 ms, left at 277 ms (records 2 and 3), no callees.
  const ProcedureProfile& load = rows.at("LoadInventory(INVGLOB.BAS)");
  EXPECT_EQ(load.calls, 1);
  EXPECT_EQ(load.totalMs, 61);
  EXPECT_EQ(load.selfMs, 61);
  EXPECT_EQ(load.procedure.name, "LoadInventory");
  EXPECT_EQ(load.procedure.file, "INVGLOB.BAS");
  // The calls per procedure are its last EntryCount(I) in the trace.
  EXPECT_EQ(rows.at("ItemLine(INVMAIN.FRM)").calls, 54);
}

// The three calls of Fact run from 10 to 60, 20 to 45 and 30 to 35. Their self times are 25, 20
// and 5, which add up to the 50 of the outermost call; adding the three totals would count the
// inner calls again.
TEST(ProfileCalls, RecursionCountsTheOutermostCallInTotalTime) {
  const auto rows = ByLabel(ProfileOf(Shared("Recursion").build));
  const ProcedureProfile& fact = rows.at("Fact(MATH.BAS)");
  EXPECT_EQ(fact.calls, 3);
  EXPECT_EQ(fact.totalMs, 50);  // 10 to 60, not 50 + 25 + 5
  EXPECT_EQ(fact.selfMs, 50);
  EXPECT_DOUBLE_EQ(fact.AverageMs(), 50.0 / 3);
  const ProcedureProfile& main = rows.at("Main(MAIN.FRM)");
  EXPECT_EQ(main.totalMs, 100);
  EXPECT_EQ(main.selfMs, 50);
}

// The last record is Log's exit at 125, so both open calls end there: cmdSave_Click runs from 100
// and Save from 110. Save's self time is its 15 ms less the 5 ms of Log. Only the two calls
// without an exit are flagged.
TEST(ProfileCalls, CallsLeftOpenCloseAtTheLastRecordAndAreFlagged) {
  const TraceProfile profile = ProfileOf(Shared("LeftOpen").build);
  EXPECT_EQ(profile.walk.openAtEnd, 2);
  EXPECT_EQ(profile.walk.lastTime, 125);
  const auto rows = ByLabel(profile);
  EXPECT_EQ(rows.at("cmdSave_Click(MAIN.FRM)").totalMs, 25);
  EXPECT_EQ(rows.at("cmdSave_Click(MAIN.FRM)").unended, 1);
  EXPECT_EQ(rows.at("Save(FILES.BAS)").totalMs, 15);
  EXPECT_EQ(rows.at("Save(FILES.BAS)").selfMs, 10);
  EXPECT_EQ(rows.at("Save(FILES.BAS)").unended, 1);
  EXPECT_EQ(rows.at("Log(FILES.BAS)").unended, 0);
  EXPECT_EQ(rows.at("Form_Load(MAIN.FRM)").unended, 0);
  // Time between the calls (60 to 100 ms) belongs to no procedure.
  EXPECT_EQ(profile.RunMs(), 40 + 25);
}

// Load's exit at 50 also ends Parse, entered at 10, which gives Parse 40 ms and leaves Load 10 ms
// of its own. Parse counts as ended with its caller, not as open at the end, and it alone is
// flagged as unended.
TEST(ProfileCalls, AnExitClosesTheCallsAnErrorLeftOpenInsideIt) {
  const TraceProfile profile = ProfileOf(Shared("ErrorInCallee").build);
  EXPECT_EQ(profile.walk.endedWithCaller, 1);
  EXPECT_EQ(profile.walk.openAtEnd, 0);
  const auto rows = ByLabel(profile);
  EXPECT_EQ(rows.at("Parse(DATA.BAS)").totalMs, 40);
  EXPECT_EQ(rows.at("Parse(DATA.BAS)").unended, 1);
  EXPECT_EQ(rows.at("Load(DATA.BAS)").selfMs, 10);
  EXPECT_EQ(rows.at("Load(DATA.BAS)").unended, 0);
}

// Procedures are told apart by the whole label with its file, not by the bare name. The form in
// MAIN.FRM is open for 30 ms, 20 of them spent in the one in ABOUT.FRM.
TEST(ProfileCalls, TwoProceduresOfOneNameInDifferentFilesStayApart) {
  const TraceProfile profile = ProfileOf(Shared("SameNames").build);
  ASSERT_EQ(profile.procedures.size(), 2u);
  const auto rows = ByLabel(profile);
  EXPECT_EQ(rows.at("Form_Load(MAIN.FRM)").selfMs, 10);
  EXPECT_EQ(rows.at("Form_Load(ABOUT.FRM)").selfMs, 20);
  EXPECT_EQ(rows.at("Form_Load(ABOUT.FRM)").procedure.name, "Form_Load");
  EXPECT_EQ(rows.at("Form_Load(ABOUT.FRM)").procedure.file, "ABOUT.FRM");
}

TEST(ProfileCalls, AProgramRunTwiceInOneTraceGivesOneTimeline) {
  const TraceProfile profile = ProfileOf(Shared("TwoRuns").build);
  EXPECT_EQ(profile.walk.runs, 2);
  // The first run's calls end with it; the second run's times follow on.
  EXPECT_EQ(profile.walk.openAtEnd, 2);
  EXPECT_EQ(profile.walk.unmatchedExits, 0);
  const auto rows = ByLabel(profile);
  EXPECT_EQ(rows.at("Form_Load(MAIN.FRM)").calls, 2);
  EXPECT_EQ(rows.at("Form_Load(MAIN.FRM)").totalMs, 30);
  // The second run lasts from 1000 to 1030 but ends at 30 here, so the gap between the runs takes
  // no room on the timeline.
  EXPECT_EQ(profile.walk.lastTime, 30);
}

TEST(ProfileCalls, TimesNearTheEndOfTheRangeStayThereInsteadOfWrapping) {
  // Two runs whose times reach 9e18 ms: the timeline, the totals and the run end
  // at the largest value, never negative.
  constexpr long long kHuge = 9000000000000000000LL;
  constexpr long long kMax = std::numeric_limits<long long>::max();
  MadeUpTrace t;
  t.Enter("A(MAIN.BAS)", 0)
      .Enter("B(MAIN.BAS)", 1)
      .Leave("B(MAIN.BAS)", kHuge)
      .Leave("A(MAIN.BAS)", kHuge);
  t.Restart().Enter("A(MAIN.BAS)", 0).Leave("A(MAIN.BAS)", kHuge);
  const TraceProfile profile = ProfileTrace(t.Write());
  EXPECT_EQ(profile.walk.runs, 2);
  EXPECT_EQ(profile.walk.lastTime, kMax);
  EXPECT_EQ(profile.RunMs(), kMax);
  const auto rows = ByLabel(profile);
  EXPECT_EQ(rows.at("A(MAIN.BAS)").totalMs, kMax);
  EXPECT_EQ(rows.at("B(MAIN.BAS)").totalMs, kHuge - 1);
  for (const ProcedureProfile& p : profile.procedures) EXPECT_GE(p.selfMs, 0) << p.procedure.label;
}

// A trace with no records, or with blank ones, is a valid trace without calls and raises no error.
// Blank records are counted as read and as skipped.
TEST(ProfileCalls, EmptyAndBlankTracesGiveAnEmptyProfile) {
  MadeUpTrace t;
  TraceProfile profile = ProfileTrace(t.Write());
  EXPECT_EQ(profile.walk.records, 0);
  EXPECT_TRUE(profile.procedures.empty());
  EXPECT_EQ(profile.RunMs(), 0);

  t.Records() = {std::string(TraceRecordLength, ' '), std::string(TraceRecordLength, ' ')};
  profile = ProfileTrace(t.Write());
  EXPECT_EQ(profile.walk.records, 2);
  EXPECT_EQ(profile.walk.skippedRecords, 2);
  EXPECT_TRUE(profile.procedures.empty());
}

TEST(ProfileCalls, AFileOfNoWholeTraceRecordIsNotATrace) {
  MadeUpTrace t;
  // One record is plain program text; the other starts like a trace record but breaks off. Neither
  // is whole, and unlike blank records they make the analysis refuse the file.
  t.Records() = {"Option Explicit\r\nSub Main ()\r\n", "LineNumber,1,PreviousLine(I),0,"};
  try {
    ProfileTrace(t.Write());
    ADD_FAILURE() << "no error";
  } catch (const TraceAnalysisError& e) {
    EXPECT_NE(std::string(e.what()).find("holds no whole trace record"), std::string::npos);
  }
}

// The stray exit comes first, when no call is open. It must close nothing and must not disturb
// Main, which still runs from 5 to 9.
TEST(ProfileCalls, AnExitWithoutItsEntryIsLeftOutAndCounted) {
  MadeUpTrace t;
  t.Leave("Timer1_Timer(MAIN.FRM)", 0).Enter("Main(MAIN.FRM)", 5).Leave("Main(MAIN.FRM)", 9);
  const TraceProfile profile = ProfileTrace(t.Write());
  EXPECT_EQ(profile.walk.unmatchedExits, 1);
  EXPECT_EQ(ByLabel(profile).at("Main(MAIN.FRM)").totalMs, 4);
}

TEST(ProfileCalls, ATruncatedLastRecordIsLeftOut) {
  MadeUpTrace t;
  Shared("Recursion").build(t);
  // The last record is Main's exit, so losing it leaves Main as the one open call.
  t.Records().back().resize(40);  // the program was killed while writing it
  const TraceProfile profile = ProfileTrace(t.Write());
  EXPECT_EQ(profile.walk.skippedRecords, 1);
  EXPECT_EQ(profile.walk.openAtEnd, 1);  // Main never got its exit
  CheckInvariants(profile, "truncated");
}

// The message must give both names, because they differ: the record holds the field
// "EntryCount(I)" while the column table lists "EntryCount()".
TEST(ProfileCalls, AColumnTableWithoutANeededFieldIsNamedInTheMessage) {
  const struct {
    const char* column;
    const char* field;
  } cases[] = {{"TotalTime", "TotalTime"},
               {"EntryCount()", "EntryCount(I)"},
               {"ExitCount()", "ExitCount(I)"}};
  for (const auto& c : cases) {
    ColumnTable table = DefaultColumnTable();
    for (ColumnDefinition& column : table)
      if (column.ColumnNames == c.column) column.ColumnStatus = 0;
    // The trace takes its own copy of the table, so the column has to be switched off before this
    // line.
    MadeUpTrace t(table);
    Shared("Recursion").build(t);
    try {
      ProfileTrace(t.Write());
      ADD_FAILURE() << c.column << ": no error";
    } catch (const TraceAnalysisError& e) {
      const std::string text = e.what();
      EXPECT_NE(text.find(std::string("no ") + c.field + " field"), std::string::npos) << text;
      EXPECT_NE(text.find(std::string("the ") + c.column + " column"), std::string::npos) << text;
    }
  }
}

// The self time of 20 ms is the same as with the default table, so neither the missing columns nor
// the other source of the label may change the result.
TEST(ProfileCalls, HiddenColumnsAndARenamedProcedureColumnStillWork) {
  ColumnTable table = DefaultColumnTable();
  for (ColumnDefinition& column : table) {
    column.ColumnStatus =
        column.ColumnNames == "LineNumber" || column.ColumnNames == "PreviousLine()" ? 0 : 99;
    // A heading "ProcedureName" drops the procedure's pair from the records; the
    // label is read from the procedure part then.
    if (column.ColumnNames == "ProcedureName") column.ColumnHeadings = "ProcedureName";
  }
  MadeUpTrace t(table);
  Shared("SameNames").build(t);
  const auto rows = ByLabel(ProfileTrace(t.Write()));
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows.at("Form_Load(ABOUT.FRM)").selfMs, 20);
}

// Ties fall back to the name: by calls D leads with 2, then a, b and c follow with 1 each. The
// average puts D last, at 1 ms a call. Names compare without regard to case, or "D" would come
// before "a".
TEST(ProfileCalls, ProfileSortsAsNumbersWithTiesByName) {
  MadeUpTrace t;
  t.Enter("b(X.BAS)", 0)
      .Leave("b(X.BAS)", 9)  // 9 ms, 1 call
      .Enter("a(X.BAS)", 10)
      .Leave("a(X.BAS)", 19)  // 9 ms, 1 call
      .Enter("c(X.BAS)", 20)
      .Leave("c(X.BAS)", 120)  // 100 ms
      .Enter("D(X.BAS)", 200)
      .Leave("D(X.BAS)", 201)
      .Enter("D(X.BAS)", 202)
      .Leave("D(X.BAS)", 203);  // 2 ms, 2 calls
  const TraceProfile profile = ProfileTrace(t.Write());
  // The names are single letters, so joining them shows the whole order as one short word.
  auto order = [&](ProfileSort sort) {
    std::string labels;
    for (const ProcedureProfile* p : SortedProcedures(profile, sort)) labels += p->procedure.name;
    return labels;
  };
  EXPECT_EQ(order(ProfileSort::Self), "cabD");  // 100 before 9: as numbers, not as text
  EXPECT_EQ(order(ProfileSort::Total), "cabD");
  EXPECT_EQ(order(ProfileSort::Calls), "Dabc");
  EXPECT_EQ(order(ProfileSort::Average), "cabD");
  EXPECT_EQ(order(ProfileSort::Name), "abcD");
}

// The fast record decoder reads what ParseTraceRecord reads, for whole records
// and for every cut of them.
TEST(ProfileCalls, RecordDecoderAgreesWithTheTraceRecordReader) {
  MadeUpTrace t;
  Shared("LeftOpen").build(t);
  // A file name with a blank and a comma (VB4 and later): the label is one value.
  t.Enter("Main(Mod, One.bas)", 7).Leave("Main(Mod, One.bas)", 9);
  std::vector<std::string> records = t.Records();
  EXPECT_EQ(ScanCallRecord(records.back()).procedureName, "Main(Mod, One.bas)");
  EXPECT_TRUE(ScanCallRecord(records.back()).usable);
  std::ifstream demo(test::DemoTrace(), std::ios::binary);
  std::string record(TraceRecordLength, ' ');
  for (int i = 0; i < 4 && demo.read(record.data(), record.size()); ++i) records.push_back(record);

  for (const std::string& whole : records) {
    for (size_t cut = 0; cut <= whole.size(); ++cut) {
      const std::string_view bytes(whole.data(), cut);
      const TraceRecordView view = ParseTraceRecord(bytes);
      const CallRecord fast = ScanCallRecord(bytes);
      auto field = [&](std::string_view key) -> std::string {
        for (const TraceField& f : view.fields)
          if (EqualsNoCase(FieldMatchKey(f.name), key)) return "=" + f.value;
        return "";
      };
      auto got = [](std::string_view v) { return v.data() ? "=" + std::string(v) : std::string(); };
      const std::string where = "cut " + std::to_string(cut) + " of " + whole.substr(0, 60);
      ASSERT_EQ(fast.terminated, view.terminated) << where;
      ASSERT_EQ(got(fast.totalTime), field("TotalTime")) << where;
      ASSERT_EQ(got(fast.entryCount), field("EntryCount(")) << where;
      ASSERT_EQ(got(fast.exitCount), field("ExitCount(")) << where;
      ASSERT_EQ(got(fast.procedureName), field("ProcedureName")) << where;
      ASSERT_EQ(std::string(fast.gdi), view.gdi) << where;
      ASSERT_EQ(std::string(fast.heap), view.heap) << where;
      ASSERT_EQ(std::string(fast.procedurePart), view.procedurePart) << where;
    }
  }
}

}  // namespace
}  // namespace lumetra

namespace lumetra {
namespace {

// The reader decodes blocks of records on several threads: traces that end on,
// just before and just after a block boundary, and inside a record, read whole
// and in order.
TEST(ProfileCalls, TracesEndingAroundABlockBoundaryReadWholeAndInOrder) {
  // Must match the block size of the reader, or the record counts below no longer fall on a block
  // boundary.
  const long long block = 218;  // records per block of the reader
  for (long long records : {block - 1, block, block + 1, 3 * block, 3 * block + 1}) {
    MadeUpTrace t;
    // Main(...) entered first; then calls of Tick, 3 ms each, one ms apart.
    t.Enter("Main(MAIN.FRM)", 0);
    long long at = 1;
    // Main's entry takes one record and each tick two. For 217 records 108 ticks fill the trace;
    // for 218 the same 108 leave one place, which Main's exit takes below.
    while (static_cast<long long>(t.Records().size()) + 2 <= records) {
      t.Enter("Tick(MAIN.FRM)", at).Leave("Tick(MAIN.FRM)", at + 3);
      at += 4;
    }
    if (static_cast<long long>(t.Records().size()) < records) t.Leave("Main(MAIN.FRM)", at);
    for (const bool cutShort : {false, true}) {
      // Added only on the second pass, so the first one reads the file without the piece. The
      // piece counts as read and skipped, and no other number may change.
      if (cutShort) t.Records().push_back(t.Records().back().substr(0, 123));
      const TraceProfile profile = ProfileTrace(t.Write());
      SCOPED_TRACE(std::to_string(records) + (cutShort ? " and a piece" : ""));
      EXPECT_EQ(profile.walk.records, records + (cutShort ? 1 : 0));
      EXPECT_EQ(profile.walk.skippedRecords, cutShort ? 1 : 0);
      const auto rows = [&] {
        std::map<std::string, ProcedureProfile> m;
        for (const ProcedureProfile& p : profile.procedures) m[p.procedure.label] = p;
        return m;
      }();
      // Whole division covers both cases: 217 and 218 records each give 108 ticks.
      const long long ticks = (records - 1) / 2;
      EXPECT_EQ(rows.at("Tick(MAIN.FRM)").calls, ticks);
      EXPECT_EQ(rows.at("Tick(MAIN.FRM)").totalMs, 3 * ticks);
      // Left after the last tick, or (an odd count) closed at the last tick's exit.
      EXPECT_EQ(rows.at("Main(MAIN.FRM)").totalMs, records % 2 == 0 ? 4 * ticks + 1 : 4 * ticks);
      EXPECT_EQ(profile.walk.unmatchedExits, 0);
    }
  }
}

}  // namespace
}  // namespace lumetra

namespace lumetra {
namespace {

// However many threads decode, the blocks come in file order and hold every record.
TEST(ProfileCalls, BlocksComeInFileOrderWithAnyNumberOfDecoders) {
  MadeUpTrace t;
  // Each procedure gives two records in a row with the same label, so record i must carry the
  // number i / 2. Blocks delivered out of order would break that sequence.
  for (int i = 0; i < 1000; ++i)
    t.Enter("P" + std::to_string(i) + "(A.BAS)", i).Leave("P" + std::to_string(i) + "(A.BAS)", i);
  t.Records().push_back(std::string(77, 'x'));  // a piece of a record at the end
  const std::filesystem::path file = t.Write();
  // Zero decoders is a valid choice too: the reader must then still deliver each block.
  for (int decoders : {0, 1, 3, 8}) {
    RecordBlockReader reader(decoders);
    ASSERT_EQ(reader.Open(file), 0);
    std::vector<std::string> labels;
    size_t bytes = 0;
    while (const RecordBlock* block = reader.Next()) {
      bytes += block->bytes;
      // Makes a string of each label, so the list does not depend on the block once Next is called
      // again.
      for (const CallRecord& r : block->records) labels.emplace_back(r.label);
    }
    EXPECT_EQ(reader.ReadError(), 0);
    // The sum shows that no bytes are lost or counted twice, the piece at the end included.
    EXPECT_EQ(bytes, 2000 * TraceRecordLength + 77) << decoders;
    // 2000 whole records and the piece, which comes through as a last record with an empty label.
    ASSERT_EQ(labels.size(), 2001u) << decoders;
    for (int i = 0; i < 2000; ++i)
      ASSERT_EQ(labels[i], "P" + std::to_string(i / 2) + "(A.BAS)") << decoders << " at " << i;
    EXPECT_EQ(labels.back(), "");
  }
  // A missing file is reported by a nonzero result from Open, not by an exception.
  RecordBlockReader missing;
  EXPECT_NE(missing.Open(t.Dir() / "NONE.DAT"), 0);
}

}  // namespace
}  // namespace lumetra
