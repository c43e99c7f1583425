// The rewrite path every operation shares: locks that keep a second operation out,
// work files of their own, and a replace that leaves the old text or the new one.
#include "model/safe_rewrite.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/line_file.h"
#include "platform/vb_error.h"
#include "tests/support/test_support.h"

namespace lumetra {
namespace {

namespace fs = std::filesystem;

TEST(SafeRewrite, WorkFileNames) {
  struct Case {
    const char* name;
    bool ours;
  } cases[] = {
      {"TempFile.$$$", true},        {"TEMPFILE.$$$", true},       {"TempFile.a1B2c3.$$$", true},
      {"tempfile.ZZZZZZ.$$$", true}, {"TempFile.a1B2c.$$$", false}, {"TempFile.a1B2c3.$$", false},
      {"TempFile.a1-2c3.$$$", false}, {"MyTempFile.$$$", false},     {"TempFile.a1B2c3.BAS", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsWorkFileName(c.name), c.ours) << c.name;
}

// Two rewrites of two files in one directory at the same time: each has a work file
// of its own, so each file gets its own text.
TEST(SafeRewrite, TwoRewritesInOneDirectoryKeepTheirOwnText) {
  test::TempDir dir;
  test::WriteBytes(dir / "A.BAS", "a\r\n");
  test::WriteBytes(dir / "B.BAS", "b\r\n");
  SafeRewriter a(dir / "A.BAS"), b(dir / "B.BAS");
  EXPECT_NE(a.WorkFile(), b.WorkFile());
  a.WriteLine("new a");
  b.WriteLine("new b");
  b.Commit();
  a.Commit();
  EXPECT_EQ(test::ReadBytes(dir / "A.BAS"), "new a\r\n");
  EXPECT_EQ(test::ReadBytes(dir / "B.BAS"), "new b\r\n");
}

TEST(SafeRewrite, WithoutCommitTheTargetAndTheDirectoryStayAsTheyWere) {
  test::TempDir dir;
  test::WriteBytes(dir / "A.BAS", "old\r\n");
  {
    SafeRewriter writer(dir / "A.BAS");
    writer.WriteLine("half");
    EXPECT_TRUE(IsWorkFileName(writer.WorkFile().filename().string()));
  }
  EXPECT_EQ(test::ReadBytes(dir / "A.BAS"), "old\r\n");
  EXPECT_EQ(test::Snapshot(dir.path()).size(), 1u);
}

TEST(SafeRewrite, LeftoversGoButTheUsersFilesStay) {
  test::TempDir dir;
  test::WriteBytes(dir / "TempFile.$$$", "x");
  test::WriteBytes(dir / "TempFile.q1w2e3.$$$", "x");
  test::WriteBytes(dir / "A.BAS", "a");
  fs::create_directory(dir / "TempFile.d1r2d3.$$$");  // not a file of ours
  EXPECT_EQ(RemoveLeftoverWorkFiles(dir.path()), 2);
  EXPECT_TRUE(fs::exists(dir / "A.BAS"));
  EXPECT_TRUE(fs::is_directory(dir / "TempFile.d1r2d3.$$$"));
}

// A report or an export writes its work file in a project directory without an
// operation lock: the clean-up of leftovers must not take it from under it.
TEST(SafeRewrite, WorkFilesStillBeingWrittenAreNoLeftovers) {
  test::TempDir dir;
  test::WriteBytes(dir / "A.BAS", "a\r\n");
  test::WriteBytes(dir / "REPORT.TXT", "old report\r\n");
  SafeRewriter running(dir / "A.BAS");
  LineRewriter report(dir / "REPORT.TXT");
  running.WriteLine("new a");
  report.WriteLine("new report");
  EXPECT_EQ(RemoveLeftoverWorkFiles(dir.path()), 0);
  // A second writer of the fixed-name kind refuses instead of replacing it.
  test::WriteBytes(dir / "OTHER.TXT", "other\r\n");
  EXPECT_THROW(LineRewriter(dir / "OTHER.TXT"), VBError);
  running.Commit();
  report.Commit();
  EXPECT_EQ(test::ReadBytes(dir / "A.BAS"), "new a\r\n");
  EXPECT_EQ(test::ReadBytes(dir / "REPORT.TXT"), "new report\r\n");
}

TEST(SafeRewrite, ALinkedFileIsRewrittenThroughItsLinks) {
  test::TempDir dir;
  fs::create_directory(dir / "real");
  test::WriteBytes(dir / "real" / "A.BAS", "old\r\n");
  fs::create_symlink(dir / "real" / "A.BAS", dir / "LINK.BAS");
  fs::create_hard_link(dir / "real" / "A.BAS", dir / "SECOND.BAS");
  SafeWriteFile(dir / "LINK.BAS", "new\r\n");
  EXPECT_TRUE(fs::is_symlink(dir / "LINK.BAS"));
  EXPECT_EQ(test::ReadBytes(dir / "real" / "A.BAS"), "new\r\n");
  EXPECT_EQ(test::ReadBytes(dir / "SECOND.BAS"), "new\r\n");
  EXPECT_EQ(fs::hard_link_count(dir / "SECOND.BAS"), 2u);
  SafeWriteFile(dir / "SECOND.BAS", "shorter");
  EXPECT_EQ(test::ReadBytes(dir / "real" / "A.BAS"), "shorter");
  EXPECT_EQ(test::Snapshot(dir / "real").size(), 1u) << "no work file left";
}

TEST(SafeRewrite, ACopyKeepsItsSourcesModeAndTime) {
  test::TempDir dir;
  test::WriteBytes(dir / "FROM.BAS", "text");
  fs::permissions(dir / "FROM.BAS", fs::perms(0640));
  const auto when = fs::last_write_time(dir / "FROM.BAS") - std::chrono::hours(24);
  fs::last_write_time(dir / "FROM.BAS", when);
  SafeCopyFile(dir / "FROM.BAS", dir / "TO.BAS");
  EXPECT_EQ(test::ReadBytes(dir / "TO.BAS"), "text");
  EXPECT_EQ(fs::status(dir / "TO.BAS").permissions(), fs::perms(0640));
  EXPECT_EQ(fs::last_write_time(dir / "TO.BAS"), when);
  EXPECT_THROW(SafeCopyFile(dir / "NONE.BAS", dir / "TO.BAS"), VBError);
}

// One lock per directory, whatever path names it; none is waited for.
TEST(SafeRewrite, ADirectoryIsLockedByOneOperationAtATime) {
  test::TempDir dir;
  fs::create_directory(dir / "project");
  fs::create_directory(dir / "other");
  fs::create_directory_symlink(dir / "project", dir / "alias");
  DirectoryLocks first;
  ASSERT_TRUE(first.TryLock({dir / "project", dir / "project" / "."}));
  EXPECT_EQ(first.Held().size(), 1u);
  DirectoryLocks second;
  EXPECT_FALSE(second.TryLock({dir / "other", dir / "alias"}));
  EXPECT_TRUE(second.Held().empty()) << "nothing held after a refusal";
  first.Release();
  EXPECT_TRUE(second.TryLock({dir / "other", dir / "alias"}));
  EXPECT_EQ(second.Held().size(), 2u);
}

}  // namespace
}  // namespace lumetra
