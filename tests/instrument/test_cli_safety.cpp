// lumetra-cli on a project it must not change (a missing file) and on one with a
// read-only file: the whole process, its exit status and what it says where.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/instrument/fixture_project.h"

namespace lumetra {
namespace {

namespace fs = std::filesystem;

// status stays -1 unless the shell exited normally, so a test that expects 0 or 1 fails when the
// run was cut short.
struct CliRun {
  int status = -1;
  std::string out, err;
};

// Runs the program through the shell with LUMETRA_HOME and XDG_CONFIG_HOME both set to the
// fixture's program directory, which holds copies of the master modules. The arguments go into the
// command as they are, so callers put the single quotes round the paths in them.
CliRun RunCli(const test::FixtureProject& p, const std::string& arguments) {
  // The output files lie in the temporary directory and not in the project's, where the snapshots
  // compared by the tests would pick them up.
  const fs::path out = p.dir / "out.txt", err = p.dir / "err.txt";
  const std::string home = p.session.programDirectory.string();
  const std::string command = "LUMETRA_HOME='" + home + "' XDG_CONFIG_HOME='" + home + "' '" +
                              LUMETRA_BIN_DIR + "/lumetra-cli' " + arguments + " >'" +
                              out.string() + "' 2>'" + err.string() + "'";
  CliRun run;
  const int raw = std::system(command.c_str());
  // system() gives a wait status and not the exit code itself: on Linux exit code 1 comes back as
  // 256, which WEXITSTATUS turns into 1.
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  run.out = test::ReadBytes(out);
  run.err = test::ReadBytes(err);
  return run;
}

TEST(CliSafety, AddOnAProjectWithAMissingFileRefusesNamingIt) {
  for (const char* command : {"trace add", "lines add", "errors add"}) {
    SCOPED_TRACE(command);
    test::FixtureProject p("vb3_basic", "ORDERS.MAK", false);
    // GONE.BAS stands third, behind two files that a command rewriting as it goes would have
    // changed already. The equal snapshots therefore show that the check precedes the first write.
    test::WriteBytes(p.session.ProjectFile, "GLOBAL.BAS\r\nMAIN.FRM\r\nGONE.BAS\r\nUTIL.BAS\r\n");
    const auto before = test::Snapshot(p.project);
    const CliRun run =
        RunCli(p, std::string(command) + " '" + p.session.ProjectFile.string() + "'");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("Cannot Find Project File GONE.BAS."), std::string::npos) << run.err;
    auto after = test::Snapshot(p.project);
    EXPECT_EQ(after, before);
  }
}

// The rewrites and the readers alike: the readers would write their work files
// and settings beside the module.
TEST(CliSafety, AModuleGivenAsTheProjectIsRefused) {
  for (const char* command : {"trace add", "scan", "xref", "times", "format --check"}) {
    SCOPED_TRACE(command);
    test::FixtureProject p("vb3_basic", "ORDERS.MAK", false);
    const auto before = test::Snapshot(p.project);
    const CliRun run = RunCli(p, std::string(command) + " '" + p.File("UTIL.BAS").string() + "'");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("UTIL.BAS Is Not A Visual Basic Project File."), std::string::npos)
        << run.err;
    EXPECT_EQ(test::Snapshot(p.project), before);
  }
}

TEST(CliSafety, ReadOnlyFilesSkippedAreCountedAndNamed) {
  test::FixtureProject p("vb3_basic", "ORDERS.MAK", false);
  fs::permissions(p.File("UTIL.BAS"), fs::perms(0444));
  const CliRun run = RunCli(p, "lines add '" + p.session.ProjectFile.string() + "'");
  // A skipped file is no failure: the status stays 0, the count goes to standard output and the
  // name to standard error.
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find(" (1 Read-Only File Skipped)"), std::string::npos) << run.out;
  EXPECT_NE(run.err.find("Skipped Read-Only File UTIL.BAS."), std::string::npos) << run.err;
}

// The Line and Prev columns of the default table hold a million-record trace's numbers.
TEST(CliSafety, SevenDigitLineNumbersShowWhole) {
  test::FixtureProject p("vb3_basic", "ORDERS.MAK", false);
  std::string record =
      "/*12/22/2026 9:05:00 AM,LineNumber,1234567,PreviousLine(I),1234560,ElapsedTime,0,"
      "EntryCount(I),3,ExitCount(I),2,ProcedureName,\"Main(UTIL.BAS)\",\\,\\,82,79,1,C1,1,"
      "\"Main(UTIL.BAS)\"";
  // Blanks fill the text up to 600 bytes, and the file holds this one record.
  record.resize(600, ' ');
  test::WriteBytes(p.File("LUMTR96.DAT"), record);
  const CliRun run = RunCli(p, "show '" + p.session.ProjectFile.string() + "'");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("1234567"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("1234560"), std::string::npos) << run.out;
}

}  // namespace
}  // namespace lumetra
