// What the operations promise a real project beyond their own rewrite: a run stopped
// between any two files leaves a project that lists every module its sources call;
// two runs at once never mix their files; work files of killed runs go; a file keeps
// its identity; read-only and skipped files are told about; counts do not wrap.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "instrument/error_code.h"
#include "instrument/operations.h"
#include "platform/safe_rewrite.h"
#include "platform/vb_value.h"
#include "tests/instrument/fixture_project.h"

namespace lumetra {
namespace {

namespace fs = std::filesystem;

// The fixed seed gives the function the same signature as the other operations, so it fits the
// tables and the tuple below.
OperationResult AddErrors(Session& s, EngineHost& h) { return AddErrorCodeSeeded(s, h, 1996); }

// Checks, each time the operation lets events run (after every file), that the
// project file lists each of the program's modules that a source calls, and that a
// listed module exists.
class ListingCheckHost : public test::RecordingHost {
 public:
  explicit ListingCheckHost(const fs::path& projectFile) : projectFile_(projectFile) {}
  // Both hooks run the check, so the project is inspected at each point where the operation hands
  // control to its host, not only at the end.
  void LetEventsRun() override { Check(); }
  void Status(const std::string& text) override {
    RecordingHost::Status(text);
    Check();
  }
  // Faults are collected instead of asserted, so an operation runs to its end and the test can
  // print every bad moment at once.
  std::vector<std::string> faults;

 private:
  void Check() {
    // The listing is raised to upper case because the module names below are, and an entry may be
    // written in any case.
    const std::string listing = UCase(test::ReadBytes(projectFile_));
    const fs::path dir = projectFile_.parent_path();
    struct Module {
      const char* file;
      const char* call;
    } modules[] = {{"LUMTR96.BAS", "VBProcedureTrace "}, {"LUMERR96.BAS", "LMTErrorHandler "}};
    // The space after each call name is part of the search, so a longer identifier that merely
    // begins with the name does not match.
    for (const Module& module : modules) {
      const bool listed = listing.find(module.file) != std::string::npos;
      // This fixes the order of work: an add must write the module before it lists it, and a
      // removal must take it off the list before it deletes the file.
      if (listed && !fs::exists(dir / module.file))
        faults.push_back(std::string(module.file) + " listed but missing");
      // A listed module may be called or not, so the sources need reading only when it is not
      // listed.
      if (listed) continue;
      for (const auto& e : fs::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        // The module's own file is passed over, since it may contain its own procedure's name
        // without being a caller.
        if (name == module.file || !e.is_regular_file()) continue;
        if (test::ReadBytes(e.path()).find(module.call) != std::string::npos)
          faults.push_back(name + " calls " + module.file + ", which is not listed");
      }
    }
  }
  fs::path projectFile_;
};

TEST(OperationsSafety, AProjectStoppedBetweenFilesListsEveryModuleItsSourcesCall) {
  struct Step {
    const char* name;
    std::function<OperationResult(Session&, EngineHost&)> run;
  };
  const std::vector<std::vector<Step>> runs = {
      {{"trace add", AddtraceCode}, {"trace remove", RemoveTraceCode}},
      {{"errors add", AddErrors}, {"errors remove", ReMoveErrorCode}},
  };
  for (const char* fixture : {"vb3_basic", "vb4_basic"}) {
    for (const auto& run : runs) {
      test::FixtureProject p(fixture,
                             fixture == std::string("vb3_basic") ? "ORDERS.MAK" : "INVENT.VBP");
      for (const Step& step : run) {
        SCOPED_TRACE(std::string(fixture) + ": " + step.name);
        ListingCheckHost host(p.session.ProjectFile);
        ASSERT_TRUE(step.run(p.session, host).completed);
        EXPECT_EQ(host.faults, std::vector<std::string>{});
      }
    }
  }
}

// Two operations started together on one project: one runs, the other is refused at
// once, and every byte is accounted for (each run alone would give the same files).
TEST(OperationsSafety, TwoOperationsAtOnceNeverMixTheirFiles) {
  // Which thread wins differs from round to round, so the race is repeated to meet several
  // interleavings.
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    test::FixtureProject p("vb3_basic", "ORDERS.MAK");
    auto sources = [&] {
      auto files = test::Snapshot(p.project);
      // LUMTR96.INI is kept out of the comparison, so its presence or content does not decide the
      // test.
      std::erase_if(files, [](const auto& f) { return f.first == "LUMTR96.INI"; });
      return files;
    };
    const auto original = sources();
    // Each thread has its own session, host and result. What the two operations contend for is the
    // project on disk.
    Session traceSession = p.session, errorSession = p.session;
    test::RecordingHost traceHost, errorHost;
    OperationResult traced, errored;
    // A small start barrier: each thread adds one and yields until the count is 2, so neither
    // begins its operation before the other is running.
    std::atomic<int> ready{0};
    auto together = [&] {
      ++ready;
      while (ready < 2) std::this_thread::yield();
    };
    std::thread a([&] {
      together();
      traced = AddtraceCode(traceSession, traceHost);
    });
    std::thread b([&] {
      together();
      errored = AddErrors(errorSession, errorHost);
    });
    // The results and hosts are plain objects written by the threads, so they may be read only
    // after both joins.
    a.join();
    b.join();
    // A refused one says so and nothing else; then it runs now, after the other.
    for (auto [result, host, session, add] :
         {std::tuple{&traced, &traceHost, &traceSession, &AddtraceCode},
          std::tuple{&errored, &errorHost, &errorSession, &AddErrors}}) {
      // A refused operation is run again here, so after the loop both kinds of code are in the
      // project whichever thread won. The new result is not stored, so completed still tells how
      // the race went.
      if (result->completed) continue;
      ASSERT_EQ(host->messages.size(), 1u);
      EXPECT_EQ(host->messages[0].text, kAnotherOperationRunning);
      ASSERT_TRUE(add(*session, *host).completed);
    }
    // Both may complete if one finished before the other asked for the lock, and then no message
    // may have appeared. With one refused, completed is true and false, so its single message is
    // allowed.
    EXPECT_FALSE(traced.completed && errored.completed &&
                 traceHost.messages.size() + errorHost.messages.size() > 0);
    test::RecordingHost host;
    // The removal order is fixed although the adding order depends on the race, so the original
    // bytes must come back from either order.
    ASSERT_TRUE(ReMoveErrorCode(errorSession, host).completed);
    ASSERT_TRUE(RemoveTraceCode(traceSession, host).completed);
    EXPECT_TRUE(sources() == original);
  }
}

TEST(OperationsSafety, WorkFilesOfAKilledRunAreRemovedByTheNext) {
  test::FixtureProject p("vb3_basic", "ORDERS.MAK");
  // The names cover a bare work file, one with a mixed-case middle part and one wholly in upper
  // case.
  const std::vector<std::string> leftovers = {"TempFile.$$$", "TempFile.a1B2c3.$$$",
                                              "TEMPFILE.ZZ9QQ0.$$$"};
  for (const std::string& name : leftovers) test::WriteBytes(p.File(name), "half a file");
  // This name starts like a work file but ends differently, so a cleanup that matched only the
  // beginning would delete a user's file.
  test::WriteBytes(p.File("TempFile.keep.txt"), "the user's");
  test::RecordingHost host;
  ASSERT_TRUE(AddLineNumbers(p.session, host).completed);
  for (const std::string& name : leftovers) EXPECT_FALSE(fs::exists(p.File(name))) << name;
  EXPECT_TRUE(fs::exists(p.File("TempFile.keep.txt")));
  // This sweep also catches work files that the numbering run itself made and did not remove.
  for (const auto& e : fs::directory_iterator(p.project))
    EXPECT_FALSE(IsWorkFileName(e.path().filename().string())) << e.path();
}

TEST(OperationsSafety, ARewriteKeepsTheFileItsLinksAndItsOwner) {
  test::FixtureProject p("vb3_basic", "ORDERS.MAK");
  // UTIL.BAS lives elsewhere and is linked in; GLOBAL.BAS has a second name.
  const fs::path shared = p.dir / "shared";
  fs::create_directory(shared);
  const std::string util = p.Read("UTIL.BAS");
  fs::rename(p.File("UTIL.BAS"), shared / "UTIL.BAS");
  fs::create_symlink(shared / "UTIL.BAS", p.File("UTIL.BAS"));
  fs::create_hard_link(p.File("GLOBAL.BAS"), shared / "GLOBAL.BAS");
  fs::permissions(p.File("MAIN.FRM"), fs::perms(0640));
  const bool root = ::geteuid() == 0;
  if (root) {
    ASSERT_EQ(::chown(p.File("CUSTOMER.FRM").c_str(), 4321, 4322), 0);
  }

  test::RecordingHost host;
  ASSERT_TRUE(AddLineNumbers(p.session, host).completed);
  EXPECT_TRUE(fs::is_symlink(p.File("UTIL.BAS")));
  EXPECT_NE(test::ReadBytes(shared / "UTIL.BAS"), util) << "the link's target is rewritten";
  EXPECT_EQ(fs::hard_link_count(p.File("GLOBAL.BAS")), 2u);
  EXPECT_EQ(test::ReadBytes(shared / "GLOBAL.BAS"), p.Read("GLOBAL.BAS"));
  EXPECT_EQ(fs::status(p.File("MAIN.FRM")).permissions(), fs::perms(0640));
  if (root) {
    struct stat st;
    ASSERT_EQ(::stat(p.File("CUSTOMER.FRM").c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 4321u);
    EXPECT_EQ(st.st_gid, 4322u);
  }
  for (const fs::path& dir : {p.project, shared})
    for (const auto& e : fs::directory_iterator(dir))
      EXPECT_FALSE(IsWorkFileName(e.path().filename().string())) << e.path();
  ASSERT_TRUE(ReMoveLineNumbers(p.session, host).completed);
  EXPECT_TRUE(fs::is_symlink(p.File("UTIL.BAS")));
  EXPECT_EQ(fs::hard_link_count(p.File("GLOBAL.BAS")), 2u);
}

// A read-only file is skipped, and the result says so; "All ... Already" is not said
// of files that were not read.
TEST(OperationsSafety, ReadOnlyFilesAreCountedInTheResult) {
  struct Case {
    const char* name;
    std::function<OperationResult(Session&, EngineHost&)> add;
    std::string twice;  // the message of a second add
  };
  const Case cases[] = {
      {"lines", AddLineNumbers, "All Other Lines Already Numbered (2 Read-Only Files Skipped)"},
      {"errors", AddErrors,
       "All Other Procedures Already Contain Error Code. (2 Read-Only Files Skipped)"},
      {"trace", AddtraceCode,
       "All Other Procedures Already Contain\n\rTrace Code. (2 Read-Only Files Skipped)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::FixtureProject p("vb3_basic", "ORDERS.MAK");
    for (const char* name : {"MAIN.FRM", "UTIL.BAS"})
      fs::permissions(p.File(name), fs::perms(0444));
    const std::string util = p.Read("UTIL.BAS");
    test::RecordingHost host;
    OperationResult first = c.add(p.session, host);
    ASSERT_TRUE(first.completed);
    EXPECT_TRUE(EndsWith(first.message, " (2 Read-Only Files Skipped)")) << first.message;
    EXPECT_EQ(first.readOnlySkipped, (std::vector<std::string>{"MAIN.FRM", "UTIL.BAS"}));
    EXPECT_EQ(p.Read("UTIL.BAS"), util);
    EXPECT_EQ(c.add(p.session, host).message, c.twice);
  }
}

// A removal that skipped a read-only file still calling a module keeps the module
// listed, or the project would not compile.
TEST(OperationsSafety, ARemovalKeepsAModuleAReadOnlyFileStillCalls) {
  struct Case {
    const char* module;
    std::function<OperationResult(Session&, EngineHost&)> add, remove;
  } cases[] = {{"LUMTR96.BAS", AddtraceCode, RemoveTraceCode},
               {"LUMERR96.BAS", AddErrors, ReMoveErrorCode}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.module);
    test::FixtureProject p("vb3_basic", "ORDERS.MAK");
    test::RecordingHost host;
    ASSERT_TRUE(c.add(p.session, host).completed);
    // The file is locked only after the add, so it holds calls that the removal cannot take out.
    fs::permissions(p.File("UTIL.BAS"), fs::perms(0444));
    const OperationResult removed = c.remove(p.session, host);
    ASSERT_TRUE(removed.completed);
    // One skipped file takes the singular "File", where the test above expects "Files" for two.
    EXPECT_TRUE(EndsWith(removed.message, " (1 Read-Only File Skipped)")) << removed.message;
    EXPECT_NE(UCase(p.Read("ORDERS.MAK")).find(c.module), std::string::npos);
    EXPECT_TRUE(fs::exists(p.File(c.module)));
  }
}

TEST(OperationsSafety, AProjectWhoseEntriesAreAllSkippedSaysWhy) {
  // A VB3 project lists its sources in capitals: a lower-case entry is left out.
  test::FixtureProject p("skipped_entries", "SKIPPED.MAK");
  const std::string expected =
      "No Files Changed: 4 Project Entries Skipped (2 With Lower-Case Extensions, 1 Class "
      "Module, 1 Form Not Saved As Text).";
  const auto before = test::Snapshot(p.project);
  for (auto operation : {AddLineNumbers, AddErrors, AddtraceCode, RemoveTraceCode,
                         ReMoveLineNumbers, ReMoveErrorCode}) {
    test::RecordingHost host;
    const OperationResult result = operation(p.session, host);
    ASSERT_TRUE(result.completed) << (host.messages.empty() ? "" : host.messages[0].text);
    EXPECT_EQ(result.message, expected);
    // Said only when true: no module, no module entry.
    EXPECT_EQ(test::Snapshot(p.project), before);
  }
  // The commands' and windows' note counts the same four.
  EXPECT_EQ(LeftOutEntriesNote(p.session.ProjectFile),
            "4 Project Entries Left Out: 2 With Lower-Case Extensions (A Visual Basic 3 Project "
            "Takes .BAS And .FRM In Capitals: Write Them So To Include Them), 1 Class Module "
            "(Taken In A Visual Basic 5/6 Project: Set Version=5 In The [Visual Basic Project] "
            "Section Of LUMTR96.INI To Read The Project So), 1 Form Not Saved As Text (Save It "
            "As Text In Visual Basic To Include It).");
  // A read-only form not saved as text is counted once, as the latter.
  fs::permissions(p.File("BINARY.FRM"),
                  fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  test::RecordingHost host;
  EXPECT_EQ(AddLineNumbers(p.session, host).message, expected);
}

// VB4 writes its entries in any case ("Form=main.frm", "Module=Util; util.bas"):
// every one of them is a source, for each operation and the scan.
TEST(OperationsSafety, AVB4ProjectsEntriesInAnyCaseAreSources) {
  for (const char* fixture : {"skipped_entries/SKIPPED.VBP", "vb4_any_case/CIRCLE.VBP"}) {
    SCOPED_TRACE(fixture);
    const std::string name(fixture);
    const size_t slash = name.find('/');
    test::FixtureProject p(name.substr(0, slash), name.substr(slash + 1));
    const int procedures = p.session.scan.ProcedureCount;
    EXPECT_GE(procedures, 2);
    test::RecordingHost host;
    const OperationResult added = AddtraceCode(p.session, host);
    ASSERT_TRUE(added.completed);
    EXPECT_EQ(added.message, "Added Trace Code To\n\r " + std::to_string(procedures) + " Of " +
                                 std::to_string(procedures) + " Procedures.");
    EXPECT_TRUE(AddErrors(p.session, host).completed);
    EXPECT_TRUE(AddLineNumbers(p.session, host).completed);
  }
}

TEST(OperationsSafety, CountsGoBeyondSixteenBits) {
  test::TempDir dir;
  std::string module = "Option Explicit\r\n";
  // 40001 is above 32767, so a signed 16-bit count would wrap to 40001 - 65536 = -25535.
  constexpr int kProcedures = 40001;
  for (int i = 1; i <= kProcedures; ++i)
    module += "Sub P" + std::to_string(i) + " ()\r\n    Beep\r\nEnd Sub\r\n";
  test::WriteBytes(dir / "BIG.BAS", module);
  test::WriteBytes(dir / "BIG.MAK", "BIG.BAS\r\n");
  // The fixture only supplies a ready session here. The next line points that session at the
  // generated project.
  test::FixtureProject p("vb3_basic", "ORDERS.MAK", false);
  p.session.SetProject(dir / "BIG.MAK");
  test::RecordingHost host;
  ASSERT_TRUE(ScanProject(p.session, host));
  EXPECT_EQ(p.session.scan.ProcedureCount, kProcedures);
  // Each procedure has three lines, so the sum is 120003, beyond even an unsigned 16-bit count.
  // The "Option Explicit" line lies outside the procedures and is not counted.
  EXPECT_EQ(p.session.scan.ProcedureLines.at(0), 3 * kProcedures);
  ASSERT_TRUE(AddtraceCode(p.session, host).completed);
  EXPECT_EQ(RemoveTraceCode(p.session, host).message,
            "Removed Trace Code From\n\r 40001 Of 40001 Procedures.");
}

}  // namespace
}  // namespace lumetra
