// The source listing of a Visual Basic 5/6 project: page breaks before Property
// and Friend procedures, their headers in the procedure-name font, their rows in
// the screen view; and a VB4 project's Property lines, which stay ordinary code.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "model/project_scan.h"
#include "model/session.h"
#include "sourcetools/screen_file.h"
#include "sourcetools/source_listing.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace lumetra {
namespace {

using test::ReadBytes;
using test::RecordingHost;
using test::TempDir;
using test::WriteBytes;

// Gives each test its own scanned project, copied from a fixture into a temporary directory, and
// runs listings over it. temp is declared first, so it is destroyed last, after the session and
// host that work on files inside it.
struct Project {
  TempDir temp;
  fs::path dir;
  Session session;
  RecordingHost host;
  Project(const char* fixture, const char* projectFile) {
    dir = test::CopyFixture(fixture, temp.path());
    session.SetProject(dir / projectFile);
    // The scan reports to a host of its own, so host holds nothing but what the listing itself
    // records.
    RecordingHost scanHost;
    ScanProject(session, scanHost);
  }
  // Lists code only and without line numbers, so a listed line starts with its source text. The
  // tests rely on that when they compare whole lines or look for a prefix at position 0.
  ListingResult Run(ListingSink& sink, const std::vector<std::string>& files,
                    bool procedureBreaks = false) {
    ListingRequest request;
    request.options.printCode = true;
    request.options.printControls = false;
    request.options.lineNumbers = false;
    request.options.procedureBreaks = procedureBreaks;
    request.files = files;
    return ProduceListing(session, host, request, sink);
  }
  // The first line after each page's header in a disk listing.
  std::vector<std::string> PageStarts(const std::vector<std::string>& files) {
    const fs::path out = temp / "listing.txt";
    auto sink = DiskListingSink(out);
    // EXPECT rather than ASSERT, because ASSERT needs a function that returns void. The sink is
    // still alive when the file is read back, so the listing has to be complete on disk once Run
    // returns.
    EXPECT_TRUE(Run(*sink, files, true).produced);
    std::vector<std::string> lines;
    std::istringstream in(ReadBytes(out));
    for (std::string line; std::getline(in, line);) {
      // getline strips only the line feed. A carriage return left behind would make the rule
      // comparison below fail on each header.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
    }
    std::vector<std::string> starts;
    const std::string rule(80, '=');
    // A page header spans five lines: a rule of 80 equals signs, the line with the page number,
    // two more lines and a closing rule. With the first rule at i, the page's text starts at i +
    // 5, and the loop bound keeps that index inside the list even for an empty listing.
    for (size_t i = 0; i + 5 < lines.size(); ++i)
      if (lines[i] == rule && lines[i + 4] == rule &&
          lines[i + 1].find("Page ") != std::string::npos)
        starts.push_back(lines[i + 5]);
    return starts;
  }
};

TEST(ListingVB6, ProcedureBreaksBeforePropertyAndFriendProcedures) {
  Project p("vb6", "Shop.vbp");
  EXPECT_EQ(p.PageStarts({"clsitem.cls"}),
            (std::vector<std::string>{
                "Option Explicit",  // code only: the class header is not code
                "Public Property Get Name() As String",
                "Public Property Let Name(ByVal NewName As String)",
                "Public Property Get Price() As Currency",
                "Public Property Let Price(ByVal Value As Currency)",
                "Public Property Set Owner(ByVal Value As Object)",
                "Friend Function Describe(Optional ByVal Prefix As String = \"Item: \") As String",
                "Friend Sub Reset()",
                "Private Function IComparable_CompareTo(ByVal Other As Object) As Long"}));
}

TEST(ListingVB6, AVB4ProjectsPropertyLinesStayCode) {
  Project p("vb4_property", "PROPS.VBP");
  EXPECT_EQ(p.PageStarts({"props.bas"}),
            (std::vector<std::string>{"Attribute VB_Name = \"Props\"", "Sub Init ()",
                                      "Function Twice () As Integer"}));
}

TEST(ListingVB6, PropertyAndFriendHeadersInTheProcedureNameFont) {
  Project p("vb6", "Shop.vbp");
  ListingFonts fonts;
  // Each font kind gets a name made from its index, so the name seen on a printed piece tells
  // which kind was used: Font1 for procedure headers, Font2 for ordinary code.
  for (int k = 0; k < 4; ++k) fonts.kinds[k].name = "Font" + std::to_string(k);
  RecordingTextDevice device;
  auto sink = PrinterListingSink(device, fonts);
  ASSERT_TRUE(p.Run(*sink, {"clsitem.cls"}).produced);
  int headers = 0;
  for (const auto& line : device.Lines()) {
    const std::string text = line.Text();
    const bool header = text.rfind("Public Property ", 0) == 0 || text.rfind("Friend ", 0) == 0;
    if (header) ++headers;
    if (text.rfind("Public Property ", 0) == 0 || text.rfind("Friend ", 0) == 0 ||
        text.rfind("End Property", 0) == 0 || text.rfind("Public Event", 0) == 0) {
      EXPECT_EQ(line.pieces[0].font.name, header ? "Font1" : "Font2") << text;
    }
  }
  // Five Property headers and two Friend headers. Without this count the loop would also pass if
  // none of them had been printed.
  EXPECT_EQ(headers, 7);
}

TEST(ListingVB6, ScreenViewShowsPropertyRowsAsProcedureRows) {
  Project p("vb6", "Shop.vbp");
  // A header wider than a screen row, whose first blank past column 250 comes
  // just before the row's end: it still comes out whole, mark and all.
  const std::string header =
      "Public Property Let Wide(ByVal " + std::string(222, 'A') + " As Long, ByVal B As Long)";
  // Written after the constructor has scanned the project, so the listing has to read the file as
  // it is now. Its lines end in a bare line feed, and the request below spells its name in another
  // case. The header is 279 characters long: 31 before the run of 222 letters and 26 after it,
  // which puts the first blank past column 250 at column 254.
  WriteBytes(p.dir / "modLf.Bas",
             "Attribute VB_Name = \"modLf\"\n" + header + "\nExit Property\nEnd Property\n");
  const fs::path screen = p.temp / "SCREEN.TXT";
  auto sink = ScreenListingSink(screen);
  ASSERT_TRUE(p.Run(*sink, {"clsitem.cls", "modlf.bas"}).produced);
  ScreenFileReader reader(screen);
  std::vector<ScreenRow> rows;
  for (long long r = 0; r < reader.RowCount(); ++r)
    rows.push_back(DecodeScreenRecord(reader.Record(r), 300));
  // Looks for the first row whose text matches exactly, leading blanks included. A missing row is
  // reported as a failure, and the Header kind returned then differs from the kinds expected
  // below.
  const auto kindOf = [&](const std::string& text) {
    for (const ScreenRow& row : rows)
      if (row.text == text) return row.kind;
    ADD_FAILURE() << "no row " << text;
    return ScreenRowKind::Header;
  };
  EXPECT_EQ(kindOf("Public Property Get Name() As String"), ScreenRowKind::ProcedureName);
  EXPECT_EQ(kindOf("Friend Sub Reset()"), ScreenRowKind::ProcedureName);
  EXPECT_EQ(kindOf("End Property"), ScreenRowKind::ProcedureName);
  EXPECT_EQ(kindOf("Exit Property"), ScreenRowKind::ProcedureName);
  EXPECT_EQ(kindOf("End Function"), ScreenRowKind::ProcedureName);
  EXPECT_EQ(kindOf("Attribute Name.VB_UserMemId = 0"), ScreenRowKind::Code);
  // An Exit Property inside a longer statement leaves the row as code; standing alone, as above,
  // it makes a procedure row.
  EXPECT_EQ(kindOf("    If NewName = mName Then Exit Property"), ScreenRowKind::Code);
  EXPECT_EQ(kindOf("Public Event Changed(ByVal What As String)"), ScreenRowKind::Code);
  // The wide header: its first row a procedure row, the rest continuations, and
  // no character lost.
  size_t at = 0;
  while (at < rows.size() && rows[at].text.rfind("Public Property Let Wide(", 0) != 0) ++at;
  // Fails both when the header was not found and when no row follows it, so the indexing below
  // stays in range.
  ASSERT_LT(at + 1, rows.size());
  EXPECT_EQ(rows[at].kind, ScreenRowKind::ProcedureName);
  std::string joined = rows[at].text;
  for (++at; at < rows.size() && rows[at].text.rfind("_", 0) == 0; ++at) {
    EXPECT_EQ(rows[at].kind, ScreenRowKind::Code) << rows[at].text;
    // The leading underscore marks a continuation and stands where the row was cut at a blank.
    // Dropping it and putting one blank back restores the text: "_As Long" adds " As Long".
    joined += " " + rows[at].text.substr(1);
  }
  EXPECT_EQ(joined, header);
}

TEST(ListingVB6, AVB4ScreenFileHoldsItsRowsAsBefore) {
  Project p("vb4_property", "PROPS.VBP");
  const fs::path screen = p.temp / "SCREEN.TXT";
  auto sink = ScreenListingSink(screen);
  ASSERT_TRUE(p.Run(*sink, {"props.bas"}).produced);
  ScreenFileReader reader(screen);
  // Five records come before the 28 that the loop checks, hence its start at 5. The count is
  // asserted because record 10 is read directly at the end.
  ASSERT_EQ(reader.RowCount(), 5 + 28);
  for (long long r = 5; r < reader.RowCount(); ++r) {
    const std::string record = reader.Record(r);
    EXPECT_NE(record.rfind("\\=", 0), 0u) << record;
    if (record.rfind("Property ", 0) == 0 || record == "End Property") {
      EXPECT_EQ(DecodeScreenRecord(record, 80).kind, ScreenRowKind::Code) << record;
    }
  }
  // A procedure header in the same file still decodes as a procedure row, so the Code results
  // above do not come from a decoder that calls everything code.
  EXPECT_EQ(DecodeScreenRecord(reader.Record(10), 80).kind, ScreenRowKind::ProcedureName);
}

// One statement with the answer expected under each syntax: vb34 for ProcedureSyntax{false}, vb56
// for ProcedureSyntax{true}.
struct EndCase {
  const char* statement;
  bool vb34, vb56;
};

TEST(ListingVB6, EndAndExitRowsByTheProjectsRules) {
  // Only the Property pair differs between the two syntaxes. A trailing comment does not stop a
  // match, but a second statement after a colon does, and "End Subroutine" and "Ending" show that
  // the keywords must match as whole words.
  const EndCase cases[] = {{"End Sub", true, true},          {"Exit Function ' early", true, true},
                           {"End Property", false, true},    {"Exit Property", false, true},
                           {"End Sub: x = 1", false, false}, {"End Subroutine", false, false},
                           {"End If", false, false},         {"Ending = 1", false, false}};
  for (const EndCase& c : cases) {
    EXPECT_EQ(IsProcedureEndOrExit(c.statement, ProcedureSyntax{false}), c.vb34) << c.statement;
    EXPECT_EQ(IsProcedureEndOrExit(c.statement, ProcedureSyntax{true}), c.vb56) << c.statement;
  }
}

}  // namespace
}  // namespace lumetra
