// The trace module generator: the master's four places, the generated blocks, and
// Update_LUMETRA_BAS on a project.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "instrument/operations.h"
#include "instrument/trace_module.h"
#include "model/session.h"
#include "platform/line_file.h"
#include "platform/vb_error.h"
#include "tests/support/test_support.h"

namespace lumetra {
namespace {

namespace fs = std::filesystem;

const fs::path kMaster = fs::path(LUMETRA_BIN_DIR) / kTraceModuleName;

std::vector<std::string> Lines(const fs::path& file) {
  std::vector<std::string> lines;
  LineReader reader(file);
  std::string line;
  while (reader.Next(line)) lines.push_back(line);
  return lines;
}

// The lines from the first one starting with first (after blanks) on, count of them.
std::vector<std::string> Slice(const std::vector<std::string>& lines, const std::string& first,
                               size_t count) {
  // The blank-line test has to come first: on a line of blanks find_first_not_of gives npos, and
  // compare from that position would throw std::out_of_range.
  auto it = std::find_if(lines.begin(), lines.end(), [&](const std::string& l) {
    return l.find_first_not_of(' ') != std::string::npos &&
           l.compare(l.find_first_not_of(' '), first.size(), first) == 0;
  });
  if (it == lines.end()) return {};
  return {it, it + std::min<size_t>(count, lines.end() - it)};
}

// Letters count like spreadsheet columns, with no letter for zero: 26 one-letter and 26 * 26 = 676
// two-letter names cover slots 0 to 701, so ZZ is 701 and 702 starts the three-letter names. The
// cases sit on both sides of each change of length.
TEST(TraceModule, SlotLettersStayValidAndDistinct) {
  struct Case {
    int slot;
    const char* letters;
  } cases[] = {{0, "A"},   {1, "B"},   {25, "Z"},   {26, "AA"},  {27, "AB"},
               {51, "AZ"}, {52, "BA"}, {701, "ZZ"}, {702, "AAA"}};
  for (const Case& c : cases) EXPECT_EQ(SlotLetters(c.slot), c.letters) << c.slot;
}

TEST(TraceModule, DefaultColumnBlock) {
  const std::vector<std::string> block = ColumnBlockLines(DefaultColumnTable());
  ASSERT_EQ(block.size(), 19u);
  EXPECT_EQ(block[0], "   TraceGridVariable = \"LineNumber\"");
  EXPECT_EQ(block[1], "   OutRecord = OutRecord & \"LineNumber,\" & LineNumber & \",\"");
  const char* fields[] = {"LineNumber",    "PreviousLine(I)", "ElapsedTime",
                          "CumlativeTime", "Percent",         "TotalTime",
                          "EntryCount(I)", "ExitCount(I)",    "ProcedureName"};
  for (size_t i = 0; i < 9; ++i)
    EXPECT_EQ(block[2 * i], "   TraceGridVariable = \"" + std::string(fields[i]) + "\"");
  EXPECT_EQ(block[18], "   OutRecord = OutRecord & \"\\,\\,\"");

  // The shipped master holds exactly this block.
  EXPECT_EQ(Slice(Lines(kMaster), "TraceGridVariable = ", 19), block);
}

TEST(TraceModule, ColumnStatusHeadingAndWatchVariables) {
  ColumnTable table = DefaultColumnTable();
  table[1].ColumnStatus = 0;                                // Prev removed: not recorded
  table[8].ColumnHeadings = "procedurename";                // renamed to the field's name: dropped
  table.push_back({"Totals()", "Tot", 6, "", 2, "3", 99});  // hidden watch variable
  const std::vector<std::string> block = ColumnBlockLines(table);
  std::string text;
  for (const std::string& line : block) text += line + "\n";
  EXPECT_EQ(text.find("PreviousLine"), std::string::npos);
  EXPECT_EQ(text.find("ProcedureName"), std::string::npos);
  EXPECT_NE(text.find("\"CumlativeTime,\" & CumlativeTime"), std::string::npos);  // status 99
  // An array's index goes between the parentheses of its name, Totals() with "3" giving Totals(3),
  // both in the recorded label and in the expression Visual Basic evaluates.
  EXPECT_NE(text.find("   OutRecord = OutRecord & \"Totals(3),\" & Totals(3) & \",\"\n"),
            std::string::npos);
  // Nine default columns less the two dropped, plus the watch variable, leave 8, so 2 * 8 lines
  // and the closing one make 17.
  EXPECT_EQ(block.size(), 2u * 8 + 1);
}

TEST(TraceModule, TwoSlotPassedVariableBlock) {
  // The second slot is tested inside the first, so an empty QRX0 ends the list and QRX1 is not
  // looked at. Slots have to be filled from the left.
  const std::vector<std::string> expected = {
      "   If Len(QRX0) Then",
      "      OutRecord = OutRecord & chr$(34) & QRXA & Format$(QRX0)",
      "      If Len(QRX1) Then",
      "         OutRecord = OutRecord & chr$(34) & QRXB & Format$(QRX1)",
      "      End If",
      "   End If"};
  EXPECT_EQ(PassedVariableBlockLines(2), expected);
}

// A small master with every place of the contract, and lines that look like them.
const char* kSmallMaster =
    "' small master\r\n"
    "Dim X As Integer\r\n"
    "Sub VBProcedureTrace (TraceKind As Integer, TraceLabel As String)\r\n"
    "   Const ThisProgramsSyncCode = \"old\"\r\n"
    "    Const ThisProgramsSyncCode = \"kept\"\r\n"
    "   TraceGridVariable = \"Old\"\r\n"
    "      OutRecord = OutRecord & \"Old,\" & Old & \",\"\r\n"
    "   OutRecord = OutRecord & \"\\,\\,\"\r\n"
    "   X = 1\r\n"
    "   TraceGridVariable = \"\"\r\n"
    "   '--Append Passed Variables To Record\r\n"
    "   Put #1, , OutRecord\r\n"
    "End Sub\r\n";

// The master pairs real places with near misses. The sync constant indented by three spaces is
// replaced and the one indented by four is kept; the old column lines up to the "\,\," line give
// way to the new block, while the later TraceGridVariable = "" stays.
TEST(TraceModule, GenerationOfEachPlace) {
  test::TempDir dir;
  test::WriteBytes(dir / "MASTER.BAS", kSmallMaster);
  ColumnTable table = {{"LineNumber", "Line", 5, "", 1, "", 1}};
  TraceModuleOptions options{false, 2, table, "12/22/2026 9:05:00 AM"};
  GenerateTraceModule(dir / "MASTER.BAS", dir / "OUT.BAS", options);
  const std::string expected =
      "' small master\r\n"
      "Dim X As Integer\r\n"
      "Sub VBProcedureTrace (TraceKind As Integer, TraceLabel As String, QRXA As Variant, "
      "QRX0 As Variant, QRXB As Variant, QRX1 As Variant)\r\n"
      "   Const ThisProgramsSyncCode = \"12/22/2026 9:05:00 AM\"\r\n"
      "    Const ThisProgramsSyncCode = \"kept\"\r\n"
      "   TraceGridVariable = \"LineNumber\"\r\n"
      "   OutRecord = OutRecord & \"LineNumber,\" & LineNumber & \",\"\r\n"
      "   OutRecord = OutRecord & \"\\,\\,\"\r\n"
      "   X = 1\r\n"
      "   TraceGridVariable = \"\"\r\n"
      "   '--Append Passed Variables To Record\r\n"
      "   If Len(QRX0) Then\r\n"
      "      OutRecord = OutRecord & chr$(34) & QRXA & Format$(QRX0)\r\n"
      "      If Len(QRX1) Then\r\n"
      "         OutRecord = OutRecord & chr$(34) & QRXB & Format$(QRX1)\r\n"
      "      End If\r\n"
      "   End If\r\n"
      "   Put #1, , OutRecord\r\n"
      "End Sub\r\n";
  EXPECT_EQ(test::ReadBytes(dir / "OUT.BAS"), expected);

  // VB4: no parameters, no passed-variable block; the rest the same.
  options.isVB4 = true;
  GenerateTraceModule(dir / "MASTER.BAS", dir / "OUT4.BAS", options);
  const std::string vb4 = test::ReadBytes(dir / "OUT4.BAS");
  EXPECT_NE(vb4.find("Sub VBProcedureTrace (TraceKind As Integer, TraceLabel As String)\r\n"),
            std::string::npos);
  // Both the header's parameters and the passed-variable block name QRX, so one search covers the
  // two.
  EXPECT_EQ(vb4.find("QRX"), std::string::npos);
  EXPECT_NE(vb4.find("Record\r\n   Put #1"), std::string::npos);
  EXPECT_NE(vb4.find("\"12/22/2026 9:05:00 AM\""), std::string::npos);
}

// The generator looks for the Sub VBProcedureTrace header until the master runs out, and the read
// past the end raises the Visual Basic error. A Function line does not count as the header.
TEST(TraceModule, MasterWithoutHeaderFails) {
  test::TempDir dir;
  test::WriteBytes(dir / "MASTER.BAS", "Dim X\r\nFunction F ()\r\nEnd Function\r\n");
  try {
    GenerateTraceModule(dir / "MASTER.BAS", dir / "OUT.BAS", {});
    FAIL() << "no error";
  } catch (const VBError& e) {
    EXPECT_EQ(e.Number(), vberr::kInputPastEndOfFile);
  }
  EXPECT_FALSE(fs::exists(dir / "OUT.BAS"));
}

// A copy of the vb3_basic project next to a program directory of its own, both inside dir, so a
// test may remove or overwrite the master without touching the one in the build. The project
// starts without a trace module; a test that needs one writes it at Module().
struct ModuleProject {
  test::TempDir dir;
  fs::path project;
  Session session;

  explicit ModuleProject(const fs::path& master = kMaster) {
    project = test::CopyFixture("vb3_basic", dir.path());
    fs::create_directory(dir / "program");
    fs::copy_file(master, dir / "program" / kTraceModuleName);
    session.programDirectory = dir / "program";
    session.configDirectory = dir / "program";
    session.SetProject(project / "ORDERS.MAK");
    session.columns = DefaultColumnTable();
    session.headings = DefaultHeadingsCollection();
    // Set by hand, since no scan is run here. Three passed variables ask for the pairs from QRXA,
    // QRX0 to QRXC, QRX2.
    session.scan.MaxPassedVariables = 3;
  }
  fs::path Module() const { return project / kTraceModuleName; }
};

// An update only refreshes a module the project already has: with none there, the host is asked
// for no kill, and neither the module nor the project's ini file is created.
TEST(TraceModuleUpdate, DoesNothingWithoutTheProjectsModule) {
  ModuleProject p;
  test::RecordingHost host;
  Update_LUMETRA_BAS(p.session, host);
  EXPECT_FALSE(fs::exists(p.Module()));
  EXPECT_EQ(host.kills, 0);
  EXPECT_FALSE(fs::exists(p.session.ProjectIni()));
}

TEST(TraceModuleUpdate, RegeneratesSavesAndClearsTheTrace) {
  ModuleProject p;
  // The old content does not matter, only that the file exists, because without it the update does
  // nothing.
  test::WriteBytes(p.Module(), "stale\r\n");
  test::WriteBytes(p.session.traceFile, std::string(1200, ' '));
  test::RecordingHost host;
  Update_LUMETRA_BAS(p.session, host);
  // The removed trace is told, with its records (two of 600 bytes).
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].text, "The Previous Trace LUMTR96.DAT (2 Records) Was Removed.");
  EXPECT_EQ(host.messages[0].icon, MsgIcon::Information);
  EXPECT_FALSE(fs::exists(p.session.traceFile));
  EXPECT_FALSE(fs::exists(p.project / "TempFile.$$$"));
  EXPECT_EQ(host.kills, 2);
  EXPECT_GE(host.traceCleared, 1);
  EXPECT_EQ(host.columnsChanged, 1);

  const std::string module = test::ReadBytes(p.Module());
  EXPECT_NE(module.find("QRXC As Variant, QRX2 As Variant)\r\n"), std::string::npos);
  EXPECT_NE(module.find("   Const ThisProgramsSyncCode = \"" + p.session.SyncCode + "\"\r\n"),
            std::string::npos);
  EXPECT_FALSE(p.session.SyncCode.empty());
  // The sync code and the columns reach LUMTR96.INI.
  const std::string ini = test::ReadBytes(p.session.ProjectIni());
  EXPECT_NE(ini.find(p.session.SyncCode), std::string::npos);

  // A second generation differs only in the sync code.
  test::RecordingHost again;
  p.session.SyncCode.clear();
  Update_LUMETRA_BAS(p.session, again, RunEnding::BeforeOnly);
  EXPECT_EQ(again.kills, 1);
  // The text after << is evaluated only when the check fails, and then messages[0] exists.
  EXPECT_TRUE(again.messages.empty()) << "no trace, nothing to tell: " << again.messages[0].text;
  std::string first = module, second = test::ReadBytes(p.Module());
  // Cuts from the constant's name up to the carriage return and leaves the line end in, so the
  // rest must match byte for byte. A module without the constant makes erase throw instead of
  // passing.
  auto dropSync = [](std::string text) {
    const size_t at = text.find("ThisProgramsSyncCode = ");
    return text.erase(at, text.find('\r', at) - at);
  };
  EXPECT_EQ(dropSync(first), dropSync(second));
}

// The master is taken from the session's program directory, not from the project, so the message
// names that directory. The project's module keeps its bytes.
TEST(TraceModuleUpdate, AMissingMasterIsRefusedAndLeavesTheModule) {
  ModuleProject p;
  fs::remove(p.session.programDirectory / kTraceModuleName);
  test::WriteBytes(p.Module(), "previous\r\n");
  test::RecordingHost host;
  Update_LUMETRA_BAS(p.session, host);
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].text, "LUMTR96.BAS Must Be In " + p.session.programDirectory.string());
  EXPECT_EQ(test::ReadBytes(p.Module()), "previous\r\n");
}

TEST(TraceModuleUpdate, AFailureIsReportedAndLeavesTheModule) {
  ModuleProject p;
  // A master without a procedure header reads past its end.
  test::WriteBytes(p.session.programDirectory / kTraceModuleName, "Option Explicit\r\n");
  test::WriteBytes(p.Module(), "previous\r\n");
  test::RecordingHost host;
  Update_LUMETRA_BAS(p.session, host);
  ASSERT_EQ(host.messages.size(), 1u);
  // Only the start of the message is fixed. Error 62 is the read past the end that
  // MasterWithoutHeaderFails sees as an exception, here turned into a message to the host.
  EXPECT_EQ(host.messages[0].text.rfind("Error 62 In VBCODE.BAS(Update_LUMETRA_BAS ()", 0), 0u)
      << host.messages[0].text;
  // The module written before has to survive whole, so new text may not go into it before the
  // generation has succeeded.
  EXPECT_EQ(test::ReadBytes(p.Module()), "previous\r\n");
}

}  // namespace
}  // namespace lumetra
