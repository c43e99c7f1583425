// Adding and removing error code on small projects written by the tests.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "instrument/error_code.h"
#include "instrument/error_module32.h"
#include "instrument/operations.h"
#include "model/session.h"
#include "tests/instrument/fixture_project.h"
#include "tests/instrument/vb_limits.h"
#include "tests/support/test_support.h"

namespace lumetra {
namespace {

using test::ReadBytes;
using test::WriteBytes;

using test::Lines;

// Holds a project in a temporary directory with the session and host an operation needs. Nothing
// is scanned here, so AddErrorCodeSeeded and ReMoveErrorCode are called on a session that has just
// been given its project file.
struct TinyProject {
  // A project of the given files; the project file lists them in order (VB3) unless
  // its text is given.
  TinyProject(std::vector<std::pair<std::string, std::string>> files, std::string projectText = "",
              std::string projectName = "TEST.MAK") {
    for (const auto& [name, text] : files) WriteBytes(dir / name, text);
    if (projectText.empty())
      for (const auto& file : files) projectText += file.first + "\r\n";
    WriteBytes(dir / projectName, projectText);
    session.SetProject(dir / projectName);
  }
  std::string Read(const std::string& name) const { return ReadBytes(dir / name); }
  bool Has(const std::string& name) const { return std::filesystem::exists(dir / name); }

  // Declared first and so destroyed last: the directory outlives the session and the host that
  // work in it.
  test::TempDir dir;
  Session session;
  test::RecordingHost host;
};

// The labels drawn in a text, in order.
std::vector<std::string> Labels(const std::string& text) {
  // Matching the whole "On Error GoTo" statement counts each trap once, since the line with the
  // label and its colon does not match. A programmer's label such as Own is not matched either.
  std::vector<std::string> labels;
  std::regex onError("On Error GoTo (LMT_ErrorLabel[0-9]+)");
  for (std::sregex_iterator it(text.begin(), text.end(), onError), end; it != end; ++it)
    labels.push_back((*it)[1]);
  return labels;
}

// The exit inside the If is the programmer's, so a remove that took out any Exit Sub it met would
// not give this text back.
const std::string kVbCode = Lines({
    "Option Explicit",
    "Sub AccessINIFile (Operation)",
    "    Dim Result As Integer",
    "    If Operation = 0 Then Exit Sub",
    "    Result = 1",
    "End Sub",
});

TEST(ErrorsCode, TrapsAProcedureAndWritesTheHandlerModule) {
  TinyProject p({{"VBCODE.BAS", kVbCode}});
  OperationResult added = AddErrorCodeSeeded(p.session, p.host, 7);
  ASSERT_TRUE(added.completed);
  EXPECT_EQ(added.message, "Added Error Code To One Procedure.");

  const std::string text = p.Read("VBCODE.BAS");
  std::vector<std::string> labels = Labels(text);
  ASSERT_EQ(labels.size(), 1u);
  // "LMT_ErrorLabel" has 14 characters, so the digits start at index 14. The range allows eight or
  // nine digits.
  long long number = std::stoll(labels[0].substr(14));
  EXPECT_GE(number, 10000000);
  EXPECT_LT(number, 110000000);
  // The first added Exit Sub keeps a normal run from falling into the handler, and the second
  // leaves the procedure when the handler call returns. The exit under the If and the Dim line
  // stay as they were.
  EXPECT_EQ(
      text,
      Lines({
          "Option Explicit",
          "Sub AccessINIFile (Operation)",
          "    On Error GoTo " + labels[0],
          "    Dim Result As Integer",
          "    If Operation = 0 Then Exit Sub",
          "    Result = 1",
          "Exit Sub",
          labels[0] + ":",
          "    LMTErrorHandler \"VBCODE.BAS\", \"AccessINIFile (Operation\", Error$, Err, Erl",
          "Exit Sub",
          "End Sub",
      }));

  // The module line by line, four blanks of indentation.
  const std::string I = "    ";
  // The signature is passed without its closing parenthesis because the module puts one after
  // ProcedureName: error 5 here would read "Error 5 In VBCODE.BAS(AccessINIFile (Operation)" at
  // the start of its message. The four blanks are the indentation of the procedure in kVbCode.
  EXPECT_EQ(p.Read("LUMERR96.BAS"),
            Lines({"   Option Explicit",
                   "   DefInt A-Z",
                   "Sub LMTErrorHandler (FormName As String, ProcedureName As String, ErrorMsg As "
                   "String, ErrorNumber, ErrorLine As Long)",
                   I + "'This a sample of a global error handler.",
                   I + "'You can use this sample or write your own.",
                   I + "'Set the Const 'Program Name' to your program name.",
                   I + "'You can terminate the program here or you can remove",
                   I + "'the Close and End statements and allow the program \"",
                   I + "'to return to the procedure where the error occured.",
                   " ",
                   I + "Dim Msg As String",
                   I + "Const IconStop = 16",
                   I + "Const ProgramName = \"Program Name\"",
                   " ",
                   I + "Msg = \"Error \" & Format$(ErrorNumber) & \" In \"& FormName &\"(\" & "
                       "ProcedureName & \")\" & Chr$(13) & Chr$(10)",
                   I + "Msg = Msg & Error$",
                   I + "If ErrorLine <> 0 Then",
                   I + I + "Msg = Msg & \" In Line \"& Format$(ErrorLine)",
                   I + "End If",
                   I + "Msg = Msg & \".\"",
                   I + "MsgBox Msg, IconStop, ProgramName",
                   I + "Close",
                   " ",
                   I + "End",
                   "End Sub"}));
  EXPECT_EQ(p.Read("TEST.MAK"), "VBCODE.BAS\r\nLUMERR96.BAS\r\n");
  EXPECT_EQ(p.host.kills, 1);
  EXPECT_EQ(p.host.reloads, 1);

  // The remove has to undo all three changes: the lines in the source, the module file and its
  // entry in the project file.
  OperationResult removed = ReMoveErrorCode(p.session, p.host);
  EXPECT_EQ(removed.message, "Removed Error Code\r\nFrom 1 Of 1 Procedures.");
  EXPECT_EQ(p.Read("VBCODE.BAS"), kVbCode);
  EXPECT_FALSE(p.Has("LUMERR96.BAS"));
  EXPECT_EQ(p.Read("TEST.MAK"), "VBCODE.BAS\r\n");
  EXPECT_EQ(p.host.statuses.back(), "Module LUMERR96.BAS Removed From Project.");
}

// A run can be repeated exactly from its seed: two projects of the same text get the same labels
// for seed 11 though they lie in different directories, and seed 12 has to give another.
TEST(ErrorsCode, LabelsFollowTheSeed) {
  TinyProject a({{"VBCODE.BAS", kVbCode}});
  TinyProject b({{"VBCODE.BAS", kVbCode}});
  TinyProject c({{"VBCODE.BAS", kVbCode}});
  AddErrorCodeSeeded(a.session, a.host, 11);
  AddErrorCodeSeeded(b.session, b.host, 11);
  AddErrorCodeSeeded(c.session, c.host, 12);
  EXPECT_EQ(Labels(a.Read("VBCODE.BAS")), Labels(b.Read("VBCODE.BAS")));
  EXPECT_NE(Labels(a.Read("VBCODE.BAS")), Labels(c.Read("VBCODE.BAS")));
}

// The labels are drawn in project order from one generator, however the files are
// shared out: file by file, a procedure that gets no trap draws none.
TEST(ErrorsCode, LabelsAreDrawnInProjectOrder) {
  // File f has f % 4 + 1 procedures, 100 in all, and those where f + p divides by 3 have a handler
  // of their own. That makes 34 of them and leaves 66 to be trapped; F100.BAS, for one, gets no
  // label.
  std::vector<std::pair<std::string, std::string>> files;
  for (int f = 0; f < 40; ++f) {
    std::vector<std::string> lines;
    for (int p = 0; p <= f % 4; ++p) {
      lines.push_back("Sub P" + std::to_string(p) + " ()");
      if ((f + p) % 3 == 0) lines.push_back("    On Error GoTo Own");  // no trap, no label
      lines.push_back("    X = " + std::to_string(p));
      lines.push_back("End Sub");
    }
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    // Counting from 100 keeps the names at three digits, so their order by name is also their
    // order in the project.
    files.push_back({"F" + std::to_string(100 + f) + ".BAS", text});
  }
  TinyProject p(files);
  ASSERT_TRUE(AddErrorCodeSeeded(p.session, p.host, 23).completed);
  std::vector<std::string> labels;
  for (const auto& [name, text] : files)
    for (const std::string& label : Labels(p.Read(name))) labels.push_back(label);
  // Repeats the draws by hand: mt19937 gives 32-bit numbers, and dividing by 2^32 brings them into
  // the range from 0 up to but not including 1. One draw too many for an untrapped procedure would
  // shift the later labels and break the comparison.
  std::mt19937 random(23);
  std::vector<std::string> drawn;
  for (size_t i = 0; i < labels.size(); ++i) drawn.push_back(ErrorLabel(random() / 4294967296.0));
  // Without this bound the comparison would also pass if no label had been added, with both lists
  // empty.
  EXPECT_GT(labels.size(), 40u);
  EXPECT_EQ(labels, drawn);
}

TEST(ErrorsCode, WhichProceduresGetATrap) {
  struct Case {
    const char* what;
    std::string procedure;
    bool trapped;
  };
  // An On Error GoTo of the programmer's rules out a trap even as GoTo 0, whereas Resume Next does
  // not. A procedure without a body, or without an end line, gets none either.
  const std::vector<Case> cases = {
      {"own handler",
       Lines({"Sub A ()", "    On Error GoTo Failed", "    X = 1", "Failed:", "End Sub"}), false},
      {"trap switched off", Lines({"Sub A ()", "    On Error GoTo 0", "End Sub"}), false},
      {"resume next is no handler", Lines({"Sub A ()", "    On Error Resume Next", "End Sub"}),
       true},
      {"a handler only in a comment",
       Lines({"Sub A ()", "    X = 1 ' On Error GoTo Later", "End Sub"}), true},
      {"empty procedure", Lines({"Sub A ()", "End Sub"}), false},
      {"the handler's own name",
       Lines({"Sub LMTErrorHandler (A As String)", "    Beep", "End Sub"}), false},
      {"cut off by the end of the file", Lines({"Sub A ()", "    X = 1"}), false},
  };
  for (const Case& c : cases) {
    TinyProject p({{"A.BAS", c.procedure}});
    AddErrorCodeSeeded(p.session, p.host, 1);
    const std::string text = p.Read("A.BAS");
    EXPECT_EQ(Labels(text).size(), c.trapped ? 1u : 0u) << c.what << "\n" << text;
    if (!c.trapped) {
      EXPECT_EQ(text, c.procedure) << c.what;
    }
  }
}

TEST(ErrorsCode, ExitKeywordFollowsTheProcedureKind) {
  TinyProject p(
      {{"K.BAS", Lines({"Private Sub S ()", "    Beep", "End Sub",
                        "Static Function F (N) As Integer", "    F = N", "End Function"})}});
  OperationResult added = AddErrorCodeSeeded(p.session, p.host, 3);
  EXPECT_EQ(added.message, "Added Error Code\r\nTo 2 Of 2 Procedures.");
  EXPECT_EQ(p.host.statuses.back(), "Module LUMERR96.BAS Added To Project.");
  const std::string text = p.Read("K.BAS");
  // Cutting the text where the function starts lets each half be searched alone; otherwise the
  // exit of one procedure could satisfy the check for the other.
  const std::string sub = text.substr(0, text.find("Static Function"));
  const std::string function = text.substr(sub.size());
  EXPECT_NE(sub.find("Beep\r\nExit Sub\r\n"), std::string::npos) << sub;
  EXPECT_EQ(sub.find("Exit Function"), std::string::npos);
  EXPECT_NE(function.find("F = N\r\nExit Function\r\n"), std::string::npos) << function;
  EXPECT_NE(function.find("\"F (N\", Error$, Err, Erl\r\nExit Function\r\nEnd Function"),
            std::string::npos);
}

TEST(ErrorsCode, AddingTwiceChangesNothingTheSecondTime) {
  TinyProject p({{"VBCODE.BAS", kVbCode}, {"B.BAS", Lines({"Sub B ()", "  Beep", "End Sub"})}});
  AddErrorCodeSeeded(p.session, p.host, 5);
  const auto once = test::Snapshot(p.dir.path());
  // The seed differs from the first run's, so a trap drawn anew would show as another label in the
  // snapshot.
  OperationResult again = AddErrorCodeSeeded(p.session, p.host, 6);
  EXPECT_EQ(again.message, "All Procedures Already Contain Error Code.");
  EXPECT_EQ(test::Snapshot(p.dir.path()), once);
  EXPECT_EQ(p.host.reloads, 1);
  // The module takes the indentation of the last procedure examined.
  EXPECT_NE(p.Read("LUMERR96.BAS").find("\r\n  'This a sample"), std::string::npos);
}

TEST(ErrorsCode, ContinuedHeaderIsOneHeader) {
  TinyProject p({{"J.BAS", Lines({"Public Function Joined (A As Integer, _",
                                  "        B As Integer) As Integer", "    Joined = A + B",
                                  "End Function"})}});
  AddErrorCodeSeeded(p.session, p.host, 2);
  const std::string text = p.Read("J.BAS");
  const std::string label = Labels(text).at(0);
  // The trap goes below the last line of the continued header, since a statement put between its
  // lines would break it. The signature is joined for the call: the " _", the line end and the
  // indentation become one blank.
  EXPECT_EQ(text,
            Lines({"Public Function Joined (A As Integer, _", "        B As Integer) As Integer",
                   "    On Error GoTo " + label, "    Joined = A + B", "Exit Function", label + ":",
                   "    LMTErrorHandler \"J.BAS\", \"Joined (A As Integer, B As Integer\", "
                   "Error$, Err, Erl",
                   "Exit Function", "End Function"}));
}

TEST(ErrorsCode, TrapGoesAfterATraceEntryLine) {
  for (const std::string call : {"VBProcedureTrace 1, \"T(T.BAS)\"", "Lumetra 1, \"T(T.BAS)\""}) {
    TinyProject p({{"T.BAS", Lines({"Sub T ()", call, "    X = 1", "End Sub"})}});
    AddErrorCodeSeeded(p.session, p.host, 2);
    const std::string text = p.Read("T.BAS");
    // Finding the text at position 0 pins the order: header, trace call, trap. The label's digits
    // are left out because they are drawn.
    EXPECT_EQ(text.find("Sub T ()\r\n" + call + "\r\n    On Error GoTo LMT_ErrorLabel"), 0u)
        << text;
  }
}

TEST(ErrorsCode, QuotesInTheSignatureAreDoubled) {
  TinyProject p({{"Q.BAS", Lines({"Public Sub Greet (Optional Name As String = \"World\")",
                                  "    MsgBox Name", "End Sub"})}});
  AddErrorCodeSeeded(p.session, p.host, 2);
  // VB writes a quote inside a literal as two, so "World" is passed as ""World"" and the third
  // quote at the end closes the literal. Undoubled, the first quote would end the literal early.
  EXPECT_NE(
      p.Read("Q.BAS").find(
          "    LMTErrorHandler \"Q.BAS\", \"Greet (Optional Name As String = \"\"World\"\"\", "
          "Error$, Err, Erl\r\n"),
      std::string::npos)
      << p.Read("Q.BAS");
}

TEST(ErrorsCode, RemovalKeepsTheProgrammersExits) {
  // The exit in Early has the same words as an added one and stands directly before End Sub, and
  // Handled has a label and an exit of its own. Plain has none of these.
  const std::string original = Lines(
      {"Sub Early ()", "    X = 1", "    Exit Sub", "End Sub", "Sub Plain ()", "    Y = 2",
       "End Sub", "Sub Handled ()", "    On Error GoTo Oops", "    Exit Sub", "Oops:", "End Sub"});
  TinyProject p({{"E.BAS", original}});
  EXPECT_EQ(AddErrorCodeSeeded(p.session, p.host, 9).message,
            "Added Error Code\r\nTo 2 Of 3 Procedures.");
  OperationResult removed = ReMoveErrorCode(p.session, p.host);
  EXPECT_EQ(removed.message, "Removed Error Code\r\nFrom 2 Of 3 Procedures.");
  EXPECT_EQ(p.Read("E.BAS"), original);

  OperationResult none = ReMoveErrorCode(p.session, p.host);
  EXPECT_EQ(none.message, "No Error Code Found.");
  // One reload for the add and one for the first remove; the remove that found nothing asks for
  // none.
  EXPECT_EQ(p.host.reloads, 2);
}

TEST(ErrorsCode, EndLineWithACommentEndsItsProcedure) {
  const std::string original = Lines({"Sub A ()", "    X = 1", "End Sub ' done", "Function B ()",
                                      "    B = 2", "End Function   ' also done"});
  TinyProject p({{"C.BAS", original}});
  EXPECT_EQ(AddErrorCodeSeeded(p.session, p.host, 4).message,
            "Added Error Code\r\nTo 2 Of 2 Procedures.");
  const std::string text = p.Read("C.BAS");
  // Looking at A alone shows that its label and exits come before its own commented end line and
  // not before B's.
  const std::string a = text.substr(0, text.find("Function B ()"));
  const std::vector<std::string> labels = Labels(text);
  ASSERT_EQ(labels.size(), 2u) << text;
  EXPECT_NE(a.find(labels[0] + ":\r\n"), std::string::npos) << text;
  EXPECT_NE(a.find("Exit Sub\r\nEnd Sub ' done\r\n"), std::string::npos) << text;
  EXPECT_EQ(ReMoveErrorCode(p.session, p.host).message,
            "Removed Error Code\r\nFrom 2 Of 2 Procedures.");
  EXPECT_EQ(p.Read("C.BAS"), original);
}

TEST(ErrorsCode, ModuleEntryInBothProjectForms) {
  TinyProject vb4({{"FORM1.FRM", Lines({"Private Sub Form_Load()", "    Show", "End Sub"})},
                   {"UTILS.BAS", Lines({"Attribute VB_Name = \"Utils\""})}},
                  Lines({"Form=FORM1.FRM", "Module=Utils; UTILS.BAS", "Reference=*\\G{0}#2.0#0"}),
                  "INVENT.VBP");
  AddErrorCodeSeeded(vb4.session, vb4.host, 4);
  // In this form the entry carries the module's name as well as the file, and it goes in before
  // the first Module line instead of at the end.
  EXPECT_EQ(vb4.Read("INVENT.VBP"), Lines({"Form=FORM1.FRM", "Module=LUMERR96; LUMERR96.BAS",
                                           "Module=Utils; UTILS.BAS", "Reference=*\\G{0}#2.0#0"}));

  // An entry written in other capitals is still the module's; so is the file.
  WriteBytes(vb4.dir / "INVENT.VBP",
             Lines({"Form=FORM1.FRM", "module=lumerr96; lumerr96.bas", "Module=Utils; UTILS.BAS"}));
  ReMoveErrorCode(vb4.session, vb4.host);
  EXPECT_EQ(vb4.Read("INVENT.VBP"), Lines({"Form=FORM1.FRM", "Module=Utils; UTILS.BAS"}));
  EXPECT_FALSE(vb4.Has("LUMERR96.BAS"));
}

TEST(ErrorsCode, ModulesOfLumetraAndTheProgrammersHandlerAreLeftAlone) {
  const std::string trace =
      Lines({"Sub VBProcedureTrace (Kind As Integer)", "    X = 1", "End Sub"});
  const std::string ownHandler =
      Lines({"Sub LMTErrorHandler (F As String, P As String, M As String, N, L As Long)",
             "    LogError F, P, M, N, L", "End Sub"});
  // Both files bear the names Lumetra uses for its modules. The procedures in them are neither
  // trapped nor counted, which leaves the one in A.BAS.
  TinyProject p({{"LUMTR96.BAS", trace}, {"LUMERR96.BAS", ownHandler}, {"A.BAS", kVbCode}});
  OperationResult added = AddErrorCodeSeeded(p.session, p.host, 1);
  EXPECT_EQ(added.message, "Added Error Code To One Procedure.");
  EXPECT_EQ(p.Read("LUMTR96.BAS"), trace);
  EXPECT_EQ(p.Read("LUMERR96.BAS"), ownHandler);

  ReMoveErrorCode(p.session, p.host);
  EXPECT_EQ(p.Read("A.BAS"), kVbCode);
  EXPECT_EQ(p.Read("LUMERR96.BAS"), ownHandler) << "the programmer's handler is not deleted";
  // The project file loses its LUMERR96.BAS entry even though the file itself stays in the
  // directory.
  EXPECT_EQ(p.Read("TEST.MAK"), "LUMTR96.BAS\r\nA.BAS\r\n");
}

TEST(ErrorsCode, GeneratedModuleIsRecognisedForAnyIndentation) {
  EXPECT_TRUE(IsGeneratedErrorModule(ErrorModuleText("")));
  EXPECT_TRUE(IsGeneratedErrorModule(ErrorModuleText("        ")));
  std::string edited = ErrorModuleText("  ");
  // The search skips the comment line that mentions Close, as no line end follows the word there.
  // One apostrophe put before the statement is enough to make the module the programmer's.
  edited.replace(edited.find("Close\r\n"), 5, "'Close");
  EXPECT_FALSE(IsGeneratedErrorModule(edited));
  // Line numbers given by Lumetra leave it Lumetra's.
  std::string numbered = ErrorModuleText("  ");
  numbered.replace(numbered.find("  Close\r\n"), 0, "30010 ");
  EXPECT_TRUE(IsGeneratedErrorModule(numbered));
  EXPECT_FALSE(IsGeneratedErrorModule(""));
}

// Alternative headers under "#If" share one body: the trap goes after the "#End
// If", where every branch runs it, with or without trace code in front.
TEST(ErrorsCode, AlternativeHeadersUnderIfShareOneTrap) {
  for (const bool traced : {false, true}) {
    SCOPED_TRACE(traced ? "traced" : "plain");
    test::FixtureProject p("alt_headers", "ALT.VBP");
    test::RecordingHost host;
    if (traced) {
      ASSERT_TRUE(AddtraceCode(p.session, host).completed);
    }
    // Taken after the trace code went in, so the remove has to give back the traced source and not
    // the original one.
    const std::string before = p.Read("ALT.BAS");
    const OperationResult added = AddErrorCodeSeeded(p.session, host, 11);
    ASSERT_TRUE(added.completed);
    const std::string trapped = p.Read("ALT.BAS");
    const size_t endIf = trapped.find("#End If\r\n");
    ASSERT_NE(endIf, std::string::npos);
    // "#End If" and its line end take 9 characters and the indentation 4, so the trap is the very
    // next statement.
    EXPECT_EQ(trapped.find("On Error GoTo "), endIf + 9 + 4) << "indented as the body: " << trapped;
    EXPECT_EQ(Labels(trapped).size(), 2u);
    // Both count the procedure of three headers once.
    EXPECT_EQ(added.message, "Added Error Code\r\nTo 2 Of 2 Procedures.");
    const OperationResult removed = ReMoveErrorCode(p.session, host);
    ASSERT_TRUE(removed.completed);
    EXPECT_EQ(removed.message, "Removed Error Code\r\nFrom 2 Of 2 Procedures.");
    EXPECT_EQ(p.Read("ALT.BAS"), before);
  }
}

// The header with count parameters "ByVal <prefix>NNN As Long", continued with " _"
// after every perLine of them when perLine is not 0.
std::string WideHeader(const std::string& prefix, int count, int perLine) {
  std::string header = "Public Sub Wide(";
  for (int i = 0; i < count; ++i) {
    // WideHeader("P", 3, 2) puts the break before the third parameter: "ByVal P1000 As Long, ByVal
    // P1001 As Long, _", then "ByVal P1002 As Long)" on the next line.
    if (i > 0) header += perLine > 0 && i % perLine == 0 ? ", _\r\n    " : ", ";
    header += "ByVal " + prefix + std::to_string(1000 + i) + " As Long";
  }
  return header + ")";
}

// The handler call of a procedure with a header too wide for one line stays within
// the lines VB accepts: continued over several in VB4 and later, the signature cut
// where even that cannot hold it (and always in VB3, which has no continuations);
// removal gives back every byte.
TEST(ErrorsCode, WideHeadersGetAHandlerCallVBAccepts) {
  // The parameter lists come to 4438, 23623 and 978 characters without their line breaks. The last
  // header is one line of 995, so a call that adds the handler's name and the file's to the
  // signature needs the cut.
  const struct {
    const char* name;
    std::string header;
    std::string project, projectName;
    bool continued;  // the call goes on over more lines
    bool cut;        // the signature passed ends in "..."
  } cases[] = {
      {"VB6, 120 parameters", WideHeader("LongParameterName", 120, 10), "Module=M; M.BAS\r\n",
       "T.VBP", true, false},
      {"VB6, short parameters filling 25 lines", WideHeader("P", 25 * 45, 45),
       "Module=M; M.BAS\r\n", "T.VBP", true, true},
      {"VB3, one line near the limit", WideHeader("Quantity", 35, 0), "", "TEST.MAK", false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string original = c.header + "\r\n    X = 1\r\nEnd Sub\r\n";
    TinyProject p({{"M.BAS", original}}, c.project, c.projectName);
    ASSERT_TRUE(AddErrorCodeSeeded(p.session, p.host, 5).completed);
    test::ExpectLinesVBAccepts(p.dir.path());
    const std::string text = p.Read("M.BAS");
    const size_t call = text.find("LMTErrorHandler \"M.BAS\", \"Wide(ByVal ");
    ASSERT_NE(call, std::string::npos) << text;
    const size_t end = text.find("Error$, Err, Erl\r\n", call);
    ASSERT_NE(end, std::string::npos);
    const std::string statement = text.substr(call, end - call);
    EXPECT_EQ(statement.find(" _\r\n") != std::string::npos, c.continued);
    EXPECT_EQ(statement.find("...\", ") != std::string::npos, c.cut);
    if (c.continued && !c.cut) {
      // The literals put together give the whole signature.
      std::string passed;
      bool inString = false;
      // Starting behind the first ", " leaves out the "M.BAS" argument. Quotes switch inString, so
      // what stands between the literals drops out; this header has no quotes of its own that
      // would be doubled.
      for (char ch : statement.substr(statement.find(", ") + 2)) {
        if (ch == '"')
          inString = !inString;
        else if (inString)
          passed += ch;
      }
      std::string signature = c.header.substr(c.header.find("Wide("));
      signature.pop_back();
      // The sought text, a comma, a blank, "_", CR LF and four blanks, is 9 characters long. Each
      // is turned back to ", " because the call passes the header joined; the closing parenthesis
      // was dropped above because the call leaves it out.
      for (size_t at; (at = signature.find(", _\r\n    ")) != std::string::npos;)
        signature.replace(at, 9, ", ");
      EXPECT_EQ(passed, signature);
    }
    ASSERT_TRUE(ReMoveErrorCode(p.session, p.host).completed);
    EXPECT_EQ(p.Read("M.BAS"), original);
  }
}

// An ActiveX DLL or control may not End: its handler shows the error and raises it
// again for the caller, and is still recognised as Lumetra's when it goes.
TEST(ErrorsCode, AComponentsHandlerPassesTheErrorOn) {
  for (const char* type : {"OleDll", "Control", "Exe"}) {
    SCOPED_TRACE(type);
    test::TempDir dir;
    const std::filesystem::path project = test::CopyFixture("vb6_component", dir.path());
    std::string vbp = ReadBytes(project / "CalcLib.vbp");
    // The new type takes the place of the 6 characters of OleDll, so the three runs differ in
    // nothing but the project's type.
    vbp.replace(vbp.find("OleDll"), 6, type);
    WriteBytes(project / "CalcLib.vbp", vbp);
    const std::string calc = ReadBytes(project / "Calc.cls");
    Session session;
    session.SetProject(project / "CalcLib.vbp");
    test::RecordingHost host;
    ASSERT_TRUE(AddErrorCodeSeeded(session, host, 7).completed);
    const std::string module = ReadBytes(project / "LUMERR96.BAS");
    const bool component = std::string(type) != "Exe";
    // Both sides are booleans: End has to be missing exactly when the type is a component, and
    // Err.Raise present exactly then.
    EXPECT_EQ(module.find("\r\n    End\r\n") == std::string::npos, component) << module;
    EXPECT_EQ(module.find("    Err.Raise ErrorNumber, Source, Msg\r\n") != std::string::npos,
              component);
    EXPECT_EQ(module, component ? ComponentErrorModuleText("    ") : ErrorModuleText32("    "));
    ASSERT_TRUE(ReMoveErrorCode(session, host).completed);
    EXPECT_FALSE(std::filesystem::exists(project / "LUMERR96.BAS"));
    EXPECT_EQ(ReadBytes(project / "Calc.cls"), calc);
  }
}

// A locked file (error 75): the user is asked, and the file is tried again once the
// environment has let go of it; a user who declines ends the operation with the
// file untouched. The environment holds the file from the moment it is told to end
// its run (past the checks that come first): a directory stands in its place.
class FreeingHost : public test::RecordingHost {
 public:
  explicit FreeingHost(std::filesystem::path file) : file_(std::move(file)) {}
  // EndRunBeforeChanges ends up here too, as it calls EndRun virtually. The first call alone swaps
  // the file for a directory; another would try to move the directory over the held file.
  void EndRun() override {
    test::RecordingHost::EndRun();
    if (kills > 1) return;
    std::filesystem::rename(file_, Held());
    // A directory cannot be opened for writing, whatever the permissions of the user who runs the
    // tests.
    std::filesystem::create_directory(file_);
  }
  bool UnloadApplicationAndProceed(const std::string& fileName) override {
    unloadRequests.push_back(fileName);
    if (!unloadAnswer) return false;
    LetGo();
    return true;
  }
  void LetGo() {
    // With the file back in place there is nothing to do, so this may be called again or when no
    // run was ended.
    if (!std::filesystem::is_directory(file_)) return;
    std::filesystem::remove(file_);
    std::filesystem::rename(Held(), file_);
  }

 private:
  std::filesystem::path Held() const { return file_.string() + ".held"; }
  std::filesystem::path file_;
};

TEST(ErrorsCode, LockedFileIsTriedAgainWhenFreed) {
  for (bool answer : {true, false}) {
    TinyProject p({{"VBCODE.BAS", kVbCode}});
    FreeingHost host(p.dir / "VBCODE.BAS");
    host.unloadAnswer = answer;
    OperationResult result = AddErrorCodeSeeded(p.session, host, 1);
    // Exactly one question is put in both cases: once the file is freed the next try goes through,
    // and after a refusal the user is not asked again.
    ASSERT_EQ(host.unloadRequests, std::vector<std::string>{"VBCODE.BAS"});
    EXPECT_EQ(result.completed, answer);
    if (answer) {
      EXPECT_EQ(result.message, "Added Error Code To One Procedure.");
    } else {
      EXPECT_TRUE(host.messages.empty()) << "the user has been told already";
      host.LetGo();
      EXPECT_EQ(p.Read("VBCODE.BAS"), kVbCode);
    }
  }
}

}  // namespace
}  // namespace lumetra
