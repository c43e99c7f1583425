#include "duplicates/file_move.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/safe_rewrite.h"
#include "platform/vb_error.h"

namespace fs = std::filesystem;

namespace lumetra {

namespace {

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

// Copies from into the work file of a rewrite of to, with the source's
// permissions and times, reads the copy back from the disk and compares it with
// the source, and only then puts it in place (without replacing an existing
// target unless replace); then the source goes.
void CopyVerifyDelete(const fs::path& from, const fs::path& to, bool replace) {
  Fd in(open(from.c_str(), O_RDONLY | O_CLOEXEC));
  if (in.fd < 0) throw VBErrorFromErrnoOn(errno, from.string());
  struct stat st;
  if (fstat(in.fd, &st) != 0) throw VBErrorFromErrnoOn(errno, from.string());
  try {
    SafeRewriter copy(to);
    std::vector<char> buffer(1 << 16);
    for (;;) {
      const ssize_t n = ReadFull(in.fd, buffer.data(), buffer.size());
      if (n < 0) throw VBErrorFromErrnoOn(errno, from.string());
      if (n == 0) break;
      copy.Write(std::string_view(buffer.data(), static_cast<size_t>(n)), {});
    }
    copy.KeepModeAndTime(st.st_mode, st.st_mtim);
    copy.Sync();
    if (!copy.WritesStraight() && !SameContent(from, copy.WorkFile()))
      throw VBError(vberr::kPathFileAccessError,
                    "The copy of " + from.string() + " did not read back the same");
    if (replace)
      copy.Commit();
    else
      copy.CommitAsNewFile();
  } catch (const VBError& e) {
    if (e.Number() == vberr::kFileAlreadyExists) throw VBErrorFromErrnoOn(EEXIST, to.string());
    throw;
  }
  // The copy is complete and in place: only now may the source go. If it cannot,
  // both stay and the failure is reported.
  if (unlink(from.c_str()) != 0) throw VBErrorFromErrnoOn(errno, from.string());
}

}  // namespace

void MoveFileSafely(const fs::path& from, const fs::path& to, bool replace, MoveMethod method) {
  struct stat st;
  if (lstat(from.c_str(), &st) != 0) throw VBErrorFromErrnoOn(errno, from.string());
  if (method == MoveMethod::Automatic) {
    const int moved = replace ? rename(from.c_str(), to.c_str()) : RenameWithoutReplacing(from, to);
    if (moved == 0) return;
    if (errno != EXDEV) throw RenameError(errno, from, to);
  }
  if (!replace) {
    struct stat target;
    if (lstat(to.c_str(), &target) == 0) throw VBErrorFromErrnoOn(EEXIST, to.string());
  }
  CopyVerifyDelete(from, to, replace);
}

void RenameFileSafely(const fs::path& from, const fs::path& to, bool replace) {
  const int renamed = replace ? rename(from.c_str(), to.c_str()) : RenameWithoutReplacing(from, to);
  if (renamed != 0) throw RenameError(errno, from, to);
}

bool SameDirectory(const fs::path& a, const fs::path& b) {
  std::error_code ec;
  const bool same = fs::equivalent(a, b, ec);
  return !ec && same;
}

}  // namespace lumetra
