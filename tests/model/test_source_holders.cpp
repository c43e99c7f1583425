// A source held by another process: record locks (fcntl) found with the process
// that holds them; the same file free once it ends.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "model/source_holders.h"
#include "tests/support/test_support.h"

namespace lumetra {
namespace {

TEST(SourceHolders, ARecordLockOfAnotherProcessNamesItsProgram) {
  test::TempDir dir;
  const auto file = dir / "MAIN.FRM";
  test::WriteBytes(file, std::string(100, 'x'));
  EXPECT_EQ(LockHolder(file), "");

  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // A write lock on a part of the file, as an editor or a database takes one.
    const int fd = ::open(file.c_str(), O_RDWR);
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 10;
    lock.l_len = 20;
    const char ok = (fd >= 0 && ::fcntl(fd, F_SETLK, &lock) == 0) ? 'y' : 'n';
    if (::write(ready[1], &ok, 1) != 1) ::_exit(1);
    ::pause();
    ::_exit(0);
  }
  char ok = 0;
  ASSERT_EQ(::read(ready[0], &ok, 1), 1);
  ASSERT_EQ(ok, 'y');
  std::string comm;
  std::getline(std::ifstream("/proc/" + std::to_string(child) + "/comm"), comm);
  EXPECT_EQ(LockHolder(file), comm + " (Process " + std::to_string(child) + ")");

  SourceEntry entry;
  entry.name = "MAIN.FRM";
  entry.path = file;
  EXPECT_EQ(SourceRewriteRefusal({entry}), "Project File MAIN.FRM Is Locked By " + comm +
                                               " (Process " + std::to_string(child) +
                                               "); Close It There First.");
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  ::close(ready[0]);
  ::close(ready[1]);
  EXPECT_EQ(LockHolder(file), "");
  EXPECT_EQ(SourceRewriteRefusal({entry}), "");
}

}  // namespace
}  // namespace lumetra
