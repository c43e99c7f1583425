// Watch variables: the global-variable list and the column operations on the
// default column table (three of its nine columns are hidden).
#include <gtest/gtest.h>

#include "instrument/watch_variables.h"
#include "model/session.h"
#include "tests/support/test_support.h"

namespace lumetra {
namespace {

using test::RecordingHost;

// Collects headings in table order for status 1 only, so tests compare what the grid shows and
// must check hidden columns through the table's size.
std::vector<std::string> ShownHeadings(const ColumnTable& table) {
  std::vector<std::string> headings;
  for (const ColumnDefinition& c : table)
    if (c.ColumnStatus == 1) headings.push_back(c.ColumnHeadings);
  return headings;
}

// Builds the entry as the text a user would type, numbers included. The index is not set here,
// which matters for arrays: a test that needs one fills it in afterwards.
ColumnFields Watch(std::string variable, std::string position, std::string heading) {
  ColumnFields f;
  f.variable = std::move(variable);
  f.position = std::move(position);
  f.heading = std::move(heading);
  f.width = "6";
  f.status = "1";
  f.alignment = 2;
  return f;
}

// Starts from the default columns and headings without a project, so a test can compare against
// the same default functions to prove that nothing changed.
struct DefaultSession : Session {
  DefaultSession() {
    columns = DefaultColumnTable();
    headings = DefaultHeadingsCollection();
  }
};

TEST(WatchVariables, GlobalListTakesModulesOnlyAndMarksArrays) {
  test::TempDir temp;
  const auto dir = test::CopyFixture("vb3_basic", temp.path());
  test::WriteBytes(dir / "LUMTR96.BAS", "Global TraceSlot As Integer\r\n");
  // The trace module must be listed in the project for this test to mean anything: its TraceSlot
  // is a global too, yet it must stay out of the expected list.
  test::WriteBytes(dir / "ORDERS.MAK", test::ReadBytes(dir / "ORDERS.MAK") + "LUMTR96.BAS\r\n");
  EXPECT_EQ(LoadGlobalVariablesList(dir / "ORDERS.MAK"),
            (std::vector<std::string>{"Orders()", "OrderCount", "CustomerName"}));
}

TEST(WatchVariables, AddLandsAtItsGridPositionPastHiddenColumns) {
  // Grid: Line Prev Time Enter Exit Procedure; Cum, % and ToTal are hidden between
  // Time and Enter.
  struct Case {
    // Positions count shown columns from 1, and the new column pushes the one standing there to
    // the right. Position 4 puts W before Enter, although Enter is seventh in the table once the
    // three hidden columns are counted.
    const char* position;
    std::vector<std::string> shown;
  };
  const Case cases[] = {
      {"1", {"W", "Line", "Prev", "Time", "Enter", "Exit", " Procedure Name"}},
      {"4", {"Line", "Prev", "Time", "W", "Enter", "Exit", " Procedure Name"}},
      {"5", {"Line", "Prev", "Time", "Enter", "W", "Exit", " Procedure Name"}},
      {"6", {"Line", "Prev", "Time", "Enter", "Exit", "W", " Procedure Name"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.position);
    // Each case needs a fresh session, because the added column would shift the positions for the
    // next one.
    DefaultSession session;
    RecordingHost host;
    // An empty result means the operation succeeded; otherwise it holds the problem.
    EXPECT_FALSE(
        DoColumnOperation(session, host, kAddColumn, Watch("OrderCount", c.position, "W")));
    EXPECT_EQ(ShownHeadings(session.columns), c.shown);
    EXPECT_EQ(session.columns.size(), 10u);
    EXPECT_TRUE(host.messages.empty());
  }
}

TEST(WatchVariables, ProblemsChangeNothing) {
  struct Case {
    ColumnOperation op;
    ColumnFields fields;
    std::string message;
  };
  // Five shown columns come before Procedure Name, which stays last. A modify can therefore use 1
  // to 5, while an add has one more place, 6, just in front of it. The last case breaks two rules,
  // position 9 and a heading in use, and shows that the heading is reported first.
  const Case cases[] = {
      {kAddColumn, Watch("OrderCount", "7", "W"),
       "For An Add Operation, The Allowable Column Number Range Is 1 To 6."},
      {kAddColumn, Watch("OrderCount", "0", "W"),
       "For An Add Operation, The Allowable Column Number Range Is 1 To 6."},
      {kModifyColumn, Watch("ExitCount()", "6", "Exit"),
       "For A Modify Operation, The Allowable Column Number Range Is 1 To 5."
       "  The Procedure Name Column May Not Be Modified."},
      {kAddColumn, Watch("OrderCount", "2", "enter"),
       "Heading 'enter' Already In Use For EntryCount()."},
      {kAddColumn, Watch("OrderCount", "9", "Time"),
       "Heading 'Time' Already In Use For ElapsedTime."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    DefaultSession session;
    RecordingHost host;
    const auto problem = DoColumnOperation(session, host, c.op, c.fields);
    ASSERT_TRUE(problem);
    EXPECT_EQ(problem->text, c.message);
    // A problem is both returned to the caller and shown once through the host, as a warning.
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].sound, SoundType::Warning);
    EXPECT_EQ(session.columns, DefaultColumnTable());
    EXPECT_EQ(session.headings, DefaultHeadingsCollection());
  }
}

TEST(WatchVariables, ModifyMovesTheColumnAndKeepsItsOwnHeading) {
  DefaultSession session;
  RecordingHost host;
  // The lookup ignores case, and the position it returns is the one in the grid: Exit is 5, not
  // its eighth place in the table.
  ColumnFields exit = *FieldsOfColumn(session.columns, "exitcount()");
  EXPECT_EQ(exit.position, "5");
  exit.position = "1";
  exit.width = "9";
  exit.index = "I";
  // The heading Exit is already in the table, but on the column being modified, so it does not
  // count as in use.
  EXPECT_FALSE(DoColumnOperation(session, host, kModifyColumn, exit));
  EXPECT_EQ(ShownHeadings(session.columns),
            (std::vector<std::string>{"Exit", "Line", "Prev", "Time", "Enter", " Procedure Name"}));
  EXPECT_EQ(session.columns.front().ColumnWidths, 9);
  EXPECT_EQ(session.columns.size(), 9u);
  EXPECT_EQ(session.columns.back().ColumnNames, "ProcedureName");
}

TEST(WatchVariables, NewArrangementIsCollectedOnce) {
  DefaultSession session;
  RecordingHost host;
  ASSERT_FALSE(DoColumnOperation(session, host, kAddColumn, Watch("OrderCount", "6", "N")));
  ColumnFields same = *FieldsOfColumn(session.columns, "OrderCount");
  // Recording the column again with unchanged fields gives the same arrangement text, which must
  // not be collected a second time.
  ASSERT_FALSE(DoColumnOperation(session, host, kModifyColumn, same));
  ASSERT_EQ(session.headings.size(), 3u);
  // The arrangement names hidden columns too, such as Cum. The double blank before Procedure Name
  // is the separator's blank plus the one its heading starts with.
  EXPECT_EQ(session.headings[2],
            "Line, Prev, Time, Cum, %, ToTal, Enter, Exit, N,  Procedure Name");
}

TEST(WatchVariables, EntryChecks) {
  const std::vector<std::string> list = {"Orders()", "OrderCount"};
  ColumnFields array = Watch("Orders()", "1", "O");
  // A variable listed with parentheses is an array and needs an index. Without one the check
  // points the focus at the index field, and the entry is not ready to record.
  auto problem = CheckColumnEntry(array, list);
  ASSERT_TRUE(problem);
  EXPECT_EQ(problem->focus, FieldFocus::Index);
  EXPECT_FALSE(ReadyToRecord(array));
  // The index may be the name of another global variable in the list, not just a number.
  array.index = "OrderCount";
  EXPECT_FALSE(CheckColumnEntry(array, list));
  EXPECT_TRUE(ReadyToRecord(array));

  problem = CheckColumnEntry(Watch("Missing", "1", "M"), list);
  ASSERT_TRUE(problem);
  EXPECT_EQ(problem->text, "Global Variable 'Missing' Not In Project.");
  EXPECT_FALSE(CheckColumnEntry(Watch("ordercount", "1", "M"), list));

  // Empty text passes as well as 0 and 1. The values 10 and 11 start with an allowed digit but are
  // refused, so the whole text is judged.
  for (const char* ok : {"", "0", "1"}) EXPECT_TRUE(StatusTextAllowed(ok)) << ok;
  for (const char* bad : {"2", "10", "11", "x"}) EXPECT_FALSE(StatusTextAllowed(bad)) << bad;
}

}  // namespace
}  // namespace lumetra
