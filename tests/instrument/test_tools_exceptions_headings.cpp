// The exception window's list of files and procedures, and saved arrangements.
#include <gtest/gtest.h>

#include "instrument/exceptions_headings.h"
#include "model/session.h"
#include "tests/support/test_support.h"

namespace lumetra {
namespace {

TEST(ExceptionList, FilesFirstThenProceduresWithoutTheExcepted) {
  test::TempDir temp;
  const auto dir = test::CopyFixture("vb3_basic", temp.path());
  Session session;
  session.SetProject(dir / "ORDERS.MAK");
  // No scan runs in this test, so the line total is filled in by hand before the list is loaded.
  session.scan.TotalProcedureLines = 100;
  test::RecordingHost host;
  // The two exceptions differ in kind: a bare file name excepts the file's own entry, while file,
  // blank, procedure and a closing blank except one procedure.
  const std::vector<std::string> entries =
      LoadProcedureNames(session, host, {"MAIN.FRM", "UTIL.BAS PadRight "});

  const std::vector<std::string> files(entries.begin(), entries.begin() + 3);
  EXPECT_EQ(files, (std::vector<std::string>{"CUSTOMER.FRM", "GLOBAL.BAS", "UTIL.BAS"}));
  // An excepted file keeps its procedures on offer; an excepted procedure is gone.
  auto has = [&](const std::string& e) {
    return std::find(entries.begin(), entries.end(), e) != entries.end();
  };
  EXPECT_TRUE(has("MAIN.FRM Form_Load "));
  EXPECT_TRUE(has("CUSTOMER.FRM txtName_KeyPress "));
  EXPECT_FALSE(has("UTIL.BAS PadRight "));
  EXPECT_TRUE(has("UTIL.BAS AddOrderLine "));
  // Only the part after the three file entries is in list order. The whole list is not, since
  // UTIL.BAS stands ahead of the procedures of CUSTOMER.FRM.
  EXPECT_TRUE(std::is_sorted(entries.begin() + 3, entries.end(), ListOrderLess));
  ASSERT_FALSE(host.progress.empty());
  EXPECT_TRUE(std::is_sorted(host.progress.begin(), host.progress.end()));
  EXPECT_LE(host.progress.back(), 100);
}

TEST(ExceptionList, SortedInsertIgnoresCase) {
  std::vector<std::string> list = {"a.BAS x", "C.FRM y"};
  // The result is the index where the entry went in. B.FRM lands at 1, between a.BAS and C.FRM; by
  // plain character codes the capital B would sort before the small a.
  EXPECT_EQ(InsertSorted(list, "B.FRM"), 1u);
  EXPECT_EQ(InsertSorted(list, "d"), 3u);
}

TEST(Headings, ApplyShowsNamedColumnsInOrderAndKeepsTheRestHidden) {
  ColumnTable table = DefaultColumnTable();
  // Names match whatever their case and outer blanks, and a name that fits no column, here
  // Nothing, is dropped. The unnamed columns follow in their default order with status 0.
  ApplyArrangement(table, "Enter,  procedure name, Line, Nothing");
  ASSERT_EQ(table.size(), 9u);
  const char* order[] = {"EntryCount()",   "ProcedureName", "LineNumber",
                         "PreviousLine()", "ElapsedTime",   "CumlativeTime",
                         "Percent",        "TotalTime",     "ExitCount()"};
  for (size_t i = 0; i < table.size(); ++i) {
    EXPECT_EQ(table[i].ColumnNames, order[i]);
    EXPECT_EQ(table[i].ColumnStatus, i < 3 ? 1 : 0) << i;
  }
  EXPECT_EQ(table[1].ColumnHeadings, " Procedure Name");
}

TEST(Headings, SelectionAndDeleteRules) {
  const HeadingsCollection headings = DefaultHeadingsCollection();
  const std::string current = CurrentArrangement(DefaultColumnTable());
  EXPECT_EQ(current, headings[0]);
  EXPECT_EQ(ArrangementToSelect(headings, current), 0);
  // With duplicate arrangements the last match wins, so x gives 2 and not 0; text found nowhere
  // falls back to 0.
  EXPECT_EQ(ArrangementToSelect({"x", "y", "x"}, "x"), 2);
  EXPECT_EQ(ArrangementToSelect(headings, "none"), 0);
  // The arguments are the number of headings and the selected index, -1 for none. An empty result
  // allows the deletion.
  EXPECT_EQ(HeadingDeleteProblem(1, 0), "Cannot Delete Last Heading");
  EXPECT_EQ(HeadingDeleteProblem(2, -1), "No Heading Selected");
  EXPECT_EQ(HeadingDeleteProblem(2, 1), "");
}

}  // namespace
}  // namespace lumetra
