#include "model/safe_rewrite.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

#include "platform/vb_error.h"
#include "platform/vb_value.h"
#include "platform/work_file.h"

namespace lumetra {

namespace fs = std::filesystem;

namespace {

constexpr size_t kBlockSize = 1u << 20;
constexpr size_t kSmallFileSize = 64u << 10;
constexpr std::string_view kWorkPrefix = "TempFile.";
constexpr std::string_view kWorkSuffix = ".$$$";
constexpr int kUniqueLength = 6;

VBError CreateError(int err, const fs::path& dir) {
  std::error_code ec;
  if (err == ENOENT && !dir.empty() && !fs::is_directory(dir, ec))
    return VBError(vberr::kPathNotFound);
  return VBErrorFromErrno(err);
}


fs::path RealDirectory(const fs::path& dir) {
  char buffer[PATH_MAX];
  if (::realpath(dir.empty() ? "." : dir.c_str(), buffer) != nullptr) return fs::path(buffer);
  return dir.empty() ? fs::path(".") : dir;
}

}  // namespace

// --- locks ---------------------------------------------------------------------------

DirectoryLocks::~DirectoryLocks() { Release(); }

DirectoryLocks::DirectoryLocks(DirectoryLocks&& other) noexcept
    : fds_(std::move(other.fds_)), held_(std::move(other.held_)) {
  other.fds_.clear();
  other.held_.clear();
}

DirectoryLocks& DirectoryLocks::operator=(DirectoryLocks&& other) noexcept {
  if (this != &other) {
    Release();
    fds_ = std::move(other.fds_);
    held_ = std::move(other.held_);
    other.fds_.clear();
    other.held_.clear();
  }
  return *this;
}

void DirectoryLocks::Release() {
  for (int fd : fds_) ::close(fd);  // closing the descriptor ends its lock
  fds_.clear();
  held_.clear();
}

bool DirectoryLocks::TryLock(const std::vector<fs::path>& directories) {
  // A project's sources mostly share a directory: each spelling is resolved once.
  std::vector<fs::path> given = directories;
  std::sort(given.begin(), given.end());
  given.erase(std::unique(given.begin(), given.end()), given.end());
  std::vector<fs::path> real;
  real.reserve(given.size());
  for (const fs::path& dir : given) real.push_back(RealDirectory(dir));
  std::sort(real.begin(), real.end());
  real.erase(std::unique(real.begin(), real.end()), real.end());
  const size_t before = fds_.size();
  for (const fs::path& dir : real) {
    if (std::find(held_.begin(), held_.end(), dir) != held_.end()) continue;
    // The lock is on the directory itself: no lock file to leave behind, and the
    // descriptor is never inherited by the programs we start.
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) continue;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      const int err = errno;
      ::close(fd);
      if (err == EWOULDBLOCK || err == EINTR) {
        while (fds_.size() > before) {
          ::close(fds_.back());
          fds_.pop_back();
          held_.pop_back();
        }
        return false;
      }
      continue;  // no locks on this file system
    }
    fds_.push_back(fd);
    held_.push_back(dir);
  }
  return true;
}

// --- work files ----------------------------------------------------------------------

bool IsWorkFileName(std::string_view name) {
  if (EqualsNoCase(name, "TempFile.$$$")) return true;
  if (name.size() != kWorkPrefix.size() + kUniqueLength + kWorkSuffix.size()) return false;
  if (!EqualsNoCase(name.substr(0, kWorkPrefix.size()), kWorkPrefix)) return false;
  if (name.substr(name.size() - kWorkSuffix.size()) != kWorkSuffix) return false;
  const std::string_view unique = name.substr(kWorkPrefix.size(), kUniqueLength);
  return std::all_of(unique.begin(), unique.end(),
                     [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

int RemoveLeftoverWorkFiles(const fs::path& dir) {
  DIR* listing = ::opendir(dir.empty() ? "." : dir.c_str());
  if (listing == nullptr) return 0;
  std::vector<std::string> leftovers;
  while (const dirent* entry = ::readdir(listing)) {
    if (IsWorkFileName(entry->d_name)) leftovers.emplace_back(entry->d_name);
  }
  ::closedir(listing);
  int removed = 0;
  for (const std::string& name : leftovers) {
    struct stat st;
    const fs::path file = dir / name;
    // Only plain files (a directory or link under such a name is the user's) that
    // no running writer holds (a report or an export in this
    // directory, which takes no operation lock).
    if (::lstat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) && !WorkFileInUse(file) &&
        ::unlink(file.c_str()) == 0)
      ++removed;
  }
  return removed;
}

fs::path RealTarget(const fs::path& file) {
  struct stat st;
  if (::lstat(file.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return file;
  char buffer[PATH_MAX];
  if (::realpath(file.c_str(), buffer) != nullptr) return fs::path(buffer);
  // A link to nothing yet: the file is created where it points.
  std::error_code ec;
  const fs::path to = fs::read_symlink(file, ec);
  if (ec) return file;
  return to.is_absolute() ? to : file.parent_path() / to;
}

// --- the rewriter ----------------------------------------------------------------------

SafeRewriter::SafeRewriter(const fs::path& target, std::string_view style)
    : target_(RealTarget(target)), style_(style) {
  struct stat st;
  if (::stat(target_.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) throw VBError(vberr::kPathFileAccessError);
    exists_ = true;
    mode_ = st.st_mode & 07777;
    uid_ = st.st_uid;
    gid_ = st.st_gid;
    links_ = st.st_nlink;
  }
  const fs::path dir = target_.parent_path();
  std::string name = (dir / (std::string(kWorkPrefix) + std::string(kUniqueLength, 'X') +
                             std::string(kWorkSuffix)))
                         .string();
  // Created exclusively under a name of its own (never through a link planted under
  // it), so two writers in one directory never share a work file.
  fd_ = ::mkostemps(name.data(), static_cast<int>(kWorkSuffix.size()), O_CLOEXEC);
  if (fd_ < 0) throw CreateError(errno, dir);
  MarkWorkFileInUse(fd_);
  work_ = name;
  out_.reserve(kSmallFileSize);
}

SafeRewriter::~SafeRewriter() {
  if (fd_ >= 0) ::close(fd_);
  if (!committed_ && !work_.empty()) ::unlink(work_.c_str());
}

void SafeRewriter::Flush() {
  if (fd_ >= 0 && writeError_ == 0 && !out_.empty())
    writeError_ = WriteFully(fd_, out_.data(), out_.size());
  out_.clear();
}

void SafeRewriter::Write(std::string_view line, std::string_view eol) {
  out_.append(line);
  for (char c : eol) out_.push_back(c);
  if (out_.size() >= kBlockSize) Flush();
}

void SafeRewriter::WriteLine(std::string_view line) { Write(line, style_); }

void SafeRewriter::KeepModeAndTime(mode_t mode, const struct timespec& modified) {
  keptMode_ = mode & 07777;
  keepModeAndTime_ = true;
  modified_ = modified;
}

void SafeRewriter::Commit() {
  if (committed_ || fd_ < 0) throw VBError(vberr::kPathFileAccessError);
  Flush();
  if (writeError_ != 0) throw VBErrorFromErrno(writeError_);

  if (links_ > 1) {
    // Renaming would cut the other links off: the complete new text is copied into
    // the file itself, which keeps its inode, owner and permissions.
    const off_t size = ::lseek(fd_, 0, SEEK_END);
    int target = ::open(target_.c_str(), O_WRONLY | O_CLOEXEC);
    if (target < 0) throw VBErrorFromErrno(errno);
    std::string block(kBlockSize, '\0');
    off_t at = 0;
    int err = 0;
    while (err == 0 && at < size) {
      ssize_t n = ::pread(fd_, block.data(), block.size(), at);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        err = n < 0 ? errno : EIO;
        break;
      }
      err = WriteFully(target, block.data(), static_cast<size_t>(n));
      at += n;
    }
    if (err == 0 && ::ftruncate(target, size) != 0) err = errno;
    if (err == 0 && keepModeAndTime_) {
      struct timespec times[2] = {{0, UTIME_OMIT}, modified_};
      ::futimens(target, times);
    }
    if (::close(target) != 0 && err == 0) err = errno;
    if (err != 0) throw VBErrorFromErrno(err);
    committed_ = true;
    ::close(fd_);
    fd_ = -1;
    ::unlink(work_.c_str());
    return;
  }

  // The owner first: changing it may clear the set-id bits the mode then restores.
  // A user who may not give the file away keeps it as his own.
  if (exists_ && (uid_ != ::geteuid() || gid_ != ::getegid())) (void)::fchown(fd_, uid_, gid_);
  ::fchmod(fd_, keepModeAndTime_ ? keptMode_ : exists_ ? mode_ : NewFileMode());
  if (keepModeAndTime_) {
    struct timespec times[2] = {{0, UTIME_NOW}, modified_};
    ::futimens(fd_, times);
  }
  // No fsync: rewriting a project touches a thousand files, and a flush per file
  // made that many times slower than copying them. The rename replaces the target
  // in one step, so a killed program leaves the old file or the new one; on a
  // system crash the journalling file systems write the data of a file renamed
  // over another before the rename itself.
  int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) throw VBErrorFromErrno(errno);
  if (std::rename(work_.c_str(), target_.c_str()) != 0) throw VBErrorFromErrno(errno);
  committed_ = true;
}

void SafeWriteFile(const fs::path& file, std::string_view bytes) {
  SafeRewriter writer(file);
  writer.Write(bytes, {});
  writer.Commit();
}

void SafeCopyFile(const fs::path& from, const fs::path& to) {
  int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) throw VBErrorFromErrno(errno);
  struct stat st;
  if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(in);
    throw VBError(vberr::kPathFileAccessError);
  }
  try {
    SafeRewriter writer(to);
    std::string block(kBlockSize, '\0');
    for (;;) {
      ssize_t n = ::read(in, block.data(), block.size());
      if (n < 0) {
        if (errno == EINTR) continue;
        throw VBErrorFromErrno(errno);
      }
      if (n == 0) break;
      writer.Write(std::string_view(block.data(), static_cast<size_t>(n)), {});
    }
    writer.KeepModeAndTime(st.st_mode, st.st_mtim);
    writer.Commit();
  } catch (...) {
    ::close(in);
    throw;
  }
  ::close(in);
}

}  // namespace lumetra
