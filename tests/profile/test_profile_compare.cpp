// Two runs compared per procedure.
#include <gtest/gtest.h>

#include <sstream>

#include "profile/run_compare.h"
#include "tests/profile/made_up_traces.h"

namespace lumetra {
namespace {

using test::MadeUpTrace;

// Runs ProfileTrace on known traces, passes the two profiles to CompareRuns at a threshold of 10,
// and checks the result twice: as records per procedure and as the text or CSV that
// WriteComparison makes of it. The first test compares the demo trace with itself, so no procedure
// may change; the second builds an old and a new run from one table, one procedure for each case
// around the threshold.
TEST(ProfileCompare, ATraceComparedWithItselfShowsNoChange) {
  const TraceProfile demo = ProfileTrace(test::DemoTrace());
  const RunComparison same = CompareRuns(demo, demo, 10);
  ASSERT_EQ(same.procedures.size(), demo.procedures.size());
  for (const ProcedureComparison& c : same.procedures) {
    EXPECT_EQ(c.verdict, Verdict::Same) << c.label;
    EXPECT_EQ(c.newTotal, c.oldTotal);
    EXPECT_EQ(c.newSelf, c.oldSelf);
  }
  std::ostringstream text;
  WriteComparison(text, same, CompareFormat::Text, "a", "b");
  EXPECT_NE(text.str().find("Slower: 0   Faster: 0   New: 0   Gone: 0   Same: 21"),
            std::string::npos)
      << text.str();
}

TEST(ProfileCompare, VerdictsFollowTheThresholdOnTotalTime) {
  // Old and new total times in ms for one procedure each; threshold 10 %.
  const struct {
    const char* label;
    long long oldMs, newMs;  // -1: not in that run
    Verdict verdict;
  } cases[] = {
      {"Slower(A.BAS)", 100, 111, Verdict::Slower}, {"AtThreshold(A.BAS)", 100, 110, Verdict::Same},
      {"Faster(A.BAS)", 100, 89, Verdict::Faster},  {"Small(A.BAS)", 100, 95, Verdict::Same},
      {"Added(A.BAS)", -1, 5, Verdict::New},        {"Dropped(A.BAS)", 7, -1, Verdict::Gone},
      {"FromZero(A.BAS)", 0, 3, Verdict::Slower}};
  MadeUpTrace oldRun, newRun;
  long long oldAt = 0, newAt = 0;
  for (const auto& c : cases) {
    // A time of -1 leaves the procedure out of that run, which is what makes it New or Gone, while
    // 0 still records a call. Calls of one run start 1000 ms apart and last at most 111 ms, so
    // they never overlap and each total equals its self time.
    if (c.oldMs >= 0) oldRun.Enter(c.label, oldAt).Leave(c.label, oldAt + c.oldMs), oldAt += 1000;
    if (c.newMs >= 0) newRun.Enter(c.label, newAt).Leave(c.label, newAt + c.newMs), newAt += 1000;
  }
  const RunComparison result =
      CompareRuns(ProfileTrace(oldRun.Write("OLD.DAT")), ProfileTrace(newRun.Write("NEW.DAT")), 10);
  for (const auto& c : cases) {
    const auto found =
        std::find_if(result.procedures.begin(), result.procedures.end(),
                     [&](const ProcedureComparison& p) { return p.label == c.label; });
    // Stops the test here, because the next line dereferences the iterator.
    ASSERT_NE(found, result.procedures.end()) << c.label;
    EXPECT_EQ(found->verdict, c.verdict) << c.label;
  }
  // Largest change first.
  EXPECT_EQ(result.procedures.front().label, "Faster(A.BAS)");

  std::ostringstream csv;
  WriteComparison(csv, result, CompareFormat::Csv, "OLD.DAT", "NEW.DAT");
  // 111 - 100 = 11 ms, and 11 of 100 is 11.00 percent, just above the threshold of 10.
  EXPECT_NE(csv.str().find("Slower(A.BAS),Slower,A.BAS,1,1,100,111,11,100,111,11,11.00,slower\n"),
            std::string::npos)
      << csv.str();
  // With no old time to divide by, the percent column stays empty.
  EXPECT_NE(csv.str().find("Added(A.BAS),Added,A.BAS,0,1,0,5,5,0,5,5,,new\n"), std::string::npos);
}

}  // namespace
}  // namespace lumetra
