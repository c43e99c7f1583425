// The one way files are written: locks that keep a second operation out, work
// files of their own, a replace that leaves the old text or the new one, and the
// targets that must never be renamed over.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <filesystem>
#include <future>
#include <string>
#include <thread>

#include "platform/interrupt.h"
#include "platform/safe_rewrite.h"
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
      {"TempFile.$$$", true},         {"TEMPFILE.$$$", true},        {"TempFile.a1B2c3.$$$", true},
      {"tempfile.ZZZZZZ.$$$", true},  {"TempFile.a1B2c.$$$", false}, {"TempFile.a1B2c3.$$", false},
      {"TempFile.a1-2c3.$$$", false}, {"MyTempFile.$$$", false},     {"TempFile.a1B2c3.BAS", false},
      {"TempFile.#1234.$$$", true},   {"TempFile.#.$$$", false},     {"TempFile.#12a.$$$", false},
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
  test::WriteBytes(dir / "victim.txt", "precious");
  fs::create_directory(dir / "TempFile.d1r2d3.$$$");  // not a file of ours
  fs::create_symlink(dir / "victim.txt", dir / "TempFile.l1n2k3.$$$");
  EXPECT_EQ(RemoveLeftoverWorkFiles(dir.path()), 2);
  EXPECT_TRUE(fs::exists(dir / "A.BAS"));
  EXPECT_TRUE(fs::is_directory(dir / "TempFile.d1r2d3.$$$"));
  EXPECT_TRUE(fs::is_symlink(dir / "TempFile.l1n2k3.$$$"));
  EXPECT_EQ(test::ReadBytes(dir / "victim.txt"), "precious");
}

// Any writer's first file in a directory clears what a killed run left there.
TEST(SafeRewrite, TheFirstWriterInADirectoryRemovesLeftovers) {
  test::TempDir dir;
  test::WriteBytes(dir / "TempFile.k1l2d3.$$$", "killed report");
  test::WriteBytes(dir / "TempFile.$$$", "killed long ago");
  SafeWriteFile(dir / "REPORT.TXT", "report\r\n");
  EXPECT_EQ(test::Snapshot(dir.path()).size(), 1u);
}

// A kill during the in-place copy of a hard-linked file leaves it cut; its work
// file holds the only complete text and finishes the copy.
TEST(SafeRewrite, ACutInPlaceCopyIsFinishedNotDeleted) {
  test::TempDir dir;
  const std::string full = "Sub A ()\r\n" + std::string(5000, 'x') + "\r\nEnd Sub\r\n";
  test::WriteBytes(dir / "A.BAS", full.substr(0, 1234));  // what the kill left
  fs::create_hard_link(dir / "A.BAS", dir / "LINK.BAS");
  struct stat st;
  ASSERT_EQ(::stat((dir / "A.BAS").c_str(), &st), 0);
  const std::string work = "TempFile.#" + std::to_string(st.st_ino) + ".$$$";
  test::WriteBytes(dir / work, full);
  test::WriteBytes(dir / "TempFile.#1.$$$", "the text of a file that is gone");
  RemoveLeftoverWorkFiles(dir.path());
  EXPECT_EQ(test::ReadBytes(dir / "LINK.BAS"), full);
  EXPECT_EQ(fs::hard_link_count(dir / "A.BAS"), 2u);
  EXPECT_FALSE(fs::exists(dir / work));
  EXPECT_TRUE(fs::exists(dir / "TempFile.#1.$$$")) << "the only copy of its text stays";
}

// A report or an export writes its work file in a project directory without an
// operation lock: the clean-up of leftovers must not take it from under it.
TEST(SafeRewrite, WorkFilesStillBeingWrittenAreNoLeftovers) {
  test::TempDir dir;
  test::WriteBytes(dir / "A.BAS", "a\r\n");
  test::WriteBytes(dir / "REPORT.TXT", "old report\r\n");
  SafeRewriter running(dir / "A.BAS");
  SafeRewriter report(dir / "REPORT.TXT");
  running.WriteLine("new a");
  report.WriteLine("new report");
  EXPECT_EQ(RemoveLeftoverWorkFiles(dir.path()), 0);
  // A third writer in the directory clears it too, and leaves them alone.
  SafeWriteFile(dir / "OTHER.TXT", "other\r\n");
  running.Commit();
  report.Commit();
  EXPECT_EQ(test::ReadBytes(dir / "A.BAS"), "new a\r\n");
  EXPECT_EQ(test::ReadBytes(dir / "REPORT.TXT"), "new report\r\n");
}

TEST(SafeRewrite, ALinkedFileIsRewrittenThroughItsLinks) {
  test::TempDir dir;
  fs::create_directory(dir / "real");
  test::WriteBytes(dir / "real" / "A.BAS", "old\r\n");
  fs::create_symlink(dir / "real" / "A.BAS", dir / "OUT.TXT");
  SafeWriteFile(dir / "OUT.TXT", "report\r\n");  // an output named by a link
  EXPECT_TRUE(fs::is_symlink(dir / "OUT.TXT"));
  EXPECT_EQ(test::ReadBytes(dir / "real" / "A.BAS"), "report\r\n");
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
  auto number = [](auto&& fn) {
    try {
      fn();
    } catch (const VBError& e) {
      return e.Number();
    }
    return 0;
  };
  EXPECT_EQ(number([&] { SafeCopyFile(dir / "NONE.BAS", dir / "TO.BAS"); }), vberr::kFileNotFound);
  EXPECT_EQ(number([&] { SafeCopyFile(dir / "FROM.BAS", dir / "nodir" / "X"); }),
            vberr::kPathNotFound);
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

// What reads the far end of a FIFO (a pipe a script made) gets the text; the FIFO
// stays a FIFO and nothing else appears beside it.
TEST(SafeRewrite, AFifoIsWrittenStraightInto) {
  test::TempDir dir;
  const fs::path fifo = dir / "OUT.TXT";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  auto read = std::async(std::launch::async, [&] { return test::ReadBytes(fifo); });
  SafeWriteFile(fifo, "report\r\n");
  EXPECT_EQ(read.get(), "report\r\n");
  EXPECT_TRUE(fs::is_fifo(fifo));
  EXPECT_EQ(test::Snapshot(dir.path()).size(), 0u);
}

// A terminal (a pty made for the test) and a character device node are written into
// as a shell's ">" would; they are never replaced by a regular file.
TEST(SafeRewrite, DevicesAreWrittenStraightInto) {
  test::TempDir dir;
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(::grantpt(master), 0);
  ASSERT_EQ(::unlockpt(master), 0);
  const fs::path terminal = ::ptsname(master);
  SafeWriteFile(terminal, "to the terminal\n");
  char buffer[64] = {};
  const ssize_t n = ::read(master, buffer, sizeof buffer - 1);
  EXPECT_NE(std::string(buffer, n > 0 ? static_cast<size_t>(n) : 0).find("to the terminal"),
            std::string::npos);
  EXPECT_TRUE(fs::is_character_file(terminal));
  ::close(master);

  const fs::path null = dir / "null";
  if (::mknod(null.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0)
    GTEST_SKIP() << "cannot make a device node here (needs root and CAP_MKNOD)";
  fs::create_symlink(null, dir / "stdout");  // a link to a device, like /dev/stdout
  SafeWriteFile(dir / "stdout", "listing\r\n");
  EXPECT_TRUE(fs::is_character_file(null));
  EXPECT_TRUE(fs::is_symlink(dir / "stdout"));
  EXPECT_EQ(test::Snapshot(dir.path()).size(), 0u) << "no work file, no regular file";
}

TEST(SafeRewrite, TargetsThatCannotBeWrittenAreRefusedByName) {
  test::TempDir dir;
  fs::create_directory(dir / "REPORTS");
  try {
    SafeWriteFile(dir / "REPORTS", "x");
    ADD_FAILURE() << "a directory was written";
  } catch (const VBError& e) {
    EXPECT_EQ(e.Number(), vberr::kPathFileAccessError);
    EXPECT_NE(std::string(e.what()).find((dir / "REPORTS").string()), std::string::npos)
        << e.what();
  }
  EXPECT_TRUE(fs::is_directory(dir / "REPORTS"));
}

// "-" is standard output, not a file named "-".
TEST(SafeRewrite, DashIsStandardOutput) {
  test::TempDir dir;
  int pipeFds[2];
  ASSERT_EQ(::pipe(pipeFds), 0);
  const int saved = ::dup(STDOUT_FILENO);
  ::dup2(pipeFds[1], STDOUT_FILENO);
  ::close(pipeFds[1]);
  const fs::path before = fs::current_path();
  fs::current_path(dir.path());
  SafeWriteFile("-", "rows\n");
  fs::current_path(before);
  ::dup2(saved, STDOUT_FILENO);
  ::close(saved);
  char buffer[16] = {};
  EXPECT_EQ(::read(pipeFds[0], buffer, sizeof buffer), 5);
  ::close(pipeFds[0]);
  EXPECT_EQ(std::string(buffer), "rows\n");
  EXPECT_EQ(test::Snapshot(dir.path()).size(), 0u);
}

// A rewrite keeps what the target carries besides its text: owner, mode and
// extended attributes (the ACLs live there too).
TEST(SafeRewrite, TheTargetKeepsOwnerModeAndAttributes) {
  test::TempDir dir;
  const fs::path file = dir / "A.BAS";
  test::WriteBytes(file, "old\r\n");
  ASSERT_EQ(::chmod(file.c_str(), 0604), 0);
  if (::setxattr(file.c_str(), "user.origin", "ide", 3, 0) != 0)
    GTEST_SKIP() << "no user attributes on this file system";
  const bool root = ::geteuid() == 0;
  if (root) {
    ASSERT_EQ(::chown(file.c_str(), 65534, 65534), 0);
  }
  SafeWriteFile(file, "new\r\n");
  char value[8] = {};
  EXPECT_EQ(::getxattr(file.c_str(), "user.origin", value, sizeof value), 3);
  EXPECT_STREQ(value, "ide");
  struct stat st;
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0604u);
  if (root) {
    EXPECT_EQ(st.st_uid, 65534u);
  }
}

// In a directory others may write, a link another user made there is not followed:
// it would make us overwrite any file of ours. Our own links are.
TEST(SafeRewrite, ALinkPlantedByAnotherUserIsRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "making a link of another user needs root";
  test::TempDir dir;
  const fs::path shared = dir / "shared";
  fs::create_directory(shared);
  ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
  test::WriteBytes(dir / "precious.txt", "precious");
  fs::create_symlink(dir / "precious.txt", shared / "LUMTR96.BAS");
  ASSERT_EQ(::lchown((shared / "LUMTR96.BAS").c_str(), 65534, 65534), 0);
  try {
    SafeWriteFile(shared / "LUMTR96.BAS", "module");
    ADD_FAILURE() << "wrote through the planted link";
  } catch (const VBError& e) {
    EXPECT_EQ(e.Number(), vberr::kPermissionDenied);
  }
  EXPECT_EQ(test::ReadBytes(dir / "precious.txt"), "precious");
  ASSERT_EQ(::lchown((shared / "LUMTR96.BAS").c_str(), 0, 0), 0);
  SafeWriteFile(shared / "LUMTR96.BAS", "module");
  EXPECT_EQ(test::ReadBytes(dir / "precious.txt"), "module");
}

// The commits of a batch replace nothing until it finishes; their work files are
// held meanwhile, so no clean-up takes them; what was committed is put in place
// even when the batch ends early.
TEST(SafeRewrite, ABatchPutsItsFilesInPlaceAtTheEnd) {
  test::TempDir dir;
  test::WriteBytes(dir / "A.BAS", "old a\r\n");
  test::WriteBytes(dir / "B.BAS", "old b\r\n");
  fs::create_hard_link(dir / "B.BAS", dir / "B2.BAS");
  {
    DurableBatch batch;
    SafeWriteFile(dir / "A.BAS", "new a\r\n");
    SafeWriteFile(dir / "B.BAS", "new b\r\n");
    EXPECT_EQ(test::ReadBytes(dir / "A.BAS"), "old a\r\n");
    EXPECT_EQ(RemoveLeftoverWorkFiles(dir.path()), 0);
    batch.Finish();
    EXPECT_EQ(test::ReadBytes(dir / "A.BAS"), "new a\r\n");
    EXPECT_EQ(test::ReadBytes(dir / "B2.BAS"), "new b\r\n");
  }
  {
    DurableBatch batch;
    SafeWriteFile(dir / "A.BAS", "newer a\r\n");
    SafeRewriter half(dir / "B.BAS");
    half.WriteLine("never committed");
  }
  EXPECT_EQ(test::ReadBytes(dir / "A.BAS"), "newer a\r\n");
  EXPECT_EQ(test::ReadBytes(dir / "B.BAS"), "new b\r\n");
  EXPECT_EQ(test::Snapshot(dir.path()).size(), 3u) << "no work file left";
}

// A batch of more files than the descriptor limit first allows still flushes once:
// the soft limit is raised, and nothing is replaced before Finish.
TEST(SafeRewrite, ABatchBeyondTheDescriptorLimitStillWaitsForFinish) {
  struct rlimit saved;
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
  if (saved.rlim_max != RLIM_INFINITY && saved.rlim_max < 1024)
    GTEST_SKIP() << "hard limit too low";
  struct rlimit low = saved;
  low.rlim_cur = 200;
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
  test::TempDir dir;
  constexpr int kFiles = 400;
  for (int i = 0; i < kFiles; ++i)
    test::WriteBytes(dir / ("F" + std::to_string(i) + ".BAS"), "old");
  {
    DurableBatch batch;
    for (int i = 0; i < kFiles; ++i) SafeWriteFile(dir / ("F" + std::to_string(i) + ".BAS"), "new");
    int replaced = 0;
    for (int i = 0; i < kFiles; ++i)
      replaced += test::ReadBytes(dir / ("F" + std::to_string(i) + ".BAS")) == "new";
    EXPECT_EQ(replaced, 0);
    batch.Finish();
  }
  for (int i = 0; i < kFiles; ++i)
    EXPECT_EQ(test::ReadBytes(dir / ("F" + std::to_string(i) + ".BAS")), "new") << i;
  EXPECT_EQ(test::Snapshot(dir.path()).size(), static_cast<size_t>(kFiles)) << "no work file left";
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &saved), 0);
}

// A writer that makes its work file when written makes none before its commit (or
// its first block); what stops the making is thrown from there, and a text larger
// than a block goes out on the way as with any writer.
TEST(SafeRewrite, AWorkFileMadeWhenWrittenWaitsForTheCommit) {
  test::TempDir dir;
  test::WriteBytes(dir / "A.BAS", "old\r\n");
  {
    SafeRewriter writer(dir / "A.BAS", "\r\n", WorkFileMade::WhenWritten);
    writer.WriteLine("new");
    EXPECT_EQ(test::Snapshot(dir.path()).size(), 1u) << "a work file before the commit";
    writer.Commit();
  }
  EXPECT_EQ(test::ReadBytes(dir / "A.BAS"), "new\r\n");

  fs::create_directories(dir / "sub");
  test::WriteBytes(dir / "sub" / "B.BAS", "old\r\n");
  {
    SafeRewriter writer(dir / "sub" / "B.BAS", "\r\n", WorkFileMade::WhenWritten);
    writer.WriteLine("new");
    fs::remove_all(dir / "sub");
    try {
      writer.Commit();
      ADD_FAILURE() << "committed into a directory that is gone";
    } catch (const VBError& e) {
      EXPECT_EQ(e.Number(), vberr::kPathNotFound);
    }
  }

  const std::string big(3u << 20, 'x');
  {
    SafeRewriter writer(dir / "A.BAS", "\r\n", WorkFileMade::WhenWritten);
    writer.Write(big, {});
    EXPECT_EQ(test::Snapshot(dir.path()).size(), 2u) << "the first block makes the work file";
    writer.Commit();
  }
  EXPECT_EQ(test::ReadBytes(dir / "A.BAS"), big);
  EXPECT_EQ(test::Snapshot(dir.path()).size(), 1u);
}

// Ctrl-C or SIGTERM while a file is written: the old file stays, the work file goes.
TEST(SafeRewrite, AnInterruptedWriteKeepsTheOldFile) {
  test::TempDir dir;
  test::WriteBytes(dir / "REPORT.TXT", "old\r\n");
  InstallInterruptHandlers();
  {
    SafeRewriter writer(dir / "REPORT.TXT");
    writer.WriteLine("half");
    ::raise(SIGTERM);  // only flagged while the writer runs
    EXPECT_TRUE(InterruptRequested());
    EXPECT_THROW(writer.Commit(), OperationInterrupted);
  }
  ClearInterruptRequest();
  ::signal(SIGINT, SIG_DFL);
  ::signal(SIGTERM, SIG_DFL);
  EXPECT_EQ(test::ReadBytes(dir / "REPORT.TXT"), "old\r\n");
  EXPECT_EQ(test::Snapshot(dir.path()).size(), 1u);
  EXPECT_STREQ(OperationInterrupted(12, 30).what(),
               "Interrupted After 12 Of 30 Files; Run Again To Finish, Or Remove.");
}

}  // namespace
}  // namespace lumetra
