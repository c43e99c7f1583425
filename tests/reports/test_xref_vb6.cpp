// The cross reference of VB5/6 projects, by their own rules: Public and Private
// declarations, property and Friend procedures, continued headers, and the header
// blocks of forms, classes and controls taken as leading lines.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/line_file.h"
#include "reports/xref_lines.h"
#include "reports/xref_report.h"
#include "reports/xref_work_file.h"
#include "tests/reports/xref_test_support.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace lumetra {
namespace {

using test::CopyFixture;
using test::TempDir;

enum Table { kGlobal, kModule, kProcedureLevel, kProcedures };

const std::vector<XrefEntry>& TableOf(const XrefTables& tables, Table t) {
  switch (t) {
    case kGlobal:
      return tables.GlobalDeclarations;
    case kModule:
      return tables.ModuleDeclarations;
    case kProcedureLevel:
      return tables.ProcedureDeclarations;
    default:
      return tables.ProcedureTable;
  }
}

// The entries of a table whose text is text.
std::vector<const XrefEntry*> Entries(const XrefTables& tables, Table t, const std::string& text) {
  std::vector<const XrefEntry*> found;
  for (const XrefEntry& e : TableOf(tables, t))
    if (e.text == text) found.push_back(&e);
  return found;
}

// "Quantity[Get] 21": the referring procedure and the file line of each reference.
std::vector<std::string> Referrers(const XrefTables& tables, const XrefEntry& e) {
  std::vector<std::string> places;
  for (const XrefReference& r : e.references) {
    const XrefReferrer& from = tables.referrers[r.referrer];
    places.push_back(tables.files[from.file] + " " + from.procedure + " " +
                     std::to_string(from.FileLine(r)));
  }
  return places;
}

struct Fact {
  const char* why;
  Table table;
  const char* text;
  int32_t declaredLine;
  std::vector<std::string> referrers;
};

TEST(XrefVB6, DeclarationsAndProceduresByTheirOwnRules) {
  TempDir temp;
  const fs::path dir = CopyFixture("xref/vb6", temp.path());
  const XrefTables tables = test::RunXref(dir / "Stock.vbp");
  using R = std::vector<std::string>;
  const Fact facts[] = {
      {"a module's Public variable is global", kGlobal, "2StockCount:", 4,
       R{"frmStock.frm cmdAdd_Click 25", "frmStock.frm cmdAdd_Click 25", "modStock.bas CanAdd 18",
         "clsStock.cls Restock 37", "clsStock.cls Restock 37"}},
      {"a module's Public Const is a global constant", kGlobal, "1MaxStock = 100:", 5,
       R{"modStock.bas CanAdd 18"}},
      {"its literal kept, colon and all", kGlobal, "1Shop = \"a:b\":", 5, R{}},
      {"Global as before", kGlobal, "2OldTotal:", 8, R{}},
      {"Private at module level", kModule, "3modStock.bas LastName:", 6, R{}},
      {"Dim at module level", kModule, "3modStock.bas Checks:", 7,
       R{"modStock.bas CanAdd 17", "modStock.bas CanAdd 17"}},
      {"a class's Public variable is the class's", kModule, "3clsStock.cls Note:", 13, R{}},
      {"a form's Public variable is the form's", kModule, "3frmStock.frm Pending:", 22,
       R{"frmStock.frm cmdAdd_Click 26"}},
      {"WithEvents is not part of the name", kModule, "3clsStock.cls mShop:", 16, R{}},
      // Available's own Optional ByVal Reserve, on its header's second line, is
      // the argument; its body's first line is the file's line 32.
      {"a continued header's arguments", kModule, "3clsStock.cls Reserve:", 15,
       R{"clsStock.cls Restock 38"}},
      {"property procedures apart as referrers", kModule, "3clsStock.cls mQuantity:", 14,
       R{"clsStock.cls Quantity[Get] 21", "clsStock.cls Quantity[Let] 26",
         "clsStock.cls Quantity[Let] 27", "clsStock.cls Available 32"}},
      {"a property procedure's own Dim", kProcedureLevel, "4clsStock.cls Quantity[Let] Old:", 25,
       R{"clsStock.cls Quantity[Let] 26"}},
      {"a Get and a Let are one procedure", kProcedures, "clsStock.cls Quantity", 19,
       R{"clsStock.cls Restock 36", "clsStock.cls Restock 36"}},
      {"a Friend function called with parentheses", kProcedures, "clsStock.cls Available", 30,
       R{"clsStock.cls Restock 36"}},
      {"a Friend sub", kProcedures, "clsStock.cls Restock", 35, R{}},
      {"a module's Public function called from a form", kProcedures, "modStock.bas CanAdd", 16,
       R{"frmStock.frm cmdAdd_Click 25"}},
  };
  for (const Fact& f : facts) {
    const std::vector<const XrefEntry*> found = Entries(tables, f.table, f.text);
    ASSERT_EQ(found.size(), 1u) << f.why << ": " << f.text;
    EXPECT_EQ(found[0]->declaredLine, f.declaredLine) << f.why;
    EXPECT_EQ(Referrers(tables, *found[0]), f.referrers) << f.why;
  }
  // Nothing else: no Declare, Event, Enum or Type (its members, skNone and skFood,
  // are global constants), no header line, no second entry for the Let.
  EXPECT_EQ(Entries(tables, kGlobal, "1skFood = 1:").size(), 1u);
  EXPECT_EQ(tables.GlobalDeclarations.size(), 6u);
  EXPECT_EQ(tables.ModuleDeclarations.size(), 7u);
  EXPECT_EQ(tables.ProcedureDeclarations.size(), 1u);
  EXPECT_EQ(tables.ProcedureTable.size(), 5u);
}

// The shared VB6 fixture through CreateReport: its properties listed once each, by
// name, in the procedures report; the module variables of its class used by both
// halves of a property.
TEST(XrefVB6, CreateReportOnTheShopProject) {
  TempDir temp;
  const fs::path dir = CopyFixture("vb6", temp.path());
  test::RecordingHost host;
  CreateReportRequest request;
  request.projectFile = dir / "Shop.vbp";
  XrefTables tables;
  ASSERT_TRUE(CreateReport(request, host, nullptr, &tables));
  for (const char* property :
       {"clsItem.cls Name", "clsItem.cls Price", "clsItem.cls Owner", "ctlGrid.ctl Rows"})
    EXPECT_EQ(Entries(tables, kProcedures, property).size(), 1u) << property;
  for (const char* procedure : {"clsItem.cls Describe", "clsItem.cls Reset", "modUtil.bas NextId",
                                "modUtil.bas Pad", "modLf.Bas Twice"})
    EXPECT_EQ(Entries(tables, kProcedures, procedure).size(), 1u) << procedure;
  const std::vector<const XrefEntry*> name = Entries(tables, kModule, "3clsItem.cls mName:");
  ASSERT_EQ(name.size(), 1u);
  EXPECT_EQ(
      Referrers(tables, *name[0]),
      (std::vector<std::string>{"clsItem.cls Name[Get] 26", "clsItem.cls Name[Let] 30",
                                "clsItem.cls Name[Let] 31", "clsItem.cls Describe 48",
                                "clsItem.cls Reset 52", "clsItem.cls IComparable_CompareTo 57"}));
  EXPECT_EQ(Entries(tables, kModule, "3frmMain.frm mTimer:").size(), 1u);
  // Private Declares declare no global; the Public Enum's members are global
  // constants.
  ASSERT_EQ(tables.GlobalDeclarations.size(), 2u);
  EXPECT_EQ(tables.GlobalDeclarations[0].text, "1ikFood = 1:");

  // Name is used through objects only ("item.Name", "Other.Name").
  const std::string procedures = test::PrintedReport(dir / kProceduresWorkFile, false);
  EXPECT_NE(procedures.find("clsItem.cls: Name:\n   frmMain.frm:  cmdAdd_Click 4\n"),
            std::string::npos);
  EXPECT_EQ(procedures.find("Name[Let]"), std::string::npos);
  const std::string variables = test::PrintedReport(dir / kVariablesWorkFile, false);
  EXPECT_NE(variables.find("clsItem.cls mName:\n   Name[Get] 2\n   Name[Let] 1 2\n"),
            std::string::npos)
      << variables;
}

// Every VB5/6 fixture source: its header is the lines before "Option Explicit",
// whatever its kind; an "Attribute" line after the header is not part of it.
TEST(XrefVB6, HeaderBlocksAreTheLinesBeforeTheCode) {
  for (const char* file :
       {"vb6/clsItem.cls", "vb6/frmMain.frm", "vb6/ctlGrid.ctl", "vb6/modUtil.bas", "vb6/modLf.Bas",
        "xref/vb6/clsStock.cls", "xref/vb6/frmStock.frm", "xref/vb6/modStock.bas"}) {
    LineReader reader(test::FixturePath(file));
    SourceFileHeader header;
    std::string line;
    bool code = false;
    int number = 0;
    while (reader.Next(line)) {
      ++number;
      code = code || line == "Option Explicit";
      EXPECT_EQ(header.Takes(line), !code) << file << " line " << number << ": " << line;
    }
    EXPECT_TRUE(header.Over()) << file;
  }
  // A source without a header: its first line is code already.
  SourceFileHeader none;
  EXPECT_FALSE(none.Takes("Private Sub Main()"));
  EXPECT_FALSE(none.Takes("Attribute VB_Name = \"x\""));
}

// File names with a blank or a comma (legal in VB4-6) stay whole: the report
// names the file as listed and calls from other files reach its procedures.
TEST(XrefVB6, FileNamesWithBlanksAndCommasStayWhole) {
  TempDir temp;
  const fs::path dir = CopyFixture("xref/blank_names", temp.path());
  const XrefTables tables = test::RunXref(dir / "Blanks.vbp");
  ASSERT_EQ(tables.files.size(), 3u);
  EXPECT_EQ(tables.files[0], "My Module.bas");
  const std::string procedures = test::PrintedReport(dir / kProceduresWorkFile, false);
  for (const char* heading : {"My Module.bas: Helper:\n   Main.bas:     Start 1\n",
                              "Mod, One.bas: Twice:\n   Main.bas:     Start 2\n"})
    EXPECT_NE(procedures.find(heading), std::string::npos) << heading << "\n" << procedures;
  const std::string unreferenced = test::PrintedReport(dir / kProceduresWorkFile, true);
  EXPECT_NE(unreferenced.find("My Module.bas\n"), std::string::npos) << unreferenced;
  EXPECT_NE(unreferenced.find("Unused"), std::string::npos) << unreferenced;
  EXPECT_EQ(unreferenced.find("Helper"), std::string::npos) << unreferenced;
  EXPECT_EQ(unreferenced.find("Twice"), std::string::npos) << unreferenced;
  for (const std::string& text : {procedures, unreferenced})
    EXPECT_EQ(text.find('\x1f'), std::string::npos);
}

}  // namespace
}  // namespace lumetra
