#include "platform/work_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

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

namespace {

// The umask as the kernel reports it ("Umask:\t0022" in /proc/self/status); -1
// when it does not (no /proc, a kernel before 4.7).
int ReportedUmask() {
  const int fd = ::open("/proc/self/status", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  char text[4096];
  ssize_t length;
  do {
    length = ::read(fd, text, sizeof text - 1);
  } while (length < 0 && errno == EINTR);
  ::close(fd);
  if (length <= 0) return -1;
  text[length] = '\0';
  const char* line = std::strstr(text, "\nUmask:");
  if (!line) return -1;
  char* end = nullptr;
  const long mask = std::strtol(line + 7, &end, 8);
  return end != line + 7 && mask >= 0 && mask <= 0777 ? static_cast<int>(mask) : -1;
}

}  // namespace

mode_t NewFileMode() {
  // Reading the umask by setting it changes it for the whole process for a moment:
  // a file another thread creates then comes out with mode 0666. Only where the
  // kernel does not report it is it read that way.
  int mask = ReportedUmask();
  if (mask < 0) {
    const mode_t old = ::umask(0);
    ::umask(old);
    mask = static_cast<int>(old);
  }
  return 0666 & ~static_cast<mode_t>(mask);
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
