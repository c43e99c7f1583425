// The procedures of a source file as the project's syntax reads them, and the
// exception list's file and procedure entries.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/procedure_list.h"

namespace lumetra {
namespace {

// Feeds small sources to ReadProcedures and compares the procedures it returns, field by field,
// with a row of expected values. A second test asks one exception list which files and procedures
// it covers. Both work on text held in memory, so no project or fixture is needed. The rows of a
// case must stand in source order, because results and expectations are matched by index.
struct Expected {
  const char* name;
  const char* labelName;
  ProcedureKind kind;
  // Lines and columns count from zero, and the column is that of the name, not of the keyword. In
  // "10  Function Twice% (x)" the number and blanks take 4 characters and "Function " takes 9, so
  // the name is at column 13.
  int header, column, end;
};

TEST(ProcedureList, ReadsHeadersKindsAndEnds) {
  const ProcedureSyntax vb3{false}, vb56{true};
  const struct Case {
    const char* what;
    ProcedureSyntax syntax;
    std::vector<std::string> lines;
    std::vector<Expected> expected;
  } cases[] = {
      {"VB3 sub and function, line number and blanks before them",
       vb3,
       {"Option Explicit", "Sub Form_Load ()", "End Sub", "10  Function Twice% (x)",
        "End Function"},
       {{"Form_Load", "Form_Load", ProcedureKind::Sub, 1, 4, 2},
        {"Twice", "Twice%", ProcedureKind::Function, 3, 13, 4}}},
      {"comment lines and a header continued over lines",
       vb56,
       {"' Sub NotOne()", "Public Function Sum(a As Long, _", "    b As Long) As Long",
        "  ' End Function", "End Function"},
       {{"Sum", "Sum", ProcedureKind::Function, 1, 16, 4}}},
      {"VB5/6 properties apart by their kind",
       vb56,
       {"Private mName As String", "Public Property Get Name() As String", "End Property",
        "Public Property Let Name(v As String)", "End Property",
        "Friend Property Set Owner(o As Object)", "End Property"},
       {{"Name", "Name[Get]", ProcedureKind::PropertyGet, 1, 20, 2},
        {"Name", "Name[Let]", ProcedureKind::PropertyLet, 3, 20, 4},
        {"Owner", "Owner[Set]", ProcedureKind::PropertySet, 5, 20, 6}}},
      {"a procedure without its end runs to the last line",
       vb3,
       {"Sub A ()", "  x = 1", ""},
       {{"A", "A", ProcedureKind::Sub, 0, 4, 2}}},
      {"the form description is no code",
       vb56,
       {"VERSION 5.00", "Begin VB.Form Form1", "   Caption = \"Sub X\"", "End",
        "Attribute VB_Name = \"Form1\"", "Private Sub Form_Click()", "End Sub"},
       {{"Form_Click", "Form_Click", ProcedureKind::Sub, 5, 12, 6}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<SourceProcedure> got = ReadProcedures(c.lines, c.syntax);
    // Stops the test on a wrong count, because the loop below indexes the expected rows by the
    // number of procedures found and would otherwise read past their end.
    ASSERT_EQ(got.size(), c.expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].name, c.expected[i].name);
      EXPECT_EQ(got[i].labelName, c.expected[i].labelName);
      EXPECT_EQ(got[i].kind, c.expected[i].kind);
      EXPECT_EQ(got[i].headerLine, c.expected[i].header);
      EXPECT_EQ(got[i].nameColumn, c.expected[i].column);
      EXPECT_EQ(got[i].endLine, c.expected[i].end);
    }
  }
}

TEST(ProcedureList, ExceptionEntries) {
  // The order of the entries is part of the test: LATE.BAS stands last so that it follows both the
  // class entry and the procedure entry.
  const std::vector<std::string> exceptions = {"UTIL.BAS", "c.cls", "MAIN.FRM Timer1_", "LATE.BAS"};
  EXPECT_TRUE(IsExceptedFile(exceptions, "util.bas", false));
  EXPECT_TRUE(IsExceptedFile(exceptions, "C.CLS", true));
  // A class entry names no file in a 16-bit project and ends the file entries; a
  // file entry after a procedure entry names no file either.
  EXPECT_FALSE(IsExceptedFile(exceptions, "LATE.BAS", false));
  EXPECT_FALSE(IsExceptedFile(exceptions, "LATE.BAS", true));
  // The entry holds only the beginning of a procedure name, so "Timer1_" covers "Timer1_Timer ()".
  // Case is ignored in both parts, and both the file and the beginning of the name must match.
  EXPECT_TRUE(IsExceptedProcedure(exceptions, "MAIN.FRM", "Timer1_Timer ()"));
  EXPECT_TRUE(IsExceptedProcedure(exceptions, "main.frm", "timer1_Timer ()"));
  EXPECT_FALSE(IsExceptedProcedure(exceptions, "MAIN.FRM", "Timer2_Timer ()"));
  EXPECT_FALSE(IsExceptedProcedure(exceptions, "OTHER.FRM", "Timer1_Timer ()"));
}

}  // namespace
}  // namespace lumetra
