// Procedure search: the search text, the match of a row, the procedure list and
// the two settings, and the scan of the trace rows.
#include <gtest/gtest.h>

#include "model/column_table.h"
#include "model/session.h"
#include "model/trace_record.h"
#include "model/trace_rows.h"
#include "reports/procedure_search.h"
#include "tests/support/test_support.h"
#include "tests/support/trace_writer.h"

namespace lumetra {
namespace {

using test::Lines;
using test::RecordingHost;
using test::TempDir;
using test::WriteBytes;

}  // namespace

TEST(ProcedureSearch, SearchTextFromTheTextBox) {
  struct Case {
    const char* typed;
    bool matchCase;
    const char* expected;
  } cases[] = {
      {"Form_Load", false, "FORM_LOAD"},
      {"Form_Load", true, "Form_Load"},
      // A list entry searches for the label its rows carry.
      {"MAIN.FRM Form_Load", false, "FORM_LOAD(MAIN.FRM)"},
      {"MAIN.FRM Form_Load", true, "Form_Load(MAIN.FRM)"},
      {"..\\COMMON\\UTIL.BAS Main()", true, "Main(..\\COMMON\\UTIL.BAS)"},
      // Anything else is searched as typed.
      {"util.bas Main", true, "util.bas Main"},
      {"Load Inventory", false, "LOAD INVENTORY"},
      {"MAIN.FRM ", true, "MAIN.FRM "},
      {"", false, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(SearchTextFor(c.typed, c.matchCase), c.expected) << c.typed;
}

// An underscore belongs to the word, so LOAD is not whole in Form_Load, while a parenthesis or an
// equals sign ends one. An empty search text hits nothing, and so does an empty cell.
TEST(ProcedureSearch, HitsByCaseAndWholeWord) {
  struct Case {
    const char* cell;
    const char* typed;
    bool matchCase, wholeWord, hit;
  } cases[] = {
      {".Form_Load(MAIN.FRM)", "LOAD", false, false, true},
      {".Form_Load(MAIN.FRM)", "LOAD", false, true, false},
      {".Form_Load(MAIN.FRM)", "Form_Load", false, true, true},
      {".  Form_Load(MAIN.FRM)\"Index=2", "MAIN.FRM Form_Load", false, true, true},
      {".Form_Load(MAIN.FRM)", "load", true, false, false},
      {".Form_Load(MAIN.FRM)", "Load", true, false, true},
      {".Form_Load(MAIN.FRM)", "(MAIN.FRM)", false, true, true},
      {".LoadForm(MAIN.FRM)", "LOAD", false, true, false},
      // Whole word: a later occurrence may be whole where the first is not.
      {".Form_Load(X)\"What=Load", "LOAD", false, true, true},
      {".Form_Load(MAIN.FRM)", "", false, false, false},
      {"", "LOAD", false, false, false},
  };
  for (const Case& c : cases) {
    SearchOptions options;
    // The text is prepared with the same matchCase that goes into the options. Typed "LOAD" finds
    // "Form_Load" only because case is ignored on both sides.
    options.SearchText = SearchTextFor(c.typed, c.matchCase);
    options.MatchCase = c.matchCase;
    options.MatchWholeWord = c.wholeWord;
    EXPECT_EQ(IsSearchHit(c.cell, options), c.hit)
        << c.cell << " / " << c.typed << " case " << c.matchCase << " word " << c.wholeWord;
  }
}

TEST(ProcedureSearch, ListHoldsEveryProcedureOfTheFormsAndModules) {
  TempDir dir;
  // Only MAIN.FRM and UTIL.BAS add entries. GONE.BAS is never written, so a listed file that
  // doesn't exist must not stop the load.
  WriteBytes(dir / "SEARCH.MAK", Lines({"MAIN.FRM", "LUMTR96.BAS", "UTIL.BAS", "extra.bas",
                                        "GONE.BAS", "BINARY.FRM", "C:\\VB\\GRID.VBX"}));
  // A form not saved as text: its bytes are no source lines.
  WriteBytes(dir / "BINARY.FRM", "\xFC\x01\r\nSub Garbage ()\r\n");
  // Indentation and Private don't hide a header, and neither gets into the entry.
  WriteBytes(dir / "MAIN.FRM", Lines({"VERSION 2.00", "Sub Form_Load ()", "End Sub",
                                      "  Private Sub cmdGo_Click ()", "End Sub"}));
  // A readable module with a proper header, yet VBProcedureTrace is not among the expected
  // entries.
  WriteBytes(dir / "LUMTR96.BAS", Lines({"Sub VBProcedureTrace ()", "End Sub"}));
  // Headers count with or without a blank before the parenthesis, and the parameters are dropped.
  // The Sub in the comment line is no header.
  WriteBytes(dir / "UTIL.BAS", Lines({"Sub Main()", "End Sub", "Function Pick(Start As Integer)",
                                      "End Function", "' Sub NotAHeader ()"}));
  WriteBytes(dir / "extra.bas", Lines({"Sub Hidden ()", "End Sub"}));
  Session session;
  session.SetProject(dir / "SEARCH.MAK");
  session.scan.TotalProcedureLines = 8;
  session.scan.TotalLeadingLines = 2;
  RecordingHost host;
  const std::vector<std::string> entries = LoadSearchProcedures(session, host);
  // Entries keep the order of the project file and, within a file, the order of the source lines.
  EXPECT_EQ(entries, (std::vector<std::string>{"MAIN.FRM Form_Load", "MAIN.FRM cmdGo_Click",
                                               "UTIL.BAS Main", "UTIL.BAS Pick"}));
  ASSERT_FALSE(host.progress.empty());
  EXPECT_EQ(host.progress.back(), 100);

  // The VB4 form of the entries.
  WriteBytes(dir / "SEARCH.VBP", Lines({"Form=MAIN.FRM", "Module=Util; UTIL.BAS"}));
  session.SetProject(dir / "SEARCH.VBP");
  EXPECT_EQ(LoadSearchProcedures(session, host).size(), 4u);
}

TEST(ProcedureSearch, SettingsInTheProjectsIniFile) {
  TempDir dir;
  WriteBytes(dir / "SEARCH.MAK", Lines({"MAIN.FRM"}));
  Session session;
  session.SetProject(dir / "SEARCH.MAK");
  // There is no INI file yet, so both settings read as off.
  ReadSearchSettings(session);
  EXPECT_FALSE(session.MatchCase);
  EXPECT_FALSE(session.MatchWholeWord);
  session.MatchCase = true;
  SaveSearchSettings(session);
  const std::string ini = test::ReadBytes(dir / "LUMTR96.INI");
  EXPECT_NE(ini.find("[Procedure Search]"), std::string::npos);
  // True is stored as -1 and false as 0, the way Visual Basic writes its Boolean values as
  // numbers.
  EXPECT_NE(ini.find("Match Case=-1"), std::string::npos);
  EXPECT_NE(ini.find("Match Whole Word=0"), std::string::npos);
  // A new session, so the values can come only from the file and not from what the first one still
  // holds.
  Session again;
  again.SetProject(dir / "SEARCH.MAK");
  ReadSearchSettings(again);
  EXPECT_TRUE(again.MatchCase);
  EXPECT_FALSE(again.MatchWholeWord);
}

TEST(ProcedureSearch, ScansTheTraceRowsInOrder) {
  TempDir dir;
  test::TraceRunModel run(DefaultColumnTable(), "12/22/2026 9:05:00 AM");
  std::vector<std::string> records;
  long long t = 0;
  // Two records for each label: rows 0 and 1 are Form_Load, 2 and 3 Pick, 4 and 5 Form_Unload.
  for (const char* label : {"Form_Load(MAIN.FRM)", "Pick(UTIL.BAS)", "Form_Unload(CUST.FRM)"}) {
    records.push_back(run.Call(1, label, t += 10));
    records.push_back(run.Call(2, label, t += 10));
  }
  test::WriteTraceFile(dir / "LUMTR96.DAT", records);

  SearchOptions options;
  options.SearchText = SearchTextFor("form_", false);
  RecordingHost host;
  std::vector<long long> rows;
  const long long hits =
      SearchTraceRows(dir / "LUMTR96.DAT", DefaultColumnTable(), options, host, 0,
                      [&](long long row, const TraceRow& decoded) {
                        rows.push_back(row);
                        EXPECT_NE(ProcedureCell(decoded).find("Form_"), std::string::npos);
                        // True asks for the next hit, false ends the scan.
                        return true;
                      });
  // The result counts the hits, not the rows read: four of six.
  EXPECT_EQ(hits, 4);
  EXPECT_EQ(rows, (std::vector<long long>{0, 1, 4, 5}));

  // From row 2 on, stopping at the first hit.
  rows.clear();
  // Rows 2 and 3 are Pick, so the first hit is row 4. Its number counts from the start of the
  // trace, not from the row where the scan began.
  SearchTraceRows(dir / "LUMTR96.DAT", DefaultColumnTable(), options, host, 2,
                  [&](long long row, const TraceRow&) {
                    rows.push_back(row);
                    return false;
                  });
  EXPECT_EQ(rows, (std::vector<long long>{4}));
  // A trace file that doesn't exist gives no hits rather than an error.
  EXPECT_EQ(SearchTraceRows(dir / "NONE.DAT", DefaultColumnTable(), options, host, 0,
                            [](long long, const TraceRow&) { return true; }),
            0);
}

}  // namespace lumetra
