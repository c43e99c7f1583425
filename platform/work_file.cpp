/*
 * Carries out whole-buffer writes, and uses one non-blocking exclusive flock both to mark a work
 * file and, from another open, to test for the mark.
 */
#include "platform/work_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace lumetra {

int WriteFully(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return 0;
}

mode_t NewFileMode() {
  // umask can't be read without setting it, so it is swapped for 0 and put straight back; a mask
  // of 022 gives 0644.
  mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

void MarkWorkFileInUse(int fd) {
  if (fd >= 0) ::flock(fd, LOCK_EX | LOCK_NB);
}

bool WorkFileInUse(const std::filesystem::path& file) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  ::close(fd);
  return held;
}

}  // namespace lumetra
