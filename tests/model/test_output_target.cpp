// An output the user names must never be a file of the project.
#include <gtest/gtest.h>

#include <filesystem>

#include "model/output_target.h"
#include "model/project_reading.h"
#include "model/session.h"
#include "platform/safe_rewrite.h"
#include "tests/support/test_support.h"

namespace lumetra {
namespace {

namespace fs = std::filesystem;

// Covers three ways to hit a project file: by its listed name, by another path to it (a symbolic
// link, a detour through ".."), and by a reserved name. LUMTR96.INI and LUMERR96.BAS are refused
// although they are neither listed nor on disk. A file in lib that merely shares the project's
// name is allowed, and so is "-".
TEST(ProjectOutputRefusal, RefusesEveryFileOfTheProjectUnderAnyName) {
  test::TempDir dir;
  fs::create_directory(dir / "lib");
  test::WriteBytes(dir / "DEMO.MAK", "INVMAIN.FRM\r\nlib\\UTIL.BAS\r\nLUMTR96.BAS\r\n");
  for (const char* name : {"INVMAIN.FRM", "lib/UTIL.BAS", "LUMTR96.BAS", "LUMTR96.DAT"})
    test::WriteBytes(dir / name, "x");
  fs::create_symlink(dir / "INVMAIN.FRM", dir / "link.txt");
  Session session;
  session.SetProject(dir / "DEMO.MAK");
  struct Case {
    fs::path output;
    bool refused;
  } cases[] = {
      {dir / "DEMO.MAK", true},
      {dir / "INVMAIN.FRM", true},
      {dir / "lib" / "UTIL.BAS", true},
      {dir / "LUMTR96.DAT", true},
      {dir / "LUMTR96.INI", true},
      {dir / "LUMERR96.BAS", true},
      {dir / "LUMTR96.BAS", true},
      {dir / "link.txt", true},
      {dir / "lib" / ".." / "DEMO.MAK", true},
      {dir / "REPORT.TXT", false},
      {"-", false},
      {dir / "lib" / "DEMO.MAK", false},
  };
  for (const Case& c : cases) {
    const std::string refusal = ProjectOutputRefusal(session, c.output);
    EXPECT_EQ(!refusal.empty(), c.refused) << c.output << ": " << refusal;
    if (c.refused) {
      // The message quotes the path as the user gave it, not the file that a link leads to.
      EXPECT_EQ(refusal,
                c.output.string() + " Is A File Of The Project; The Report Would Replace It.");
    }
  }
}

// Readers share the project; a rewrite keeps them out and they keep it out, so a
// report never sees half of one.
TEST(LockProjectForReading, ReadersShareTheProjectAndRewritesWait) {
  test::TempDir dir;
  fs::create_directory(dir / "lib");
  test::WriteBytes(dir / "DEMO.MAK", "lib\\UTIL.BAS\r\n");
  test::WriteBytes(dir / "lib" / "UTIL.BAS", "x");
  Session session;
  session.SetProject(dir / "DEMO.MAK");
  DirectoryLocks first, second;
  ASSERT_TRUE(LockProjectForReading(session, first));
  // One lock for each directory: the project's own and lib, where its module lies.
  EXPECT_EQ(first.Held().size(), 2u);
  EXPECT_TRUE(LockProjectForReading(session, second));
  DirectoryLocks rewrite;
  // Asking for lib alone is enough to collide with the readers.
  EXPECT_FALSE(rewrite.TryLock({dir / "lib"}));
  // Both readers have to let go before the rewrite can have the directory.
  first.Release();
  second.Release();
  ASSERT_TRUE(rewrite.TryLock({dir / "lib"}));
  DirectoryLocks third;
  EXPECT_FALSE(LockProjectForReading(session, third));
  // Only lib is taken, yet the failed reader must not keep the project's own directory: it gets
  // all its locks or none.
  EXPECT_TRUE(third.Held().empty());
}

}  // namespace
}  // namespace lumetra
