// The formatter on Visual Basic 5/6 code: the procedure rules of the project
// (Property, Friend, End Property), the class header and the procedure Attribute
// lines Visual Basic keeps for itself, and the same lines under the VB3/VB4 rules,
// which stay as they were.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "model/project_scan.h"
#include "model/session.h"
#include "platform/line_file.h"
#include "sourcetools/reformat.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace lumetra {
namespace {

using test::RecordingHost;
using test::TempDir;

constexpr ProcedureSyntax kVB56{true};
constexpr ProcedureSyntax kVB34{false};

std::vector<std::string> FormatLines(const std::vector<std::string>& lines, ProcedureSyntax syntax,
                                     int margin, int step) {
  LineFormatter formatter(ReformatKeywords::Defaults(), margin, step, syntax);
  std::vector<std::string> out;
  for (const std::string& line : lines) out.push_back(formatter.Format(line));
  return out;
}

struct SyntaxCase {
  const char* name;
  ProcedureSyntax syntax;
  std::vector<std::string> in;
  std::vector<std::string> out;
  int margin = 0;
  int step = 3;
};

class FormatterSyntax : public testing::TestWithParam<SyntaxCase> {};

TEST_P(FormatterSyntax, GiveTheExpectedLinesAndAreStable) {
  const SyntaxCase& c = GetParam();
  EXPECT_EQ(FormatLines(c.in, c.syntax, c.margin, c.step), c.out);
  EXPECT_EQ(FormatLines(c.out, c.syntax, c.margin, c.step), c.out) << "not stable";
}

const std::vector<std::string> kPropertyPair = {
    "Private mName As String",
    "Public Property Get Name() As String",
    "Attribute Name.VB_UserMemId = 0",
    "Name = mName",
    "End Property",
    "Public Property Let Name(ByVal NewName As String)",
    "If NewName = mName Then Exit Property",
    "If Len(NewName) > 8 Then",
    "mName = Left$(NewName, 8)",
    "End Property ' left inside an If",
    "Friend Sub Reset()",
    "mName = \"\"",
};

INSTANTIATE_TEST_SUITE_P(
    Cases, FormatterSyntax,
    testing::Values(
        // Headers and ends at the margin, the body one step in; the attribute line
        // under the header stays at column 1 where Visual Basic wrote it; an End
        // Property with a comment still ends the procedure, and the next header
        // starts again one step in whatever was left open.
        SyntaxCase{"PropertyGetLetPair",
                   kVB56,
                   kPropertyPair,
                   {"     Private mName As String", "  Public Property Get Name() As String",
                    "Attribute Name.VB_UserMemId = 0", "     Name = mName", "  End Property",
                    "  Public Property Let Name(ByVal NewName As String)",
                    "     If NewName = mName Then Exit Property", "     If Len(NewName) > 8 Then",
                    "        mName = Left$(NewName, 8)", "  End Property ' left inside an If",
                    "  Friend Sub Reset()", "     mName = \"\""},
                   2,
                   3},
        // The same lines in a VB4 project: Property lines are ordinary statements,
        // the attribute line is indented like any other.
        SyntaxCase{"PropertyPairUnderVB4Rules",
                   kVB34,
                   kPropertyPair,
                   {"     Private mName As String", "     Public Property Get Name() As String",
                    "     Attribute Name.VB_UserMemId = 0", "     Name = mName",
                    "     End Property", "     Public Property Let Name(ByVal NewName As String)",
                    "     If NewName = mName Then Exit Property", "     If Len(NewName) > 8 Then",
                    "        mName = Left$(NewName, 8)", "        End Property ' left inside an If",
                    "        Friend Sub Reset()", "        mName = \"\""},
                   2,
                   3},
        SyntaxCase{
            "FriendAndModifiersInAnyOrder",
            kVB56,
            {"If a Then", "Friend Function Describe() As String", "Describe = mName",
             "End Function", "Static Private Sub Count()", "n = n + 1", "End Sub",
             "Public Event Changed()", "Private Declare Sub Sleep Lib \"kernel32\" ()"},
            {"   If a Then", "Friend Function Describe() As String", "   Describe = mName",
             "End Function", "Static Private Sub Count()", "   n = n + 1", "End Sub",
             "   Public Event Changed()", "   Private Declare Sub Sleep Lib \"kernel32\" ()"}},
        // A header continued with " _": its first line goes to the margin and the
        // continuation keeps its distance from it; the body is one step in.
        SyntaxCase{"ContinuedHeader",
                   kVB56,
                   {"    Public Property Let Cell(ByVal Row As Long, _",
                    "                             ByVal Value As Variant)", "mCells(Row) = Value",
                    "    End Property"},
                   {"Public Property Let Cell(ByVal Row As Long, _",
                    "                         ByVal Value As Variant)", "   mCells(Row) = Value",
                    "End Property"}},
        // A class's header ("BEGIN" and "END" alone, in capitals) and its Attribute
        // lines stay as written; the code after them is formatted. An attribute
        // line under a WithEvents declaration stays as well.
        SyntaxCase{"ClassHeaderKept",
                   kVB56,
                   {"VERSION 1.0 CLASS", "BEGIN", "  MultiUse = -1  'True",
                    "  Persistable = 0  'NotPersistable", "END", "Attribute VB_Name = \"clsItem\"",
                    "Attribute VB_Exposed = False", "Option Explicit",
                    "Private WithEvents mTimer As clsTimer", "Attribute mTimer.VB_VarHelpID = -1",
                    "Private mCount As Long"},
                   {"VERSION 1.0 CLASS", "BEGIN", "  MultiUse = -1  'True",
                    "  Persistable = 0  'NotPersistable", "END", "Attribute VB_Name = \"clsItem\"",
                    "Attribute VB_Exposed = False", "   Option Explicit",
                    "   Private WithEvents mTimer As clsTimer",
                    "Attribute mTimer.VB_VarHelpID = -1", "   Private mCount As Long"}},
        // An end is the whole statement, in either rules.
        SyntaxCase{
            "EndMustBeTheWholeStatement",
            kVB56,
            {"Property Get A()", "End Property: x = 1", "End Propertyx", "End Property"},
            {"Property Get A()", "   End Property: x = 1", "   End Propertyx", "End Property"}},
        SyntaxCase{"EndMustBeTheWholeStatementUnderVB3Rules",
                   kVB34,
                   {"Sub A ()", "End Sub: x = 1", "End Subx", "End Sub"},
                   {"Sub A ()", "   End Sub: x = 1", "   End Subx", "End Sub"}},
        // "End Type" dedents, so "Private Type" must indent: the lines after the
        // block do not drift left.
        SyntaxCase{
            "ScopedTypeBlock",
            kVB56,
            {"Private Type Cell", "Row As Long", "End Type", "Public Type Grid", "Cells() As Cell",
             "End Type", "Dim mGrid As Grid"},
            {"   Private Type Cell", "      Row As Long", "   End Type", "   Public Type Grid",
             "      Cells() As Cell", "   End Type", "   Dim mGrid As Grid"}}),
    [](const testing::TestParamInfo<SyntaxCase>& info) { return std::string(info.param.name); });

std::vector<std::string> FileLines(const fs::path& file) {
  std::vector<std::string> lines;
  LineReader reader(file);
  std::string line;
  while (reader.Next(line)) lines.push_back(line);
  return lines;
}

// The run finds the project's kind itself: the VB6 fixture's class is formatted by
// the VB5/6 rules, and the in-memory formatting with the same rules agrees.
TEST(FormatterVB6, RunFormatsByTheProjectsProcedureRules) {
  TempDir temp;
  const fs::path dir = test::CopyFixture("vb6", temp.path());
  Session session;
  session.SetProject(dir / "Shop.vbp");
  RecordingHost scanHost;
  ScanProject(session, scanHost);
  ReformatRequest request;
  request.keywords = ReformatKeywords::Defaults();
  request.margin = 2;
  request.step = 4;
  request.files = ReformatFileNames(session.ProjectFile);
  ASSERT_EQ(request.files.size(), 5u);
  RecordingHost host;
  const ReformatResult result = ReformatSourceCode(session, host, request);
  ASSERT_TRUE(result.completed);
  EXPECT_EQ(result.filesChanged, 5);

  const std::vector<std::string> cls = FileLines(dir / "clsItem.cls");
  ASSERT_GE(cls.size(), 30u);
  EXPECT_EQ(cls[0], "VERSION 1.0 CLASS");
  EXPECT_EQ(cls[7], "END");
  EXPECT_EQ(cls[13], "      Option Explicit");
  EXPECT_EQ(cls[23], "  Public Property Get Name() As String");
  EXPECT_EQ(cls[24], "Attribute Name.VB_UserMemId = 0");
  EXPECT_EQ(cls[25], "      Name = mName");
  EXPECT_EQ(cls[26], "  End Property");
  bool sawFriend = false;
  for (const std::string& line : cls)
    if (line.find("Friend Function Describe") != std::string::npos) {
      EXPECT_EQ(line.substr(0, 18), "  Friend Function ");
      sawFriend = true;
    }
  EXPECT_TRUE(sawFriend);

  std::vector<std::string> before, after;
  ASSERT_TRUE(FormatFileInMemory(dir / "clsItem.cls", request.keywords, 2, 4, before, after,
                                 SyntaxFor(DetectProjectKind(session.ProjectFile))));
  EXPECT_EQ(before, after) << "the in-memory formatting differs from the run's";
  ASSERT_TRUE(FormatFileInMemory(dir / "clsItem.cls", request.keywords, 2, 4, before, after));
  EXPECT_NE(before, after) << "the VB3/VB4 rules took Property lines for procedures";
}

}  // namespace
}  // namespace lumetra
