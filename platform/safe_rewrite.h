// The one way the program writes a file: project rewrites, module copies, INI files,
// reports, listings, PDFs, exports, lists, the screen file and the cross reference's
// work files all go through a SafeRewriter.
//
//   DirectoryLocks   an advisory lock (flock) on directories, held for a whole run:
//                    exclusive for an operation that changes a project, shared for
//                    one that only reads it whole; a conflicting lock is refused at
//                    once (kAnotherOperationRunning), never waited for.
//   SafeRewriter     what the target is decides how it is written:
//                    - a regular file (or none yet): the new text goes to a work
//                      file of its own, created exclusively in the real target's
//                      directory, and replaces the target in one step once complete
//                      and on the disk: a kill, a cancel or a full disk leaves the
//                      old text or the new one. The target keeps its identity:
//                      owner and group (when we may set them), permissions,
//                      extended attributes (and with them ACLs), a symlink stays a
//                      link (its target is rewritten), a file with several hard
//                      links keeps them (the complete work file is copied into it);
//                    - a FIFO, a character device, a terminal: written straight
//                      into, as a shell's ">" would; "-" is standard output;
//                    - a directory, a block device, a socket: refused, naming it;
//                    - a symlink another user owns in a directory others may write
//                      (planted there to make us write somewhere else): refused.
//   DurableBatch     the flush of many rewrites made once: while one is alive on a
//                    thread, its commits wait; Finish() flushes every file system
//                    the work files are on once, puts them in place and flushes the
//                    directories. A commit outside a batch flushes its own file.
//   Work files       "TempFile.XXXXXX.$$$" (and "TempFile.$$$" of earlier
//                    versions), locked while written. The first writer in a
//                    directory removes those a killed run left there (never one
//                    still locked); one renamed "TempFile.#INODE.$$$" holds the
//                    complete new text of a hard-linked file whose in-place copy was
//                    cut, and finishes that copy instead of going.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/interrupt.h"
#include "platform/vb_error.h"

namespace lumetra {

inline constexpr const char* kAnotherOperationRunning =
    "Another Lumetra Operation Is Running On This Project.";

enum class LockMode { Exclusive, Shared };

// Locks on directories, released when the object goes.
class DirectoryLocks {
 public:
  DirectoryLocks() = default;
  ~DirectoryLocks();
  DirectoryLocks(DirectoryLocks&& other) noexcept;
  DirectoryLocks& operator=(DirectoryLocks&& other) noexcept;
  DirectoryLocks(const DirectoryLocks&) = delete;
  DirectoryLocks& operator=(const DirectoryLocks&) = delete;

  // Locks every directory (duplicates and different spellings of one directory
  // count once), without waiting. False, holding none of them, when another
  // operation holds one in a conflicting mode (those locked by earlier calls stay
  // held). A directory that cannot be locked at all (a file system without locks,
  // a missing directory) is passed over.
  bool TryLock(const std::vector<std::filesystem::path>& directories,
               LockMode mode = LockMode::Exclusive);
  void Release();
  // The directories held, as their real paths.
  const std::vector<std::filesystem::path>& Held() const { return held_; }

 private:
  std::vector<int> fds_;
  std::vector<std::filesystem::path> held_;
};

// A work file name of ours, without regard to case: "TempFile.$$$",
// "TempFile." + six letters or digits + ".$$$", or "TempFile.#" + digits + ".$$$".
bool IsWorkFileName(std::string_view name);

// Clears dir of what killed runs left: work files no running writer holds are
// removed, a cut in-place copy is finished. Returns how many work files went.
int RemoveLeftoverWorkFiles(const std::filesystem::path& dir);

// Where a rewrite of file really writes: a symlink's final target, otherwise the
// file itself (also when it does not exist yet).
std::filesystem::path RealTarget(const std::filesystem::path& file);

// rename() that fails with EEXIST (errno) instead of replacing an existing target.
int RenameWithoutReplacing(const std::filesystem::path& from, const std::filesystem::path& to);

// The output name that means standard output.
inline bool IsStandardOutputName(const std::filesystem::path& file) { return file == "-"; }

// When a SafeRewriter makes its work file: at once, or when the first block goes
// out (at the latest at Commit or Sync). Files made on several threads in one
// directory wait for one another in the kernel; a text made on a worker thread is
// kept (up to a block) until the thread that commits it makes the file.
enum class WorkFileMade { AtOnce, WhenWritten };

// Writes the new text of one file; Commit() puts it in place. Destroyed without
// Commit() it removes its work file and leaves the target untouched.
class SafeRewriter {
 public:
  // style: the line end for new lines ("\r\n" or "\n"). Throws VBError (76 path not
  // found, 70 permission denied, 75 for a target that cannot be written, ...); one
  // that comes from making the work file comes, with WhenWritten, from the call
  // that makes it.
  explicit SafeRewriter(const std::filesystem::path& target, std::string_view style = "\r\n",
                        WorkFileMade made = WorkFileMade::AtOnce);
  ~SafeRewriter();
  SafeRewriter(const SafeRewriter&) = delete;
  SafeRewriter& operator=(const SafeRewriter&) = delete;

  // A line with the given line end (pass LineReader::LastEol() for an original line,
  // "" for raw bytes).
  void Write(std::string_view line, std::string_view eol);
  // A new line with the file's style.
  void WriteLine(std::string_view line);
  // The new file gets these permission bits and this modification time instead of
  // the target's (a copy that keeps its source's).
  void KeepModeAndTime(mode_t mode, const struct timespec& modified);
  // Throws VBError on failure (61 disk full, 70, 75); the target is then unchanged.
  // Throws OperationInterrupted when Ctrl-C or SIGTERM came, before the target is
  // touched.
  void Commit();
  // The same for a new file: when the target exists meanwhile it stays and
  // VBError 58 ("File already exists") is thrown.
  void CommitAsNewFile();
  // What was written so far, on the disk in the work file (a caller that reads the
  // work file back before it commits). Throws VBError.
  void Sync();

  // The file being written (the work file, or the FIFO or device itself), for
  // writers that hand whole blocks to it themselves; Write and WriteTo do not mix.
  // Returns the errno of a failed write, 0 when all went out.
  int WriteTo(const char* data, size_t size);
  // True when the target is written straight into (a FIFO, a device, stdout).
  bool WritesStraight() const { return straight_; }
  // Empty when the target is written straight into.
  const std::filesystem::path& WorkFile() const { return work_; }
  const std::filesystem::path& Target() const { return target_; }
  // The error of a failed step on this file (errno err), naming the file as the
  // caller gave it (and, through a link, the file it points to).
  VBError FileError(int err) const;

 private:
  friend class DurableBatch;
  void MakeWorkFile();
  void EnsureWorkFile();
  void Flush();
  void SetIdentity();
  void PutInPlace();
  std::string Named() const;
  std::filesystem::path given_;   // as the caller named it, for messages
  std::filesystem::path target_;  // the real target
  std::filesystem::path work_;
  int fd_ = -1;
  int writeError_ = 0;  // errno of the first failed write, reported by Commit
  std::string style_;
  std::string out_;
  bool straight_ = false;
  bool exists_ = false;
  mode_t mode_ = 0;
  uid_t uid_ = 0;
  gid_t gid_ = 0;
  nlink_t links_ = 1;
  ino_t inode_ = 0;
  bool keepModeAndTime_ = false;
  mode_t keptMode_ = 0;
  struct timespec modified_ {};
  bool committed_ = false;
  bool noReplace_ = false;
  // Ctrl-C or SIGTERM stops the writing of a work file at its next block.
  std::optional<InterruptibleWork> interruptible_;
};

// The commits of one operation flushed once (see the top of this file). Destroyed
// without Finish() (an error or an interruption on the way) it still puts the
// files committed so far in place: each of them is complete.
class DurableBatch {
 public:
  DurableBatch();
  ~DurableBatch();
  DurableBatch(const DurableBatch&) = delete;
  DurableBatch& operator=(const DurableBatch&) = delete;
  // Throws VBError when a flush or a rename fails.
  void Finish();
  // Room for `files` more pending work files now: the descriptor limit raised and
  // the process's descriptor table grown to hold them. The kernel grows that table
  // while other threads run only after a grace period of its own, once for each
  // doubling; a caller about to start worker threads reserves first.
  void Reserve(size_t files);
  // The batch open on this thread, or nullptr.
  static DurableBatch* Current();

 private:
  friend class SafeRewriter;
  struct Pending {
    int fd;
    std::filesystem::path work, target;
    nlink_t links;
    ino_t inode;
    bool keepTime;
    struct timespec modified;
    int replaced = -1;  // the file the rename replaces, held (see FinishPending)
  };
  void Add(Pending pending);
  bool RoomForMore();
  void FinishPending();
  std::vector<Pending> pending_;
  size_t room_ = 0;  // pending work files the descriptor limit allows
  DurableBatch* outer_ = nullptr;
};

// The whole file written through a SafeRewriter.
void SafeWriteFile(const std::filesystem::path& file, std::string_view bytes);
// from copied over to through a SafeRewriter, keeping from's permissions and
// modification time (and to's identity). Throws VBError (53 when from is missing,
// 75 when it is a directory).
void SafeCopyFile(const std::filesystem::path& from, const std::filesystem::path& to);
// SafeCopyFile up to its commit: the copy complete in the returned writer's work
// file, for a caller that makes copies on several threads and commits them in
// order on one. Throws as SafeCopyFile does.
std::unique_ptr<SafeRewriter> SafeCopyToCommit(const std::filesystem::path& from,
                                               const std::filesystem::path& to);

}  // namespace lumetra
