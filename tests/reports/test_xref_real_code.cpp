// The cross reference on code written the way real VB4-6 projects write it: each
// fixture under tests/fixtures/xref holds one such shape (column-aligned typed
// constants, arrays passed whole, declarations that use constants, named
// arguments, members used through objects, an ActiveX DLL's interface, names with
// Windows-1252 letters, #If alternatives, continued declarations, VB4 module-level
// variables, procedures named like reserved words), and only what nothing uses may
// be listed as unreferenced.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "reports/xref_rows.h"
#include "reports/xref_work_file.h"
#include "tests/reports/xref_test_support.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace lumetra {
namespace {

using test::CopyFixture;
using test::TempDir;

// The names the report lists as unreferenced, variables first, in report order.
std::vector<std::string> Unreferenced(const XrefTables& tables) {
  std::vector<std::string> names;
  XrefRowFilter filter;
  filter.unreferencedOnly = true;
  ForEachXrefRow(tables, filter, [&](const XrefRow& row) { names.emplace_back(row.name); });
  return names;
}

XrefTables RunFixture(const std::string& fixture, const std::string& project,
                      fs::path* dir = nullptr, TempDir* temp = nullptr) {
  TempDir own;
  TempDir& where = temp ? *temp : own;
  const fs::path copy = CopyFixture("xref/" + fixture, where.path());
  if (dir) *dir = copy;
  return test::RunXref(copy / project);
}

// "file procedure line" of each reference to the item of table whose name is name.
std::vector<std::string> ReferencesTo(const XrefTables& tables, const std::vector<XrefEntry>& table,
                                      std::string_view name) {
  for (const XrefEntry& e : table) {
    const std::string_view declared =
        e.kind == 5 ? std::string_view(e.procedure) : e.Declaration(tables.files[e.file]);
    if (declared.substr(0, declared.find(" = ")) != name) continue;
    std::vector<std::string> places;
    for (const XrefReference& r : e.references) {
      const XrefReferrer& from = tables.referrers[r.referrer];
      places.push_back(tables.files[from.file] + " " + from.procedure + " " +
                       std::to_string(from.FileLine(r)));
    }
    return places;
  }
  ADD_FAILURE() << "no item " << name;
  return {};
}

TEST(XrefRealCode, OnlyWhatNothingUsesIsUnreferenced) {
  using N = std::vector<std::string>;
  const struct {
    const char* why;
    const char* fixture;
    const char* project;
    N unreferenced;
  } cases[] = {
      {"typed constants aligned in columns", "typed_const", "Consts.vbp", N{"Main"}},
      {"arrays used without parentheses", "arrays", "Arrays.vbp", N{"Main"}},
      {"uses in declarations, ReDim, Const and Optional defaults", "declaration_uses", "Decl.vbp",
       N{"Main"}},
      // The module's Timeout is named only as a named argument's name and as
      // Wait's own argument: neither refers to it.
      {"named-argument values", "named_args", "Named.vbp", N{"Timeout", "Main"}},
      {"members used through objects, Type and Enum members", "members", "Members.vbp",
       N{"Point.Y"}},
      {"an ActiveX DLL's interface, Implements and WithEvents", "activex_dll", "Api.vbp",
       N{"Helper", "Go"}},
      {"names with Windows-1252 letters", "letters", "Letters.vbp", N{"Main"}},
      {"#If alternatives and continued declarations", "conditional", "Cond.vbp", N{"Main"}},
      {"VB4 module-level Private and Public variables", "vb4_module", "MODL.VBP", N{"Unused"}},
      {"a procedure named like a reserved word", "reserved_names", "Doc.vbp", N{"Reload"}},
  };
  for (const auto& c : cases) {
    const XrefTables tables = RunFixture(c.fixture, c.project);
    EXPECT_EQ(Unreferenced(tables), c.unreferenced) << c.why;
  }
}

// Where the references of declarations, headers and named arguments come from: a
// module's declarations are "(Declarations)" at their line of the file, an
// optional argument's default the procedure's header.
TEST(XrefRealCode, ReferencesFromDeclarationsHeadersAndNamedArguments) {
  const XrefTables decl = RunFixture("declaration_uses", "Decl.vbp");
  using R = std::vector<std::string>;
  const struct {
    const char* name;
    R places;
  } facts[] = {
      {"MAXN", R{"modDecl.bas (Declarations) 10"}},
      {"NAME_LEN", R{"modDecl.bas (Declarations) 11"}},
      {"FIRST", R{"modDecl.bas (Declarations) 7"}},
      {"SECOND", R{"modDecl.bas Main 14"}},
      {"GROW", R{"modDecl.bas Main 17"}},
      {"DEF_WIDTH", R{"modDecl.bas Pad 21"}},
  };
  for (const auto& f : facts)
    EXPECT_EQ(ReferencesTo(decl, decl.ModuleDeclarations, f.name), f.places) << f.name;
  // ReDim a(LAST) refers to the array and to the constant.
  EXPECT_EQ(ReferencesTo(decl, decl.ProcedureDeclarations, "a()").size(), 3u);
  EXPECT_EQ(ReferencesTo(decl, decl.ProcedureDeclarations, "LAST"), R{"modDecl.bas Main 16"});

  const XrefTables named = RunFixture("named_args", "Named.vbp");
  EXPECT_EQ(ReferencesTo(named, named.ModuleDeclarations, "m_lTimeout"), R{"modNamed.bas Main 8"});
  EXPECT_EQ(ReferencesTo(named, named.ProcedureTable, "Wait"), R{"modNamed.bas Main 8"});
}

TEST(XrefRealCode, NamesAfterADotAreMembersOfThatName) {
  const XrefTables t = RunFixture("members", "Members.vbp");
  using R = std::vector<std::string>;
  EXPECT_EQ(ReferencesTo(t, t.ModuleDeclarations, "Name"),
            (R{"frmMain.frm Form_Load 16", "clsItem.cls Refresh 24"}));
  // ".Price = 2" inside With; frmMain.Refresh is matched by name.
  EXPECT_EQ(ReferencesTo(t, t.ProcedureTable, "Price"), R{"frmMain.frm Form_Load 18"});
  EXPECT_EQ(ReferencesTo(t, t.ProcedureTable, "Refresh"), R{"frmMain.frm Form_Load 20"});
  EXPECT_EQ(ReferencesTo(t, t.ModuleDeclarations, "Point.X"), R{"frmMain.frm Form_Load 21"});
  EXPECT_EQ(ReferencesTo(t, t.GlobalDeclarations, "shDark"), R{"frmMain.frm Form_Load 21"});
  // An Enum member's value uses another.
  EXPECT_EQ(ReferencesTo(t, t.GlobalDeclarations, "shLight"), R{"modTypes.bas (Declarations) 11"});

  // A control's "Type" property in a form's block opens no Type block: the
  // procedures after it are read.
  {
    TempDir form;
    test::WriteBytes(form / "DATA.FRM",
                     test::Lines({"VERSION 2.00", "Begin Form Data", "   Begin Data Data1",
                                  "      Type            =   1", "   End", "End", "Dim Rows",
                                  "Sub Form_Load ()", "    Rows = 1", "End Sub"}));
    test::WriteBytes(form / "DATA.MAK", test::Lines({"DATA.FRM"}));
    const XrefTables data = test::RunXref(form / "DATA.MAK");
    EXPECT_EQ(ReferencesTo(data, data.ModuleDeclarations, "Rows"), R{"DATA.FRM Form_Load 9"});
  }

  // In VB3 a name after a dot is no word: Form1.Caption refers to nothing.
  TempDir temp;
  test::WriteBytes(temp / "DOT.BAS",
                   test::Lines({"Dim Caption", "Sub Run ()", "    Form1.Caption = 1", "End Sub"}));
  test::WriteBytes(temp / "DOT.MAK", test::Lines({"DOT.BAS"}));
  const XrefTables vb3 = test::RunXref(temp / "DOT.MAK");
  ASSERT_EQ(vb3.ModuleDeclarations.size(), 1u);
  EXPECT_TRUE(vb3.ModuleDeclarations[0].references.empty());
}

TEST(XrefRealCode, AComponentsInterfaceIsListedAsSuch) {
  TempDir temp;
  fs::path dir;
  const XrefTables t = RunFixture("activex_dll", "Api.vbp", &dir, &temp);
  const struct {
    const char* text;
    XrefUse use;
  } procedures[] = {
      {"clsApi.cls Start", XrefUse::Interface},
      {"clsApi.cls Count", XrefUse::Interface},
      {"IWorker.cls Run", XrefUse::Interface},
      {"clsApi.cls IWorker_Run", XrefUse::Implements},
      {"clsApi.cls mTimer_Tick", XrefUse::Events},
      {"clsApi.cls Helper", XrefUse::None},
      // clsTimer is not public: its Public members are the DLL's own.
      {"clsTimer.cls Go", XrefUse::None},
  };
  for (const auto& p : procedures) {
    bool found = false;
    for (const XrefEntry& e : t.ProcedureTable) {
      if (e.text != p.text) continue;
      found = true;
      EXPECT_EQ(e.use, p.use) << p.text;
    }
    EXPECT_TRUE(found) << p.text;
  }
  // As data: the JSON row of a declared item carries its use.
  std::string startRow;
  ForEachXrefRow(t, XrefRowFilter{}, [&](const XrefRow& row) {
    if (row.name == "Start" && row.role == "declared") startRow = XrefJsonLine(row);
  });
  EXPECT_NE(startRow.find(",\"use\":\"interface\"}"), std::string::npos) << startRow;
  const std::string report = test::PrintedReport(dir / kProceduresWorkFile, false);
  for (const char* lines : {"clsApi.cls: IWorker_Run:\n   ** Implements IWorker **\n",
                            "clsApi.cls: mTimer_Tick:\n   ** Events Of mTimer **\n",
                            "clsApi.cls: Start:\n   ** Public Interface **\n",
                            "clsApi.cls: Helper:\n   ** No References **\n"})
    EXPECT_NE(report.find(lines), std::string::npos) << lines << report;
  const std::string variables = test::PrintedReport(dir / kVariablesWorkFile, false);
  EXPECT_NE(variables.find("clsApi.cls Version:\n   ** Public Interface **\n"), std::string::npos)
      << variables;

  // A control project's public classes are its interface too.
  test::WriteBytes(dir / "Api.vbp",
                   test::Lines({"Type=Control", "Class=clsApi; clsApi.cls",
                                "Class=IWorker; IWorker.cls", "Class=clsTimer; clsTimer.cls"}));
  EXPECT_EQ(Unreferenced(test::RunXref(dir / "Api.vbp")),
            (std::vector<std::string>{"Helper", "Go"}));

  // The same classes in a standard EXE: nothing outside calls them.
  test::WriteBytes(dir / "Api.vbp",
                   test::Lines({"Type=Exe", "Class=clsApi; clsApi.cls",
                                "Class=IWorker; IWorker.cls", "Class=clsTimer; clsTimer.cls"}));
  const XrefTables exe = test::RunXref(dir / "Api.vbp");
  EXPECT_EQ(Unreferenced(exe),
            (std::vector<std::string>{"Version", "Count", "Helper", "Start", "Go", "Run"}));
}

TEST(XrefRealCode, AlternativesAreOneItemAndContinuedDeclarationsAll) {
  const XrefTables t = RunFixture("conditional", "Cond.vbp");
  std::vector<std::string> module;
  for (const XrefEntry& e : t.ModuleDeclarations)
    module.emplace_back(e.Declaration(t.files[e.file]));
  EXPECT_EQ(module, (std::vector<std::string>{"hLib", "mFirst", "mSecond"}));
  ASSERT_EQ(t.ProcedureTable.size(), 2u);
  EXPECT_EQ(t.ProcedureTable[0].procedure, "Handle");
  // h is the argument of both headers: it refers to nothing else.
  EXPECT_EQ(ReferencesTo(t, t.ModuleDeclarations, "hLib"),
            std::vector<std::string>{"modCond.bas Handle 17"});
}

TEST(XrefRealCode, VB4ModuleLevelVariablesAndWindows1252Names) {
  const XrefTables vb4 = RunFixture("vb4_module", "MODL.VBP");
  ASSERT_EQ(vb4.GlobalDeclarations.size(), 1u);
  EXPECT_EQ(vb4.GlobalDeclarations[0].text, "2Total:");
  EXPECT_EQ(ReferencesTo(vb4, vb4.GlobalDeclarations, "Total"),
            (std::vector<std::string>{"FORM1.FRM Form_Load 11", "GLOBALS.BAS AddOne 9",
                                      "GLOBALS.BAS AddOne 9"}));
  EXPECT_EQ(ReferencesTo(vb4, vb4.ModuleDeclarations, "Count").size(), 3u);

  // "ZÄHLER" and "Zähler" are one name.
  const XrefTables letters = RunFixture("letters", "Letters.vbp");
  EXPECT_EQ(ReferencesTo(letters, letters.ModuleDeclarations, "Z\xE4hler").size(), 2u);
  EXPECT_EQ(ReferencesTo(letters, letters.ProcedureTable,
                         "Gr\xF6\xDF"
                         "e"),
            std::vector<std::string>{"modCount.bas Main 7"});
}

}  // namespace
}  // namespace lumetra
