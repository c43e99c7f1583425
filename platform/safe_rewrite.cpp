#include "platform/safe_rewrite.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>

#include "platform/interrupt.h"
#include "platform/parallel.h"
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
constexpr char kInPlaceMark = '#';
// Descriptors a batch leaves free for everything else the process opens, and those
// it holds for each pending file (its work file, the file it replaces).
constexpr rlim_t kSpareDescriptors = 128;
constexpr rlim_t kDescriptorsPerFile = 2;
// Fewer replaced files than this are let go of on the calling thread.
constexpr size_t kFilesLetGoTogether = 16;

// The work file could not be made in dir: the error names the file it was for.
VBError CreateError(int err, const fs::path& dir, const std::string& file) {
  std::error_code ec;
  if (err == ENOENT && !dir.empty() && !fs::is_directory(dir, ec))
    return VBErrorOn(vberr::kPathNotFound, file);
  return VBErrorFromErrnoOn(err, file);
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

bool DirectoryLocks::TryLock(const std::vector<fs::path>& directories, LockMode mode) {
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
    if (::flock(fd, (mode == LockMode::Shared ? LOCK_SH : LOCK_EX) | LOCK_NB) != 0) {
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

namespace {

bool IsDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The inode named by "TempFile.#INODE.$$$", or 0.
ino_t InPlaceInode(std::string_view name) {
  if (name.size() <= kWorkPrefix.size() + 1 + kWorkSuffix.size()) return 0;
  if (!EqualsNoCase(name.substr(0, kWorkPrefix.size()), kWorkPrefix)) return 0;
  if (name.substr(name.size() - kWorkSuffix.size()) != kWorkSuffix) return 0;
  if (name[kWorkPrefix.size()] != kInPlaceMark) return 0;
  const std::string_view digits = name.substr(
      kWorkPrefix.size() + 1, name.size() - kWorkPrefix.size() - 1 - kWorkSuffix.size());
  if (!IsDigits(digits) || digits.size() > 20) return 0;
  return static_cast<ino_t>(std::stoull(std::string(digits)));
}

// After a rename the directory entry itself must reach the disk too.
void SyncDirectory(const fs::path& dir) {
  const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// The extended attributes of file (user.*, and the ACLs kept in system.*) given to
// the open work file; those we may not set are passed over.
void CopyAttributes(const fs::path& file, int to) {
  ssize_t size = ::llistxattr(file.c_str(), nullptr, 0);
  if (size <= 0) return;
  std::string names(static_cast<size_t>(size), '\0');
  size = ::llistxattr(file.c_str(), names.data(), names.size());
  if (size <= 0) return;
  names.resize(static_cast<size_t>(size));
  std::string value;
  for (size_t at = 0; at < names.size();) {
    const char* name = names.c_str() + at;
    at += std::strlen(name) + 1;
    const ssize_t length = ::lgetxattr(file.c_str(), name, nullptr, 0);
    if (length < 0) continue;
    value.resize(static_cast<size_t>(length));
    if (::lgetxattr(file.c_str(), name, value.data(), value.size()) != length) continue;
    (void)::fsetxattr(to, name, value.data(), value.size(), 0);
  }
}

// Copies the complete text of the open file from into target (a file of several
// hard links, which keeps its inode, owner and permissions) and flushes it.
int CopyInto(int from, const fs::path& target, const struct timespec* modified) {
  const off_t size = ::lseek(from, 0, SEEK_END);
  if (size < 0) return errno;
  const int to = ::open(target.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
  if (to < 0) return errno;
  std::string block(kBlockSize, '\0');
  off_t at = 0;
  int err = 0;
  while (err == 0 && at < size) {
    const ssize_t n = ::pread(from, block.data(), block.size(), at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      err = n < 0 ? errno : EIO;
      break;
    }
    err = WriteFully(to, block.data(), static_cast<size_t>(n));
    at += n;
  }
  if (err == 0 && ::ftruncate(to, size) != 0) err = errno;
  if (err == 0 && modified != nullptr) {
    struct timespec times[2] = {{0, UTIME_OMIT}, *modified};
    ::futimens(to, times);
  }
  if (err == 0 && ::fsync(to) != 0) err = errno;
  if (::close(to) != 0 && err == 0) err = errno;
  return err;
}

// The in-place copy of a hard-linked file: the complete work file is first made
// durable under a name that says whose text it is, so that a kill during the copy
// leaves what finishes it; then the copy is made and the work file goes.
int ReplaceInPlace(int fd, fs::path& work, const fs::path& target, ino_t inode,
                   const struct timespec* modified) {
  if (::fsync(fd) != 0) return errno;
  const fs::path dir = work.parent_path();
  const fs::path marked = dir / (std::string(kWorkPrefix) + kInPlaceMark + std::to_string(inode) +
                                 std::string(kWorkSuffix));
  if (std::rename(work.c_str(), marked.c_str()) != 0) return errno;
  work = marked;
  SyncDirectory(dir);
  const int err = CopyInto(fd, target, modified);
  if (err != 0) return err;  // the marked work file stays: the next run finishes the copy
  ::unlink(work.c_str());
  return 0;
}

// A regular file under a work file's name that no running writer holds, opened and
// locked (so no one else takes it meanwhile), or -1.
int TakeLeftover(const fs::path& file, int flags) {
  const int fd = ::open(file.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st, now;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || ::flock(fd, LOCK_EX | LOCK_NB) != 0 ||
      ::lstat(file.c_str(), &now) != 0 || now.st_ino != st.st_ino) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Finishes the in-place copy a marked work file was made for, when its file is
// still in dir; the work file then goes. Otherwise it stays: it may be the only
// complete text of that file.
void FinishInPlaceCopy(const fs::path& dir, const std::string& name, ino_t inode) {
  const fs::path work = dir / name;
  const int fd = TakeLeftover(work, O_RDONLY);
  if (fd < 0) return;
  fs::path target;
  if (DIR* listing = ::opendir(dir.empty() ? "." : dir.c_str())) {
    while (const dirent* entry = ::readdir(listing)) {
      if (entry->d_ino != inode || IsWorkFileName(entry->d_name)) continue;
      struct stat st;
      const fs::path candidate = dir / entry->d_name;
      if (::lstat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_ino == inode) {
        target = candidate;
        break;
      }
    }
    ::closedir(listing);
  }
  if (!target.empty() && CopyInto(fd, target, nullptr) == 0) ::unlink(work.c_str());
  ::close(fd);
}

// Each directory is cleared once per run, by the first writer in it.
void ClearDirectoryOnce(const fs::path& dir) {
  static std::mutex mutex;
  static std::set<fs::path> cleared;
  {
    std::lock_guard<std::mutex> lock(mutex);
    if (!cleared.insert(dir).second) return;
  }
  RemoveLeftoverWorkFiles(dir);
}

// A symlink another user made in a directory others may write is not followed:
// it would make us write wherever that user likes.
void RefusePlantedLink(const fs::path& link, const struct stat& st) {
  if (st.st_uid == ::geteuid()) return;
  struct stat dir;
  const fs::path parent = link.parent_path();
  if (::stat(parent.empty() ? "." : parent.c_str(), &dir) != 0) return;
  if ((dir.st_mode & (S_IWGRP | S_IWOTH)) == 0 || st.st_uid == dir.st_uid) return;
  throw VBError(vberr::kPermissionDenied, VBErrorText(vberr::kPermissionDenied) + ": " +
                                              link.string() + " Is A Link Another User Made");
}

thread_local DurableBatch* currentBatch = nullptr;

}  // namespace

bool IsWorkFileName(std::string_view name) {
  if (EqualsNoCase(name, "TempFile.$$$")) return true;
  if (InPlaceInode(name) != 0) return true;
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
    if (const ino_t inode = InPlaceInode(name)) {
      FinishInPlaceCopy(dir, name, inode);
      continue;
    }
    // Only plain files (a directory or link under such a name is the user's) that
    // no running writer holds; the lock is kept until the file is gone.
    const fs::path file = dir / name;
    const int fd = TakeLeftover(file, O_RDONLY);
    if (fd < 0) continue;
    if (::unlink(file.c_str()) == 0) ++removed;
    ::close(fd);
  }
  return removed;
}

int RenameWithoutReplacing(const fs::path& from, const fs::path& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return -1;
  // A file system without the flag: a hard link refuses an existing name too.
  if (::link(from.c_str(), to.c_str()) == 0) {
    ::unlink(from.c_str());
    return 0;
  }
  if (errno != EPERM && errno != EOPNOTSUPP) return -1;
  // Neither (FAT, some network file systems): the best left is to look first.
  struct stat st;
  if (::lstat(to.c_str(), &st) == 0) {
    errno = EEXIST;
    return -1;
  }
  return std::rename(from.c_str(), to.c_str());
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

SafeRewriter::SafeRewriter(const fs::path& target, std::string_view style, WorkFileMade made)
    : given_(target), style_(style) {
  out_.reserve(kSmallFileSize);
  if (IsStandardOutputName(target)) {
    straight_ = true;
    fd_ = STDOUT_FILENO;
    target_ = target;
    return;
  }
  struct stat st;
  const bool found = ::lstat(target.c_str(), &st) == 0;
  const bool link = found && S_ISLNK(st.st_mode);
  if (link) RefusePlantedLink(target, st);
  // Only a link needs resolving and a second look; a plain file's status is known.
  target_ = link ? RealTarget(target) : target;
  if (link ? ::stat(target_.c_str(), &st) == 0 : found) {
    if (S_ISDIR(st.st_mode))
      throw VBError(vberr::kPathFileAccessError, VBErrorText(vberr::kPathFileAccessError) + ": " +
                                                     given_.string() + " Is A Directory");
    if (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode)) {
      // Never renamed over: what reads the FIFO or stands behind the device gets
      // the text, as with a shell's ">".
      fd_ = ::open(target_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
      if (fd_ < 0) throw VBErrorFromErrnoOn(errno, given_.string());
      straight_ = true;
      return;
    }
    if (!S_ISREG(st.st_mode))
      throw VBError(vberr::kPathFileAccessError, VBErrorText(vberr::kPathFileAccessError) + ": " +
                                                     given_.string() + " Is Not A Regular File");
    exists_ = true;
    mode_ = st.st_mode & 07777;
    uid_ = st.st_uid;
    gid_ = st.st_gid;
    links_ = st.st_nlink;
    inode_ = st.st_ino;
  }
  interruptible_.emplace();
  if (made == WorkFileMade::AtOnce) MakeWorkFile();
}

void SafeRewriter::MakeWorkFile() {
  const fs::path dir = target_.parent_path();
  ClearDirectoryOnce(dir.empty() ? fs::path(".") : dir);
  const std::string pattern = (dir / (std::string(kWorkPrefix) + std::string(kUniqueLength, 'X') +
                                      std::string(kWorkSuffix)))
                                  .string();
  for (int attempt = 0; fd_ < 0; ++attempt) {
    // Created exclusively under a name of its own (never through a link planted
    // under it), so two writers in one directory never share a work file.
    std::string name = pattern;
    const int fd = ::mkostemps(name.data(), static_cast<int>(kWorkSuffix.size()), O_CLOEXEC);
    if (fd < 0) throw CreateError(errno, dir, Named());
    MarkWorkFileInUse(fd);
    // A clean-up that took the new file for a leftover before it was locked has
    // removed it: then another is made.
    struct stat mine, named;
    if (attempt < 8 && (::fstat(fd, &mine) != 0 || ::lstat(name.c_str(), &named) != 0 ||
                        mine.st_ino != named.st_ino)) {
      ::close(fd);
      continue;
    }
    fd_ = fd;
    work_ = name;
  }
}

void SafeRewriter::EnsureWorkFile() {
  if (fd_ < 0 && !straight_ && !committed_ && work_.empty()) MakeWorkFile();
}

SafeRewriter::~SafeRewriter() {
  if (fd_ >= 0 && fd_ != STDOUT_FILENO) ::close(fd_);
  if (!committed_ && !work_.empty()) ::unlink(work_.c_str());
}

std::string SafeRewriter::Named() const {
  // Through a link the work file is made beside the file it points to: both count.
  if (straight_ || target_.empty() || target_ == given_) return given_.string();
  return given_.string() + " -> " + target_.string();
}

VBError SafeRewriter::FileError(int err) const { return VBErrorFromErrnoOn(err, Named()); }

void SafeRewriter::Flush() {
  if (writeError_ == 0 && !out_.empty()) EnsureWorkFile();
  if (fd_ >= 0 && writeError_ == 0 && !out_.empty())
    writeError_ = WriteFully(fd_, out_.data(), out_.size());
  out_.clear();
}

void SafeRewriter::Write(std::string_view line, std::string_view eol) {
  out_.append(line);
  out_.append(eol);
  if (out_.size() >= kBlockSize) {
    // Ctrl-C or SIGTERM: nothing more goes to the work file, and Commit says why.
    // Not thrown here: a writer may call this on a thread of its own.
    if (!straight_ && writeError_ == 0 && InterruptRequested()) writeError_ = EINTR;
    Flush();
  }
}

void SafeRewriter::WriteLine(std::string_view line) { Write(line, style_); }

int SafeRewriter::WriteTo(const char* data, size_t size) {
  EnsureWorkFile();
  if (fd_ < 0) return EBADF;
  return WriteFully(fd_, data, size);
}

void SafeRewriter::KeepModeAndTime(mode_t mode, const struct timespec& modified) {
  keptMode_ = mode & 07777;
  keepModeAndTime_ = true;
  modified_ = modified;
}

void SafeRewriter::SetIdentity() {
  if (links_ > 1) return;  // the file itself is written: it keeps what it has
  // The owner first: changing it may clear the set-id bits the mode then restores.
  // A user who may not give the file away keeps it as his own.
  static const uid_t euid = ::geteuid();
  static const gid_t egid = ::getegid();
  if (exists_ && (uid_ != euid || gid_ != egid)) (void)::fchown(fd_, uid_, gid_);
  if (exists_) CopyAttributes(target_, fd_);
  ::fchmod(fd_, keepModeAndTime_ ? keptMode_ : exists_ ? mode_ : NewFileMode());
  if (keepModeAndTime_) {
    struct timespec times[2] = {{0, UTIME_NOW}, modified_};
    ::futimens(fd_, times);
  }
}

void SafeRewriter::PutInPlace() {
  if (links_ > 1) {
    // Renaming would cut the other links off: the complete new text is copied into
    // the file itself.
    const int err =
        ReplaceInPlace(fd_, work_, target_, inode_, keepModeAndTime_ ? &modified_ : nullptr);
    ::close(fd_);
    fd_ = -1;
    if (err != 0) {
      committed_ = true;  // a marked work file is no longer ours to remove
      throw FileError(err);
    }
    committed_ = true;
    return;
  }
  const int fd = fd_;
  fd_ = -1;
  if (::fsync(fd) != 0) {
    const int err = errno;
    ::close(fd);
    throw FileError(err);
  }
  if (::close(fd) != 0) throw FileError(errno);
  const int placed = noReplace_ ? RenameWithoutReplacing(work_, target_)
                                : std::rename(work_.c_str(), target_.c_str());
  if (placed != 0) {
    const int err = errno;
    if (err == EEXIST) throw VBErrorOn(vberr::kFileAlreadyExists, given_.string());
    throw FileError(err);
  }
  committed_ = true;
  SyncDirectory(target_.parent_path());
}

void SafeRewriter::CommitAsNewFile() {
  noReplace_ = true;
  if (DurableBatch::Current() == nullptr && !straight_) {
    EnsureWorkFile();
    if (committed_ || fd_ < 0) throw VBErrorOn(vberr::kPathFileAccessError, Named());
    Flush();
    ThrowIfInterrupted(0, 1);
    if (writeError_ != 0) throw FileError(writeError_);
    links_ = 1;  // a new file: nothing to copy into
    SetIdentity();
    PutInPlace();
    return;
  }
  Commit();
}

void SafeRewriter::Sync() {
  EnsureWorkFile();
  Flush();
  if (writeError_ != 0) throw FileError(writeError_);
  if (!straight_ && ::fsync(fd_) != 0) throw FileError(errno);
}

void SafeRewriter::Commit() {
  EnsureWorkFile();
  if (committed_ || fd_ < 0) throw VBErrorOn(vberr::kPathFileAccessError, Named());
  Flush();
  if (straight_) {
    committed_ = true;
    const int fd = fd_;
    fd_ = -1;
    if (writeError_ != 0) {
      if (fd != STDOUT_FILENO) ::close(fd);
      throw FileError(writeError_);
    }
    if (fd != STDOUT_FILENO && ::close(fd) != 0) throw FileError(errno);
    return;
  }
  ThrowIfInterrupted(0, 1);
  if (writeError_ != 0) throw FileError(writeError_);
  SetIdentity();
  if (DurableBatch* batch = DurableBatch::Current()) {
    // The file it replaces stays open until the batch is done with it (O_PATH: no
    // access to its text, a reference alone).
    const int replaced =
        exists_ && links_ == 1 ? ::open(target_.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC) : -1;
    batch->Add({fd_, work_, target_, links_, inode_, keepModeAndTime_, modified_, replaced});
    fd_ = -1;
    committed_ = true;
    return;
  }
  PutInPlace();
}

// --- the batch -------------------------------------------------------------------------

DurableBatch::DurableBatch() : outer_(currentBatch) { currentBatch = this; }

DurableBatch::~DurableBatch() {
  try {
    FinishPending();
  } catch (...) {
    // Reported by Finish when it is called; on the way out of an error the first
    // error is the one that counts.
  }
  currentBatch = outer_;
}

DurableBatch* DurableBatch::Current() { return currentBatch; }

void DurableBatch::Finish() { FinishPending(); }

// Each pending work file stays open (and locked) until the flush. When the
// descriptors run short the soft limit is raised towards the hard one; only when
// that is at its end does the batch flush what it has early.
bool DurableBatch::RoomForMore() {
  if (pending_.size() < room_) return true;
  struct rlimit limit;
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return false;
  if (kDescriptorsPerFile * pending_.size() + kSpareDescriptors >= limit.rlim_cur &&
      limit.rlim_cur < limit.rlim_max) {
    const rlim_t wanted = limit.rlim_cur * 2;
    struct rlimit raised = limit;
    raised.rlim_cur = limit.rlim_max == RLIM_INFINITY ? wanted : std::min(wanted, limit.rlim_max);
    if (::setrlimit(RLIMIT_NOFILE, &raised) == 0) limit = raised;
  }
  room_ = limit.rlim_cur > kSpareDescriptors
              ? static_cast<size_t>((limit.rlim_cur - kSpareDescriptors) / kDescriptorsPerFile)
              : 0;
  return pending_.size() < room_;
}

void DurableBatch::Reserve(size_t files) {
  struct rlimit limit;
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return;
  const rlim_t wanted = kDescriptorsPerFile * (pending_.size() + files) + kSpareDescriptors;
  if (limit.rlim_cur < wanted && limit.rlim_cur < limit.rlim_max) {
    struct rlimit raised = limit;
    raised.rlim_cur = limit.rlim_max == RLIM_INFINITY ? wanted : std::min(wanted, limit.rlim_max);
    if (::setrlimit(RLIMIT_NOFILE, &raised) == 0) limit = raised;
  }
  room_ = 0;  // RoomForMore looks at the limit again
  // A descriptor at the top of the range grows the table; a number in use is left.
  const int top = static_cast<int>(std::min<rlim_t>(wanted, limit.rlim_cur) - 1);
  if (::fcntl(top, F_GETFD) != -1 || errno != EBADF) return;
  const int probe = ::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (probe < 0) return;
  if (probe < top && ::dup3(probe, top, O_CLOEXEC) == top) ::close(top);
  ::close(probe);
}

void DurableBatch::Add(Pending pending) {
  pending_.push_back(std::move(pending));
  if (!RoomForMore()) FinishPending();
}

void DurableBatch::FinishPending() {
  if (pending_.empty()) return;
  std::vector<Pending> files = std::move(pending_);
  pending_.clear();
  int error = 0;
  fs::path failed;
  // One flush of each file system the work files are on, before any is renamed.
  std::vector<dev_t> flushed;
  for (const Pending& p : files) {
    struct stat st;
    if (::fstat(p.fd, &st) != 0) continue;
    if (std::find(flushed.begin(), flushed.end(), st.st_dev) != flushed.end()) continue;
    flushed.push_back(st.st_dev);
    if (::syncfs(p.fd) != 0 && error == 0) {
      error = errno;
      failed = p.target;  // the file system of this file: nothing of it is put in place
    }
  }
  std::vector<fs::path> dirs;
  for (Pending& p : files) {
    int err = error;
    if (err == 0 && p.links > 1) {
      err = ReplaceInPlace(p.fd, p.work, p.target, p.inode, p.keepTime ? &p.modified : nullptr);
      ::close(p.fd);
      if (err != 0 && error == 0) {
        error = err;
        failed = p.target;
      }
      continue;
    }
    ::close(p.fd);
    if (err == 0 && std::rename(p.work.c_str(), p.target.c_str()) != 0) {
      err = errno;
      if (error == 0) {
        error = err;
        failed = p.target;
      }
    }
    if (err != 0) {
      ::unlink(p.work.c_str());  // the target keeps its old text
      continue;
    }
    const fs::path dir = p.target.parent_path();
    if (std::find(dirs.begin(), dirs.end(), dir) == dirs.end()) dirs.push_back(dir);
  }
  for (const fs::path& dir : dirs) SyncDirectory(dir);
  // A rename over a file leaves the freeing of the old one's blocks to whoever
  // lets go of it last: held until here, the files replaced are let go of on
  // several threads at once instead of one rename after another.
  std::vector<int> replaced;
  for (const Pending& p : files)
    if (p.replaced >= 0) replaced.push_back(p.replaced);
  if (replaced.size() < kFilesLetGoTogether) {
    for (const int fd : replaced) ::close(fd);
  } else {
    ParallelFor(replaced.size(), [&](size_t i) { ::close(replaced[i]); });
  }
  if (error != 0) throw VBErrorFromErrnoOn(error, failed.string());
}

void SafeWriteFile(const fs::path& file, std::string_view bytes) {
  SafeRewriter writer(file);
  writer.Write(bytes, {});
  writer.Commit();
}

std::unique_ptr<SafeRewriter> SafeCopyToCommit(const fs::path& from, const fs::path& to) {
  int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) throw VBErrorFromErrnoOn(errno, from.string());
  struct stat st;
  if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(in);
    throw VBErrorOn(vberr::kPathFileAccessError, from.string());
  }
  std::unique_ptr<SafeRewriter> writer;
  try {
    // Made on a worker thread, the work file waits for the thread that commits.
    writer = std::make_unique<SafeRewriter>(to, "\r\n", WorkFileMade::WhenWritten);
    std::string block(kBlockSize, '\0');
    for (;;) {
      ssize_t n = ::read(in, block.data(), block.size());
      if (n < 0) {
        if (errno == EINTR) continue;
        throw VBErrorFromErrnoOn(errno, from.string());
      }
      if (n == 0) break;
      writer->Write(std::string_view(block.data(), static_cast<size_t>(n)), {});
    }
    writer->KeepModeAndTime(st.st_mode, st.st_mtim);
  } catch (...) {
    ::close(in);
    throw;
  }
  ::close(in);
  return writer;
}

void SafeCopyFile(const fs::path& from, const fs::path& to) {
  SafeCopyToCommit(from, to)->Commit();
}

}  // namespace lumetra
