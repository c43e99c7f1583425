// Safe rewrites of a project's files, for every operation that changes them (the
// instrumentation operations, backup and restore, the formatter):
//
//   DirectoryLocks   one operation at a time: an exclusive advisory lock (flock) on
//                    the project directory and on every directory the operation
//                    writes in, held for its whole run; a second operation is
//                    refused at once (kAnotherOperationRunning), it never waits.
//   SafeRewriter     the new text goes to a work file of its own, created
//                    exclusively in the real target's directory, and replaces the
//                    target in one step once complete: a kill leaves the old text
//                    or the new one. The target keeps its identity: permissions,
//                    owner and group (when we may set them), a symlink stays a link
//                    (its target is rewritten), a file with several hard links keeps
//                    them (its contents are replaced in place, from the complete
//                    work file; only a kill during that copy can leave such a file
//                    neither old nor new).
//   IsWorkFileName / RemoveLeftoverWorkFiles
//                    work files are named "TempFile.XXXXXX.$$$" (and "TempFile.$$$"
//                    of earlier versions); those a killed run left behind are
//                    removed by the next operation that locks their directory, and
//                    backup and restore never copy them.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace lumetra {

inline constexpr const char* kAnotherOperationRunning =
    "Another Lumetra Operation Is Running On This Project.";

// Exclusive locks on directories, released when the object goes.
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
  // operation holds one (those locked by earlier calls stay held). A directory
  // that cannot be locked at all (a file system without locks, a missing
  // directory) is passed over.
  bool TryLock(const std::vector<std::filesystem::path>& directories);
  void Release();
  // The directories held, as their real paths.
  const std::vector<std::filesystem::path>& Held() const { return held_; }

 private:
  std::vector<int> fds_;
  std::vector<std::filesystem::path> held_;
};

// A work file name of ours: "TempFile.$$$" or "TempFile." + six letters or digits
// + ".$$$", without regard to case.
bool IsWorkFileName(std::string_view name);

// Removes the work files in dir (a directory the caller holds locked, so none of
// them is being written). Returns how many went.
int RemoveLeftoverWorkFiles(const std::filesystem::path& dir);

// Where a rewrite of file really writes: a symlink's final target, otherwise the
// file itself (also when it does not exist yet).
std::filesystem::path RealTarget(const std::filesystem::path& file);

// Writes the new text of one file; Commit() puts it in place. Destroyed without
// Commit() it removes its work file and leaves the target untouched.
class SafeRewriter {
 public:
  // style: the line end for new lines ("\r\n" or "\n"). Throws VBError (76 path not
  // found, 70 permission denied, ...).
  explicit SafeRewriter(const std::filesystem::path& target, std::string_view style = "\r\n");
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
  void Commit();

  const std::filesystem::path& WorkFile() const { return work_; }

 private:
  void Flush();
  std::filesystem::path target_;  // the real target
  std::filesystem::path work_;
  int fd_ = -1;
  int writeError_ = 0;  // errno of the first failed write, reported by Commit
  std::string style_;
  std::string out_;
  bool exists_ = false;
  mode_t mode_ = 0;
  uid_t uid_ = 0;
  gid_t gid_ = 0;
  nlink_t links_ = 1;
  bool keepModeAndTime_ = false;
  mode_t keptMode_ = 0;
  struct timespec modified_ {};
  bool committed_ = false;
};

// The whole file written through a SafeRewriter.
void SafeWriteFile(const std::filesystem::path& file, std::string_view bytes);
// from copied over to through a SafeRewriter, keeping from's permissions and
// modification time (and to's identity). Throws VBError (53 when from is missing,
// 75 when it is a directory).
void SafeCopyFile(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace lumetra
