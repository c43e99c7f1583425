// Trace code, line numbers and error code on a VB6 project (tests/fixtures/vb6:
// a form with controls and events, a class with Property procedures and Friend
// methods, a user control, a module with Optional, ParamArray, Enum, Type,
// Declare and #If blocks, continued headers, lower-case extensions, a module with
// LF line ends): every combination comes out again byte for byte, and what is put
// in is where Visual Basic accepts it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "instrument/error_code.h"
#include "instrument/error_module32.h"
#include "instrument/exceptions_headings.h"
#include "instrument/line_numbers.h"
#include "instrument/operations.h"
#include "instrument/trace_module.h"
#include "instrument/trace_module32.h"
#include "instrument/watch_variables.h"
#include "model/column_table.h"
#include "model/project_file.h"
#include "model/project_scan.h"
#include "model/session.h"
#include "model/source_lines.h"
#include "model/vb_dialect.h"
#include "platform/vb_value.h"
#include "tests/support/test_support.h"

namespace lumetra {
namespace {

namespace fs = std::filesystem;

const char* const kSources[] = {"frmMain.frm", "modUtil.bas", "clsItem.cls", "ctlGrid.ctl",
                                "modLf.Bas"};

struct Vb6Project {
  test::TempDir dir;
  fs::path project;
  Session session;
  test::RecordingHost host;

  explicit Vb6Project(const std::string& fixture = "vb6", const std::string& name = "Shop.vbp") {
    project = test::CopyFixture(fixture, dir.path());
    const fs::path program = dir / "program";
    fs::create_directory(program);
    for (const char* master : {kTraceModuleName, kTraceModule32Master})
      fs::copy_file(fs::path(LUMETRA_BIN_DIR) / master, program / master);
    session.programDirectory = program;
    session.configDirectory = program;
    session.SetProject(project / name);
    session.columns = DefaultColumnTable();
    session.headings = DefaultHeadingsCollection();
    session.projectKind.vb4Entries = ProjectIsVB4(session.ProjectFile);
    test::RecordingHost scanHost;
    EXPECT_TRUE(ScanProject(session, scanHost));
  }

  // The project's own files, without what the operations generate.
  std::vector<std::pair<std::string, std::string>> Sources() const {
    auto files = test::Snapshot(project);
    std::erase_if(files, [](const auto& f) {
      return f.first.rfind("LUMTR96.", 0) == 0 || f.first == "LUMERR96.BAS";
    });
    return files;
  }
  std::vector<std::string> LinesOf(const std::string& name) const {
    std::vector<std::string> lines;
    const std::string bytes = test::ReadBytes(project / name);
    size_t at = 0;
    while (at < bytes.size()) {
      size_t end = bytes.find('\n', at);
      if (end == std::string::npos) end = bytes.size();
      std::string line = bytes.substr(at, end - at);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
      at = end + 1;
    }
    return lines;
  }
};

using Operation = std::function<OperationResult(Session&, EngineHost&)>;
OperationResult AddErrors(Session& s, EngineHost& h) { return AddErrorCodeSeeded(s, h, 1996); }

TEST(Vb6Project, EveryCombinationComesOutAgainByteForByte) {
  const struct {
    const char* name;
    std::vector<Operation> steps;
  } sequences[] = {
      {"trace", {AddtraceCode, RemoveTraceCode}},
      {"lines", {AddLineNumbers, ReMoveLineNumbers}},
      {"errors", {AddErrors, ReMoveErrorCode}},
      {"all three, removed in reverse",
       {AddtraceCode, AddLineNumbers, AddErrors, ReMoveErrorCode, ReMoveLineNumbers,
        RemoveTraceCode}},
      {"errors under trace", {AddErrors, AddtraceCode, RemoveTraceCode, ReMoveErrorCode}},
      {"each twice",
       {AddtraceCode, AddtraceCode, AddLineNumbers, AddLineNumbers, ReMoveLineNumbers,
        RemoveTraceCode}},
  };
  for (const auto& sequence : sequences) {
    SCOPED_TRACE(sequence.name);
    Vb6Project p;
    const auto original = p.Sources();
    for (const Operation& step : sequence.steps) {
      const OperationResult result = step(p.session, p.host);
      ASSERT_TRUE(result.completed);
    }
    EXPECT_TRUE(p.Sources() == original);
    EXPECT_FALSE(fs::exists(p.project / kTraceModuleName));
    EXPECT_FALSE(fs::exists(p.project / kErrorModuleFileName));
    EXPECT_TRUE(p.host.messages.empty()) << p.host.messages.front().text;
  }
}

TEST(Vb6Project, MessagesCountEveryProcedure) {
  Vb6Project p;
  EXPECT_EQ(AddtraceCode(p.session, p.host).message,
            "Added Trace Code To\n\r 26 Of 26 Procedures.");
  // The empty Nothing_Here has its trace lines now: every procedure gets a trap.
  EXPECT_EQ(AddErrors(p.session, p.host).message, "Added Error Code\r\nTo 26 Of 26 Procedures.");
  EXPECT_EQ(ReMoveErrorCode(p.session, p.host).message,
            "Removed Error Code\r\nFrom 26 Of 26 Procedures.");
  EXPECT_EQ(RemoveTraceCode(p.session, p.host).message,
            "Removed Trace Code From\n\r 26 Of 26 Procedures.");
  // Nothing there: no message claims work was done.
  EXPECT_EQ(RemoveTraceCode(p.session, p.host).message, "No Trace Code Found.");
  EXPECT_EQ(ReMoveLineNumbers(p.session, p.host).message, "No Line Numbers Found.");
}

// The procedure a trace entry opens: its label in the entry call.
std::string EntryOf(const std::vector<std::string>& lines, const std::string& header) {
  const auto at = std::find(lines.begin(), lines.end(), header);
  if (at == lines.end()) return "header not found: " + header;
  for (auto it = at + 1; it != lines.end(); ++it)
    if (it->rfind("VBProcedureTrace 1, ", 0) == 0) return *it;
  return "no entry";
}

TEST(Vb6Project, TraceCallsCarryTheParametersARecordCanShow) {
  Vb6Project p;
  ASSERT_TRUE(AddtraceCode(p.session, p.host).completed);
  const auto util = p.LinesOf("modUtil.bas");
  // Optional Variants are passed IsMissing-safe; a ParamArray, a user type are not passed.
  EXPECT_EQ(EntryOf(util, "                    Optional Fill As Variant) As String"),
            "VBProcedureTrace 1, \"Pad(modUtil.bas)\", \"Text=\", Text, \"Width=\", Width, "
            "\"Fill=\", IIf(IsMissing(Fill), \"(Missing)\", Fill), \"QRXD=\", \"\"");
  EXPECT_EQ(EntryOf(util, "Public Function Total(ParamArray Values() As Variant) As Double"),
            "VBProcedureTrace 1, \"Total(modUtil.bas)\", \"QRXA=\", \"\", \"QRXB=\", \"\", "
            "\"QRXC=\", \"\", \"QRXD=\", \"\"");
  EXPECT_EQ(EntryOf(util, "    Optional ByVal Verbose As Boolean = False)"),
            "VBProcedureTrace 1, \"Describe(modUtil.bas)\", \"Count=\", Count, \"Verbose=\", "
            "Verbose, \"QRXC=\", \"\", \"QRXD=\", \"\"");
  // Property procedures are told apart by their kind; an object is not passed.
  const auto item = p.LinesOf("clsItem.cls");
  EXPECT_EQ(EntryOf(item, "Public Property Let Name(ByVal NewName As String)"),
            "VBProcedureTrace 1, \"Name[Let](clsItem.cls)\", \"NewName=\", NewName, \"QRXB=\", "
            "\"\", \"QRXC=\", \"\", \"QRXD=\", \"\"");
  EXPECT_EQ(EntryOf(item, "Public Property Set Owner(ByVal Value As Object)"),
            "VBProcedureTrace 1, \"Owner[Set](clsItem.cls)\", \"QRXA=\", \"\", \"QRXB=\", \"\", "
            "\"QRXC=\", \"\", \"QRXD=\", \"\"");
  // The module's entry procedure takes the slots.
  const std::string module = test::ReadBytes(p.project / kTraceModuleName);
  EXPECT_NE(module.find("QRXD As Variant, QRX3 As Variant)\r\n"), std::string::npos);
  EXPECT_NE(module.find("Private Declare Function LMT_GetGuiResources Lib \"user32\""),
            std::string::npos);
  EXPECT_EQ(module.find("\"MMSYSTEM.DLL\""), std::string::npos);
  EXPECT_EQ(test::ReadBytes(p.session.ProjectFile).find("Module=LUMETRA; LUMTR96.BAS\r\n"), 10u);
}

bool IsExitOrEnd(std::string_view reduced, bool& isEnd) {
  const ProcedureSyntax vb6{true};
  isEnd = vb6.BeginsEnd(reduced);
  return isEnd || vb6.BeginsExit(reduced);
}

TEST(Vb6Project, AnExitCallBeforeEveryWayOut) {
  Vb6Project p;
  ASSERT_TRUE(AddtraceCode(p.session, p.host).completed);
  int ways = 0;
  for (const char* name : kSources) {
    SCOPED_TRACE(name);
    const auto lines = p.LinesOf(name);
    bool inside = false;
    for (size_t i = 0; i < lines.size(); ++i) {
      const std::string_view reduced = TraceReductionView(lines[i]);
      int16_t nameStart = 0;
      if (IsVB56ProcedureStart(reduced, nameStart)) inside = true;
      bool isEnd = false;
      if (!inside || !IsExitOrEnd(reduced, isEnd)) {
        // An exit inside a line has the call right in front of its keyword.
        const size_t exit = lines[i].find(": Exit ");
        if (inside && exit != std::string::npos && lines[i].find("Then ") != std::string::npos) {
          EXPECT_NE(lines[i].rfind("VBProcedureTrace 2, ", exit), std::string::npos) << lines[i];
        }
        continue;
      }
      ++ways;
      ASSERT_GT(i, 0u);
      EXPECT_EQ(lines[i - 1].rfind("VBProcedureTrace 2, ", 0), 0u) << lines[i];
      if (isEnd) inside = false;
    }
  }
  EXPECT_EQ(ways, 26 + 1);  // every end, and Describe's Exit Sub on a line of its own
}

TEST(Vb6Project, NumbersAndTrapsOnlyWhereVisualBasicTakesThem) {
  Vb6Project p;
  ASSERT_TRUE(AddtraceCode(p.session, p.host).completed);
  ASSERT_TRUE(AddLineNumbers(p.session, p.host).completed);
  ASSERT_TRUE(AddErrors(p.session, p.host).completed);
  long numbered = 0;
  for (const char* name : kSources) {
    SCOPED_TRACE(name);
    const auto lines = p.LinesOf(name);
    bool inside = false;
    bool continued = false;
    for (size_t i = 0; i < lines.size(); ++i) {
      const std::string& line = lines[i];
      const bool hasNumber = LumetraLineNumber(line) != 0;
      numbered += hasNumber;
      const std::string_view text =
          hasNumber ? std::string_view(line).substr(LeadingLineNumber(line).size() +
                                                    LineNumberSeparator.size())
                    : std::string_view(line);
      const std::string_view reduced = TrimView(text);
      int16_t nameStart = 0;
      const bool header = !continued && IsVB56ProcedureStart(reduced, nameStart);
      if (header) inside = true;
      if (hasNumber) {
        EXPECT_TRUE(inside) << "a number outside a procedure: " << line;
        EXPECT_FALSE(continued) << "a number inside a continued statement: " << line;
        EXPECT_FALSE(header) << line;
        EXPECT_NE(reduced.front(), '#') << line;
        EXPECT_FALSE(reduced.rfind("Done:", 0) == 0) << line;
        EXPECT_FALSE(reduced.rfind("Attribute ", 0) == 0) << line;
      }
      if (continued) {
        // Nothing put in after a " _": the next line is the statement's own.
        EXPECT_EQ(line.rfind("VBProcedureTrace", 0), std::string::npos) << line;
        EXPECT_EQ(line.find("LMT_ErrorLabel"), std::string::npos) << line;
      }
      // A procedure's attributes stay right under its header.
      if (reduced.rfind("Attribute Name.", 0) == 0) {
        EXPECT_EQ(lines[i - 1], "Public Property Get Name() As String");
      }
      continued = IsContinued(line);
      bool isEnd = false;
      if (!continued && IsExitOrEnd(reduced, isEnd) && isEnd) inside = false;
    }
  }
  EXPECT_GT(numbered, 60);
  // Property procedures leave by Exit Property, and the 32-bit handler is written.
  const std::string item = test::ReadBytes(p.project / "clsItem.cls");
  const size_t let = item.find("Public Property Let Name");
  const std::string property = item.substr(let, item.find("End Property", let) - let);
  EXPECT_NE(property.find("Exit Property\r\nLMT_ErrorLabel"), std::string::npos) << property;
  EXPECT_EQ(property.find("Exit Sub"), std::string::npos) << property;
  EXPECT_EQ(test::ReadBytes(p.project / kErrorModuleFileName), ErrorModuleText32(""));
}

TEST(Vb6Project, ExceptionsListAndSkipEveryKindOfSource) {
  Vb6Project p;
  const std::vector<std::string> names = LoadProcedureNames(p.session, p.host, {});
  for (const char* wanted : {"clsItem.cls", "ctlGrid.ctl", "modLf.Bas", "clsItem.cls Name",
                             "clsItem.cls Describe", "modUtil.bas Pad"})
    EXPECT_NE(std::find(names.begin(), names.end(), wanted), names.end()) << wanted;
  EXPECT_EQ(std::count(names.begin(), names.end(), "modUtil.bas GetTickCount"), 0);
  // A property's Get and Let share one entry (Name, Price, Rows).
  EXPECT_EQ(names.size(), 5u + 26u - 3u);

  // An excepted class is left as it is; a procedure entry takes every Name property.
  p.session.ExceptionEvents = {"ctlGrid.ctl", "clsItem.cls Name"};
  const std::string grid = test::ReadBytes(p.project / "ctlGrid.ctl");
  const OperationResult result = AddtraceCode(p.session, p.host);
  EXPECT_EQ(result.message, "Added Trace Code To\n\r 18 Of 20 Procedures With 3 Exceptions.");
  EXPECT_EQ(test::ReadBytes(p.project / "ctlGrid.ctl"), grid);
  EXPECT_EQ(test::ReadBytes(p.project / "clsItem.cls").find("Name[Get]"), std::string::npos);
}

TEST(Vb6Project, PublicVariablesOfModulesCanBeWatched) {
  Vb6Project p;
  test::WriteBytes(p.project / "modLf.Bas",
                   "Attribute VB_Name = \"modLf\"\nOption Explicit\nPublic Count As Long\n"
                   "Public Totals(1 To 9) As Long\nPublic Const Limit = 3\nGlobal Old As String\n"
                   "Public Enum E\nEnd Enum\nPublic Declare Function F Lib \"k\" () As Long\n"
                   "Public Sub S()\nEnd Sub\n");
  EXPECT_EQ(LoadGlobalVariablesList(p.session.ProjectFile),
            (std::vector<std::string>{"Count", "Totals()", "Old"}));
}

TEST(Vb6Project, TheErrorModuleOfEachKind) {
  // 32-bit: the number in a Long, the source after the 16-bit text.
  const std::string module = ErrorModuleText32("    ");
  EXPECT_NE(module.find("ErrorNumber As Long, ErrorLine As Long)\r\n"), std::string::npos);
  EXPECT_NE(module.find("    Source = Err.Source\r\n"), std::string::npos);
  EXPECT_NE(module.find("        Msg = Msg & Chr$(13) & Chr$(10) & \"Source: \" & Source\r\n"),
            std::string::npos);
  // Everything the 16-bit module shows, the 32-bit one shows too.
  for (const char* line :
       {"Msg = Msg & Error$\r\n", "Msg = Msg & \" In Line \"& Format$(ErrorLine)",
        "MsgBox Msg, IconStop, ProgramName\r\n"})
    EXPECT_NE(module.find(line), std::string::npos) << line;
  EXPECT_TRUE(IsGeneratedErrorModule(module));
  EXPECT_FALSE(IsGeneratedErrorModule(module + "' mine\r\n"));

  // A VB4 project told it is 32-bit gets the 32-bit module; a VB3 one keeps the old.
  {
    Vb6Project p("vb4_basic", "INVENT.VBP");
    test::WriteBytes(p.project / "LUMTR96.INI", "[Visual Basic Project]\r\nBits=32\r\n");
    ASSERT_TRUE(AddErrors(p.session, p.host).completed);
    EXPECT_NE(test::ReadBytes(p.project / kErrorModuleFileName).find("ErrorNumber As Long"),
              std::string::npos);
    ASSERT_TRUE(ReMoveErrorCode(p.session, p.host).completed);
    EXPECT_FALSE(fs::exists(p.project / kErrorModuleFileName));
  }
  {
    Vb6Project p("vb3_basic", "ORDERS.MAK");
    ASSERT_TRUE(AddErrors(p.session, p.host).completed);
    const std::string old = test::ReadBytes(p.project / kErrorModuleFileName);
    EXPECT_NE(old.find("ErrorNumber, ErrorLine As Long)\r\n"), std::string::npos);
    EXPECT_EQ(old.find("Err.Source"), std::string::npos);
  }
}

}  // namespace
}  // namespace lumetra
