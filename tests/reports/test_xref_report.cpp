// The cross-reference reports end to end on small projects: the work files and
// printed texts against golden files, and the cases where a plain reading of the
// rules would list used items as unreferenced or merge unrelated lines.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/text_device.h"
#include "platform/vb_error.h"
#include "reports/report_gauges.h"
#include "reports/report_output.h"
#include "reports/xref_report.h"
#include "reports/xref_scanner.h"
#include "reports/xref_work_file.h"
#include "tests/reports/xref_test_support.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace lumetra {
namespace {

using test::CopyFixture;
using test::Lines;
using test::PrintedReport;
using test::RunXref;
using test::TempDir;
using test::WorkFileRecords;
using test::WorkFileText;
using test::WriteBytes;

class XrefBasic : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = CopyFixture("xref/basic", temp_.path());
    tables_ = RunXref(dir_ / "XREF.MAK");
    procedures_ = PrintedReport(dir_ / kProceduresWorkFile, false);
    variables_ = PrintedReport(dir_ / kVariablesWorkFile, false);
  }
  TempDir temp_;
  fs::path dir_;
  XrefTables tables_;
  std::string procedures_, variables_;
};

TEST_F(XrefBasic, WorkFilesAndPrintedReportsMatchTheGoldenFiles) {
  test::ExpectGolden("basic_PROCXREF.txt", WorkFileText(dir_ / kProceduresWorkFile));
  test::ExpectGolden("basic_VARXREF.txt", WorkFileText(dir_ / kVariablesWorkFile));
  test::ExpectGolden("basic_procedures_report.txt", procedures_);
  test::ExpectGolden("basic_variables_report.txt", variables_);
  // Every record is ReportRecordLength bytes.
  EXPECT_EQ(fs::file_size(dir_ / kProceduresWorkFile) % ReportRecordLength, 0u);
}

// Each row: what the fixture holds, and a line the report must (or must not) have.
struct ReportLine {
  const char* why;
  bool variables;  // in the variables report, else the procedures report
  const char* line;
  bool present;
};

TEST_F(XrefBasic, SoundResultsWhereAPlainReadingGoesWrong) {
  const ReportLine cases[] = {
      // Sub Pick (Start As Integer, Index As Integer): both arguments keep their
      // names, so "Counter = Start + Index" books Counter only.
      {"last typed argument", true, "   GLOBALS.BAS:  Pick 1\n", true},
      // AddOne(Counter) and Half!(4) are calls.
      {"call with parentheses", false, "GLOBALS.BAS: AddOne:\n   MY_UTILS.BAS: Helper 2\n", true},
      {"call with type character", false, "GLOBALS.BAS: Half:\n   FORM1.FRM:    Form_Load 5\n",
       true},
      // A line "Events" is not the bare statement DoEvents.
      {"whole-word bare statements", false, "MY_UTILS.BAS: Events:\n   MY_UTILS.BAS: Helper 5\n",
       true},
      // Dim Fixed As String * 8, Other As Integer declares two variables.
      {"fixed-length string list", true, "GLOBALS.BAS Fixed:\n   Pick 2\n", true},
      {"fixed-length string list", true, "GLOBALS.BAS Other:\n   Pick 2\n", true},
      // A name longer than its field keeps its key terminator and is found.
      {"long name", true,
       "GLOBALS.BAS AVeryLongModuleLevelVariableNameThatGoesOnAndOnForeverX:\n   Pick 3\n", true},
      // "Dim m: m = 1" and "x:y" in a constant add no procedure entries.
      {"colon after a declaration", false, "GLOBALS.BAS\n", false},
      {"colon in a string", true, "Global Const: A = \"x:y\"\n", true},
      // Rem lines and second string literals hold no references.
      {"Rem and second literal", true, "Global: Unused\n", true},
      // Calls from Form_Load of two forms are two lines.
      {"grouped by file and procedure", false,
       "   FORM1.FRM:    Form_Load 2\n   FORM2.FRM:    Form_Load 2\n", true},
      {"heading per file and procedure", true, "FORM2.FRM: Form_Load:\n   b: ** No References **\n",
       true},
      // "_" in the file name does not make Helper an event procedure.
      {"underscore in the file name", false, "MY_UTILS.BAS\n   Helper\n", true},
      // A file name of 14 characters or more keeps a blank before the procedure.
      {"long file name", true, "   SUB\\LONGUTIL.BAS: UseCounter 1 1\n", true},
      // A comment holds no references; the lower-case "skipped.frm" is not read.
      {"comment", true, "Counter:\n   GLOBALS.BAS:  Pick 1\n   MY_UTILS.BAS: Helper 2\n", true},
  };
  for (const ReportLine& c : cases) {
    const std::string& report = c.variables ? variables_ : procedures_;
    EXPECT_EQ(report.find(c.line) != std::string::npos, c.present) << c.why << ": " << c.line;
  }
}

TEST_F(XrefBasic, SectionsAndPagesOfTheWorkFiles) {
  for (const char* name : {kProceduresWorkFile, kVariablesWorkFile}) {
    const std::vector<std::string> records = WorkFileRecords(dir_ / name);
    ASSERT_FALSE(records.empty()) << name;
    // A file starts with its heading on page 1, never with a page break.
    EXPECT_EQ(records[0], "0\\=0") << name;
    EXPECT_EQ(records[1].substr(records[1].size() - 7), ",Page 1") << name;
    // The full cross reference starts a new page: its first record is a form feed.
    size_t first = 0;
    while (first < records.size() && records[first][0] == '0') ++first;
    ASSERT_LT(first, records.size()) << name;
    EXPECT_EQ(records[first], "1\f") << name;
    for (size_t i = first; i < records.size(); ++i) EXPECT_EQ(records[i][0], '1') << name;
  }
  // "UnReferenced Only" prints the first section alone.
  const std::string unreferenced = PrintedReport(dir_ / kVariablesWorkFile, true);
  EXPECT_NE(unreferenced.find("Global: Unused"), std::string::npos);
  EXPECT_EQ(unreferenced.find("Cross Reference"), std::string::npos);
}

TEST(XrefReport, EventProceduresOnlyGiveAnUnreferencedSectionWithItsHeading) {
  TempDir temp;
  const fs::path dir = CopyFixture("xref/events_only", temp.path());
  // The variables report of an earlier run, when the project still declared some.
  WriteBytes(dir / kVariablesWorkFile, EncodeWorkRecord('0', "Global: Gone"));
  RunXref(dir / "EVENTS.MAK");
  const std::vector<std::string> records = WorkFileRecords(dir / kProceduresWorkFile);
  ASSERT_EQ(records.size(), 5u);
  EXPECT_EQ(records[2], "0\\=2UnReferenced Procedures");
  // Nothing is declared: the variables work file is there, and empty.
  ASSERT_TRUE(fs::exists(dir / kVariablesWorkFile));
  EXPECT_TRUE(WorkFileRecords(dir / kVariablesWorkFile).empty());
}

TEST(XrefReport, AStoppedPrintingEndsNoPrintJob) {
  TempDir temp;
  std::string work;
  for (int i = 0; i < 20; ++i) work += EncodeWorkRecord('0', "   Line" + std::to_string(i));
  WriteBytes(temp / kProceduresWorkFile, work);
  struct StopAtOnce : ReportGauges {
    void Gauge(int, int) override {}
    bool StopRequested() override { return true; }
  } gauges;
  RecordingTextDevice device;
  std::unique_ptr<ReportOutput> out = PrinterOutput(device);
  XrefPrintRequest request;
  request.workFile = temp / kProceduresWorkFile;
  EXPECT_THROW(PrintXReferenceReport(request, *out, &gauges), ReportStopped);
  EXPECT_FALSE(device.Ended());
  EXPECT_TRUE(device.Lines().empty());
}

TEST(XrefReport, PagesHoldFiftyNineLinesAndEachTitleStartsOne) {
  TempDir temp;
  std::string module = "Option Explicit\r\n";
  for (int i = 0; i < 130; ++i) module += "Sub P" + std::to_string(100 + i) + " ()\r\nEnd Sub\r\n";
  WriteBytes(temp / "BIG.BAS", module);
  WriteBytes(temp / "BIG.MAK", Lines({"BIG.BAS"}));
  RunXref(temp / "BIG.MAK");
  const std::vector<std::string> records = WorkFileRecords(temp / kProceduresWorkFile);
  int onPage = 0, pages = 1, headings = 0;
  for (const std::string& r : records) {
    if (r.substr(1) == "\f") {
      EXPECT_LE(onPage, 59);
      onPage = 0;
      ++pages;
      continue;
    }
    if (r.substr(1) == "\\=0") ++headings;
    ++onPage;
  }
  EXPECT_EQ(headings, pages);
  // 130 names and the file line: 5 heading lines and 54 lines a page, three pages;
  // then the cross reference's 130 entries of three lines less its blank at the top.
  EXPECT_GE(pages, 3 + 7);
  EXPECT_EQ(records[1].substr(records[1].size() - 7), ",Page 1");
}

TEST(XrefReport, LongReferenceLinesGoOnInsteadOfBeingCut) {
  TempDir temp;
  std::string module = "Option Explicit\r\nGlobal Total\r\nSub Run ()\r\n";
  for (int i = 0; i < 120; ++i) module += "    Total = Total + 1\r\n";
  module += "End Sub\r\n";
  WriteBytes(temp / "LONG.BAS", module);
  WriteBytes(temp / "LONG.MAK", Lines({"LONG.BAS"}));
  RunXref(temp / "LONG.MAK");
  int positions = 0;
  for (const std::string& r : WorkFileRecords(temp / kVariablesWorkFile)) {
    ASSERT_LE(r.size(), ReportRecordLength - 2);
    if (r.rfind("1   LONG.BAS:     Run ", 0) != 0 && r.rfind("1" + std::string(20, ' '), 0) != 0)
      continue;
    // The numbers after the prefix (or the indentation of a continued line).
    std::string rest = r.substr(21);
    for (size_t at = 0; at < rest.size();) {
      while (at < rest.size() && rest[at] == ' ') ++at;
      const size_t end = rest.find(' ', at);
      const std::string token = rest.substr(at, end == std::string::npos ? end : end - at);
      if (!token.empty() && token.find_first_not_of("0123456789") == std::string::npos) ++positions;
      at = end == std::string::npos ? rest.size() : end;
    }
  }
  EXPECT_EQ(positions, 240);  // every position of both uses on each of the 120 lines
}

TEST(XrefReport, HeaderWithoutABlankBeforeItsArguments) {
  TempDir temp;
  WriteBytes(temp / "NB.BAS",
             Lines({"Global Start", "Sub Pick(Start As Integer, ByVal Index As Long)",
                    "    Index = Start", "End Sub", "Sub Run ()", "    Pick 1, 2", "End Sub"}));
  WriteBytes(temp / "NB.MAK", Lines({"NB.BAS"}));
  const XrefTables tables = RunXref(temp / "NB.MAK");
  ASSERT_EQ(tables.GlobalDeclarations.size(), 1u);
  EXPECT_TRUE(tables.GlobalDeclarations[0].references.empty());  // Start is Pick's argument
  ASSERT_EQ(tables.ProcedureTable.size(), 2u);
  EXPECT_EQ(tables.ProcedureTable[0].procedure, "Pick");
  EXPECT_EQ(tables.ProcedureTable[0].references.size(), 1u);
}

TEST(XrefReport, NamesInsideAMembersParenthesesAreReferences) {
  TempDir temp;
  WriteBytes(temp / "MA.BAS", Lines({"Global Row As Integer", "Global Col As Integer", "Sub Run ()",
                                     "    List1.Selected(Row) = True",
                                     "    Grid1.Cell(Row, Col).Text = \"\"", "End Sub"}));
  WriteBytes(temp / "MA.MAK", Lines({"MA.BAS"}));
  const XrefTables tables = RunXref(temp / "MA.MAK");
  ASSERT_EQ(tables.GlobalDeclarations.size(), 2u);
  for (const XrefEntry& e : tables.GlobalDeclarations) {
    const size_t expected = e.text.find("Row") != std::string::npos ? 2u : 1u;
    EXPECT_EQ(e.references.size(), expected) << e.text;
  }
}

TEST(XrefReport, PrinterPagesFollowTheFormFeedsAndTheWidth) {
  TempDir temp;
  const fs::path dir = CopyFixture("xref/basic", temp.path());
  RunXref(dir / "XREF.MAK");
  RecordingTextDevice device;
  std::unique_ptr<ReportOutput> out = PrinterOutput(device);
  XrefPrintRequest request;
  request.workFile = dir / kProceduresWorkFile;
  request.width = CharactersPerLine(device);
  PrintXReferenceReport(request, *out, nullptr);
  EXPECT_TRUE(device.Ended());
  EXPECT_EQ(device.Page(), 5);
  ASSERT_FALSE(device.Lines().empty());
  EXPECT_EQ(device.Lines()[0].Text(), std::string(90, '='));
  const std::string time = device.Lines()[1].Text();
  EXPECT_EQ(time.substr(0, 7), "9:05 AM");
  EXPECT_EQ(time.substr(90 - 6), "Page 1");
  EXPECT_EQ(time.find("C:\\XREF\\XREF.MAK"), size_t((90 - 16) / 2 - 1));
}

TEST(XrefReport, RenderedHeadingLines) {
  struct Case {
    const char* line;
    int width;
    const char* rendered;
  } cases[] = {
      {"\\=0", 10, "=========="},
      {"\\=2Title", 11, "  Title    "},
      {"\\=1T,p,a,th,Page 2", 20, "T     p,a,th  Page 2"},
      {"plain line", 5, "plain line"},
  };
  for (const Case& c : cases) EXPECT_EQ(RenderXrefLine(c.line, c.width), c.rendered) << c.line;
}

TEST(XrefReport, CancelAndMissingFiles) {
  TempDir temp;
  const fs::path dir = CopyFixture("xref/basic", temp.path());
  struct CancellingHost : test::RecordingHost {
    int polls = 0;
    bool CancelRequested() override { return ++polls > 3; }
  } host;
  CreateReportRequest request;
  request.projectFile = dir / "XREF.MAK";
  EXPECT_FALSE(CreateReport(request, host, nullptr));
  EXPECT_FALSE(fs::exists(dir / kProceduresWorkFile));

  fs::remove(dir / "FORM2.FRM");
  test::RecordingHost plain;
  try {
    CreateReport(request, plain, nullptr);
    FAIL() << "a missing source file must stop the report";
  } catch (const VBError& e) {
    EXPECT_EQ(e.Number(), vberr::kFileNotFound);
  }
}

TEST(XrefReport, BinaryFormsDeclareNothing) {
  TempDir temp;
  const fs::path dir = CopyFixture("binary_form", temp.path());
  const XrefTables tables = RunXref(dir / "BINTEST.MAK");
  for (const XrefEntry& e : tables.ProcedureTable) EXPECT_NE(tables.files[e.file], "BINFORM.FRM");
}

}  // namespace
}  // namespace lumetra
