// The mode a new file gets: asking for it must not change the process's umask,
// or a file another thread creates meanwhile comes out world-writable.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>

#include "platform/work_file.h"
#include "tests/support/test_support.h"

namespace lumetra {
namespace {

TEST(WorkFile, NewFileModeLeavesTheUmaskToOtherThreads) {
  test::TempDir temp;
  const mode_t saved = ::umask(022);
  EXPECT_EQ(NewFileMode(), 0644u);

  std::atomic<bool> stop{false};
  std::thread asking([&] {
    while (!stop) EXPECT_EQ(NewFileMode(), 0644u);
  });
  int wrongModes = 0;
  for (int i = 0; i < 20000 && wrongModes == 0; ++i) {
    const std::string file = (temp / ("f" + std::to_string(i % 16))).string();
    ::unlink(file.c_str());
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    ASSERT_GE(fd, 0);
    struct stat st {};
    ::fstat(fd, &st);
    ::close(fd);
    if ((st.st_mode & 07777) != 0644) ++wrongModes;
  }
  stop = true;
  asking.join();
  ::umask(saved);
  EXPECT_EQ(wrongModes, 0) << "a file created while the mode was asked for got another mode";
}

}  // namespace
}  // namespace lumetra
