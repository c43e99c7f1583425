// lumetra-cli format and print-source as a shell runs them: output, exit status,
// and files changed or left alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace lumetra {
namespace {

using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;

// Each test builds its own two-module project in a temporary directory, hands an argument string
// to Cli, and compares the exit status and captured text it gets back. Files are then read back as
// raw bytes, so a changed line end or blank shows up. Runs within one test share the same project,
// so a later expectation can rest on what an earlier command wrote.
struct CliRun {
  int status;
  std::string out;
};

// The shell sees args exactly as given, so callers put single quotes round each path. Every run
// overwrites the same out.txt, which is why its text is read into the result before returning.
CliRun Cli(const TempDir& temp, const std::string& args) {
  fs::create_directories(temp / "home");
  const fs::path out = temp / "out.txt";
  // The file redirection has to come before 2>&1: in that order error messages land in out.txt
  // too, where the tests look for them. The offscreen platform lets Qt start without a display.
  const std::string command = "LUMETRA_HOME='" + (temp / "home").string() +
                              "' QT_QPA_PLATFORM=offscreen '" LUMETRA_BIN_DIR "/lumetra-cli' " +
                              args + " >'" + out.string() + "' 2>&1";
  // std::system returns a wait status, not the exit code: an exit with 1 typically arrives as 256,
  // and WEXITSTATUS turns it back into 1.
  const int status = std::system(command.c_str());
  return {WEXITSTATUS(status), ReadBytes(out)};
}

struct SmallProject {
  // Must stay the first member: dir is built from temp, and project from dir, in declaration
  // order.
  TempDir temp;
  fs::path dir = temp / "P";
  std::string project = (dir / "P.MAK").string();
  std::string a = "Sub A ()\r\nIf x Then\r\ny = 1\r\nEnd If\r\nEnd Sub\r\n";
  SmallProject() {
    WriteBytes(dir / "P.MAK", "A.BAS\r\nB.BAS\r\n");
    WriteBytes(dir / "A.BAS", a);
    // B.BAS already has the default three-blank indentation, so with default options only A.BAS is
    // reported.
    WriteBytes(dir / "B.BAS", "Sub B ()\r\n   z = 1\r\nEnd Sub\r\n");
  }
};

TEST(FormatCli, CheckAndDiffChangeNothing) {
  SmallProject p;
  CliRun check = Cli(p.temp, "format '" + p.project + "' --check");
  EXPECT_EQ(check.status, 1);
  EXPECT_EQ(check.out, "A.BAS would be formatted\n");
  CliRun diff = Cli(p.temp, "format '" + p.project + "' --diff");
  EXPECT_EQ(diff.status, 0);
  // The lines keep their CR LF, so that patch tools apply the diff to the file.
  EXPECT_EQ(diff.out,
            "--- a/A.BAS\n+++ b/A.BAS\n@@ -1,5 +1,5 @@\n Sub A ()\r\n-If x Then\r\n-y = 1\r\n"
            "-End If\r\n+   If x Then\r\n+      y = 1\r\n+   End If\r\n End Sub\r\n");
  EXPECT_EQ(ReadBytes(p.dir / "A.BAS"), p.a);

  // Naming A.BAS limits the run to that file, so B.BAS keeps its three blanks for the next two
  // checks.
  CliRun format = Cli(p.temp, "format '" + p.project + "' A.BAS --step 2");
  EXPECT_EQ(format.status, 0) << format.out;
  EXPECT_EQ(ReadBytes(p.dir / "A.BAS"),
            "Sub A ()\r\n  If x Then\r\n    y = 1\r\n  End If\r\nEnd Sub\r\n");
  // At step 2 the body of B.BAS should have two blanks but has three, so the whole project fails
  // the check while A.BAS alone passes.
  EXPECT_EQ(Cli(p.temp, "format '" + p.project + "' --step 2 --check").status, 1);  // B.BAS
  EXPECT_EQ(Cli(p.temp, "format '" + p.project + "' --step 2 A.BAS --check").status, 0);
}

TEST(FormatCli, BadInputIsRefusedWithAMessage) {
  SmallProject p;
  // Wrong arguments exit with 2, a project that cannot be worked on with 1.
  struct Case {
    std::string args;
    int status;
    const char* message;
  } cases[] = {{"format '" + p.project + "' C.BAS", 1, "format: C.BAS: not a form or module"},
               {"format '" + p.project + "' --step -1", 2, "--step"},
               {"format '" + p.project + "' --margin 200", 2, "From 0 To 80"},
               {"format '" + p.project + "' --step", 2, "--step needs a value"},
               {"format", 2, "usage:"},
               {"format '" + (p.dir / "NONE.MAK").string() + "'", 1, "Cannot Find"}};
  for (const Case& c : cases) {
    const CliRun run = Cli(p.temp, c.args);
    EXPECT_EQ(run.status, c.status) << c.args;
    EXPECT_NE(run.out.find(c.message), std::string::npos) << c.args << ": " << run.out;
  }
  // None of the refused commands may have touched the source.
  EXPECT_EQ(ReadBytes(p.dir / "A.BAS"), p.a);
}

TEST(PrintSourceCli, TextListingAndPdfPages) {
  SmallProject p;
  const fs::path text = p.temp / "listing.txt";
  CliRun run = Cli(p.temp, "print-source '" + p.project + "' --to '" + text.string() +
                               "' --line-numbers --break procedure");
  ASSERT_EQ(run.status, 0) << run.out;
  // Five lines of A.BAS and three of B.BAS make 8; breaking at each procedure puts Sub A and Sub B
  // on separate pages.
  EXPECT_EQ(run.out, "Listed 8 lines on 2 pages.\n");
  const std::string listing = ReadBytes(text);
  EXPECT_NE(listing.find("\n10000 Sub A ()\n10001 If x Then\n"), std::string::npos);
  // Numbering runs on across files: A.BAS takes 10000 to 10004, so B.BAS starts at 10005.
  EXPECT_NE(listing.find("\n10005 Sub B ()\n"), std::string::npos);
  EXPECT_EQ(listing.find('\r'), std::string::npos);
  // For Windows: CR LF throughout.
  run = Cli(p.temp, "--encoding windows-1252 print-source '" + p.project + "' --to '" +
                        text.string() + "' --line-numbers --break procedure");
  ASSERT_EQ(run.status, 0) << run.out;
  const std::string windows = ReadBytes(text);
  EXPECT_NE(windows.find("\r\n10000 Sub A ()\r\n10001 If x Then\r\n"), std::string::npos);
  // Equal counts show that no line feed was written without its carriage return.
  EXPECT_EQ(std::count(windows.begin(), windows.end(), '\n'),
            std::count(windows.begin(), windows.end(), '\r'));

  const fs::path pdf = p.temp / "listing.pdf";
  run = Cli(p.temp, "print-source '" + p.project + "' --to '" + pdf.string() + "' --pdf --code");
  ASSERT_EQ(run.status, 0) << run.out;
  const fs::path pages = p.temp / "pages.txt";
  // A skip leaves the test at once, so checks that don't need pdftotext belong above this point.
  if (std::system(("pdftotext -layout '" + pdf.string() + "' '" + pages.string() + "'").c_str()) !=
      0)
    GTEST_SKIP() << "pdftotext is not installed";
  const std::string read = ReadBytes(pages);
  EXPECT_NE(read.find("A.BAS"), std::string::npos);
  EXPECT_NE(read.find("Page 2"), std::string::npos);
  EXPECT_NE(read.find("End Sub"), std::string::npos);
}

TEST(PrintSourceCli, BadInputIsRefusedWithAMessage) {
  SmallProject p;
  struct Case {
    std::string args;
    int status;
    const char* message;
  } cases[] = {
      {"print-source '" + p.project + "'", 2, "usage:"},
      {"print-source '" + p.project + "' --to x.txt --break page", 2, "--break takes"},
      {"print-source '" + p.project + "' --to /no/such/dir/x.txt", 1, "does not exist"},
      {"print-source '" + p.project + "' --to '" + (p.dir / "A.BAS").string() + "'", 1,
       "Is A File Of The Project"},
      {"print-source '" + p.project + "' --to '" + p.project + "'", 1, "Is A File Of The Project"}};
  for (const Case& c : cases) {
    const CliRun run = Cli(p.temp, c.args);
    EXPECT_EQ(run.status, c.status) << c.args;
    EXPECT_NE(run.out.find(c.message), std::string::npos) << c.args << ": " << run.out;
  }
  // The last two cases name A.BAS and P.MAK as the output file, so both must still hold their
  // original bytes.
  EXPECT_EQ(ReadBytes(p.dir / "A.BAS"), p.a);
  EXPECT_EQ(ReadBytes(p.dir / "P.MAK"), "A.BAS\r\nB.BAS\r\n");
}

}  // namespace
}  // namespace lumetra
