// The 32-bit trace module: the module generated from LUMTR32.BAS (golden), which
// master a project gets, and a model of the module's resource readings whose
// records the grid reads as it reads the 16-bit module's.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "instrument/operations.h"
#include "instrument/trace_module.h"
#include "instrument/trace_module32.h"
#include "model/column_table.h"
#include "model/project_file.h"
#include "model/project_scan.h"
#include "model/session.h"
#include "model/trace_record.h"
#include "model/trace_rows.h"
#include "platform/record_file.h"
#include "tests/support/test_support.h"
#include "tests/support/trace_writer.h"

namespace lumetra {
namespace {

namespace fs = std::filesystem;

const fs::path kResources = fs::path(LUMETRA_BIN_DIR);
const fs::path kGolden = test::FixturePath("vb6_golden/LUMTR96.BAS");

TEST(TraceModule32, GeneratedModuleGolden) {
  test::TempDir dir;
  // The sync code is a fixed text and the columns are the defaults, so each run gives the same
  // bytes to compare with the golden file. Two slots are asked for, and the last option selects
  // 32-bit.
  TraceModuleOptions options{false, 2, DefaultColumnTable(), "12/22/2026 9:05:00 AM", true};
  GenerateTraceModule(kResources / kTraceModule32Master, dir / "LUMTR96.BAS", options);
  const std::string generated = test::ReadBytes(dir / "LUMTR96.BAS");
  // With the variable set to 1 the golden file is rewritten first, so the comparison after it
  // passes; the checks on declares and libraries still judge the new text.
  if (const char* write = std::getenv("LUMETRA_UPDATE_GOLDEN"); write && *write == '1')
    test::WriteBytes(kGolden, generated);
  EXPECT_TRUE(generated == test::ReadBytes(kGolden))
      << "differs from tests/fixtures/vb6_golden/LUMTR96.BAS; rerun with LUMETRA_UPDATE_GOLDEN=1";

  // Only 32-bit libraries, each Declare Private; nothing of the 16-bit ones.
  size_t declares = 0;
  for (size_t at = generated.find("Declare "); at != std::string::npos;
       at = generated.find("Declare ", at + 1)) {
    ++declares;
    // For a match on the first line rfind gives npos, and npos + 1 wraps to 0, the start of the
    // text.
    const size_t lineStart = generated.rfind('\n', at) + 1;
    EXPECT_EQ(generated.compare(lineStart, 16, "Private Declare "), 0)
        << generated.substr(lineStart, at - lineStart + 40);
  }
  EXPECT_EQ(declares, 5u);
  // The quotes matter: "User" and "Kernel" may not appear as library names, while "user32" and
  // "kernel32" are not matched.
  for (const char* library : {"\"MMSYSTEM.DLL\"", "\"User\"", "\"Kernel\"", "SETUPKIT"})
    EXPECT_EQ(generated.find(library), std::string::npos) << library;
}

// A Declare line also has Sub and a parameter list, but the slots belong to VBProcedureTrace
// alone. The master here has no sync constant, column block or marker, and the generation still
// succeeds with only the header to fill.
TEST(TraceModule32, TheHeaderIsNoDeclare) {
  test::TempDir dir;
  test::WriteBytes(dir / "MASTER.BAS",
                   test::Lines({"Private Declare Sub Sleep Lib \"kernel32\" (ByVal ms As Long)",
                                "Public Sub VBProcedureTrace(TraceKind As Integer)", "End Sub"}));
  TraceModuleOptions options{false, 1, {}, "now", true};
  GenerateTraceModule(dir / "MASTER.BAS", dir / "OUT.BAS", options);
  EXPECT_EQ(test::ReadBytes(dir / "OUT.BAS"),
            test::Lines({"Private Declare Sub Sleep Lib \"kernel32\" (ByVal ms As Long)",
                         "Public Sub VBProcedureTrace(TraceKind As Integer, QRXA As Variant, "
                         "QRX0 As Variant)",
                         "End Sub"}));
}

// A fixture project with both masters in its program directory, so the module a project gets
// follows from the project's kind and not from which master is there. An empty ini writes no file
// and leaves the kind to the project itself.
struct MasterProject {
  test::TempDir dir;
  fs::path project;
  Session session;
  test::RecordingHost host;

  MasterProject(const std::string& fixture, const std::string& name, const std::string& ini) {
    project = test::CopyFixture(fixture, dir.path());
    if (!ini.empty()) test::WriteBytes(project / "LUMTR96.INI", ini);
    fs::create_directory(dir / "program");
    for (const char* master : {kTraceModuleName, kTraceModule32Master})
      fs::copy_file(kResources / master, dir / "program" / master);
    session.programDirectory = session.configDirectory = dir / "program";
    session.SetProject(project / name);
    session.columns = DefaultColumnTable();
    session.projectKind.vb4Entries = ProjectIsVB4(session.ProjectFile);
    // The scan reports to a host of its own, so a check that host.messages is empty sees the
    // tested operation alone.
    test::RecordingHost scanHost;
    // EXPECT, because ASSERT returns from the function and cannot be used in a constructor.
    EXPECT_TRUE(ScanProject(session, scanHost));
  }
  std::string Module() const { return test::ReadBytes(project / kTraceModuleName); }
};

TEST(TraceModule32, EachProjectGetsTheModuleOfItsKind) {
  // Bit size and slots vary independently: INVENT.VBP moves from one module to the other by
  // Bits=32 alone, yet has no slots in either, while the 32-bit Shop.vbp has them.
  const struct {
    const char* fixture;
    const char* project;
    const char* ini;
    bool is32Bit;
    bool slots;
  } cases[] = {
      {"vb3_basic", "ORDERS.MAK", "", false, true},
      {"vb4_basic", "INVENT.VBP", "", false, false},
      {"vb4_basic", "INVENT.VBP", "[Visual Basic Project]\r\nBits=32\r\n", true, false},
      // Lists COMDLG32.OCX: 32-bit without a setting.
      {"vb4_any_case", "CIRCLE.VBP", "", true, false},
      {"vb6", "Shop.vbp", "", true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.project) + " " + c.ini);
    MasterProject p(c.fixture, c.project, c.ini);
    ASSERT_TRUE(AddtraceCode(p.session, p.host).completed);
    EXPECT_TRUE(p.host.messages.empty()) << p.host.messages[0].text;
    const std::string module = p.Module();
    // Comparing presence with the flag checks both directions: the 32-bit call must be there for a
    // 32-bit project and absent otherwise, and the 16-bit call the reverse.
    EXPECT_EQ(module.find("GetGuiResources") != std::string::npos, c.is32Bit);
    EXPECT_EQ(module.find("GetFreeSystemResources") != std::string::npos, !c.is32Bit);
    EXPECT_EQ(module.find("QRXA As Variant") != std::string::npos, c.slots);
    EXPECT_EQ(module.find("& QRXA & Format$(QRX0)") != std::string::npos, c.slots);
  }

  // Without its master a 32-bit project's module cannot be made: refused before
  // anything is written, naming the master.
  MasterProject p("vb6", "Shop.vbp", "");
  fs::remove(p.session.programDirectory / kTraceModule32Master);
  const auto before = test::Snapshot(p.project);
  const OperationResult refused = AddtraceCode(p.session, p.host);
  EXPECT_FALSE(refused.completed);
  EXPECT_EQ(refused.message.rfind("LUMTR32.BAS Must Be In ", 0), 0u) << refused.message;
  EXPECT_TRUE(test::Snapshot(p.project) == before);
  // Update_LUMETRA_BAS does nothing for a project without a module, so one is put there to show
  // that it is kept.
  test::WriteBytes(p.project / kTraceModuleName, "previous\r\n");
  p.host.messages.clear();
  Update_LUMETRA_BAS(p.session, p.host);
  EXPECT_EQ(p.Module(), "previous\r\n");
}

// The 32-bit module's resource readings, as LUMTR32.BAS works them out from what
// the API calls return.
struct Api32 {
  long gdiObjects, userObjects;  // GetGuiResources
  int32_t availPhys;             // MEMORYSTATUS.dwAvailPhys, unsigned in a Long
  long sectorsPerCluster, bytesPerSector, freeClusters;  // GetDiskFreeSpace
  char drive;
  int forms;
};

test::TraceResources Resources32(const Api32& api) {
  constexpr long kGuiQuota = 10000;
  test::TraceResources r;
  // The multiplication comes before the division because both are whole-number steps: with 620
  // objects, 9380 * 100 / 10000 gives 93, where dividing first would give 0. Above the quota,
  // 10400 objects give -4, which max lifts to 0.
  r.gdi = static_cast<int>(std::max(0L, (kGuiQuota - api.gdiObjects) * 100 / kGuiQuota));
  r.user = static_cast<int>(std::max(0L, (kGuiQuota - api.userObjects) * 100 / kGuiQuota));
  // A reading of 2 GB or more sets the sign bit. Adding 2^32 in 64 bits recovers it: -1073741824
  // becomes 3221225472, which is 3 GB.
  r.heap = api.availPhys < 0 ? api.availPhys + 4294967296LL : api.availPhys;
  r.drive = api.drive;
  // The double keeps the product from overflowing: 8 * 512 * 2500000 is 10240000000, beyond what a
  // 32-bit long holds.
  r.diskFree = static_cast<long long>(static_cast<double>(api.sectorsPerCluster) *
                                      api.bytesPerSector * api.freeClusters);
  r.forms = api.forms;
  return r;
}

TEST(TraceModule32, ModelledRecordsReadAsTheGridReadsThem) {
  // The statements the model mirrors, as they stand in the master.
  const std::string master = test::ReadBytes(kResources / kTraceModule32Master);
  // The text of the formulas is pinned, so a change to them in the master fails here until
  // Resources32 is brought in line.
  for (const char* line :
       {"   GDIFree = (GuiQuota - LMT_GetGuiResources(LMT_GetCurrentProcess(), GR_GDIOBJECTS)) * "
        "100& \\ GuiQuota\r\n",
        "   If HeapFree < 0 Then HeapFree = HeapFree + 4294967296#\r\n",
        "      DiskFree = CDbl(SectorsPerCluster) * BytesPerSector * FreeClusters\r\n",
        "   OutRecord = OutRecord & GDIFree & \",\" & USERFree & \",\" & Format$(HeapFree, \"0\") "
        "& "
        "\",\"\r\n",
        "   OutRecord = OutRecord & DriveLetter & Format$(DiskFree, \"0\") & \",\" & FormsLoaded & "
        "\",\"\r\n",
        "Const GuiQuota = 10000\r\n"})
    EXPECT_NE(master.find(line), std::string::npos) << line;

  const ColumnTable columns = DefaultColumnTable();
  test::TraceRunModel model(columns, "12/22/2026 9:05:00 AM");
  // Above 2 GB free, dwAvailPhys reads negative; a disk of more than 4 GB free.
  model.resources = Resources32({620, 9300, -1073741824, 8, 512, 2500000, 'C', 2});
  std::vector<std::string> records;
  // Kind 1 is an entry and 2 an exit, and the third argument is the time: Form_Load runs from 0 to
  // 20 with Name[Let] inside it from 5 to 9.
  records.push_back(model.Call(1, "Form_Load(frmMain.frm)", 0));
  records.push_back(model.Call(1, "Name[Let](clsItem.cls)", 5, {{"NewName=", "Widget"}}));
  // The readings change between entry and exit, so rows[2] has to show its own record's values and
  // not those of rows[0].
  model.resources = Resources32({10400, 150, 1048576, 8, 512, 10, 'D', 1});
  records.push_back(model.Call(2, "Name[Let](clsItem.cls)", 9, {{"NewName=", "Widget"}}));
  records.push_back(model.Call(2, "Form_Load(frmMain.frm)", 20));

  test::TempDir dir;
  test::WriteTraceFile(dir / "LUMTR96.DAT", records);
  RecordFile file(dir / "LUMTR96.DAT", TraceRecordLength);
  ASSERT_EQ(file.RecordCount(), 4);
  std::vector<TraceRow> rows;
  for (int64_t n = 1; n <= 4; ++n) rows.push_back(BuildTraceRow(file.Read(n), columns));

  EXPECT_TRUE(rows[0].hasHeader);
  EXPECT_EQ(rows[0].dateSuffix, " - December 22, 2026 9:05 AM");
  EXPECT_EQ(rows[0].status.gdiPercent, 93);
  EXPECT_EQ(rows[0].status.userPercent, 7);
  EXPECT_EQ(rows[0].status.memory, "Mem: 3,145,728");  // 3 GB in KB
  EXPECT_EQ(rows[0].status.disk, "C 10,240,000,000 ");
  EXPECT_EQ(rows[0].status.forms, "Forms: 2");
  // Over its quota a process reads 0, not a negative share.
  EXPECT_EQ(rows[2].status.gdiPercent, 0);
  EXPECT_EQ(rows[2].status.userPercent, 98);
  EXPECT_EQ(rows[2].status.disk, "D 40,960 ");
  // The cells as for any trace: the procedure column ends in the passed variable.
  const size_t last = rows[1].cells.size() - 1;
  EXPECT_EQ(rows[1].cells[0], "2");
  // The quote mark is the chr$(34) that the passed-variable block puts before each label.
  EXPECT_NE(rows[1].cells[last].find("Name[Let](clsItem.cls)\"NewName=Widget"), std::string::npos)
      << rows[1].cells[last];
  EXPECT_EQ(rows[3].cells[2], "20");  // Form_Load's time, entry to exit
}

}  // namespace
}  // namespace lumetra
