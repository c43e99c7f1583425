// lumetra-cli xref and report trace as whole processes: formats, filters, output
// files, the "nothing found" notes and the usage errors.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/test_support.h"
#include "tests/support/trace_writer.h"

namespace fs = std::filesystem;

namespace lumetra {
namespace {

// Runs lumetra-cli as a child process and checks its exit status, standard output, standard error
// and the files it writes. Each test copies a fixture project into one temporary directory and
// gives the program a second one as its LUMETRA_HOME, so settings and projects of the machine stay
// out of the results. Cli builds the shell command, waits for the process and hands back a CliRun.
// Its status is -1 until a normal exit has been seen, a value the tests cannot mistake for the
// expected 0, 1 or 2.
struct CliRun {
  int status = -1;
  std::string out, err;
};

// The arguments go to the shell as they stand, so a caller puts paths in single quotes itself. The
// stderr file in home is written anew by each run; an earlier run's text survives only in its own
// CliRun.
CliRun Cli(const test::TempDir& home, const std::string& arguments) {
  const fs::path err = home / "stderr.txt";
  // popen with "r" passes on standard output alone, hence the redirection of standard error to a
  // file. The assignment in front of the command sets LUMETRA_HOME for this one process and leaves
  // the test's own environment alone.
  const std::string command = "LUMETRA_HOME='" + home.path().string() + "' '" +
                              std::string(LUMETRA_BIN_DIR) + "/lumetra-cli' " + arguments + " 2>'" +
                              err.string() + "'";
  CliRun run;
  std::FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  char buf[4096];
  size_t got;
  while ((got = std::fread(buf, 1, sizeof buf, pipe)) > 0) run.out.append(buf, got);
  // pclose waits for the process to end, so the stderr file is complete only after this call and
  // must be read below it.
  const int status = pclose(pipe);
  // pclose returns an encoded wait status, not the exit code: it has to be unpacked before a test
  // can compare it with 1 or 2.
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.err = test::ReadBytes(err);
  return run;
}

TEST(XrefCli, FormatsFiltersAndFiles) {
  test::TempDir temp, home;
  const fs::path dir = test::CopyFixture("xref/basic", temp.path());
  const std::string mak = "'" + (dir / "XREF.MAK").string() + "'";

  CliRun csv = Cli(home, "xref " + mak + " --format csv");
  ASSERT_EQ(csv.status, 0) << csv.err;
  // rfind from position 0 can match only at the very start, so a result of 0 means the output
  // begins with the heading row.
  EXPECT_EQ(csv.out.rfind("name,kind,scope,file,procedure,line,role,references\n", 0), 0u);
  // The line ends on both sides make this match a whole row and not part of one. The empty field
  // is the procedure, as the declaration stands at module level. The last number counts the
  // references to the name: the "referenced" row below carries the same 4.
  EXPECT_NE(csv.out.find("\nCounter,variable,global,GLOBALS.BAS,,6,declared,4\n"),
            std::string::npos);
  EXPECT_NE(csv.out.find("\nCounter,variable,global,SUB\\LONGUTIL.BAS,UseCounter,4,referenced,4\n"),
            std::string::npos);
  // Without --unreferenced a name with 0 references is listed too.
  EXPECT_NE(csv.out.find("\nA,constant,global,GLOBALS.BAS,,4,declared,0\n"), std::string::npos);
  EXPECT_NE(csv.out.find("\nPick,procedure,module,GLOBALS.BAS,Pick,12,declared,3\n"),
            std::string::npos);

  CliRun json = Cli(home, "xref " + mak + " --procs --unreferenced --format jsonl");
  ASSERT_EQ(json.status, 0) << json.err;
  // Comparing the whole output also shows what is left out: Pick, with its 3 references, has no
  // line. The backslash in the file name is doubled by JSON, and once more by the C++ literal.
  EXPECT_EQ(
      json.out,
      "{\"name\":\"Helper\",\"kind\":\"procedure\",\"scope\":\"module\",\"file\":\"MY_UTILS.BAS\","
      "\"procedure\":\"Helper\",\"line\":3,\"role\":\"declared\",\"references\":0}\n"
      "{\"name\":\"UseCounter\",\"kind\":\"procedure\",\"scope\":\"module\",\"file\":"
      "\"SUB\\\\LONGUTIL.BAS\",\"procedure\":\"UseCounter\",\"line\":3,\"role\":\"declared\","
      "\"references\":0}\n");

  // Text as the disk destination writes it: LF lines, or CR LF for Windows.
  CliRun text = Cli(home, "xref " + mak + " --vars --unreferenced --width 80 --to '" +
                              (temp / "V.TXT").string() + "'");
  ASSERT_EQ(text.status, 0) << text.err;
  const std::string file = test::ReadBytes(temp / "V.TXT");
  // 80 signs and one line feed make 81 characters; a carriage return would take the place of the
  // line feed here.
  EXPECT_EQ(file.substr(0, 81), std::string(80, '=') + "\n");
  EXPECT_NE(file.find("\nGlobal: Unused\n"), std::string::npos);
  EXPECT_EQ(file.find('\r'), std::string::npos);
  EXPECT_EQ(file.find("Cross Reference"), std::string::npos);
  text =
      Cli(home, "--encoding windows-1252 xref " + mak + " --vars --unreferenced --width 80 --to '" +
                    (temp / "V.TXT").string() + "'");
  ASSERT_EQ(text.status, 0) << text.err;
  const std::string windows = test::ReadBytes(temp / "V.TXT");
  // Now 82 characters, as each line ends in two. The run writes to the same V.TXT, so this also
  // shows that the old text is replaced: appended text would leave the first line ending in a bare
  // line feed.
  EXPECT_EQ(windows.substr(0, 82), std::string(80, '=') + "\r\n");
  EXPECT_NE(windows.find("\r\nGlobal: Unused\r\n"), std::string::npos);

  // Nothing unreferenced: said so.
  const fs::path events = test::CopyFixture("xref/events_only", temp.path());
  CliRun none =
      Cli(home, "xref '" + (events / "EVENTS.MAK").string() + "' --unreferenced --format csv");
  // Finding nothing is no failure. The heading row still goes to standard output and the notes go
  // to standard error, so a program reading the CSV never meets them.
  EXPECT_EQ(none.status, 0);
  EXPECT_EQ(none.out, "name,kind,scope,file,procedure,line,role,references\n");
  EXPECT_NE(none.err.find("No UnReferenced Procedures Found."), std::string::npos);
  EXPECT_NE(none.err.find("No UnReferenced Variables Found."), std::string::npos);
}

// A VB6 project: property procedures by name, referred to from both halves of a
// property; its classes' variables at module level.
TEST(XrefCli, VB6Project) {
  test::TempDir temp, home;
  const fs::path dir = test::CopyFixture("vb6", temp.path());
  const std::string vbp = "'" + (dir / "Shop.vbp").string() + "'";
  CliRun csv = Cli(home, "xref " + vbp + " --format csv");
  ASSERT_EQ(csv.status, 0) << csv.err;
  // Name is used only through objects ("item.Name"): a reference all the same.
  for (const char* row : {"\nName,procedure,module,clsItem.cls,Name,24,declared,3\n",
                          "\nName,procedure,module,frmMain.frm,cmdAdd_Click,57,referenced,3\n",
                          "\nmName,variable,module,clsItem.cls,,20,declared,6\n",
                          "\nmName,variable,module,clsItem.cls,Name[Let],31,referenced,6\n",
                          "\nmItems,variable,form,frmMain.frm,Form_Unload,79,referenced,4\n",
                          "\nRows,procedure,module,ctlGrid.ctl,Rows,30,declared,0\n"})
    EXPECT_NE(csv.out.find(row), std::string::npos) << row << csv.out;
  EXPECT_EQ(csv.out.find(",Name[Get],procedure"), std::string::npos);

  CliRun procs = Cli(home, "xref " + vbp + " --procs --unreferenced");
  ASSERT_EQ(procs.status, 0) << procs.err;
  // The lines must follow each other directly. Name would sort between Describe and Owner; it is
  // missing because it has references.
  EXPECT_NE(procs.out.find("\nclsItem.cls\n   Describe\n   Owner\n   Price\n   Reset\n"),
            std::string::npos)
      << procs.out;
}

TEST(XrefCli, ErrorsGiveAMessageAndStatusOne) {
  test::TempDir temp, home;
  const fs::path dir = test::CopyFixture("xref/basic", temp.path());
  const std::string mak = "'" + (dir / "XREF.MAK").string() + "'";
  // A wrong command line is a usage error (2); a project that cannot be read, 1.
  EXPECT_EQ(Cli(home, "xref " + mak + " --vars --procs").status, 2);
  EXPECT_EQ(Cli(home, "xref " + mak + " --format xml").status, 2);
  EXPECT_EQ(Cli(home, "xref '" + (temp / "NONE.MAK").string() + "'").status, 1);
  // The project file stays and only a form it needs is gone, so this is a read error (1) and not a
  // usage error. The removal has to follow the cases above, which share the directory.
  fs::remove(dir / "FORM1.FRM");
  CliRun missing = Cli(home, "xref " + mak);
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("Error 53"), std::string::npos) << missing.err;
  CliRun trace = Cli(home, "report trace " + mak);
  EXPECT_EQ(trace.status, 1);
  EXPECT_NE(trace.err.find("No Trace File."), std::string::npos);
}

TEST(XrefCli, PrintedIntoAPdfFile) {
  test::TempDir temp, home;
  const fs::path dir = test::CopyFixture("xref/basic", temp.path());
  const fs::path pdf = temp / "procs.pdf";
  CliRun run =
      Cli(home, "xref '" + (dir / "XREF.MAK").string() + "' --procs --pdf '" + pdf.string() + "'");
  ASSERT_EQ(run.status, 0) << run.err;
  ASSERT_TRUE(fs::exists(pdf));
  // The exit status and the PDF's existence are checked before this, so they count even without
  // the tool. GTEST_SKIP leaves the test at once, and the checks below do not run.
  if (std::system("command -v pdftotext >/dev/null 2>&1") != 0) GTEST_SKIP() << "no pdftotext";
  test::TempDir out;
  ASSERT_EQ(
      std::system(
          ("pdftotext -layout '" + pdf.string() + "' '" + (out / "p.txt").string() + "'").c_str()),
      0);
  const std::string text = test::ReadBytes(out / "p.txt");
  EXPECT_NE(text.find("UnReferenced Procedures"), std::string::npos);
  EXPECT_NE(text.find("GLOBALS.BAS: Pick:"), std::string::npos);
  size_t pages = 0;
  // pdftotext ends every page with a form feed, so counting them counts the pages.
  for (char c : text) pages += c == '\f';
  EXPECT_EQ(pages, 5u);
  EXPECT_EQ(Cli(home, "xref '" + (dir / "XREF.MAK").string() + "' --pdf x.pdf --format csv").status,
            2);
}

TEST(XrefCli, TraceReport) {
  test::TempDir temp, home;
  const fs::path dir = test::CopyFixture("xref/basic", temp.path());
  // The trace goes beside the project file: the command line names only the project, and the
  // program finds the trace from there.
  test::WriteTraceFile(dir / "LUMTR96.DAT", test::DemoTraceRecords());
  CliRun plain = Cli(home, "report trace '" + (dir / "XREF.MAK").string() + "'");
  ASSERT_EQ(plain.status, 0) << plain.err;
  EXPECT_EQ(plain.out.substr(0, 81), std::string(80, '=') + "\n");
  CliRun wide = Cli(home, "report trace '" + (dir / "XREF.MAK").string() + "' --resources");
  EXPECT_EQ(wide.out.substr(0, 133), std::string(132, '=') + "\n");
  EXPECT_NE(wide.out.find("GDI USR MEMORY DR  DISK SPACE FC PROCEDURE NAME"), std::string::npos);
  // One line per record after the five heading lines.
  size_t lines = 0;
  // Counting line ends works because no record is wrapped here; a record spread over two lines
  // would make the total too high.
  for (char c : plain.out) lines += c == '\n';
  EXPECT_EQ(lines, 5 + test::DemoTraceRecords().size());
}

}  // namespace
}  // namespace lumetra
