// Coverage of a run: the project's procedures matched with the trace's labels,
// exceptions reported as excluded, counts per file and project, the lcov form.
#include <gtest/gtest.h>

#include <sstream>

#include "model/session.h"
#include "profile/call_profile.h"
#include "profile/coverage.h"
#include "tests/profile/made_up_traces.h"

namespace lumetra {
namespace {

using test::Lines;
using test::MadeUpTrace;

// A small project of three files and six procedures on disk, with a trace to measure it against. A
// test sets the session's exceptions, then calls Measure.
class CoverageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The tests index report.files in this order: 0 is MAIN.FRM, 1 UTIL.BAS, 2 SKIP.BAS.
    test::WriteBytes(dir_ / "P.MAK", Lines({"MAIN.FRM", "UTIL.BAS", "SKIP.BAS"}));
    test::WriteBytes(dir_ / "MAIN.FRM", Lines({"Sub Form_Load ()", "End Sub", "Sub Timer1_Timer ()",
                                               "End Sub", "Sub cmdGo_Click ()", "End Sub"}));
    test::WriteBytes(dir_ / "UTIL.BAS", Lines({"Option Explicit", "Function Twice (x)",
                                               "End Function", "Sub Unused ()", "End Sub"}));
    test::WriteBytes(dir_ / "SKIP.BAS", Lines({"Sub Quiet ()", "End Sub"}));
    session_.SetProject(dir_ / "P.MAK");
  }
  // Call it once per test, after setting ExceptionEvents: the calls are appended to t_, so a
  // second call would double the counts.
  CoverageReport Measure() {
    // Labels as a run of the traced program writes them; the file name's case
    // differs from the project file's, and a label the project no longer has.
    t_.Enter("Form_Load(MAIN.FRM)", 0)
        .Enter("Twice(util.bas)", 5)
        .Leave("Twice(util.bas)", 6)
        .Enter("Twice(util.bas)", 7)
        .Leave("Twice(util.bas)", 8)
        .Enter("Gone(MAIN.FRM)", 9)
        .Leave("Gone(MAIN.FRM)", 10)
        .Leave("Form_Load(MAIN.FRM)", 20);
    return MeasureCoverage(session_, ProfileTrace(t_.Write()));
  }
  test::TempDir dir_;
  Session session_;
  MadeUpTrace t_;
};

TEST_F(CoverageTest, ReachedMissedAndExcluded) {
  // An exception names a whole file, or a file and the start of a procedure's name: "Timer1_"
  // covers Timer1_Timer.
  session_.ExceptionEvents = {"SKIP.BAS", "MAIN.FRM Timer1_"};
  const CoverageReport report = Measure();
  ASSERT_EQ(report.files.size(), 3u);
  const auto state = [&](size_t file, size_t proc) {
    return report.files[file].procedures[proc].state;
  };
  EXPECT_EQ(state(0, 0), CoverageState::Reached);
  EXPECT_EQ(state(0, 1), CoverageState::Excluded);
  EXPECT_EQ(state(0, 2), CoverageState::Missed);
  // Both calls were traced under util.bas, so the file name is matched without regard to case.
  EXPECT_EQ(report.files[1].procedures[0].calls, 2);
  EXPECT_EQ(state(1, 1), CoverageState::Missed);
  EXPECT_EQ(state(2, 0), CoverageState::Excluded);
  // Reached are Form_Load and Twice, missed cmdGo_Click and Unused, excluded Timer1_Timer and
  // Quiet. Gone is in no count. The percentage leaves the excluded out: 2 of 2 + 2 is 50.
  EXPECT_EQ(report.total.reached, 2);
  EXPECT_EQ(report.total.missed, 2);
  EXPECT_EQ(report.total.excluded, 2);
  EXPECT_DOUBLE_EQ(report.total.Percent(), 50.0);
  EXPECT_DOUBLE_EQ(report.files[2].counts.Percent(), 100.0);  // nothing it could reach

  std::ostringstream text;
  WriteCoverageText(text, report, "");
  EXPECT_NE(text.str().find("MAIN.FRM  1 of 2 procedures reached (50.0%), 1 excluded"),
            std::string::npos)
      << text.str();
  EXPECT_NE(text.str().find("Timer1_Timer  excluded from tracing"), std::string::npos);
  EXPECT_NE(text.str().find("Project  2 of 4 procedures reached (50.0%), 2 excluded"),
            std::string::npos);
}

TEST_F(CoverageTest, LcovLeavesExcludedOut) {
  session_.ExceptionEvents = {"MAIN.FRM Timer1_"};
  std::ostringstream lcov;
  WriteCoverageLcov(lcov, Measure(), "P");
  const std::string expectedMain = "SF:" + (dir_ / "MAIN.FRM").string() +
                                   "\nFN:1,Form_Load\nFN:5,cmdGo_Click\n"
                                   "FNDA:1,Form_Load\nFNDA:0,cmdGo_Click\nFNF:2\nFNH:1\n"
                                   "DA:1,1\nDA:5,0\nLF:2\nLH:1\nend_of_record\n";
  // rfind from position 0 can only match at the start: the test name must be the first line.
  EXPECT_EQ(lcov.str().rfind("TN:P\n", 0), 0u);
  EXPECT_NE(lcov.str().find(expectedMain), std::string::npos) << lcov.str();
  EXPECT_NE(lcov.str().find("FNDA:2,Twice\n"), std::string::npos);
}

}  // namespace
}  // namespace lumetra
