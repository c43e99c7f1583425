// The formatter: the line rules on tables of cases, the golden edge-case module,
// the keyword lists and their settings, and the run over a project.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "model/project_scan.h"
#include "model/session.h"
#include "platform/profile.h"
#include "platform/safe_rewrite.h"
#include "platform/vb_error.h"
#include "sourcetools/reformat.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace lumetra {
namespace {

using test::ReadBytes;
using test::RecordingHost;
using test::TempDir;
using test::WriteBytes;

std::vector<std::string> FormatLines(
    const std::vector<std::string>& lines, int margin = 0, int step = 3,
    const ReformatKeywords& keywords = ReformatKeywords::Defaults()) {
  LineFormatter formatter(keywords, margin, step);
  std::vector<std::string> out;
  for (const std::string& line : lines) out.push_back(formatter.Format(line));
  return out;
}

// One row of the table. The name becomes part of the test's name, so it must be unique and hold
// only letters and digits. A row that leaves out the last two values is formatted with margin 0
// and step 3.
struct LinesCase {
  const char* name;
  std::vector<std::string> in;
  std::vector<std::string> out;
  int margin = 0;
  int step = 3;
};

class FormatterLines : public testing::TestWithParam<LinesCase> {};

// The second check formats the expected lines themselves and wants them back unchanged. Each
// FormatLines call makes a new formatter, so the depth left by the first pass cannot reach the
// second.
TEST_P(FormatterLines, GiveTheExpectedLinesAndAreStable) {
  const LinesCase& c = GetParam();
  EXPECT_EQ(FormatLines(c.in, c.margin, c.step), c.out);
  EXPECT_EQ(FormatLines(c.out, c.margin, c.step), c.out) << "not stable";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FormatterLines,
    testing::Values(
        // Line number 100, three blanks, the statement, two blanks and a comment, one
        // step in: 100, one blank, the step, the statement, the gap and the comment.
        LinesCase{"NumberAndCommentKept",
                  {"Sub A ()", "100   If x Then  ' c", "y = 1", "End If", "End Sub"},
                  {"Sub A ()", "100    If x Then  ' c", "      y = 1", "   End If", "End Sub"}},
        LinesCase{"SelectCaseSteps",
                  {"Sub A ()", "Select Case n", "Case 1", "x = 1", "End Select", "End Sub"},
                  {"Sub A ()", "   Select Case n", "      Case 1", "         x = 1",
                   "   End Select", "End Sub"}},
        LinesCase{"OneLineForDoesNotIndent",
                  {"For i = 1 To 3: x = i: Next i", "y = 1", "For i = 1 To 3", "y = 2", "Next"},
                  {"   For i = 1 To 3: x = i: Next i", "   y = 1", "   For i = 1 To 3",
                   "      y = 2", "   Next"}},
        LinesCase{"StepZeroPutsEverythingAtTheMargin",
                  {"Sub A ()", "If x Then", "100 y = 1", "End If", "End Sub"},
                  {"  Sub A ()", "  If x Then", "100   y = 1", "  End If", "  End Sub"},
                  2,
                  0},
        // The comment starts at the first apostrophe outside a string: none of the
        // text after a double quote in the comment is lost.
        LinesCase{"CommentHoldingDoubleQuoteKeptWhole",
                  {"x = 1 ' set \"Caption\" and don't forget"},
                  {"   x = 1 ' set \"Caption\" and don't forget"}},
        LinesCase{"ApostropheInStringIsNoComment",
                  {"If s = \"don't\" Then", "y = 1"},
                  {"   If s = \"don't\" Then", "      y = 1"}},
        // Only the first line of a statement carries a number.
        LinesCase{"ContinuationStartingWithDigit",
                  {"Sub A ()", "x = Array(1, _", "2, 3)", "End Sub"},
                  {"Sub A ()", "   x = Array(1, _", "   2, 3)", "End Sub"}},
        // A numbered comment moved right by the margin keeps its number next time.
        LinesCase{"NumberedCommentWithMargin",
                  {"100 ' numbered comment", "x = 1"},
                  {"  100 ' numbered comment", "     x = 1"},
                  2,
                  3},
        LinesCase{"KeywordsInCommentsDoNotCount",
                  {"Sub A ()", "If a = 1 Then ' the \"one\" case", "Select Case b",
                   "End Select ' leaves \"select\"", "End If", "End Sub"},
                  {"Sub A ()", "   If a = 1 Then ' the \"one\" case", "      Select Case b",
                   "      End Select ' leaves \"select\"", "   End If", "End Sub"}},
        LinesCase{"ProcedureEndWithCommentAtMargin",
                  {"Function F ()", "F = 1", "End Function ' returns \"1\"", "x = 2"},
                  {"Function F ()", "   F = 1", "End Function ' returns \"1\"", "   x = 2"}},
        LinesCase{"VariableHoldingKeywordName",
                  {"For NextItem = 1 To 3", "x = 1", "Next NextItem"},
                  {"   For NextItem = 1 To 3", "      x = 1", "   Next NextItem"}},
        // The indent rules read the whole statement; continuation lines keep their
        // distance from the statement's first line.
        LinesCase{"ContinuedIfCondition",
                  {"If a = 1 And _", "      b = 2 Then", "c = 3", "End If"},
                  {"   If a = 1 And _", "         b = 2 Then", "      c = 3", "   End If"}},
        LinesCase{"ContinuedElseIf",
                  {"If a Then", "x = 1", "ElseIf b And _", "  c Then", "x = 2", "End If"},
                  {"   If a Then", "      x = 1", "   ElseIf b And _", "     c Then", "      x = 2",
                   "   End If"}},
        LinesCase{"BlankThenTabLeavesNoTab",
                  {" \tx = 1", "\t y = 2   ", "\t"},
                  {"   x = 1", "   y = 2", "   "}},
        // A surplus of closing keywords eats into the margin, never below column 1.
        LinesCase{
            "SurplusDedentsStopAtColumnOne", {"Loop", "Loop", "x = 1"}, {"Loop", "Loop", "x = 1"}}),
    [](const testing::TestParamInfo<LinesCase>& info) { return std::string(info.param.name); });

TEST(Formatter, EmptySlotHidesTheKeywordsAfterIt) {
  ReformatKeywords keywords = ReformatKeywords::Defaults();
  keywords.lists[0][1].clear();  // "Do": "Else" ... "While" are no longer read
  keywords.lists[1][1].clear();  // "Close"
  LineFormatter formatter(keywords, 0, 3);
  EXPECT_EQ(formatter.Format("Case 1"), "Case 1");  // "Case" (slot 0) still dedents
  EXPECT_EQ(formatter.Format("Do"), "   Do");       // and indents; "Do" is gone
  EXPECT_EQ(formatter.Format("While x"), "   While x");
  EXPECT_EQ(formatter.Format("Loop"), "   Loop");
  EXPECT_EQ(formatter.Format("x = 1"), "   x = 1");
}

TEST(Formatter, LeavesTheHeaderVisualBasicReadsBackAsItStands) {
  // A form's description (VERSION at column 1, its nested Begin blocks) and the
  // Attribute lines after it are Visual Basic's own layout; the code after them is
  // formatted as usual.
  const std::vector<std::string> form = {
      "VERSION 4.00",
      "Begin VB.Form Form1 ",
      "   Caption         =   \"Demo\"",
      "   Begin VB.CommandButton Command1 ",
      "      Caption         =   \"End\"",
      "   End",
      "End",
      "Attribute VB_Name = \"Form1\"",
      "Option Explicit",
      "Sub Command1_Click ()",
      "End",
      "End Sub",
  };
  const std::vector<std::string> expected = {
      "VERSION 4.00",
      "Begin VB.Form Form1 ",
      "   Caption         =   \"Demo\"",
      "   Begin VB.CommandButton Command1 ",
      "      Caption         =   \"End\"",
      "   End",
      "End",
      "Attribute VB_Name = \"Form1\"",
      "   Option Explicit",
      "Sub Command1_Click ()",
      "   End",
      "End Sub",
  };
  EXPECT_EQ(FormatLines(form), expected);
  EXPECT_EQ(FormatLines(expected), expected);
  // A module that begins with its Attribute line; "VERSION" later on is code.
  EXPECT_EQ(
      FormatLines({"Attribute VB_Name = \"Util\"", "Dim x", "VERSION = 1"}),
      (std::vector<std::string>{"Attribute VB_Name = \"Util\"", "   Dim x", "   VERSION = 1"}));
}

TEST(Formatter, GoldenEdgeModule) {
  TempDir temp;
  const fs::path project = test::CopyFixture("reformat_edge", temp.path());
  std::vector<std::string> before, after;
  ASSERT_TRUE(
      FormatFileInMemory(project / "EDGES.BAS", ReformatKeywords::Defaults(), 0, 3, before, after));
  std::string joined;
  for (const std::string& line : after) joined += line + "\r\n";
  EXPECT_EQ(joined, ReadBytes(test::FixturePath("reformat_edge/golden/EDGES.BAS")));
}

// FindDuplicateKeyword takes the list, the row being edited and its new text, and returns the row
// that already holds the keyword, or -1.
TEST(FormatterKeywords, DuplicatesAreFoundInTheirCapitalisedForm) {
  const ReformatKeywords keywords = ReformatKeywords::Defaults();
  EXPECT_EQ(KeywordComparisonForm("end select"), "End Select");
  EXPECT_EQ(KeywordComparisonForm("END SELECT"), "End Select");
  // Row 12 is being edited; "end select" is compared as "End Select" and found in row 5 of the
  // dedenting list.
  EXPECT_EQ(FindDuplicateKeyword(keywords, 1, 12, "end select"), 5);
  EXPECT_EQ(FindDuplicateKeyword(keywords, 1, 5, "End Select"), -1);  // its own row
  EXPECT_EQ(FindDuplicateKeyword(keywords, 0, 12, "Wend"), -1);       // the other list
  // An empty text is no duplicate, so several rows may be left empty.
  EXPECT_EQ(FindDuplicateKeyword(keywords, 0, 12, ""), -1);
  EXPECT_EQ(DuplicateKeywordMessage("do"), "KeyWord 'Do' Already In List.");
  EXPECT_TRUE(IsBuiltInKeyword(0, "Select Case"));
  EXPECT_TRUE(IsBuiltInKeyword(1, "End Select"));
  EXPECT_FALSE(IsBuiltInKeyword(1, "Select Case"));
}

// The ini file does not exist at the first reading, which must give the built-in lists and no
// selected files.
TEST(FormatterSettings, FirstOpeningGivesDefaultsThenTheStoredLists) {
  TempDir temp;
  const fs::path ini = temp / "LUMTR96.INI";
  ReformatSettings settings = ReadReformatSettings(ini);
  EXPECT_EQ(settings.keywords.lists[0][7], "Select Case");
  EXPECT_TRUE(settings.selectedForms.empty());

  settings.keywords.lists[0][10] = "With";
  settings.keywords.lists[1][10] = "End With";
  // An emptied slot has to survive storing. If it came back as its default keyword, the entries
  // behind it would be read again.
  settings.keywords.lists[0][2].clear();
  settings.selectedForms = {"A.BAS", "B.FRM", "C.FRM"};
  WriteReformatSettings(ini, settings);
  settings.selectedForms = {"B.FRM"};  // a shorter selection clears the old keys
  WriteReformatSettings(ini, settings);

  const ReformatSettings back = ReadReformatSettings(ini);
  EXPECT_EQ(back.keywords.lists, settings.keywords.lists);
  EXPECT_EQ(back.selectedForms, std::vector<std::string>{"B.FRM"});
  EXPECT_EQ(GetPrivateProfileString("Source Code Format", "First Time", "", ini), "No");
  // After the shorter selection this key holds "&0", and the reader takes no name from it.
  EXPECT_EQ(GetPrivateProfileString("Source Code Format", "Selected Forms2", "", ini), "&0");
  // The default "x" tells a key stored with an empty value from a missing key, which would give
  // "x" back.
  EXPECT_EQ(GetPrivateProfileString("Source Code Format", "Indented KeyWords2", "x", ini), "");
}

TEST(FormatterSpacing, ValuesFromTheBoxes) {
  struct Case {
    const char* text;
    bool ok;
    int value;
  } cases[] = {{"3", true, 3},   {"", true, 0},    {"abc", true, 0}, {"2.6", true, 3},
               {" 4x", true, 4}, {"-1", false, 0}, {"81", false, 0}};
  for (const Case& c : cases) {
    int value = -7;
    std::string message;
    EXPECT_EQ(SpacingValue(c.text, value, message), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(value, c.value) << c.text;
    }
    if (!c.ok) {
      EXPECT_FALSE(message.empty());
    }
  }
}

// A project of three modules (one read-only, one the trace module) and a form not
// saved as text.
struct FormatProject {
  // Must stay the first member: dir is built from it, and members are initialised in the order
  // they are declared.
  TempDir temp;
  fs::path dir = temp / "P";
  Session session;
  FormatProject() {
    WriteBytes(dir / "P.MAK", "A.BAS\r\nB.BAS\r\nRO.BAS\r\nLUMTR96.BAS\r\nBIN.FRM\r\n");
    WriteBytes(dir / "A.BAS", "Sub A ()\r\nIf x Then\r\ny = 1\r\nEnd If\r\nEnd Sub\r\n");
    // Bare LF line ends, a single leading blank and no line end after the last line, to show that
    // a run changes the indentation and nothing else.
    WriteBytes(dir / "B.BAS", "Sub B ()\n z = 1\nEnd Sub");
    WriteBytes(dir / "RO.BAS", "Sub R ()\r\nz = 1\r\nEnd Sub\r\n");
    // Without a write permission the module is left out of the names the formatter offers.
    fs::permissions(dir / "RO.BAS", fs::perms::owner_read | fs::perms::group_read);
    WriteBytes(dir / "LUMTR96.BAS", "Sub T ()\r\nEnd Sub\r\n");
    WriteBytes(dir / "BIN.FRM", std::string("\xfc\x01\x02 binary\r\n", 12));
    session.SetProject(dir / "P.MAK");
    // The scan gets a host of its own, so the hosts in the tests record only what the formatting
    // run does.
    RecordingHost scanHost;
    ScanProject(session, scanHost);
  }
};

// BIN.FRM is offered although it is not text; only the run itself finds that out and counts it as
// skipped.
TEST(FormatterRun, OffersOnlyWritableFilesOfTheUser) {
  FormatProject p;
  EXPECT_EQ(ReformatFileNames(p.session.ProjectFile),
            (std::vector<std::string>{"A.BAS", "B.BAS", "BIN.FRM"}));
}

TEST(FormatterRun, FormatsTheChosenFilesEndsTheRunFirstAndReloadsAfter) {
  FormatProject p;
  const std::string binary = ReadBytes(p.dir / "BIN.FRM");
  const std::string lumtr = ReadBytes(p.dir / "LUMTR96.BAS");
  RecordingHost host;
  ReformatRequest request;
  request.keywords = ReformatKeywords::Defaults();
  // "a.bas" must find A.BAS, as file names are matched without regard to case.
  request.files = {"a.bas", "B.BAS", "BIN.FRM"};
  const ReformatResult result = ReformatSourceCode(p.session, host, request);
  ASSERT_TRUE(result.completed);
  EXPECT_EQ(result.filesFormatted, 2);
  EXPECT_EQ(result.filesChanged, 2);
  EXPECT_EQ(result.filesSkipped, 1);  // the form not saved as text
  EXPECT_EQ(ReadBytes(p.dir / "A.BAS"),
            "Sub A ()\r\n   If x Then\r\n      y = 1\r\n   End If\r\nEnd Sub\r\n");
  // Line ends and the missing last one are kept.
  EXPECT_EQ(ReadBytes(p.dir / "B.BAS"), "Sub B ()\n   z = 1\nEnd Sub");
  EXPECT_EQ(ReadBytes(p.dir / "BIN.FRM"), binary);
  EXPECT_EQ(ReadBytes(p.dir / "LUMTR96.BAS"), lumtr);
  // Work files written during a run must be gone when it ends.
  for (const auto& file : fs::directory_iterator(p.dir))
    EXPECT_FALSE(IsWorkFileName(file.path().filename().string())) << "work file left behind";
  // The environment's run is ended once for the whole request, not once for each file, and the
  // same goes for the reload.
  EXPECT_EQ(host.kills, 1);
  EXPECT_EQ(host.reloads, 1);
  EXPECT_TRUE(host.messages.empty());
  // Stops the test here if no progress was reported, because back() on an empty vector is
  // undefined.
  ASSERT_FALSE(host.progress.empty());
  EXPECT_EQ(host.progress.back(), 100);

  // Formatted already: nothing changes and the environment need not reload.
  RecordingHost again;
  const ReformatResult second = ReformatSourceCode(p.session, again, request);
  EXPECT_EQ(second.filesChanged, 0);
  EXPECT_EQ(again.reloads, 0);
}

TEST(FormatterRun, IndentationPastAVisualBasicLineIsRefusedNamingTheFile) {
  // 400 unclosed (or nested) Ifs would indent line 340 past 1023 characters: the check
  // and the run refuse, naming the file and the line, and leave it as it is,
  // instead of output that grows with the square of the input.
  for (const bool closed : {false, true}) {
    FormatProject p;
    std::string text = "Sub A ()\r\n";
    for (int i = 0; i < 400; ++i) text += "If x Then\r\n";
    if (closed)
      for (int i = 0; i < 400; ++i) text += "End If\r\n";
    text += "End Sub\r\n";
    test::WriteBytes(p.dir / "A.BAS", text);
    const std::string expected =
        "A.BAS: Line 340 Would Be Indented Past 1023 Characters, More Than A Visual Basic Line "
        "Holds; The File Is Left As It Is.";
    std::vector<std::string> before, after;
    try {
      FormatFileInMemory(p.dir / "A.BAS", ReformatKeywords::Defaults(), 0, 3, before, after,
                         SyntaxFor(ProjectKind{}));
      ADD_FAILURE() << "the check went through";
    } catch (const VBError& e) {
      EXPECT_EQ(e.what(), expected);
    }
    RecordingHost host;
    ReformatRequest request;
    request.keywords = ReformatKeywords::Defaults();
    request.files = {"A.BAS"};
    request.margin = 0;
    request.step = 3;
    EXPECT_FALSE(ReformatSourceCode(p.session, host, request).completed);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_NE(host.messages[0].text.find(expected), std::string::npos) << host.messages[0].text;
    EXPECT_EQ(ReadBytes(p.dir / "A.BAS"), text);
  }
}

TEST(FormatterRun, ReplacesTheFileByRenameKeepingItsPermissions) {
  FormatProject p;
  fs::permissions(p.dir / "A.BAS",
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  RecordingHost host;
  ReformatRequest request;
  request.keywords = ReformatKeywords::Defaults();
  request.files = {"A.BAS"};
  ASSERT_TRUE(ReformatSourceCode(p.session, host, request).completed);
  EXPECT_EQ(fs::status(p.dir / "A.BAS").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

// Answers that the project's run could not be ended, which makes ReformatSourceCode give up;
// everything else is recorded as in the base class.
class StillRunningHost : public RecordingHost {
 public:
  bool EndRunBeforeChanges() override { return false; }
};

TEST(FormatterRun, NothingIsWrittenWhileTheEnvironmentStillRunsTheProject) {
  FormatProject p;
  const std::string a = ReadBytes(p.dir / "A.BAS");
  StillRunningHost host;
  ReformatRequest request;
  request.keywords = ReformatKeywords::Defaults();
  request.files = {"A.BAS"};
  EXPECT_FALSE(ReformatSourceCode(p.session, host, request).completed);
  EXPECT_EQ(ReadBytes(p.dir / "A.BAS"), a);
  EXPECT_EQ(host.reloads, 0);
}

// A missing source or another operation on the project refuses the run before
// any file is written.
TEST(FormatterRun, RefusedBeforeAnyFileIsWritten) {
  // Both refusals use the same request, and the bytes of A.BAS are compared after the second,
  // which covers the two of them.
  FormatProject p;
  const std::string a = ReadBytes(p.dir / "A.BAS");
  ReformatRequest request;
  request.keywords = ReformatKeywords::Defaults();
  request.files = {"A.BAS", "B.BAS"};
  {
    // Holds the project's directory as another operation would. The lock lasts until the closing
    // brace, so the second half meets only the missing file.
    DirectoryLocks other;
    ASSERT_TRUE(other.TryLock({p.dir}));
    RecordingHost host;
    EXPECT_FALSE(ReformatSourceCode(p.session, host, request).completed);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text, kAnotherOperationRunning);
    // The lock is tried before the environment is told to end its run, so a refused request does
    // not disturb it.
    EXPECT_EQ(host.kills, 0);
  }
  // The missing file is the second one requested. A.BAS staying unchanged shows that the sources
  // are checked before the first is written.
  fs::remove(p.dir / "B.BAS");
  RecordingHost host;
  EXPECT_FALSE(ReformatSourceCode(p.session, host, request).completed);
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].text, "Cannot Find Project File B.BAS.");
  EXPECT_EQ(ReadBytes(p.dir / "A.BAS"), a);
}

}  // namespace
}  // namespace lumetra
