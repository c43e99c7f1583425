// Trace code: labels and passed-variable lists, inline exits, and the add and
// remove operations on the fixture projects.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "instrument/operations.h"
#include "instrument/trace_code.h"
#include "instrument/trace_module.h"
#include "instrument/trace_module32.h"
#include "model/project_file.h"
#include "model/project_scan.h"
#include "model/session.h"
#include "model/source_lines.h"
#include "tests/instrument/vb_limits.h"
#include "tests/support/test_support.h"

namespace lumetra {
namespace {

namespace fs = std::filesystem;

// Checks that trace code is written into Basic source and taken out again without changing a byte
// of the user's own text. The first tests work on single lines: labels with their passed
// variables, exits inside a line, and the recognition of whole trace lines. The rest copy a
// fixture project, scan it, run the add and remove operations on it and compare files, messages
// and progress. The scan has to come first, because it finds the number of passed-variable slots
// that the trace lines are built with.
std::string FullLabel(const std::string& header, const std::string& file, int slots) {
  int16_t nameStart = 0;
  EXPECT_TRUE(IsProcedureStart(header, nameStart)) << header;
  const std::string label = ProcedureLabel(header, nameStart, file);
  return label + PassedVariableList(header, nameStart, label, slots);
}

// Every list has exactly as many slots as asked for, each a quoted name and a value. A filler is
// lettered by its place and not by how many fillers came before: with two slots and the one
// parameter Index, the filler in the second slot is QRXB.
TEST(TraceCodeLabel, LabelsAndPassedVariables) {
  struct Case {
    const char* header;
    int slots;
    const char* expected;
  } cases[] = {
      {"Sub Command1_Click (Index As Integer)", 2,
       R"x("Command1_Click(FORM1.FRM)", "Index=", Index, "QRXB=", "")x"},
      {"Sub Form_Load ()", 1, R"x("Form_Load(FORM1.FRM)", "QRXA=", "")x"},
      {"Sub Main", 1, R"x("Main(FORM1.FRM)", "QRXA=", "")x"},
      // ByVal Long by its bare name; a Form is not recorded; an untyped last
      // parameter loses the list's closing parenthesis.
      {"Function F (ByVal N As Long, Target As Form, Flag) As Integer", 3,
       R"x("F(FORM1.FRM)", "N=", N, "Flag=", Flag, "QRXC=", "")x"},
      // An array parameter first: the parameters after it are still recorded.
      {"Sub Fill (A() As Integer, B As Long)", 2, R"x("Fill(FORM1.FRM)", "B=", B, "QRXB=", "")x"},
      {"Sub S (X As Integer) ' (Y As Long)", 1, R"x("S(FORM1.FRM)", "X=", X)x"},
      {"Sub U (N%, S$, Item As StockItem, C As Control)", 4,
       R"x("U(FORM1.FRM)", "N%=", N%, "S$=", S$, "QRXC=", "", "QRXD=", "")x"},
      {"Private Static Function Total (Amount As Currency, ByVal Rate As Double) As Currency", 2,
       R"x("Total(FORM1.FRM)", "Amount=", Amount, "Rate=", Rate)x"},
      // More parameters than the module has slots for would not compile.
      {"Sub T (A, B, C)", 2, R"x("T(FORM1.FRM)", "A=", A, "B=", B)x"},
      {"Sub Blank ( )", 1, R"x("Blank(FORM1.FRM)", "QRXA=", "")x"},
  };
  for (const Case& c : cases) EXPECT_EQ(FullLabel(c.header, "FORM1.FRM", c.slots), c.expected);

  // Beyond 26 slots the fillers go on with two letters.
  const std::string wide = FullLabel("Sub W ()", "M.BAS", 28);
  EXPECT_NE(wide.find(R"x(, "QRXZ=", "", "QRXAA=", "", "QRXAB=", "")x"), std::string::npos);
  // Each of the 28 slots adds two commas, one before the name and one before the value, and the
  // label has none: 28 * 2 = 56.
  EXPECT_EQ(std::count(wide.begin(), wide.end(), ','), 56);
}

TEST(TraceCodeLine, InlineExitsGoInFrontOfTheKeywordInCodeOnly) {
  const std::string label = R"x("P(A.BAS)")x";
  struct Case {
    const char* line;
    const char* traced;  // nullptr: no way out in the code part
  } cases[] = {
      {"    If Done Then Exit Sub",
       R"x(    If Done Then VBProcedureTrace 2, "P(A.BAS)": Exit Sub)x"},
      {"    If Bad Then Exit Function Else X = 1",
       R"x(    If Bad Then VBProcedureTrace 2, "P(A.BAS)": Exit Function Else X = 1)x"},
      {R"x(    MsgBox "Exit Sub")x", nullptr},
      {R"x(    MsgBox "Don't": If A Then Exit Sub)x",
       R"x(    MsgBox "Don't": If A Then VBProcedureTrace 2, "P(A.BAS)": Exit Sub)x"},
      {"    X = 1 ' Exit Sub", nullptr},
      {"    X = 1:Exit Sub", R"x(    X = 1:VBProcedureTrace 2, "P(A.BAS)": Exit Sub)x"},
      {"Exit Sub", R"x(VBProcedureTrace 2, "P(A.BAS)": Exit Sub)x"},
  };
  for (const Case& c : cases) {
    std::string line = c.line;
    EXPECT_EQ(InsertInlineExit(line, label), c.traced != nullptr) << c.line;
    EXPECT_EQ(line, c.traced ? c.traced : c.line);
    // Removal gives back the line exactly, and never takes it for a whole trace line.
    bool isEntry = true;
    EXPECT_FALSE(IsTraceLine(line, isEntry)) << line;
    EXPECT_EQ(RemoveInlineExit(line), c.traced != nullptr);
    EXPECT_EQ(line, c.line);
  }
  std::string legacy = R"x(    If A Then Lumetra 2, "P(A.BAS)": Exit Sub)x";
  EXPECT_TRUE(RemoveInlineExit(legacy));
  EXPECT_EQ(legacy, "    If A Then Exit Sub");
}

// The number after the call tells entry, 1, from exit, 2. Case, leading blanks and a line number
// in front do not matter, but the name must stand alone and be followed by such a number: "Lumetra
// Total, 3" is left to the user.
TEST(TraceCodeLine, WholeTraceLines) {
  struct Case {
    const char* line;
    bool trace, entry;
  } cases[] = {
      {R"x(VBProcedureTrace 1, "P(A.BAS)", "QRXA=", "")x", true, true},
      {R"x(VBProcedureTrace 2, "P(A.BAS)", "QRXA=", "")x", true, false},
      {R"x(  100 vbproceduretrace 2, "P(A.BAS)")x", true, false},
      {R"x(Lumetra 1, "P(A.BAS)")x", true, true},
      {"Lumetra Total, 3", false, false},  // the user's own procedure named Lumetra
      {"    X = VBProcedureTraceCount", false, false},
  };
  for (const Case& c : cases) {
    bool entry = false;
    EXPECT_EQ(IsTraceLine(c.line, entry), c.trace) << c.line;
    EXPECT_EQ(entry, c.entry) << c.line;
  }
}

// A fixture project copied into a temporary directory, scanned, with a program
// directory that holds the master.
struct TraceProject {
  // Declared first and therefore destroyed last, after the session whose paths lie inside it.
  test::TempDir dir;
  fs::path project;
  Session session;

  TraceProject(const std::string& fixture, const std::string& projectName) {
    project = test::CopyFixture(fixture, dir.path());
    const fs::path program = dir / "program";
    fs::create_directory(program);
    for (const char* master : {kTraceModuleName, kTraceModule32Master})
      fs::copy_file(fs::path(LUMETRA_BIN_DIR) / master, program / master);
    session.programDirectory = program;
    session.configDirectory = program;
    session.SetProject(project / projectName);
    session.columns = DefaultColumnTable();
    session.headings = DefaultHeadingsCollection();
    session.projectKind.vb4Entries = ProjectIsVB4(session.ProjectFile);
    test::RecordingHost scanHost;
    EXPECT_TRUE(ScanProject(session, scanHost));
  }

  // The project's own files: what trace code may change and must give back.
  std::vector<std::pair<std::string, std::string>> Sources() const {
    auto files = test::Snapshot(project);
    // A match of rfind at position 0 means the name starts with the prefix. This drops the
    // generated module, which is no source of the user's.
    std::erase_if(files, [](const auto& f) { return f.first.rfind("LUMTR96.", 0) == 0; });
    return files;
  }
};

// The expected text of EDGE.BAS, with two slots per trace line. An exit on a line of its own gets
// a whole trace line ahead of it, as at 30 in Numbered. After a continued "Then _" a separate line
// would split the statement, so the call goes inside the line. The entry line of Joined follows
// the last line of its continued header. The missing line end after the final End Sub is kept.
const char* kTracedEdge =
    "' EDGE.BAS - trace code edge cases\r\n"
    "Option Explicit\r\n"
    "\r\n"
    "Sub Idle ()\r\n"
    "VBProcedureTrace 1, \"Idle(EDGE.BAS)\", \"QRXA=\", \"\", \"QRXB=\", \"\"\r\n"
    "VBProcedureTrace 2, \"Idle(EDGE.BAS)\", \"QRXA=\", \"\", \"QRXB=\", \"\"\r\n"
    "End Sub\r\n"
    "\r\n"
    "Sub Guarded (Count As Integer)\r\n"
    "VBProcedureTrace 1, \"Guarded(EDGE.BAS)\", \"Count=\", Count, \"QRXB=\", \"\"\r\n"
    "    If Count = 0 Then VBProcedureTrace 2, \"Guarded(EDGE.BAS)\", \"Count=\", Count, "
    "\"QRXB=\", \"\": Exit Sub\r\n"
    "    MsgBox \"Exit Sub is not a way out here\"\r\n"
    "    If Count < 0 Then _\r\n"
    "        VBProcedureTrace 2, \"Guarded(EDGE.BAS)\", \"Count=\", Count, \"QRXB=\", \"\": "
    "Exit Sub\r\n"
    "    Count = Count - 1:VBProcedureTrace 2, \"Guarded(EDGE.BAS)\", \"Count=\", Count, "
    "\"QRXB=\", \"\": Exit Sub\r\n"
    "VBProcedureTrace 2, \"Guarded(EDGE.BAS)\", \"Count=\", Count, \"QRXB=\", \"\"\r\n"
    "End Sub\r\n"
    "\r\n"
    "Function Joined (First As Integer, _\r\n"
    "        Second As String) As Integer\r\n"
    "VBProcedureTrace 1, \"Joined(EDGE.BAS)\", \"First=\", First, \"Second=\", Second\r\n"
    "    ' Exit Function in a comment stays\r\n"
    "    Joined = First\r\n"
    "VBProcedureTrace 2, \"Joined(EDGE.BAS)\", \"First=\", First, \"Second=\", Second\r\n"
    "End Function\r\n"
    "\r\n"
    "Sub Numbered ()\r\n"
    "VBProcedureTrace 1, \"Numbered(EDGE.BAS)\", \"QRXA=\", \"\", \"QRXB=\", \"\"\r\n"
    "10  Dim A As Integer\r\n"
    "20  If A Then VBProcedureTrace 2, \"Numbered(EDGE.BAS)\", \"QRXA=\", \"\", \"QRXB=\", \"\": "
    "Exit Sub\r\n"
    "VBProcedureTrace 2, \"Numbered(EDGE.BAS)\", \"QRXA=\", \"\", \"QRXB=\", \"\"\r\n"
    "30  Exit Sub\r\n"
    "VBProcedureTrace 2, \"Numbered(EDGE.BAS)\", \"QRXA=\", \"\", \"QRXB=\", \"\"\r\n"
    "End Sub";

TEST(TraceCodeAdd, EdgeFixtureGolden) {
  TraceProject p("trace_edge", "TRACEDG.MAK");
  ASSERT_EQ(p.session.scan.MaxPassedVariables, 2);
  test::RecordingHost host;
  const OperationResult result = AddtraceCode(p.session, host);
  ASSERT_TRUE(result.completed);
  EXPECT_TRUE(host.messages.empty()) << host.messages[0].text;
  EXPECT_EQ(test::ReadBytes(p.project / "EDGE.BAS"), kTracedEdge);
  EXPECT_EQ(result.message, "Added Trace Code To\n\r 6 Of 6 Procedures.");
  // Six entry lines, five exit lines of EDGE.BAS, two in QUIET.BAS.
  EXPECT_EQ(p.session.AddedLineCount, 6 + 5 + 2);
  EXPECT_EQ(host.kills, 3);  // before the files, and twice by the generator
  EXPECT_EQ(host.reloads, 1);

  // The project file lists the module second; the module is generated.
  EXPECT_EQ(test::ReadBytes(p.session.ProjectFile),
            "EDGE.BAS\r\nLUMTR96.BAS\r\nQUIET.BAS\r\nProjWinSize=152,402,248,215\r\n"
            "Title=\"TRACEDG\"\r\n");
  const std::string module = test::ReadBytes(p.project / kTraceModuleName);
  EXPECT_NE(module.find("TraceLabel As String, QRXA As Variant, QRX0 As Variant, QRXB As "
                        "Variant, QRX1 As Variant)\r\n"),
            std::string::npos);
  EXPECT_NE(module.find("ThisProgramsSyncCode = \"" + p.session.SyncCode + "\""),
            std::string::npos);

  // The progress bar rises to 95 with the lines, then takes the fixed steps.
  const std::vector<int>& bar = host.progress;
  ASSERT_GE(bar.size(), 4u);
  EXPECT_TRUE(std::is_sorted(bar.begin(), bar.end()));
  EXPECT_EQ(std::vector<int>(bar.end() - 4, bar.end()), (std::vector<int>{95, 97, 98, 100}));
}

TEST(TraceCodeAdd, ExceptionsLeaveFilesAndProceduresAlone) {
  enum class Quiet { AsIs, ReadOnly, Missing };  // QUIET.BAS after the scan
  struct Case {
    std::vector<std::string> exceptions;
    const char* message;
    bool quietTouched;
    Quiet quietFile = Quiet::AsIs;
  } cases[] = {
      {{"quiet.bas"}, "Added Trace Code To\n\r 4 Of 4 Procedures With 1 Exception.", false},
      {{"QUIET.BAS Mouse", "EDGE.BAS Idle"},
       "Added Trace Code To\n\r 4 Of 6 Procedures With 2 Exceptions.",
       true},
      // A procedure entry ahead of it ends the file entries: the file's procedures
      // are then excepted one by one by the file name they start with.
      {{"EDGE.BAS Idle", "QUIET.BAS"},
       "Added Trace Code To\n\r 3 Of 6 Procedures With 3 Exceptions.",
       false},
      // An excepted file counts before it would be skipped as read-only, and is
      // never opened.
      {{"QUIET.BAS"},
       "Added Trace Code To\n\r 4 Of 4 Procedures With 1 Exception.",
       false,
       Quiet::ReadOnly},
      {{"QUIET.BAS"},
       "Added Trace Code To\n\r 4 Of 4 Procedures With 1 Exception.",
       false,
       Quiet::Missing},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    TraceProject p("trace_edge", "TRACEDG.MAK");
    const fs::path quietPath = p.project / "QUIET.BAS";
    if (c.quietFile == Quiet::ReadOnly)
      fs::permissions(quietPath,
                      fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                      fs::perm_options::remove);
    const std::string quiet = test::ReadBytes(quietPath);
    if (c.quietFile == Quiet::Missing) fs::remove(quietPath);
    p.session.ExceptionEvents = c.exceptions;
    test::RecordingHost host;
    const OperationResult result = AddtraceCode(p.session, host);
    EXPECT_EQ(result.message, c.message);
    if (c.quietFile == Quiet::Missing) continue;
    EXPECT_EQ(test::ReadBytes(p.project / "QUIET.BAS") != quiet, c.quietTouched);
    if (c.quietTouched) {
      EXPECT_NE(test::ReadBytes(p.project / "QUIET.BAS").find("\"Counted(QUIET.BAS)\""),
                std::string::npos);
    }
  }
}

// Adding and removing trace code delete the recorded trace; the result says so,
// with the number of records, and says nothing when there was none.
TEST(TraceCodeAddRemove, TheResultTellsOfTheRemovedTrace) {
  TraceProject p("trace_edge", "TRACEDG.MAK");
  test::WriteBytes(p.session.traceFile, std::string(3 * 600, ' '));
  test::RecordingHost host;
  const OperationResult added = AddtraceCode(p.session, host);
  ASSERT_TRUE(added.completed);
  EXPECT_EQ(added.message,
            "Added Trace Code To\n\r 6 Of 6 Procedures.\n\r\n\r"
            "The Previous Trace LUMTR96.DAT (3 Records) Was Removed.");
  EXPECT_FALSE(fs::exists(p.session.traceFile));

  test::WriteBytes(p.session.traceFile, std::string(600, ' '));
  const OperationResult removed = RemoveTraceCode(p.session, host);
  ASSERT_TRUE(removed.completed);
  EXPECT_NE(removed.message.find("The Previous Trace LUMTR96.DAT (1 Record) Was Removed."),
            std::string::npos)
      << removed.message;
  EXPECT_FALSE(fs::exists(p.session.traceFile));

  const OperationResult again = AddtraceCode(p.session, host);
  EXPECT_EQ(again.message.find("Removed"), std::string::npos) << again.message;
}

TEST(TraceCodeAdd, AMissingMasterIsRefusedBeforeAnyWrite) {
  TraceProject p("trace_edge", "TRACEDG.MAK");
  fs::remove(p.session.programDirectory / kTraceModuleName);
  const auto before = test::Snapshot(p.project);
  test::RecordingHost host;
  const OperationResult result = AddtraceCode(p.session, host);
  EXPECT_FALSE(result.completed);
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].text, "LUMTR96.BAS Must Be In " + p.session.programDirectory.string());
  EXPECT_EQ(test::Snapshot(p.project), before);
  EXPECT_EQ(host.kills, 0);
}

TEST(TraceCodeRoundTrip, RemovalGivesBackEveryByteOfEveryFixture) {
  size_t projects = 0;
  for (const auto& dir : fs::directory_iterator(LUMETRA_FIXTURES)) {
    for (const auto& file : fs::directory_iterator(dir.path())) {
      const std::string ext = file.path().extension().string();
      if (ext != ".MAK" && ext != ".VBP") continue;
      ++projects;
      const std::string fixture = dir.path().filename().string();
      SCOPED_TRACE(fixture);
      TraceProject p(fixture, file.path().filename().string());
      const auto original = p.Sources();

      test::RecordingHost host;
      const OperationResult added = AddtraceCode(p.session, host);
      ASSERT_TRUE(added.completed);
      const auto traced = p.Sources();
      // A project none of whose sources can get code gets no module either.
      const bool noSource = added.message.rfind("No Files Changed: ", 0) == 0;
      EXPECT_NE(fs::exists(p.project / kTraceModuleName), noSource);
      if (!noSource) {
        EXPECT_EQ(TraceModuleEntry(p.session.projectKind.vb4Entries),
                  test::ReadBytes(p.session.ProjectFile)
                      .substr(test::ReadBytes(p.session.ProjectFile).find('\n') + 1,
                              TraceModuleEntry(p.session.projectKind.vb4Entries).size()));
      }

      // Adding again changes nothing.
      // (A project whose entries are all skipped says so instead.)
      const OperationResult again = AddtraceCode(p.session, host);
      const bool allSkipped = again.message.rfind("No Files Changed: ", 0) == 0;
      if (!allSkipped) {
        EXPECT_EQ(again.message, "All Procedures Already Contain\n\rTrace Code.");
      }
      EXPECT_EQ(p.Sources(), traced);

      test::WriteBytes(p.session.traceFile, std::string(600, ' '));
      const OperationResult removed = RemoveTraceCode(p.session, host);
      ASSERT_TRUE(removed.completed);
      EXPECT_EQ(p.Sources(), original);
      EXPECT_FALSE(fs::exists(p.project / kTraceModuleName));
      EXPECT_FALSE(fs::exists(p.session.traceFile));
      EXPECT_EQ(p.session.AddedLineCount, 0);
      EXPECT_TRUE(host.messages.empty()) << host.messages[0].text;
      const bool anyTraced = added.message != again.message;
      if (!allSkipped) {
        EXPECT_EQ(removed.message == "No Trace Code Found.", !anyTraced) << removed.message;
      }
    }
  }
  EXPECT_GE(projects, 5u);
}

TEST(TraceCodeRemove, MessagesAndProgress) {
  TraceProject p("vb3_basic", "ORDERS.MAK");
  test::RecordingHost host;
  ASSERT_TRUE(AddtraceCode(p.session, host).completed);
  test::RecordingHost removing;
  const OperationResult result = RemoveTraceCode(p.session, removing);
  const std::string count = std::to_string(p.session.scan.ProcedureCount);
  EXPECT_EQ(result.message,
            "Removed Trace Code From\n\r " + count + " Of " + count + " Procedures.");
  EXPECT_EQ(removing.reloads, 1);
  EXPECT_TRUE(std::is_sorted(removing.progress.rbegin(), removing.progress.rend()));
  ASSERT_FALSE(removing.progress.empty());
  EXPECT_EQ(removing.progress.back(), 0);
  EXPECT_EQ(RemoveTraceCode(p.session, removing).message, "No Trace Code Found.");
}

// The scan, the add and the remove count the same procedures: an end line
// indented with its body ends the procedure, and a header indented inside "#If"
// is one, its parameters counted in the widest header.
TEST(TraceCodeRemove, TheScanTheAddAndTheRemoveReadTheSameProcedures) {
  TraceProject p("boundaries", "BOUNDS.VBP");
  EXPECT_EQ(p.session.scan.ProcedureCount, 3);
  EXPECT_EQ(p.session.scan.MaxPassedVariables, 3);
  test::RecordingHost host;
  EXPECT_EQ(AddtraceCode(p.session, host).message, "Added Trace Code To\n\r 3 Of 3 Procedures.");
  EXPECT_EQ(RemoveTraceCode(p.session, host).message,
            "Removed Trace Code From\n\r 3 Of 3 Procedures.");
}

// Headers without an end, one after another (a file cut off, or fuzzed): each gets
// its entry call, and the file is read in one pass, not one nested call per header.
TEST(TraceCodeAdd, ManyHeadersWithoutAnEnd) {
  test::TempDir dir;
  constexpr int kHeaders = 300000;
  std::string module = "Option Explicit\r\n";
  for (int i = 0; i < kHeaders; ++i) module += "Sub P" + std::to_string(i) + " ()\r\n";
  test::WriteBytes(dir / "HEADERS.BAS", module);
  test::WriteBytes(dir / "HEADERS.MAK", "HEADERS.BAS\r\n");
  TraceProject p("vb3_basic", "ORDERS.MAK");
  p.session.SetProject(dir / "HEADERS.MAK");
  test::RecordingHost host;
  ASSERT_TRUE(ScanProject(p.session, host));
  EXPECT_EQ(p.session.scan.ProcedureCount, kHeaders);
  const OperationResult added = AddtraceCode(p.session, host);
  ASSERT_TRUE(added.completed);
  // The last header ends the file: it has no body to put a call into.
  EXPECT_EQ(added.message, "Added Trace Code To\n\r 299999 Of 300000 Procedures.");
  ASSERT_TRUE(RemoveTraceCode(p.session, host).completed);
  EXPECT_EQ(test::ReadBytes(dir / "HEADERS.BAS"), module);
}

// A comment continued with " _" goes on into the next line: the entry call comes
// after a header's continued comment, and no exit call goes in front of an "Exit
// Sub" that a comment has taken in.
TEST(TraceCodeAdd, CommentsContinuedWithAnUnderscore) {
  TraceProject p("comment_continued", "CONT.VBP");
  test::RecordingHost host;
  ASSERT_TRUE(AddtraceCode(p.session, host).completed);
  const std::string traced = test::ReadBytes(p.project / "CONT.BAS");
  EXPECT_NE(traced.find("  goes on here\r\nVBProcedureTrace 1, \"Header(CONT.BAS)\"\r\n"),
            std::string::npos)
      << traced;
  EXPECT_NE(traced.find("kept to read _\r\n    Exit Sub\r\n"), std::string::npos) << traced;
  size_t exits = 0;
  for (size_t at = traced.find("VBProcedureTrace 2, "); at != std::string::npos;
       at = traced.find("VBProcedureTrace 2, ", at + 1))
    ++exits;
  EXPECT_EQ(exits, 2u) << "one before each End Sub";
}

// Procedures with many and long parameters: the module's header and the calls stay
// within the lines VB accepts (continued over several in VB4 and later, fewer
// parameters recorded where a VB3 line cannot hold them), and removal gives back
// every byte.
TEST(TraceCodeAdd, WideHeadersGiveLinesVBAccepts) {
  const struct {
    const char* project;
    int slots;       // of the module's header
    bool continued;  // its header goes on over more lines
  } cases[] = {
      {"Wide.vbp", 32, true},
      {"WIDE3.MAK", TraceSlots(31, false), false},
      // So many slots that an exit call put into a line is continued itself.
      {"Many.vbp", TraceSlots(120, true), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.project);
    TraceProject p("wide_headers", c.project);
    const auto original = p.Sources();
    test::RecordingHost host;
    const OperationResult added = AddtraceCode(p.session, host);
    ASSERT_TRUE(added.completed);
    test::ExpectLinesVBAccepts(p.project);
    const std::string module = test::ReadBytes(p.project / kTraceModuleName);
    EXPECT_NE(module.find("QRX" + std::to_string(c.slots - 1) + " As Variant)"), std::string::npos);
    EXPECT_EQ(module.find("QRX" + std::to_string(c.slots) + " As Variant"), std::string::npos);
    EXPECT_EQ(module.find("As String, _\r\n") != std::string::npos ||
                  module.find("As Variant, _\r\n") != std::string::npos,
              c.continued);
    if (std::string(c.project) == "Many.vbp") {
      const std::string source = test::ReadBytes(p.project / "modMany.bas");
      EXPECT_NE(
          source.find(
              "    If Value001 = 0 Then VBProcedureTrace 2, \"ManyParts(modMany.bas)\", \"QRXA=\""),
          std::string::npos)
          << source;
      EXPECT_NE(source.find(", _\r\n    \"\", \"QRXBS=\""), std::string::npos) << source;
      EXPECT_NE(source.find("\"QRXDP=\", \"\": Exit Sub\r\n"), std::string::npos) << source;
      // Exits in statements continued with " _": the call is continued within the
      // statement, before the exit on its own line or before an Else that goes on.
      EXPECT_NE(source.find("    If Value002 = 0 Then _\r\n        VBProcedureTrace 2, "),
                std::string::npos);
      EXPECT_NE(source.find("\"\": Exit Sub Else _\r\n        Debug.Print Value003\r\n"),
                std::string::npos);
      EXPECT_NE(source.find("\"\": Exit Sub Else _\r\n        Debug.Print Value004\r\n"),
                std::string::npos);
      // A statement of 25 lines has no room for the call: that exit goes without.
      EXPECT_NE(source.find("       Value005 = 25 Then Exit Sub\r\n"), std::string::npos);
      EXPECT_NE(added.message.find("One Exit Has No Trace Code"), std::string::npos)
          << added.message;
    }
    ASSERT_TRUE(RemoveTraceCode(p.session, host).completed);
    EXPECT_EQ(p.Sources(), original);
  }
  EXPECT_LT(TraceSlots(31, false), 31);
  EXPECT_EQ(TraceSlots(31, true), 31);
}

}  // namespace
}  // namespace lumetra
