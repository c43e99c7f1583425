// The exports as the viewers read them: valid JSON, B/E balanced on the thread,
// speedscope's events nested and never going back in time, folded self times
// adding up to the run; and the work file that keeps an old export on failure.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "platform/json_value.h"
#include "platform/line_file.h"
#include "platform/safe_rewrite.h"
#include "profile/call_profile.h"
#include "profile/export_file.h"
#include "profile/trace_export.h"
#include "tests/profile/made_up_traces.h"

namespace lumetra {
namespace {

using test::MadeUpTrace;

// Turns made-up traces into export text, in memory for the format checks and through a real target
// file for the failure checks, and reads the result back. The fixture builds the traces anew
// before each of its tests, and most checks run over the whole list, with call counts and times
// taken from ProfileTrace. Some tests pick a trace by its position, so the order of SharedTraces()
// is part of what they rely on: 0 is the recursion, 1 the calls left open, 2 the two procedures of
// one name.
std::string Export(const std::filesystem::path& trace, ExportFormat format,
                   const std::string& name = "DEMO") {
  std::ostringstream out;
  ExportTrace(trace, format, name, out);
  return out.str();
}

struct Trace {
  std::string name;
  std::filesystem::path file;
};

// Every shared made-up trace and the demo, written once for the test.
class ProfileExport : public ::testing::Test {
 protected:
  // The shared traces go in first and the demo last, so an index into traces_ is the same as in
  // SharedTraces().
  void SetUp() override {
    for (const auto& shared : test::SharedTraces()) {
      made_.emplace_back(std::make_unique<MadeUpTrace>());
      shared.build(*made_.back());
      traces_.push_back({shared.name, made_.back()->Write()});
    }
    traces_.push_back({"demo", test::DemoTrace()});
  }
  // One entry fewer than traces_, since the demo has no builder here. For the shared traces both
  // lists use the same index.
  std::vector<std::unique_ptr<MadeUpTrace>> made_;
  std::vector<Trace> traces_;
};

TEST(ProfileExportTimes, ChromeMicrosecondsAreExactPastTheRangeOfMilliseconds) {
  // 9e18 ms is 9e21 microseconds: written as digits, never a multiplication
  // that wraps.
  MadeUpTrace t;
  // The time still fits a signed 64-bit integer, whose largest value is about 9.22e18, but a
  // thousand times it does not.
  t.Enter("A(MAIN.BAS)", 0).Leave("A(MAIN.BAS)", 9000000000000000000LL);
  const std::string text = Export(t.Write(), ExportFormat::Chrome);
  // Compared as text because a parsed double could hide a rounded digit. The comma after the
  // number makes sure that no further digit or fraction follows.
  EXPECT_NE(text.find("\"ph\":\"B\",\"ts\":0,"), std::string::npos) << text;
  EXPECT_NE(text.find("\"ph\":\"E\",\"ts\":9000000000000000000000,"), std::string::npos) << text;
  ParseJson(text);
}

TEST_F(ProfileExport, ChromeEventsAreBalancedInTimeOrderOnOneThread) {
  for (const Trace& trace : traces_) {
    SCOPED_TRACE(trace.name);
    const Json doc = ParseJson(Export(trace.file, ExportFormat::Chrome));
    EXPECT_EQ(doc["displayTimeUnit"].text, "ms");
    const TraceProfile profile = ProfileTrace(trace.file);
    // One depth counter is enough because the B and E events all have to be on thread 1. It counts
    // the calls that are open at this point of the list.
    int depth = 0, begins = 0;
    double lastTs = 0;
    bool named = false;
    for (const Json& e : doc["traceEvents"].items) {
      const std::string& ph = e["ph"].text;
      EXPECT_EQ(e["pid"].number, 1);
      // Metadata events are left out of the time and depth checks; only the process name is taken
      // from them.
      if (ph == "M") {
        if (e.Has("name") && e["name"].text == "process_name")
          named = e["args"]["name"].text == "DEMO";
        continue;
      }
      ASSERT_TRUE(ph == "B" || ph == "E" || ph == "C") << ph;  // never "X"
      if (ph != "C") {
        EXPECT_EQ(e["tid"].number, 1);
      }  // counters belong to the process
      EXPECT_GE(e["ts"].number, lastTs);
      lastTs = e["ts"].number;
      if (ph == "B") {
        ++depth;
        ++begins;
        EXPECT_TRUE(e.Has("name") && e.Has("cat"));
      } else if (ph == "E") {
        // Fatal, so the depth can't go below zero and be evened out by a later B.
        ASSERT_GT(depth, 0) << "an E without its B";
        --depth;
      }
    }
    EXPECT_TRUE(named);
    EXPECT_EQ(depth, 0);
    // Each call gives exactly one B. With the depth back at 0 there are as many E events, also in
    // the trace whose calls were left open.
    EXPECT_EQ(begins, profile.walk.calls);
    // The last event, counters included, stands at the last time of the trace: milliseconds there,
    // microseconds here.
    EXPECT_EQ(lastTs, profile.walk.lastTime * 1000.0);
  }
}

TEST_F(ProfileExport, ChromeCarriesFilePassedVariablesResourcesAndUnendedCalls) {
  const Json demo = ParseJson(Export(test::DemoTrace(), ExportFormat::Chrome));
  bool load = false, gdi = false, memory = false;
  for (const Json& e : demo["traceEvents"].items) {
    if (e["ph"].text == "B" && e["name"].text == "LoadInventory") {
      load = true;
      // The file of the procedure becomes the category, and the name stands without it.
      EXPECT_EQ(e["cat"].text, "INVGLOB.BAS");
      EXPECT_EQ(e["ts"].number, 216000);  // 216 ms in microseconds
      EXPECT_EQ(e["args"]["FileName"].text, "INVENTRY.DAT");
    }
    // The first reading: 82 % GDI and 79 % USER free.
    if (e["ph"].text == "C" && e["args"].Has("GDI") && !gdi)
      gdi = e["args"]["GDI"].number == 82 && e["args"]["USR"].number == 79;
    if (e["ph"].text == "C" && e["args"].Has("bytes")) memory = true;
  }
  EXPECT_TRUE(load && gdi && memory);

  const Json open = ParseJson(Export(traces_[1].file, ExportFormat::Chrome));  // LeftOpen
  int flagged = 0;
  for (const Json& e : open["traceEvents"].items)
    if (e["ph"].text == "E" && e.Has("args")) ++flagged;
  // Only the E events of the calls that the trace never ended carry args; here there are two of
  // them.
  EXPECT_EQ(flagged, 2);
}

TEST_F(ProfileExport, ChromeTextIsUtf8AndEscaped) {
  MadeUpTrace t;
  // Windows-1252: 0xE9 e acute, 0x80 the euro sign; a backslash in a path.
  t.Enter("Caf\xE9(MAIN.FRM)", 0, {{"Price=", "\x80 5"}, {"Path=", "C:\\A\\B"}})
      .Leave("Caf\xE9(MAIN.FRM)", 3);
  // The literal is split because C is a hex digit: written in one piece, \xC9C would be read as a
  // single escape.
  const Json doc = ParseJson(Export(t.Write(), ExportFormat::Chrome,
                                    "PR\xC9"
                                    "CIS"));
  for (const Json& e : doc["traceEvents"].items) {
    if (e.Has("name") && e["name"].text == "process_name") {
      EXPECT_EQ(e["args"]["name"].text,
                "PR\xC3\x89"
                "CIS");
    }
    if (e["ph"].text != "B") continue;
    EXPECT_EQ(e["name"].text, "Caf\xC3\xA9");
    // The equals sign of the recorded "Price=" is not part of the key. The single byte 0x80
    // becomes the three UTF-8 bytes of the euro sign.
    EXPECT_EQ(e["args"]["Price"].text, "\xE2\x82\xAC 5");
    EXPECT_EQ(e["args"]["Path"].text, "C:\\A\\B");
  }
}

TEST_F(ProfileExport, SpeedscopeEventsNestNeverGoBackAndAllClose) {
  for (const Trace& trace : traces_) {
    SCOPED_TRACE(trace.name);
    const Json doc = ParseJson(Export(trace.file, ExportFormat::Speedscope));
    ASSERT_EQ(doc["profiles"].items.size(), 1u);
    const Json& profile = doc["profiles"].items[0];
    EXPECT_EQ(profile["type"].text, "evented");
    EXPECT_EQ(profile["unit"].text, "milliseconds");
    const size_t frames = doc["shared"]["frames"].items.size();
    std::vector<int> open;
    // Starting from startValue also catches a first event that lies before the profile begins.
    double at = profile["startValue"].number;
    for (const Json& e : profile["events"].items) {
      EXPECT_GE(e["at"].number, at);
      at = e["at"].number;
      const int frame = static_cast<int>(e["frame"].number);
      // A negative index turns into a huge unsigned value in the cast, so this one check covers
      // both ends of the range.
      ASSERT_LT(static_cast<size_t>(frame), frames);
      if (e["type"].text == "O") {
        // The stack holds frame indexes, not names, so a recursive call pushes the same index
        // again and each C takes off one of them.
        open.push_back(frame);
      } else {
        ASSERT_EQ(e["type"].text, "C");
        ASSERT_FALSE(open.empty());
        EXPECT_EQ(open.back(), frame) << "closes a frame that is not the innermost";
        open.pop_back();
      }
    }
    EXPECT_TRUE(open.empty());
    EXPECT_GE(profile["endValue"].number, at);
  }
  // Two procedures of one name keep two frames, told apart by their files.
  const Json same = ParseJson(Export(traces_[2].file, ExportFormat::Speedscope));
  ASSERT_EQ(same["shared"]["frames"].items.size(), 2u);
  EXPECT_EQ(same["shared"]["frames"].items[1]["file"].text, "ABOUT.FRM");
}

TEST_F(ProfileExport, FoldedStacksAreDistinctAndAddUpToTheRun) {
  for (const Trace& trace : traces_) {
    SCOPED_TRACE(trace.name);
    std::istringstream lines(Export(trace.file, ExportFormat::Folded));
    std::map<std::string, long long> stacks;
    long long sum = 0;
    for (std::string line; std::getline(lines, line);) {
      // The count follows the last blank, so a blank inside a frame name does no harm.
      const size_t blank = line.rfind(' ');
      ASSERT_NE(blank, std::string::npos) << line;
      const std::string stack = line.substr(0, blank);
      // emplace reports false for a stack that is already there: equal stacks must be summed into
      // one line, not written twice.
      EXPECT_TRUE(stacks.emplace(stack, std::stoll(line.substr(blank + 1))).second)
          << "twice: " << stack;
      sum += std::stoll(line.substr(blank + 1));
    }
    EXPECT_EQ(sum, ProfileTrace(trace.file).RunMs());
  }
  std::istringstream recursion(Export(traces_[0].file, ExportFormat::Folded));
  std::string all((std::istreambuf_iterator<char>(recursion)), {});
  // Each depth of the recursion is a stack of its own with only its self time: 50 + 25 + 20 + 5 =
  // 100 ms.
  EXPECT_EQ(all,
            "Main(MAIN.FRM) 50\n"
            "Main(MAIN.FRM);Fact(MATH.BAS) 25\n"
            "Main(MAIN.FRM);Fact(MATH.BAS);Fact(MATH.BAS) 20\n"
            "Main(MAIN.FRM);Fact(MATH.BAS);Fact(MATH.BAS);Fact(MATH.BAS) 5\n");
}

TEST_F(ProfileExport, AFailedExportLeavesTheOldFileAndTheTraceAlone) {
  // The target lies in the first trace's directory, which is searched below for work files left
  // behind.
  const std::filesystem::path target = made_[0]->Dir() / "old.json";
  SafeWriteFile(target, "earlier export");

  ColumnTable table = DefaultColumnTable();
  // With the TotalTime column switched off the records carry no total times, and that is what
  // makes the export throw.
  for (ColumnDefinition& column : table)
    if (column.ColumnNames == "TotalTime") column.ColumnStatus = 0;
  MadeUpTrace noTimes(table);
  test::SharedTraces()[0].build(noTimes);
  EXPECT_THROW(ExportTraceToFile(noTimes.Write(), ExportFormat::Chrome, "X", target),
               TraceAnalysisError);
  EXPECT_EQ(ReadSmallFile(target), "earlier export");
  for (const auto& entry : std::filesystem::directory_iterator(made_[0]->Dir().path()))
    EXPECT_FALSE(IsWorkFileName(entry.path().filename().string())) << entry.path();

  // The trace file itself is never the target.
  const std::filesystem::path trace = traces_[0].file;
  const std::string before = ReadSmallFile(trace);
  // Source and target are the same path here. The export must refuse before it writes, or it would
  // destroy its own input.
  EXPECT_THROW(ExportTraceToFile(trace, ExportFormat::Folded, "X", trace), TraceAnalysisError);
  EXPECT_EQ(ReadSmallFile(trace), before);

  ExportTraceToFile(trace, ExportFormat::Folded, "X", target);
  // The names differ, "X" for the file and "DEMO" in Export, yet the texts are equal: folded
  // output doesn't contain the name.
  EXPECT_EQ(ReadSmallFile(target), Export(trace, ExportFormat::Folded));
}

}  // namespace
}  // namespace lumetra
