// Project files: source entries, module entries, and the source-file iteration
// with its skips and its retry on a locked file.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <map>
#include <memory>

#include "model/loaded_project.h"
#include "model/project_file.h"
#include "model/project_rewrite.h"
#include "model/session.h"
#include "platform/interrupt.h"
#include "platform/safe_rewrite.h"
#include "platform/vb_error.h"
#include "platform/vb_text.h"
#include "tests/support/test_support.h"

namespace lumetra {
namespace {

namespace fs = std::filesystem;
using test::CopyFixture;
using test::ReadBytes;
using test::RecordingHost;
using test::TempDir;
using test::WriteBytes;

// Builds small projects in temporary directories, or copies fixtures, and checks how their entries
// are read, how module entries are added and taken out, and how the source files are rewritten.
// For a rewrite, LoadProject supplies the entries, the loop passes a reader and a writer to the
// callback, and the new text replaces the source only after the callback has returned normally. A
// recording host gathers what it is told, so the tests can compare order as well as results. The
// parallel tests hold the worker version to the behaviour of the serial one.
std::vector<std::string> Names(const std::vector<SourceEntry>& entries) {
  std::vector<std::string> names;
  for (const SourceEntry& e : entries) names.push_back(e.name);
  return names;
}

TEST(ReadSourceEntries, Vb3AndVb4Projects) {
  const fs::path vb3 = test::FixturePath("vb3_basic/ORDERS.MAK");
  const std::vector<SourceEntry> entries = ReadSourceEntries(vb3);
  EXPECT_EQ(Names(entries),
            (std::vector<std::string>{"GLOBAL.BAS", "MAIN.FRM", "CUSTOMER.FRM", "UTIL.BAS"}));
  for (const SourceEntry& e : entries) {
    EXPECT_FALSE(e.isVB4);
    EXPECT_TRUE(fs::exists(e.path)) << e.path;
  }
  EXPECT_FALSE(ProjectIsVB4(vb3));

  const fs::path vb4 = test::FixturePath("vb4_basic/INVENT.VBP");
  const std::vector<SourceEntry> vb4Entries = ReadSourceEntries(vb4);
  EXPECT_EQ(Names(vb4Entries), (std::vector<std::string>{"FORM1.FRM", "UTILS.BAS", "GLOBALS.BAS"}));
  // The entry keeps its whole project line, while its name is only the file part after the
  // semicolon.
  EXPECT_EQ(vb4Entries[1].line, "Module=Utils; UTILS.BAS");
  EXPECT_TRUE(vb4Entries[1].isVB4);
  EXPECT_TRUE(ProjectIsVB4(vb4));

  // VB4's own spelling of its entries, as it writes them.
  const std::vector<SourceEntry> anyCase =
      ReadSourceEntries(test::FixturePath("vb4_any_case/CIRCLE.VBP"));
  EXPECT_EQ(Names(anyCase), (std::vector<std::string>{"a_circl.Frm", "UTIL.Bas"}));
  for (const SourceEntry& e : anyCase) EXPECT_TRUE(fs::exists(e.path)) << e.path;
}

TEST(ReadSourceEntries, ModuleFiltersCaseAndDosNames) {
  TempDir dir;
  fs::create_directories(dir / "common");
  WriteBytes(dir / "Main.frm", "VERSION 2.00\r\n");
  WriteBytes(dir / "common" / "Util.bas", "Option Explicit\r\n");
  const fs::path project = dir / "P.MAK";
  // The list mixes entries that are kept with ones that are not. LUMERR96.BAS is never written to
  // the directory, yet it is expected in the result, so reading the entries does not depend on the
  // files being there.
  WriteBytes(project,
             "MAIN.FRM\r\nLumTr96.BAS\r\nCOMMON\\UTIL.BAS\r\nLUMERR96.BAS\r\n"
             "lower.bas\r\nC:\\VB\\GRID.VBX\r\n");

  const std::vector<SourceEntry> all = ReadSourceEntries(project);
  EXPECT_EQ(Names(all), (std::vector<std::string>{"MAIN.FRM", "COMMON\\UTIL.BAS", "LUMERR96.BAS"}));
  // The name keeps the spelling of the project file, but the path takes the spelling found on disk
  // and turns the backslash into a directory step. Without that, MAIN.FRM would not open Main.frm
  // on a file system that tells case apart.
  EXPECT_EQ(all[0].path, dir / "Main.frm");
  EXPECT_EQ(all[1].path, dir / "common" / "Util.bas");

  // The first flag leaves out the trace module, the second the error module. The default used
  // above sets only the first.
  const std::vector<SourceEntry> noErrorModule =
      ReadSourceEntries(project, EntryFilter{true, true});
  EXPECT_EQ(Names(noErrorModule), (std::vector<std::string>{"MAIN.FRM", "COMMON\\UTIL.BAS"}));
  // With both flags off the trace module joins the three entries listed above, which makes 4.
  // lower.bas and the VBX stay out under this filter too.
  EXPECT_EQ(ReadSourceEntries(project, EntryFilter{false, false}).size(), 4u);

  try {
    ReadSourceEntries(dir / "MISSING.MAK");
    FAIL() << "no error for a missing project file";
  } catch (const VBError& e) {
    EXPECT_EQ(e.Number(), vberr::kFileNotFound);
    EXPECT_EQ(std::string(e.what()), "File not found: " + (dir / "MISSING.MAK").string());
  }
}

// One load gives what each reading on its own gives: the entries under every filter,
// the kind, and the form of the project file's entries.
TEST(LoadProject, AgreesWithTheSeparateReadingsOnEveryFixture) {
  const EntryFilter filters[] = {{true, false}, {true, true}, {false, false}, {false, true}};
  // Counts the projects visited, so that the check after the loops fails if the fixture directory
  // is empty or misplaced. Otherwise the test would pass without comparing anything.
  int projects = 0;
  for (const auto& dir : fs::directory_iterator(test::FixturePath(""))) {
    if (!dir.is_directory()) continue;
    for (const auto& file : fs::directory_iterator(dir.path())) {
      const std::string ext = file.path().extension().string();
      if (!EqualsNoCase(ext, ".MAK") && !EqualsNoCase(ext, ".VBP")) continue;
      SCOPED_TRACE(file.path().string());
      ++projects;
      const LoadedProject project = LoadProject(file.path());
      EXPECT_EQ(project.kind, DetectProjectKind(file.path()));
      EXPECT_EQ(project.kind.reason, DetectProjectKind(file.path()).reason);
      EXPECT_EQ(project.kind.vb4Entries, ProjectIsVB4(file.path()));
      EXPECT_EQ(project.syntax.vb56, project.kind.IsVB56());
      for (const EntryFilter& filter : filters) {
        const std::vector<SourceEntry> loaded = project.Entries(filter);
        const std::vector<SourceEntry> read = ReadSourceEntries(file.path(), filter);
        // The loop below indexes both lists with one counter, so unequal lengths must end the test
        // here.
        ASSERT_EQ(loaded.size(), read.size());
        for (size_t i = 0; i < read.size(); ++i) {
          EXPECT_EQ(loaded[i].line, read[i].line);
          EXPECT_EQ(loaded[i].path, read[i].path);
        }
      }
    }
  }
  EXPECT_GT(projects, 20);
  EXPECT_TRUE(LoadProject(test::FixturePath("vb6_component/CalcLib.vbp")).IsComponent());
  EXPECT_EQ(LoadProject(test::FixturePath("vb6/Shop.vbp")).type, "Exe");
  EXPECT_THROW(LoadProject(test::FixturePath("vb3_basic/MISSING.MAK")), VBError);
}

TEST(ModuleEntries, AddAsSecondLineOnceAndRemoveByCaseRule) {
  EXPECT_EQ(TraceModuleEntry(false), "LUMTR96.BAS");
  EXPECT_EQ(TraceModuleEntry(true), "Module=LUMETRA; LUMTR96.BAS");
  EXPECT_EQ(ErrorModuleEntry(false), "LUMERR96.BAS");
  EXPECT_EQ(ErrorModuleEntry(true), "Module=LUMERR96; LUMERR96.BAS");

  TempDir dir;
  const fs::path project = dir / "P.MAK";
  // Starts with a trace entry in lower case already on the second line, and with a last line that
  // has no line end.
  const std::string original = "GLOBAL.BAS\r\nlumtr96.bas\r\nMAIN.FRM\r\nTitle=\"P\"";
  WriteBytes(project, original);

  AddModuleEntry(project, TraceModuleEntry(false), "LUMTR96.BAS");
  // The second call must change nothing. An entry already there is found whatever its case and is
  // replaced, so two calls leave one LUMTR96.BAS, in the spelling passed in.
  AddModuleEntry(project, TraceModuleEntry(false), "LUMTR96.BAS");
  EXPECT_EQ(ReadBytes(project), "GLOBAL.BAS\r\nLUMTR96.BAS\r\nMAIN.FRM\r\nTitle=\"P\"");

  WriteBytes(project, "GLOBAL.BAS\r\nLUMTR96.BAS\r\nMAIN.FRM\r\nx lumtr96.bas x\r\n");
  // The last argument makes the search heed case. With true only the upper-case line goes; with
  // false the line "x lumtr96.bas x" goes as well, since the name may stand anywhere in the line.
  RemoveModuleEntry(project, "LUMTR96.BAS", true);
  EXPECT_EQ(ReadBytes(project), "GLOBAL.BAS\r\nMAIN.FRM\r\nx lumtr96.bas x\r\n");
  RemoveModuleEntry(project, "LUMTR96.BAS", false);
  EXPECT_EQ(ReadBytes(project), "GLOBAL.BAS\r\nMAIN.FRM\r\n");
  EXPECT_FALSE(fs::exists(dir / "TempFile.$$$"));
}

TEST(ModuleEntries, AddThenRemoveGivesBackEveryByte) {
  struct Case {
    const char* fixture;
    const char* project;
    bool vb4;
  } cases[] = {
      {"vb3_basic", "ORDERS.MAK", false},
      {"vb4_basic", "INVENT.VBP", true},
      {"lf_endings", "LFTEST.MAK", false},  // LF line ends, last line without one
  };
  for (const Case& c : cases) {
    TempDir dir;
    const fs::path project = CopyFixture(c.fixture, dir.path()) / c.project;
    const std::string original = ReadBytes(project);
    // Each added entry becomes the second line and pushes the earlier one down. The error module
    // goes in first here, so the trace module ends up above it, as the search below expects.
    AddModuleEntry(project, ErrorModuleEntry(c.vb4), "LUMERR96.BAS");
    AddModuleEntry(project, TraceModuleEntry(c.vb4), "LUMTR96.BAS");
    const std::string added = ReadBytes(project);
    // The added lines must take the line end the project file already uses, or a file with LF ends
    // would come out mixed.
    const std::string eol = std::string(c.fixture) == "lf_endings" ? "\n" : "\r\n";
    EXPECT_NE(added.find(eol + TraceModuleEntry(c.vb4) + eol + ErrorModuleEntry(c.vb4) + eol),
              std::string::npos)
        << c.fixture;
    // The added entries are source entries only when the trace module is not skipped.
    EXPECT_EQ(ReadSourceEntries(project).size(), ReadSourceEntries(project, {false}).size() - 1);

    RemoveModuleEntry(project, "LUMTR96.BAS", true);
    RemoveModuleEntry(project, "LUMERR96.BAS", false);
    EXPECT_EQ(ReadBytes(project), original) << c.fixture;
  }
}

TEST(ModuleEntries, AddThenRemoveKeepsAMissingFinalLineEnd) {
  // The added entry may become the file's last line; removing it must not leave a
  // line end the file never had.
  for (const std::string original : {"MAIN.FRM", "MAIN.FRM\n", "A.FRM\nB.BAS"}) {
    TempDir dir;
    const fs::path project = dir / "P.MAK";
    WriteBytes(project, original);
    AddModuleEntry(project, TraceModuleEntry(false), "LUMTR96.BAS");
    // One more entry shows that the added line stands by itself. Were it joined to a last line
    // without a line end, as in "MAIN.FRM", neither name could be read.
    EXPECT_EQ(ReadSourceEntries(project, {false}).size(), ReadSourceEntries(project).size() + 1)
        << original;
    RemoveModuleEntry(project, "LUMTR96.BAS", true);
    EXPECT_EQ(ReadBytes(project), original) << original;
  }
}

// A project of three files: a text module, a read-only module and a binary form.
struct IterationProject {
  TempDir dir;
  Session session;
  IterationProject() {
    WriteBytes(dir / "A.BAS", "Sub A ()\r\nEnd Sub\r\n");
    WriteBytes(dir / "RO.BAS", "Sub R ()\r\nEnd Sub\r\n");
    // Taking away every write permission is what makes the module read-only for the loop.
    fs::permissions(dir / "RO.BAS",
                    fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    // A hex escape runs on as long as hex digits follow, and it ends here because S is not one.
    // Text that began with a digit or a letter from A to F would need a split literal.
    WriteBytes(dir / "BIN.FRM", std::string("\xFC\x01Sub B ()\r\n"));
    // LUMTR96.BAS is listed but never created. The default filter drops it before any file is
    // opened, so it is neither an error nor a skipped file.
    WriteBytes(dir / "P.MAK", "A.BAS\r\nRO.BAS\r\nBIN.FRM\r\nLUMTR96.BAS\r\n");
    session.SetProject(dir / "P.MAK");
  }
};

// A callback for the rewriting loop. Each line goes out with the line end it was read with, so
// only the letters change, and a last line without an end stays that way.
void Uppercase(const SourceEntry&, LineReader& reader, SafeRewriter& writer) {
  std::string line;
  while (reader.Next(line)) {
    // toupper is defined only for unsigned char values and EOF, so a character above 127 must be
    // cast first where char is signed.
    for (char& ch : line) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    writer.Write(line, reader.LastEol());
  }
}

TEST(ForEachSourceFile, SkipsReadOnlyFilesAndBinaryFormsWithoutAMessage) {
  IterationProject p;
  // Read before the loop runs, so that the form can be compared byte for byte afterwards.
  const std::string binary = ReadBytes(p.dir / "BIN.FRM");
  RecordingHost host;
  std::vector<std::string> seen;
  RewriteCounts counts =
      ForEachSourceFile(LoadProject(p.session.ProjectFile), host, {},
                        [&](const SourceEntry& e, LineReader& r, SafeRewriter& w) {
                          seen.push_back(e.name);
                          Uppercase(e, r, w);
                        });
  EXPECT_EQ(counts.filesRewritten, 1);
  // The two are RO.BAS and BIN.FRM. The trace module was filtered out earlier and does not count.
  EXPECT_EQ(counts.filesSkipped, 2);
  EXPECT_EQ(seen, std::vector<std::string>{"A.BAS"});
  EXPECT_EQ(ReadBytes(p.dir / "A.BAS"), "SUB A ()\r\nEND SUB\r\n");
  EXPECT_EQ(ReadBytes(p.dir / "RO.BAS"), "Sub R ()\r\nEnd Sub\r\n");
  EXPECT_EQ(ReadBytes(p.dir / "BIN.FRM"), binary);
  EXPECT_TRUE(host.messages.empty());
}

// The host learns which file is being rewritten, so that an error reported after a
// failure can name it; a finished file is no longer the one concerned.
TEST(ForEachSourceFile, TellsTheHostTheFileConcernedUntilItIsDone) {
  IterationProject p;
  RecordingHost host;
  ForEachSourceFile(LoadProject(p.session.ProjectFile), host, {}, Uppercase);
  // BIN.FRM, a form not saved as text, is opened and left alone.
  EXPECT_EQ(host.filesConcerned, (std::vector<std::string>{(p.dir / "A.BAS").string(), "",
                                                           (p.dir / "BIN.FRM").string(), ""}));

  RecordingHost failing;
  EXPECT_THROW(ForEachSourceFile(LoadProject(p.session.ProjectFile), failing, {},
                                 [](const SourceEntry&, LineReader&, SafeRewriter&) {
                                   throw VBError(vberr::kDiskFull);
                                 }),
               VBError);
  // No empty path follows here: the error left the loop while A.BAS was still the file concerned,
  // and that is what lets a later report name it.
  EXPECT_EQ(failing.filesConcerned, std::vector<std::string>{(p.dir / "A.BAS").string()});
}

TEST(ForEachSourceFile, LockedFileIsRetriedWhenTheEnvironmentLetsGo) {
  IterationProject p;
  RecordingHost host;
  host.unloadAnswer = true;
  int failures = 1;
  ForEachSourceFile(LoadProject(p.session.ProjectFile), host, {},
                    [&](const SourceEntry& e, LineReader& r, SafeRewriter& w) {
                      Uppercase(e, r, w);
                      // Fails after the whole file has been written, and only on the first
                      // attempt: failures goes from 1 to 0, and the next test finds 0. The second
                      // attempt must start with a new reader and an empty output, or the text
                      // would be missing or doubled.
                      if (failures-- > 0) throw VBError(vberr::kPathFileAccessError);
                    });
  EXPECT_EQ(host.unloadRequests, std::vector<std::string>{"A.BAS"});
  EXPECT_EQ(ReadBytes(p.dir / "A.BAS"), "SUB A ()\r\nEND SUB\r\n");
  EXPECT_FALSE(fs::exists(p.dir / "TempFile.$$$"));
}

TEST(ForEachSourceFile, LockedFileStopsWhenRefusedAndOtherErrorsPassThrough) {
  struct Case {
    int error;
    bool unloadAnswer;
    size_t requests;
  } cases[] = {
      {vberr::kPathFileAccessError, false, 1},
      {vberr::kPathFileAccessError, true, 5},  // asked again, but not for ever
      {vberr::kDiskFull, true, 0},
  };
  // Only the path/file access error leads to a request to unload. A refusal ends the attempts
  // after 1 request, a host that keeps agreeing is asked 5 times, and a full disk is reported
  // without asking.
  for (const Case& c : cases) {
    IterationProject p;
    RecordingHost host;
    host.unloadAnswer = c.unloadAnswer;
    try {
      ForEachSourceFile(LoadProject(p.session.ProjectFile), host, {},
                        [&](const SourceEntry& e, LineReader& r, SafeRewriter& w) {
                          Uppercase(e, r, w);
                          // Thrown once all lines are written, the worst moment for the source. It
                          // must still hold its old text, because the output has not yet taken its
                          // place.
                          throw VBError(c.error);
                        });
      FAIL() << "error " << c.error << " was swallowed";
    } catch (const VBError& e) {
      EXPECT_EQ(e.Number(), c.error);
    }
    EXPECT_EQ(host.unloadRequests.size(), c.requests) << c.error;
    EXPECT_EQ(ReadBytes(p.dir / "A.BAS"), "Sub A ()\r\nEnd Sub\r\n");
    EXPECT_FALSE(fs::exists(p.dir / "TempFile.$$$"));
  }
}

// Ctrl-C or SIGTERM in the middle of a file: that file stays as it was, those done
// are in place, no work file is left, and the count says how far it got.
TEST(ForEachSourceFile, AnInterruptStopsAtAFileBoundary) {
  TempDir dir;
  Session session;
  std::string project;
  for (const char* name : {"A.BAS", "B.BAS", "C.BAS", "D.BAS"}) {
    WriteBytes(dir / name, "Sub X ()\r\nEnd Sub\r\n");
    project += std::string(name) + "\r\n";
  }
  WriteBytes(dir / "P.MAK", project);
  session.SetProject(dir / "P.MAK");
  RecordingHost host;
  // The handlers turn the signal into a request that the loop looks for. Without them SIGTERM
  // would end the test process.
  InstallInterruptHandlers();
  try {
    ForEachSourceFile(LoadProject(session.ProjectFile), host, {},
                      [&](const SourceEntry& e, LineReader& r, SafeRewriter& w) {
                        Uppercase(e, r, w);
                        // raise returns only after the handler has run, so the request is already
                        // there when the callback for C.BAS ends. The loop then drops that file's
                        // finished output, which leaves A.BAS and B.BAS as the 2 files of the
                        // message.
                        if (e.name == "C.BAS") ::raise(SIGTERM);
                      });
    // ADD_FAILURE lets the test go on, where FAIL would return at once and skip the clean-up
    // below.
    ADD_FAILURE() << "not interrupted";
  } catch (const OperationInterrupted& e) {
    EXPECT_STREQ(e.what(), "Interrupted After 2 Of 4 Files; Run Again To Finish, Or Remove.");
  }
  // The request and the signal handlers belong to the whole process. Left in place, they would
  // interrupt the next test that rewrites files.
  ClearInterruptRequest();
  ::signal(SIGINT, SIG_DFL);
  ::signal(SIGTERM, SIG_DFL);
  EXPECT_EQ(ReadBytes(dir / "B.BAS"), "SUB X ()\r\nEND SUB\r\n");
  EXPECT_EQ(ReadBytes(dir / "C.BAS"), "Sub X ()\r\nEnd Sub\r\n");
  EXPECT_EQ(ReadBytes(dir / "D.BAS"), "Sub X ()\r\nEnd Sub\r\n");
  for (const auto& entry : fs::directory_iterator(dir.path()))
    EXPECT_FALSE(IsWorkFileName(entry.path().filename().string())) << entry.path();
}

TEST(WithRetryOn75, RetriesAWholeFileStep) {
  RecordingHost host;
  host.unloadAnswer = true;
  int calls = 0;
  WithRetryOn75(host, "P.MAK", [&] {
    // Calls 1 and 2 fail and call 3 succeeds, so the host is asked twice, each time with the name
    // given to WithRetryOn75.
    if (++calls < 3) throw VBError(vberr::kPathFileAccessError);
  });
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(host.unloadRequests, (std::vector<std::string>{"P.MAK", "P.MAK"}));
}

// --- files rewritten on worker threads -----------------------------------------------

// Forty modules, a read-only one, a form not saved as text and an entry the
// operation skips, in one project.
struct ManyFilesProject {
  TempDir dir;
  Session session;
  ManyFilesProject() {
    std::string project;
    for (int i = 0; i < 40; ++i) {
      // Starting at 100 gives every name three digits, so alphabetical order is also project
      // order. The sorting check on the finished files depends on it.
      const std::string name = "F" + std::to_string(100 + i) + ".BAS";
      std::string text;
      // File i has i + 1 lines, from 1 in F100.BAS to 40 in F139.BAS. The lengths differ so that a
      // progress value reported for the wrong file shows up in the log.
      for (int line = 0; line <= i; ++line) text += "Sub S" + std::to_string(line) + " ()\r\n";
      WriteBytes(dir / name, text);
      project += name + "\r\n";
      // Puts the special entries after F107.BAS, in the middle of the list, so that ordinary files
      // are rewritten on both sides of them.
      if (i == 7) project += "RO.BAS\r\nBIN.FRM\r\nSKIP.BAS\r\n";
    }
    WriteBytes(dir / "RO.BAS", "Sub R ()\r\n");
    fs::permissions(dir / "RO.BAS",
                    fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    WriteBytes(dir / "BIN.FRM", std::string("\xFC\x01Sub B ()\r\n"));
    WriteBytes(dir / "SKIP.BAS", "Sub K ()\r\n");
    WriteBytes(dir / "P.MAK", project);
    session.SetProject(dir / "P.MAK");
  }
};

// What the host hears, in one list: files concerned, progress and event passes.
class LoggingHost : public RecordingHost {
 public:
  void Progress(int percent) override { log.push_back("progress " + std::to_string(percent)); }
  void FileConcerned(const std::string& path) override {
    // Only the file name is logged, because the two runs compared work in different temporary
    // directories and their full paths could never agree.
    log.push_back("file " + fs::path(path).filename().string());
  }
  void LetEventsRun() override { log.push_back("events"); }
  std::vector<std::string> log;
};

// Upper-cases a file on a worker thread; its line count is its progress, shown when
// its turn comes; the names of the files done are kept in order. A file named in
// `failing` throws that error at its first line.
class UppercaseFile : public FileRewrite {
 public:
  // Keeps references to all three arguments, so the host, the list and the map must outlive the
  // object.
  UppercaseFile(EngineHost& host, std::vector<std::string>& done,
                const std::map<std::string, int>& failing)
      : host_(host), done_(done), failing_(failing) {}
  // Runs on a worker, so it touches only its own count, its reader and writer, and the shared map,
  // which it only reads. Anything for the host waits for ShowProgress.
  void Run(const SourceEntry& entry, LineReader& reader, SafeRewriter& writer) override {
    const auto failing = failing_.find(entry.name);
    std::string line;
    while (reader.Next(line)) {
      if (failing != failing_.end()) throw VBError(failing->second, entry.name);
      for (char& ch : line) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
      writer.Write(line, reader.LastEol());
      ++lines_;
    }
  }
  void ShowProgress() override { host_.run.Progress(lines_); }
  // The list is shared by the objects of all files and has no lock, so these calls must come one
  // at a time. Their order is what the tests examine.
  void Done(const SourceEntry& entry) override { done_.push_back(entry.name); }

 private:
  EngineHost& host_;
  std::vector<std::string>& done_;
  const std::map<std::string, int>& failing_;
  int lines_ = 0;
};

const EntrySkip kSkipOne = [](const SourceEntry& entry) { return entry.name == "SKIP.BAS"; };

// The host hears the files, their progress and the event passes in the order and
// number the one-file-after-another loop tells them, and the files end the same.
TEST(ForEachSourceFileInParallel, TellsTheHostWhatTheSerialLoopTells) {
  // Two separate copies are needed, because the first run changes the files it works on.
  ManyFilesProject serial, parallel;
  LoggingHost serialHost, parallelHost;
  const RewriteCounts serialCounts = ForEachSourceFile(
      LoadProject(serial.session.ProjectFile), serialHost, {},
      [&](const SourceEntry& e, LineReader& r, SafeRewriter& w) {
        const std::map<std::string, int> none;
        std::vector<std::string> unused;
        UppercaseFile file(serialHost, unused, none);
        file.Run(e, r, w);
        // The serial callback reports the line count itself, right after the rewrite. This gives
        // the log the parallel version has to reproduce through its own call to ShowProgress.
        file.ShowProgress();
      },
      kSkipOne);
  std::vector<std::string> done;
  const std::map<std::string, int> none;
  const RewriteCounts parallelCounts = ForEachSourceFileInParallel(
      LoadProject(parallel.session.ProjectFile), parallelHost, {},
      [&](size_t) { return std::make_unique<UppercaseFile>(parallelHost, done, none); }, kSkipOne);
  EXPECT_EQ(parallelHost.log, serialHost.log);
  EXPECT_EQ(parallelCounts.filesRewritten, 40);
  EXPECT_EQ(parallelCounts.filesRewritten, serialCounts.filesRewritten);
  EXPECT_EQ(parallelCounts.filesSkipped, serialCounts.filesSkipped);
  EXPECT_EQ(parallelCounts.readOnly, (std::vector<std::string>{"RO.BAS"}));
  EXPECT_EQ(parallelCounts.binaryForms, 1);
  ASSERT_EQ(done.size(), 40u);
  EXPECT_TRUE(std::is_sorted(done.begin(), done.end()));
  // The loop below goes through the files of the serial run only, so a surplus file in the
  // parallel directory would show up just in this count.
  EXPECT_EQ(test::Snapshot(parallel.dir.path()).size(), test::Snapshot(serial.dir.path()).size());
  for (const auto& [name, bytes] : test::Snapshot(serial.dir.path()))
    EXPECT_EQ(ReadBytes(parallel.dir / name), bytes) << name;
}

// The first failing file in project order is the error, whatever the workers met
// first; the files before it are in place, it and those after it as they were, and
// nothing counted of them. A locked file the environment lets go is tried again.
TEST(ForEachSourceFileInParallel, StopsAtTheFirstFailingFileInOrder) {
  ManyFilesProject p;
  const std::string before = ReadBytes(p.dir / "F112.BAS");
  RecordingHost host;
  std::vector<std::string> done;
  // F135 fails at once, long before the workers reach F112's turn.
  const std::map<std::string, int> failing{{"F112.BAS", vberr::kDiskFull},
                                           {"F135.BAS", vberr::kPermissionDenied}};
  try {
    ForEachSourceFileInParallel(LoadProject(p.session.ProjectFile), host, {}, [&](size_t) {
      return std::make_unique<UppercaseFile>(host, done, failing);
    });
    FAIL() << "no error";
  } catch (const VBError& e) {
    EXPECT_EQ(e.Number(), vberr::kDiskFull);
    EXPECT_NE(std::string(e.what()).find("F112.BAS"), std::string::npos) << e.what();
  }
  EXPECT_EQ(done.size(), 13u);  // F100 to F111 and SKIP.BAS (nothing skips it here)
  EXPECT_EQ(done.back(), "F111.BAS");
  // Five characters are enough to tell a rewritten file, "SUB S", from an untouched one, "Sub S".
  EXPECT_EQ(ReadBytes(p.dir / "F111.BAS").substr(0, 5), "SUB S");
  EXPECT_EQ(ReadBytes(p.dir / "F112.BAS"), before);
  EXPECT_EQ(ReadBytes(p.dir / "F139.BAS").substr(0, 5), "Sub S");
  for (const auto& entry : fs::directory_iterator(p.dir.path()))
    EXPECT_FALSE(IsWorkFileName(entry.path().filename().string())) << entry.path();

  ManyFilesProject locked;
  RecordingHost letsGo;
  letsGo.unloadAnswer = true;
  std::vector<std::string> lockedDone;
  // Shared by the objects of all files and changed from Run on the workers, hence atomic.
  std::atomic<int> tries{0};
  class LockedOnce : public UppercaseFile {
   public:
    // The base class is built before none_, so its constructor may only keep the reference. The
    // map is first read in Run, when the whole object exists.
    LockedOnce(EngineHost& host, std::vector<std::string>& done, std::atomic<int>& tries)
        : UppercaseFile(host, done, none_), tries_(tries) {}
    void Run(const SourceEntry& entry, LineReader& reader, SafeRewriter& writer) override {
      // The name is tested first, so the counter rises only for F105.BAS. Its first run finds 0
      // and throws, the second finds 1 and goes through, which gives the 2 tries and the single
      // unload request checked below.
      if (entry.name == "F105.BAS" && tries_++ == 0) throw VBError(vberr::kPathFileAccessError);
      UppercaseFile::Run(entry, reader, writer);
    }

   private:
    const std::map<std::string, int> none_;
    std::atomic<int>& tries_;
  };
  const RewriteCounts counts = ForEachSourceFileInParallel(
      LoadProject(locked.session.ProjectFile), letsGo, {},
      [&](size_t) { return std::make_unique<LockedOnce>(letsGo, lockedDone, tries); });
  // No skip function is passed here, so SKIP.BAS is rewritten along with the 40 modules.
  EXPECT_EQ(counts.filesRewritten, 41);
  EXPECT_EQ(letsGo.unloadRequests, std::vector<std::string>{"F105.BAS"});
  EXPECT_EQ(tries.load(), 2);
  EXPECT_EQ(ReadBytes(locked.dir / "F105.BAS").substr(0, 5), "SUB S");
  EXPECT_EQ(lockedDone.size(), 41u);
}

}  // namespace
}  // namespace lumetra
