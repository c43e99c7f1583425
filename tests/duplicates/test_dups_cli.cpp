// lumetra-cli dups as a whole process on a temporary tree.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/duplicates/dups_tree.h"

namespace fs = std::filesystem;

namespace lumetra {
namespace {

using test::At;
using test::MakeFile;

// Starts the built lumetra-cli through the shell and checks its exit status, its text and what it
// did to the files. The fixture makes a fresh tree with two copies of one name for each test; Q
// quotes the paths, and Cli runs the command and fills a CliRun. The status stays -1 if the pipe
// cannot be opened or the shell does not exit normally, which matches no expected value.
struct CliRun {
  int status = -1;
  std::string out;
};

// Runs lumetra-cli with the arguments (each quoted); stderr joins stdout.
CliRun Cli(const std::string& args) {
  CliRun run;
  const fs::path cli = fs::path(LUMETRA_BIN_DIR) / "lumetra-cli";
  const std::string command = "'" + cli.string() + "' dups " + args + " 2>&1";
  std::FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  char buffer[4096];
  // Reads to the end before pclose, since a program with much to say would otherwise block on a
  // full pipe or lose its reader.
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) run.out.append(buffer, n);
  const int status = pclose(pipe);
  // pclose returns a wait status, from which the exit code has to be taken out.
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// Single quotes keep spaces and shell characters as they are; the path itself must not hold a
// single quote.
std::string Q(const fs::path& p) { return "'" + p.string() + "'"; }

class DupsCli : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(fs::path(LUMETRA_BIN_DIR) / "lumetra-cli"))
      GTEST_SKIP() << "lumetra-cli not built";
    MakeFile(t / "tree/a/THREED.VBX", "new", At(13, 0));
    MakeFile(t / "tree/b/threed.vbx", "old", At(11, 0));
    fs::create_directory(t / "target");
  }
  test::TempDir t;
};

TEST_F(DupsCli, ListsMarksAndWritesJson) {
  CliRun run = Cli(Q(t / "tree") + " --mark latest");
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_NE(
      run.out.find("  threed.vbx   03/05/2024 11:00a         3 " + (t / "tree/b").string() + "/\n"),
      std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("* THREED.VBX   03/05/2024 01:00p"), std::string::npos);
  EXPECT_NE(run.out.find("Files: 2 - Duplicates: 2 - Space: 6 - Marked: 3"), std::string::npos);

  run = Cli(Q(t / "tree") + " --json --mark duplicates --list " + Q(t / "list.txt"));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out.rfind("Printed 7 Lines To ", 0), 0u) << run.out;  // stderr first
  EXPECT_NE(run.out.find("\"marked\": true"), std::string::npos);
  EXPECT_TRUE(fs::exists(t / "list.txt"));
}

TEST_F(DupsCli, DryRunChangesNothingThenTheRealRun) {
  const auto before = test::Snapshot(t.path());
  CliRun run =
      Cli(Q(t / "tree") + " --mark latest --move-unmarked " + Q(t / "target") + " --dry-run");
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_NE(run.out.find("would move " + (t / "tree/b/threed.vbx").string() + " -> " +
                         (t / "target/threed.vbx").string()),
            std::string::npos)
      << run.out;
  EXPECT_EQ(test::Snapshot(t.path()), before);

  run = Cli(Q(t / "tree") + " --mark latest --rename-unmarked VBK");
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_NE(run.out.find("Renamed 1 Files."), std::string::npos);
  EXPECT_TRUE(fs::exists(t / "tree/b/threed.VBK"));
}

TEST_F(DupsCli, RefusalsExitWithFailure) {
  struct Case {
    std::string args, message;
    int status;  // 2: the command line is wrong; 1: the work was refused
  } cases[] = {
      {"--mark newest", "--mark takes latest or duplicates", 2},
      {"--move-marked X --rename-marked Y", "only one move or rename per run", 2},
      {"--move-marked " + Q(t / "target"), "No Marked Files.", 1},
      {"--mark latest --rename-marked vbx",
       "Source And Target File Extensions May Not Be The Same.", 1},
      {"--mark latest --move-marked " + Q(t / "missing"), "Path not found", 1},
  };
  for (const Case& c : cases) {
    const CliRun run = Cli(Q(t / "tree") + " " + c.args);
    EXPECT_EQ(run.status, c.status) << c.args;
    EXPECT_NE(run.out.find(c.message), std::string::npos) << c.args << ": " << run.out;
  }
  EXPECT_EQ(Cli(Q(t / "nowhere")).status, 1);
}

}  // namespace
}  // namespace lumetra
