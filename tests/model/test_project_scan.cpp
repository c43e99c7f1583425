// The project-load scan: counts per file, the widest header, the once-per-file
// warnings and a missing file.
#include <gtest/gtest.h>

#include <algorithm>

#include "model/loaded_project.h"
#include "model/project_scan.h"
#include "model/session.h"
#include "platform/profile.h"
#include "platform/safe_rewrite.h"
#include "tests/support/test_support.h"

namespace lumetra {
namespace {

namespace fs = std::filesystem;
using test::CopyFixture;
using test::RecordingHost;
using test::TempDir;
using test::WriteBytes;

// Runs ScanProject on copied fixtures and on small projects written in place, then compares the
// counts left in session.scan and the messages caught by a recording host. Lines inside procedures
// and lines ahead of the declarations are counted apart, and some lines fall in neither group.
// Warnings already given are noted in the project's INI file, so a case that expects a warning
// starts in a new temporary directory. One test scans twice on purpose to see the second run stay
// silent.
const std::string kOptionExplicitWarning =
    " Does Not Contain An Option Explicit Statement Preceeding The First Visual Basic "
    "Procedure. This May Cause The information Contained In The Variables Cross Reference "
    "Reports To Be Incorrect Or Misleading.";

struct FileCount {
  std::string name;
  int procedureLines;
  int leadingLines;
};

TEST(ScanProject, CountsOnTheFixtures) {
  struct Case {
    const char* fixture;
    const char* project;
    int procedures;
    int maxPassed;
    std::vector<FileCount> files;
    std::vector<std::string> warnings;
  } cases[] = {
      {"vb3_basic",
       "ORDERS.MAK",
       10,
       4,
       {{"GLOBAL.BAS", 0, 1}, {"MAIN.FRM", 30, 30}, {"CUSTOMER.FRM", 8, 23}, {"UTIL.BAS", 25, 1}},
       {"WARNING!. CUSTOMER.FRM" + kOptionExplicitWarning}},
      {"vb4_basic",
       "INVENT.VBP",
       9,
       3,
       {{"FORM1.FRM", 20, 33}, {"UTILS.BAS", 40, 1}, {"GLOBALS.BAS", 0, 1}},
       {}},
      {"lf_endings", "LFTEST.MAK", 2, 2, {{"LFMAIN.BAS", 9, 0}}, {}},
      {"binary_form",
       "BINTEST.MAK",
       1,
       1,
       {{"BINFORM.FRM", 0, 0}, {"TEXTMOD.BAS", 3, 0}},
       {"WARNING! BINFORM.FRM Was Not Saved In ASCII Format. Lumetra 96 Ignores Forms Not "
        "Saved In ASCII Format."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fixture);
    TempDir dir;
    Session session;
    session.SetProject(CopyFixture(c.fixture, dir.path()) / c.project);
    RecordingHost host;
    ASSERT_TRUE(ScanProject(session, host));

    const ScanResults& scan = session.scan;
    EXPECT_EQ(host.kills, 1);
    EXPECT_EQ(scan.ProcedureCount, c.procedures);
    EXPECT_EQ(scan.MaxPassedVariables, c.maxPassed);
    ASSERT_EQ(scan.FileNames.size(), c.files.size());
    int totalProcedure = 0, totalLeading = 0;
    for (size_t i = 0; i < c.files.size(); ++i) {
      EXPECT_EQ(scan.FileNames[i], c.files[i].name);
      EXPECT_EQ(scan.ProcedureLines[i], c.files[i].procedureLines) << c.files[i].name;
      EXPECT_EQ(scan.LeadingLines[i], c.files[i].leadingLines) << c.files[i].name;
      totalProcedure += c.files[i].procedureLines;
      totalLeading += c.files[i].leadingLines;
    }
    EXPECT_EQ(scan.TotalProcedureLines, totalProcedure);
    EXPECT_EQ(scan.TotalLeadingLines, totalLeading);

    std::vector<std::string> shown;
    for (const auto& m : host.messages) shown.push_back(m.text);
    EXPECT_EQ(shown, c.warnings);
    ASSERT_FALSE(host.progress.empty());
    EXPECT_EQ(host.progress.back(), 100);
    EXPECT_TRUE(std::is_sorted(host.progress.begin(), host.progress.end()));
  }
}

TEST(ScanProject, AnIndentedOptionExplicitCounts) {
  // The source formatter indents declarations one step; the statement is the same.
  TempDir dir;
  WriteBytes(dir / "P.MAK", "A.BAS\r\nB.BAS\r\n");
  WriteBytes(dir / "A.BAS", "   Option Explicit\r\nSub One ()\r\nEnd Sub\r\n");
  WriteBytes(dir / "B.BAS", "\tOption Explicit\r\nSub Two ()\r\nEnd Sub\r\n");
  Session session;
  session.SetProject(dir / "P.MAK");
  RecordingHost host;
  ASSERT_TRUE(ScanProject(session, host));
  // The streamed text is evaluated only when the expectation fails, so messages[0] is not touched
  // while the list is empty.
  EXPECT_TRUE(host.messages.empty()) << host.messages[0].text;
  EXPECT_EQ(session.scan.ProcedureCount, 2);
}

TEST(ScanProject, WarnsOncePerFileAndRemembersIt) {
  TempDir dir;
  Session session;
  fs::path root = dir / "proj";
  fs::create_directories(root);
  test::CopyTree(test::FixturePath("binary_form"), root);
  test::CopyTree(test::FixturePath("vb3_basic"), root);
  // One binary form, one form without Option Explicit and one module without procedures: the first
  // two warn once each, the third stays silent.
  WriteBytes(root / "BOTH.MAK", "BINFORM.FRM\r\nCUSTOMER.FRM\r\nGLOBAL.BAS\r\n");
  session.SetProject(root / "BOTH.MAK");

  RecordingHost first;
  ASSERT_TRUE(ScanProject(session, first));
  ASSERT_EQ(first.messages.size(), 2u);
  EXPECT_EQ(first.messages[0].sound, SoundType::Warning);
  EXPECT_EQ(first.messages[1].sound, SoundType::Question);
  const ProfileFile ini(session.ProjectIni());
  // The file name is the key and -1, Basic's True, marks the warning as given.
  EXPECT_EQ(ini.Get("ASCII Format Warnings", "BINFORM.FRM").value_or(""), "-1");
  EXPECT_EQ(ini.Get("Option Explicit Warnings", "CUSTOMER.FRM").value_or(""), "-1");

  RecordingHost second;
  ASSERT_TRUE(ScanProject(session, second));
  EXPECT_TRUE(second.messages.empty());
  // A binary form warned about before still counts nothing.
  EXPECT_EQ(session.scan.ProcedureLines[0], 0);
  // Both procedures are in CUSTOMER.FRM, since the binary form counts nothing and GLOBAL.BAS has
  // no procedure lines.
  EXPECT_EQ(session.scan.ProcedureCount, 2);
}

// A scan that must leave the project directory as it found it gives its warnings
// and writes nothing; a refusal for missing files names every one of them.
TEST(ScanProject, AReadingScanWritesNothingAndNamesEveryMissingFile) {
  TempDir dir;
  const fs::path root = CopyFixture("skipped_entries", dir.path());
  Session session;
  session.SetProject(root / "SKIPPED.VBP");
  session.rememberScanWarnings = false;
  const auto before = test::Snapshot(root);
  for (int run = 0; run < 2; ++run) {
    RecordingHost host;
    ASSERT_TRUE(ScanProject(session, host));
    EXPECT_EQ(host.messages.size(), 1u) << "the binary form, on every run";
  }
  EXPECT_EQ(test::Snapshot(root), before);

  WriteBytes(root / "GONE.MAK", "main.frm\r\nA.FRM\r\nMAIN.FRM\r\nB.BAS\r\nC.FRM\r\n");
  WriteBytes(root / "MAIN.FRM", "VERSION 2.00\r\n");
  session.SetProject(root / "GONE.MAK");
  RecordingHost missing;
  EXPECT_FALSE(ScanProject(session, missing));
  ASSERT_EQ(missing.messages.size(), 1u);
  EXPECT_EQ(missing.messages[0].text, "Cannot Find 3 Project Files: A.FRM, B.BAS, C.FRM.");
}

TEST(ScanProject, WidestHeaderAndLineRules) {
  struct Case {
    const char* name;
    std::string source;
    int maxPassed;
    int procedureLines;
    int leadingLines;
    size_t warnings;
  } cases[] = {
      {"no procedures", "Dim A, B, C, D\r\n", 1, 0, 1, 0},
      {"three parameters",
       "Option Explicit\r\n"
       "Sub A (X As Integer, Y As Integer, Z As Integer)\r\n"
       "    Print X, Y, Z, 1, 2\r\n"  // commas in the body do not count
       "End Sub\r\n",
       3, 3, 0, 0},
      {"lines between Option Explicit and the first procedure are not leading",
       "' one\r\n'two\r\nOption Explicit\r\nDim X\r\n\r\nFunction F ()\r\nEnd Function  \r\n", 1, 2,
       2, 0},
      {"a procedure without an end runs to the end of the file",
       "Option Explicit\r\nSub A ()\r\n  X = 1\r\n  Y = 2", 1, 3, 0, 0},
      {"Option Explicit after the first procedure is too late",
       "Sub A ()\r\nEnd Sub\r\nOption Explicit\r\nSub B (P, Q)\r\nEnd Sub\r\n", 2, 4, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    WriteBytes(dir / "M.BAS", c.source);
    WriteBytes(dir / "P.MAK", "M.BAS\r\n");
    Session session;
    session.SetProject(dir / "P.MAK");
    RecordingHost host;
    ASSERT_TRUE(ScanProject(session, host));
    EXPECT_EQ(session.scan.MaxPassedVariables, c.maxPassed);
    EXPECT_EQ(session.scan.ProcedureLines.at(0), c.procedureLines);
    EXPECT_EQ(session.scan.LeadingLines.at(0), c.leadingLines);
    EXPECT_EQ(host.messages.size(), c.warnings);
  }
}

// The scan for the widest header alone finds the widest header and shows the
// warnings the whole scan finds and shows: on every fixture, and on headers
// continued over lines in a VB6 module (one of them begun without a comma, one
// followed by a body line of many commas).
TEST(ScanProject, TheWidestHeaderAloneAgreesWithTheWholeScan) {
  std::vector<fs::path> projects;
  for (const auto& entry : fs::recursive_directory_iterator(test::FixturePath("")))
    if (entry.path().extension() == ".MAK" || entry.path().extension() == ".VBP" ||
        entry.path().extension() == ".vbp")
      projects.push_back(entry.path());
  TempDir made;
  WriteBytes(made / "P.vbp", "Type=Exe\r\nModule=M; M.bas\r\n");
  WriteBytes(made / "M.bas",
             test::Lines({"Attribute VB_Name = \"M\"", "Public Sub A(X As Long)", "End Sub",
                          "Private Sub B( _", "    ByVal P As Long, _",
                          "    ByVal Q As Long, ByVal R As Long)", "End Sub", "Sub C(Y, _",
                          "    Z)", "    Print 1, 2, 3, 4, 5, 6", "End Sub"}));
  projects.push_back(made / "P.vbp");
  ASSERT_GT(projects.size(), 30u);
  for (const fs::path& project : projects) {
    SCOPED_TRACE(project.string());
    TempDir whole, widest;
    Session wholeSession, widestSession;
    test::CopyTree(project.parent_path(), whole.path());
    test::CopyTree(project.parent_path(), widest.path());
    wholeSession.SetProject(whole / project.filename().string());
    widestSession.SetProject(widest / project.filename().string());
    RecordingHost wholeHost, widestHost;
    const bool wholeScanned = ScanProject(wholeSession, wholeHost);
    EXPECT_EQ(ScanProject(widestSession, widestHost, ScanDepth::WidestHeader), wholeScanned);
    EXPECT_EQ(widestSession.scan.MaxPassedVariables, wholeSession.scan.MaxPassedVariables);
    ASSERT_EQ(widestHost.messages.size(), wholeHost.messages.size());
    for (size_t i = 0; i < wholeHost.messages.size(); ++i)
      EXPECT_EQ(widestHost.messages[i].text, wholeHost.messages[i].text);
  }
}

TEST(ScanProject, TraceAndErrorModulesAreNotCountedAndAMissingFileStops) {
  TempDir dir;
  WriteBytes(dir / "A.BAS", "Option Explicit\r\nSub A ()\r\nEnd Sub\r\n");
  // This module exists and holds a procedure, so counting it by mistake would give 2 below instead
  // of 1.
  WriteBytes(dir / "LUMERR96.BAS", "Option Explicit\r\nSub ErrorTrap ()\r\nEnd Sub\r\n");
  // The trace module is never looked at, so its absence does not matter.
  WriteBytes(dir / "P.MAK", "A.BAS\r\nLUMTR96.BAS\r\nLUMERR96.BAS\r\n");
  Session session;
  session.SetProject(dir / "P.MAK");
  RecordingHost host;
  ASSERT_TRUE(ScanProject(session, host));
  EXPECT_EQ(session.scan.FileNames, std::vector<std::string>{"A.BAS"});
  EXPECT_EQ(session.scan.ProcedureCount, 1);

  // SetProject is not called again, so the scan has to read the project file afresh each time.
  WriteBytes(dir / "P.MAK", "A.BAS\r\nSUB\\MISSING.BAS\r\n");
  RecordingHost missing;
  EXPECT_FALSE(ScanProject(session, missing));
  ASSERT_EQ(missing.messages.size(), 1u);
  EXPECT_EQ(missing.messages[0].text, "Cannot Find Project File SUB\\MISSING.BAS.");
  EXPECT_EQ(missing.messages[0].icon, MsgIcon::Exclamation);
  EXPECT_EQ(missing.messages[0].sound, SoundType::Warning);
  // A.BAS exists and comes first in the list, and the earlier scan had stored it. The empty list
  // shows that old results are dropped and that one missing file stops the scan before it stores
  // the others.
  EXPECT_TRUE(session.scan.FileNames.empty());  // nothing was scanned
}

// A rewrite holds the project: the scan does not read it (a hard-linked source
// is copied into in place and would be read half done), and says why.
TEST(ScanProject, RefusesWhileARewriteHoldsTheProject) {
  TempDir dir;
  const fs::path project = CopyFixture("vb3_basic", dir.path()) / "ORDERS.MAK";
  Session session;
  session.SetProject(project);
  session.rememberScanWarnings = false;
  RecordingHost host;
  DirectoryLocks rewrite;
  ASSERT_TRUE(rewrite.TryLock({project.parent_path()}));
  EXPECT_FALSE(ScanProject(session, host));
  ASSERT_FALSE(host.messages.empty());
  EXPECT_EQ(host.messages.back().text, kAnotherOperationRunning);
  rewrite.Release();
  EXPECT_TRUE(ScanProject(session, host));
  EXPECT_EQ(session.scan.ProcedureCount, 10);
}

// What the scan tells the host, in one list: progress, event passes and messages.
class ScanLog : public RecordingHost {
 public:
  void Progress(int percent) override { log.push_back("progress " + std::to_string(percent)); }
  void LetEventsRun() override { log.push_back("events"); }
  MsgAnswer Message(const std::string& text, MsgButtons buttons, MsgIcon icon,
                    SoundType sound) override {
    log.push_back(text);
    return RecordingHost::Message(text, buttons, icon, sound);
  }
  std::vector<std::string> log;
};

// Files read on the workers give what reading them one after another on the calling
// thread gives: the counts, the widest header, and the progress, event passes and
// warnings in the same places. Sixty modules of different lengths, every fifth
// without "Option Explicit" (some warned about past the first event pass), a form
// not saved as text, the error module and a module listed twice (warned once).
TEST(ScanProject, FilesReadOnWorkersTellWhatOneAfterAnotherTells) {
  TempDir dir;
  std::string project;
  int warned = 0;
  size_t passes = 0;
  for (int i = 0; i < 60; ++i) {
    const std::string name = "M" + std::to_string(10 + i) + ".BAS";
    std::string text = i % 5 == 0 ? "" : "Option Explicit\r\n";
    warned += i % 5 == 0;
    const int leading = (i * 37) % 700;
    for (int line = 0; line < leading; ++line) text += "Dim V" + std::to_string(line) + "\r\n";
    for (int proc = 0; proc <= i % 4; ++proc) {
      text += "Sub S" + std::to_string(proc) + " (A";
      for (int comma = 0; comma < (i * 3 + proc) % 11; ++comma)
        text += ", B" + std::to_string(comma);
      text += ")\r\n    Print 1, 2\r\nEnd Sub\r\n";
    }
    WriteBytes(dir / name, text);
    project += name + "\r\n";
    if (i == 12) project += "BIN.FRM\r\nLUMERR96.BAS\r\nM20.BAS\r\n";
    passes +=
        static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) / 256 * (i == 10 ? 2 : 1);
  }
  WriteBytes(dir / "BIN.FRM", std::string("\xFC\x01Sub B ()\r\n"));
  WriteBytes(dir / "LUMERR96.BAS", "Sub ErrorTrap ()\r\nEnd Sub\r\n");
  WriteBytes(dir / "P.MAK", project);

  for (const ScanDepth depth : {ScanDepth::Whole, ScanDepth::WidestHeader}) {
    struct Run {
      TempDir copy;
      Session session;
      ScanLog host;
    } serial, parallel;
    for (Run* run : {&serial, &parallel}) {
      test::CopyTree(dir.path(), run->copy.path());
      run->session.SetProject(run->copy / "P.MAK");
      const LoadedProject loaded = LoadProject(run->session.ProjectFile);
      ASSERT_TRUE(ScanProject(run->session, run->host, loaded, depth, run == &serial ? 0 : 8));
    }
    const ScanResults& want = serial.session.scan;
    const ScanResults& got = parallel.session.scan;
    EXPECT_EQ(parallel.host.log, serial.host.log);
    EXPECT_EQ(parallel.host.statuses.size(), serial.host.statuses.size());
    EXPECT_EQ(got.FileNames, want.FileNames);
    EXPECT_EQ(got.ProcedureLines, want.ProcedureLines);
    EXPECT_EQ(got.LeadingLines, want.LeadingLines);
    EXPECT_EQ(got.TotalProcedureLines, want.TotalProcedureLines);
    EXPECT_EQ(got.TotalLeadingLines, want.TotalLeadingLines);
    EXPECT_EQ(got.ProcedureCount, want.ProcedureCount);
    EXPECT_EQ(got.MaxPassedVariables, want.MaxPassedVariables);
    EXPECT_EQ(got.MaxPassedVariables, 11);
    // 60 modules, the form and the module listed again; not the error module.
    EXPECT_EQ(got.FileNames.size(), 62u);
    EXPECT_EQ(parallel.host.messages.size(), static_cast<size_t>(warned + 1));
    EXPECT_EQ(std::count(parallel.host.log.begin(), parallel.host.log.end(), "events"),
              static_cast<long>(passes + 62));
    // M20 is warned about after its first event pass (its first header is past line 256).
    const auto warning = std::find(parallel.host.log.begin(), parallel.host.log.end(),
                                   OptionExplicitWarning("M20.BAS"));
    ASSERT_NE(warning, parallel.host.log.end());
    EXPECT_EQ(*(warning - 1), "events");
    EXPECT_EQ((warning - 2)->rfind("progress ", 0), 0u) << *(warning - 2);
  }
}

}  // namespace
}  // namespace lumetra
