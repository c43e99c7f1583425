#include "duplicates/file_move.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/vb_error.h"

namespace fs = std::filesystem;

namespace lumetra {

namespace {

VBError ErrorFor(int err, const fs::path& file) {
  VBError base = err == EEXIST ? VBError(vberr::kFileAlreadyExists) : VBErrorFromErrno(err);
  return VBError(base.Number(), std::string(base.what()) + ": " + file.string());
}

// Closes a descriptor when it goes out of scope.
struct Fd {
  int fd = -1;
  explicit Fd(int f) : fd(f) {}
  ~Fd() {
    if (fd >= 0) close(fd);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
};

// rename() that fails with EEXIST instead of replacing an existing target.
int RenameNoReplace(const fs::path& from, const fs::path& to) {
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return -1;
  // A file system without the flag: a hard link refuses an existing name too.
  if (link(from.c_str(), to.c_str()) == 0) {
    unlink(from.c_str());
    return 0;
  }
  if (errno != EPERM && errno != EOPNOTSUPP) return -1;
  // Neither (FAT, some network file systems): the best left is to look first.
  struct stat st;
  if (lstat(to.c_str(), &st) == 0) {
    errno = EEXIST;
    return -1;
  }
  return rename(from.c_str(), to.c_str());
}

bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

ssize_t ReadFull(int fd, char* data, size_t size) {
  size_t got = 0;
  while (got < size) {
    const ssize_t n = read(fd, data + got, size - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  return static_cast<ssize_t>(got);
}

// The copy's bytes read back from its own file, against the source's.
bool SameContent(const fs::path& a, const fs::path& b) {
  Fd fa(open(a.c_str(), O_RDONLY | O_CLOEXEC));
  Fd fb(open(b.c_str(), O_RDONLY | O_CLOEXEC));
  if (fa.fd < 0 || fb.fd < 0) return false;
  posix_fadvise(fb.fd, 0, 0, POSIX_FADV_DONTNEED);  // read the copy from the disk
  std::vector<char> ba(1 << 16), bb(1 << 16);
  for (;;) {
    const ssize_t na = ReadFull(fa.fd, ba.data(), ba.size());
    const ssize_t nb = ReadFull(fb.fd, bb.data(), bb.size());
    if (na < 0 || nb < 0 || na != nb) return false;
    if (na == 0) return true;
    if (std::memcmp(ba.data(), bb.data(), static_cast<size_t>(na)) != 0) return false;
  }
}

fs::path TemporaryNameBeside(const fs::path& target) {
  static std::mt19937_64 random{std::random_device{}()};
  char suffix[24];
  std::snprintf(suffix, sizeof suffix, ".%012llx.tmp",
                static_cast<unsigned long long>(random() & 0xffffffffffffULL));
  return target.parent_path() / ("." + target.filename().string() + suffix);
}

// Copies from into a new temporary file beside to, with the source's permissions
// and times, flushed to the disk. Returns the temporary file.
fs::path CopyBeside(const fs::path& from, const fs::path& to) {
  Fd in(open(from.c_str(), O_RDONLY | O_CLOEXEC));
  if (in.fd < 0) throw ErrorFor(errno, from);
  struct stat st;
  if (fstat(in.fd, &st) != 0) throw ErrorFor(errno, from);
  fs::path temp;
  int outFd = -1;
  for (int attempt = 0; attempt < 100 && outFd < 0; ++attempt) {
    temp = TemporaryNameBeside(to);
    outFd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, st.st_mode & 07777);
    if (outFd < 0 && errno != EEXIST) throw ErrorFor(errno, to);
  }
  if (outFd < 0) throw ErrorFor(EEXIST, to);
  Fd out(outFd);
  auto fail = [&](int err, const fs::path& file) {
    unlink(temp.c_str());
    return ErrorFor(err, file);
  };
  std::vector<char> buffer(1 << 16);
  for (;;) {
    const ssize_t n = ReadFull(in.fd, buffer.data(), buffer.size());
    if (n < 0) throw fail(errno, from);
    if (n == 0) break;
    if (!WriteAll(out.fd, buffer.data(), static_cast<size_t>(n))) throw fail(errno, to);
  }
  fchmod(out.fd, st.st_mode & 07777);
  const struct timespec times[2] = {st.st_atim, st.st_mtim};
  futimens(out.fd, times);
  if (fsync(out.fd) != 0) throw fail(errno, to);
  const int closed = close(out.fd);
  out.fd = -1;
  if (closed != 0) throw fail(errno, to);
  return temp;
}

void CopyVerifyDelete(const fs::path& from, const fs::path& to, bool replace) {
  const fs::path temp = CopyBeside(from, to);
  if (!SameContent(from, temp)) {
    unlink(temp.c_str());
    throw VBError(vberr::kPathFileAccessError,
                  "The copy of " + from.string() + " did not read back the same");
  }
  const int placed = replace ? rename(temp.c_str(), to.c_str()) : RenameNoReplace(temp, to);
  if (placed != 0) {
    const int err = errno;
    unlink(temp.c_str());
    throw ErrorFor(err, to);
  }
  // The copy is complete and in place: only now may the source go. If it cannot,
  // both stay and the failure is reported.
  if (unlink(from.c_str()) != 0) throw ErrorFor(errno, from);
}

}  // namespace

void MoveFileSafely(const fs::path& from, const fs::path& to, bool replace, MoveMethod method) {
  struct stat st;
  if (lstat(from.c_str(), &st) != 0) throw ErrorFor(errno, from);
  if (method == MoveMethod::Automatic) {
    const int moved = replace ? rename(from.c_str(), to.c_str()) : RenameNoReplace(from, to);
    if (moved == 0) return;
    if (errno != EXDEV) throw ErrorFor(errno, errno == EEXIST ? to : from);
  }
  if (!replace) {
    struct stat target;
    if (lstat(to.c_str(), &target) == 0) throw ErrorFor(EEXIST, to);
  }
  CopyVerifyDelete(from, to, replace);
}

void RenameFileSafely(const fs::path& from, const fs::path& to, bool replace) {
  const int renamed = replace ? rename(from.c_str(), to.c_str()) : RenameNoReplace(from, to);
  if (renamed != 0) throw ErrorFor(errno, errno == EEXIST ? to : from);
}

bool SameDirectory(const fs::path& a, const fs::path& b) {
  std::error_code ec;
  const bool same = fs::equivalent(a, b, ec);
  return !ec && same;
}

}  // namespace lumetra
