// lumetra-cli's side of the environment link: "ide status" and the --ide option,
// which ends a run before source files change and reloads the project afterwards.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>

#include "platform/dos_path.h"
#include "tests/integration/ide_xserver.h"
#include "tests/support/test_support.h"

namespace lumetra {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

struct Result {
  int status = -1;
  std::string output;
};

// Runs lumetra-cli with args (each quoted for the shell) and stdout + stderr captured.
Result RunCli(const std::vector<std::string>& args) {
  std::string command = "'" LUMETRA_BIN_DIR "/lumetra-cli'";
  for (const std::string& a : args) command += " '" + a + "'";
  command += " 2>&1";
  Result result;
  if (std::FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[512];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) result.output.append(buffer, n);
    const int status = pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  return result;
}

std::vector<std::string> Lines(const fs::path& file) {
  std::vector<std::string> lines;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class IdeCliTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(server_.error(), "");
    // A program directory of the test's own, so no CURPROJ.INI lands in the build tree.
    home_ = dir_ / "home";
    fs::create_directories(home_);
    for (const char* file : {"LUMTR96.BAS", "LUMTR96.HLP"})
      fs::copy_file(fs::path(LUMETRA_BIN_DIR) / file, home_ / file);
    setenv("LUMETRA_HOME", home_.c_str(), 1);
    setenv("WINEPREFIX", (dir_ / "prefix").c_str(), 1);
  }
  void TearDown() override {
    unsetenv("LUMETRA_HOME");
    unsetenv("WINEPREFIX");
  }

  fs::path ShowEnvironment(const std::string& title, const std::string& option = "") {
    const fs::path log = dir_ / "env.log";
    std::vector<std::string> argv{LUMETRA_BIN_DIR "/fake-vb-env", log.string(), title};
    if (!option.empty()) argv.push_back(option);
    server_.Start(argv);
    EXPECT_TRUE(test::WaitUntil(5s, [&] {
      const auto lines = Lines(log);
      return !lines.empty() && lines[0] == "ready";
    }));
    return log;
  }

  test::TempDir dir_;
  test::XServerForTest server_{false};
  fs::path home_;
};

TEST_F(IdeCliTest, StatusNamesTheStateAndTitle) {
  Result none = RunCli({"ide", "status"});
  EXPECT_EQ(none.status, 0);
  EXPECT_EQ(none.output, "none\n");

  ShowEnvironment("DEMO - Microsoft Visual Basic [BREAK]");
  Result found = RunCli({"ide", "status"});
  EXPECT_EQ(found.status, 0);
  EXPECT_EQ(found.output, "break\tDEMO - Microsoft Visual Basic [BREAK]\n");
}

TEST_F(IdeCliTest, WithIdeALineOperationEndsTheRunAndReloadsTheProject) {
  const fs::path project = test::CopyFixture("vb3_basic", dir_.path());
  fs::path makFile;
  for (const auto& entry : fs::directory_iterator(project))
    if (entry.path().extension() == ".MAK" || entry.path().extension() == ".mak")
      makFile = entry.path();
  ASSERT_FALSE(makFile.empty());
  const fs::path log = ShowEnvironment("Microsoft Visual Basic [run]");

  // Without --ide the environment is left alone.
  Result plain = RunCli({"lines", "add", makFile.string()});
  ASSERT_EQ(plain.status, 0) << plain.output;
  Result removed = RunCli({"lines", "remove", makFile.string()});
  ASSERT_EQ(removed.status, 0) << removed.output;
  EXPECT_EQ(Lines(log), std::vector<std::string>{"ready"});

  Result withIde = RunCli({"--ide", "lines", "add", makFile.string()});
  ASSERT_EQ(withIde.status, 0) << withIde.output;
  // The run ended first, so the title is the design-time one the reload looks for.
  const std::vector<std::string> expectedStart{
      "ready",           "key R Alt+Shift", "key E Shift", "title Microsoft Visual Basic [design]",
      "key F Alt+Shift", "key O Shift",     "dialog"};
  ASSERT_TRUE(test::WaitUntil(5s, [&] { return Lines(log).size() > expectedStart.size() + 1; }));
  EXPECT_TRUE(test::WaitUntil(5s, [&] {
    const auto lines = Lines(log);
    return !lines.empty() && lines.back() == "path " + ToDosPath(fs::canonical(makFile));
  }));
  const auto lines = Lines(log);
  ASSERT_GE(lines.size(), expectedStart.size());
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + expectedStart.size()),
            expectedStart);
}

// The bytes of every file under dir, by relative path.
std::map<std::string, std::string> Snapshot(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(dir))
    if (entry.is_regular_file())
      files[fs::relative(entry.path(), dir).string()] = test::ReadBytes(entry.path());
  return files;
}

fs::path MakFileIn(const fs::path& project) {
  for (const auto& entry : fs::directory_iterator(project))
    if (entry.path().extension() == ".MAK") return entry.path();
  return {};
}

TEST_F(IdeCliTest, ARunThatDoesNotEndRewritesNothing) {
  const fs::path project = test::CopyFixture("vb3_basic", dir_.path());
  const fs::path makFile = MakFileIn(project);
  const auto before = Snapshot(project);
  ShowEnvironment("Microsoft Visual Basic [run]", "--ignore-end");
  // Every rewrite asks the host the same way; each try waits the whole bound.
  for (const char* what : {"trace"}) {
    SCOPED_TRACE(what);
    Result result = RunCli({"--ide", what, "add", makFile.string()});
    EXPECT_EQ(result.status, 1) << result.output;
    EXPECT_NE(result.output.find("Waiting For Visual Basic To End The Run ..."), std::string::npos)
        << result.output;
    EXPECT_NE(result.output.find("Visual Basic Is Still Running The Current Project. End The Run "
                                 "There, Then Select Retry."),
              std::string::npos)
        << result.output;
    EXPECT_NE(result.output.find("--yes"), std::string::npos);
  }
  // The project-load scan writes nothing either; only the settings file may be new.
  auto after = Snapshot(project);
  after.erase("LUMTR96.INI");
  EXPECT_EQ(after, before);
}

TEST_F(IdeCliTest, AReopenThatCouldNotBeDoneIsSaid) {
  const fs::path project = test::CopyFixture("vb3_basic", dir_.path());
  ShowEnvironment("MicroSoft Visual Basic [design]", "--no-dialog");
  Result result = RunCli({"--ide", "lines", "add", MakFileIn(project).string()});
  EXPECT_EQ(result.status, 0) << result.output;  // the rewrite itself was done
  EXPECT_NE(result.output.find("The Project Could Not Be Reopened In Visual Basic. Reopen It "
                               "There Before Saving."),
            std::string::npos)
      << result.output;
}

}  // namespace
}  // namespace lumetra
