// Every operation that changes a project's files refuses before its first write when
// the project is not one it can finish on: not a project file, a listed source that
// is missing or no regular file, another operation running on the project. The
// message names the file, and nothing changes.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "instrument/error_code.h"
#include "instrument/operations.h"
#include "platform/safe_rewrite.h"
#include "tests/instrument/fixture_project.h"

namespace lumetra {
namespace {

namespace fs = std::filesystem;

// The name goes only into the failure trace. The function type is the signature all the operations
// share, so one loop can run them in turn.
struct NamedOperation {
  const char* name;
  std::function<OperationResult(Session&, EngineHost&)> run;
};

// The list is built once, on the first call, and then shared by the tests. Adding error code takes
// a seed as a third argument, so a lambda fixes it at 7 to fit the common signature.
const std::vector<NamedOperation>& Operations() {
  static const std::vector<NamedOperation> operations = {
      {"trace add", AddtraceCode},
      {"trace remove", RemoveTraceCode},
      {"lines add", AddLineNumbers},
      {"lines remove", ReMoveLineNumbers},
      {"errors add", [](Session& s, EngineHost& h) { return AddErrorCodeSeeded(s, h, 7); }},
      {"errors remove", ReMoveErrorCode},
  };
  return operations;
}

// ORDERS.MAK of vb3_basic with one more entry after its first two files, so that an
// operation that did not look first would have rewritten those two already.
void ListAfterTwo(test::FixtureProject& p, const std::string& entry) {
  // The whole project file is replaced, not appended to. An entry may hold several names joined by
  // CR LF, and each then becomes a line of its own.
  test::WriteBytes(p.session.ProjectFile,
                   "GLOBAL.BAS\r\nMAIN.FRM\r\n" + entry + "\r\nCUSTOMER.FRM\r\nUTIL.BAS\r\n");
}

// One way to spoil a fresh project, with the refusal it must cause. The message is a function
// because some texts hold a path that is known only once the fixture exists.
struct Case {
  const char* name;
  std::function<void(test::FixtureProject&)> prepare;
  std::function<std::string(const test::FixtureProject&)> message;
};

const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = {
      {"no project", [](test::FixtureProject& p) { p.session.SetProject({}); },
       [](const test::FixtureProject&) { return std::string("No Project Selected."); }},
      {"a module given as the project",
       [](test::FixtureProject& p) { p.session.SetProject(p.File("UTIL.BAS")); },
       [](const test::FixtureProject& p) {
         // Here the message gives the full path of the chosen file, while the cases about listed
         // sources give the entry as the project file writes it.
         return p.File("UTIL.BAS").string() + " Is Not A Visual Basic Project File.";
       }},
      {"a missing source", [](test::FixtureProject& p) { ListAfterTwo(p, "GONE.BAS"); },
       [](const test::FixtureProject&) {
         return std::string("Cannot Find Project File GONE.BAS.");
       }},
      {"several missing sources, every one named",
       [](test::FixtureProject& p) { ListAfterTwo(p, "GONE.BAS\r\nA.FRM\r\nGONE2.BAS"); },
       [](const test::FixtureProject&) {
         // Three missing entries give one message with the count and the names in listing order.
         // The first missing one must not end the search, and a single one has the singular
         // wording of the case above.
         return std::string("Cannot Find 3 Project Files: GONE.BAS, A.FRM, GONE2.BAS.");
       }},
      {"a directory",
       [](test::FixtureProject& p) {
         fs::create_directory(p.File("FOLDER.BAS"));
         ListAfterTwo(p, "FOLDER.BAS");
       },
       [](const test::FixtureProject&) {
         return std::string("Project File FOLDER.BAS Is Not A Regular File.");
       }},
      {"a FIFO, which would be read for ever",
       [](test::FixtureProject& p) {
         // ASSERT_EQ needs a function that returns void, which this lambda is. A failure leaves
         // only the lambda, not the test that called it.
         ASSERT_EQ(::mkfifo(p.File("PIPE.BAS").c_str(), 0644), 0);
         ListAfterTwo(p, "PIPE.BAS");
       },
       [](const test::FixtureProject&) {
         return std::string("Project File PIPE.BAS Is Not A Regular File.");
       }},
      {"a device behind a link",
       [](test::FixtureProject& p) {
         // The link itself exists and so does its target, so a check for existence alone would let
         // this pass. Reading /dev/zero never reaches an end.
         fs::create_symlink("/dev/zero", p.File("ZERO.BAS"));
         ListAfterTwo(p, "ZERO.BAS");
       },
       [](const test::FixtureProject&) {
         return std::string("Project File ZERO.BAS Is Not A Regular File.");
       }},
  };
  return cases;
}

// Seven cases times six operations make 42 runs. Each gets its own fixture, because the
// preparation spoils the project for the next one.
TEST(OperationsRefuse, BeforeTheFirstWriteNamingTheFile) {
  for (const Case& c : Cases()) {
    for (const NamedOperation& operation : Operations()) {
      SCOPED_TRACE(std::string(c.name) + ", " + operation.name);
      test::FixtureProject p("vb3_basic", "ORDERS.MAK", false);
      c.prepare(p);
      // Taken after the preparation, so the spoiled project file and the added entries belong to
      // the state that must stay the same.
      const auto before = test::Snapshot(p.project);
      test::RecordingHost host;
      const OperationResult result = operation.run(p.session, host);
      EXPECT_FALSE(result.completed);
      // An assertion rather than an expectation, since the lines below index the first message.
      ASSERT_EQ(host.messages.size(), 1u);
      EXPECT_EQ(host.messages[0].text, c.message(p));
      EXPECT_EQ(host.messages[0].icon, MsgIcon::Exclamation);
      EXPECT_EQ(result.message, host.messages[0].text) << "the window's panel shows it too";
      EXPECT_EQ(test::Snapshot(p.project), before);
      EXPECT_EQ(host.kills, 0) << "refused before the environment is disturbed";
    }
  }
}

TEST(OperationsRefuse, WhileAnotherOperationRunsOnTheProject) {
  for (const NamedOperation& operation : Operations()) {
    SCOPED_TRACE(operation.name);
    test::FixtureProject p("vb3_basic", "ORDERS.MAK");
    const auto before = test::Snapshot(p.project);
    {
      // The inner block sets how long the lock lives: it is released at the closing brace, which
      // the last run of the loop body depends on. Holder and operation share one process here, so
      // the lock must exclude within a process too.
      DirectoryLocks other;
      ASSERT_TRUE(other.TryLock({p.project}));
      test::RecordingHost host;
      const OperationResult result = operation.run(p.session, host);
      EXPECT_FALSE(result.completed);
      ASSERT_EQ(host.messages.size(), 1u);
      EXPECT_EQ(host.messages[0].text, "Another Lumetra Operation Is Running On This Project.");
      EXPECT_EQ(test::Snapshot(p.project), before);
    }
    // Once the other one is done, the operation runs.
    test::RecordingHost host;
    // The same project and session are used again, so a refusal must leave both fit for a later
    // run. The removals complete as well, though there is nothing to remove.
    EXPECT_TRUE(operation.run(p.session, host).completed);
  }
}

TEST(OperationsRefuse, ProjectFileExtensionsInAnyCase) {
  test::FixtureProject p("vb3_basic", "ORDERS.MAK");
  fs::rename(p.session.ProjectFile, p.File("orders.Mak"));
  // The session still holds the old path after the rename, so it has to be pointed at the new one.
  p.session.SetProject(p.File("orders.Mak"));
  test::RecordingHost host;
  const OperationResult result = AddLineNumbers(p.session, host);
  EXPECT_TRUE(result.completed) << (host.messages.empty() ? "" : host.messages[0].text);
}

TEST(OperationsRefuse, ModuleUpdateWhileAnotherOperationRuns) {
  test::FixtureProject p("vb3_basic", "ORDERS.MAK");
  // Marker content that a regeneration would replace, so comparing the bytes shows whether the
  // module was written.
  test::WriteBytes(p.File(kTraceModuleName), "previous\r\n");
  DirectoryLocks other;
  ASSERT_TRUE(other.TryLock({p.project}));
  test::RecordingHost host;
  Update_LUMETRA_BAS(p.session, host);
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].text, kAnotherOperationRunning);
  EXPECT_EQ(p.Read(kTraceModuleName), "previous\r\n");
}

// The command line's exit status comes from what the update returns.
TEST(OperationsRefuse, ModuleUpdateReturnsWhetherItRegenerated) {
  // One project goes through four states in order: no module gives true and creates none, a held
  // lock gives false, a free project gives true with new content, and a missing master gives
  // false.
  test::FixtureProject p("vb3_basic", "ORDERS.MAK");
  test::RecordingHost host;
  EXPECT_TRUE(Update_LUMETRA_BAS(p.session, host)) << "no module: nothing to do";
  EXPECT_FALSE(fs::exists(p.File(kTraceModuleName)));

  test::WriteBytes(p.File(kTraceModuleName), "previous\r\n");
  {
    DirectoryLocks other;
    ASSERT_TRUE(other.TryLock({p.project}));
    EXPECT_FALSE(Update_LUMETRA_BAS(p.session, host));
    EXPECT_EQ(p.Read(kTraceModuleName), "previous\r\n");
  }
  EXPECT_TRUE(Update_LUMETRA_BAS(p.session, host));
  EXPECT_NE(p.Read(kTraceModuleName), "previous\r\n");

  // The project's own copy stays in place. Without it the update would return true for having
  // nothing to do, as in the first step.
  fs::remove(p.session.programDirectory / kTraceModuleName);
  EXPECT_FALSE(Update_LUMETRA_BAS(p.session, host)) << "no master";
}

TEST(OperationsRefuse, ModuleUpdateOnAProjectWithAMissingSource) {
  test::FixtureProject p("vb3_basic", "ORDERS.MAK");
  test::WriteBytes(p.File(kTraceModuleName), "previous\r\n");
  // The module to update is present; only another listed source is missing. That alone must stop
  // the update, with the same message the operations give.
  ListAfterTwo(p, "GONE.BAS");
  test::RecordingHost host;
  Update_LUMETRA_BAS(p.session, host);
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].text, "Cannot Find Project File GONE.BAS.");
  EXPECT_EQ(p.Read(kTraceModuleName), "previous\r\n");
}

}  // namespace
}  // namespace lumetra
