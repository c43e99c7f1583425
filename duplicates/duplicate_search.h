// The directory-tree search of the duplicate file manager: every file of one
// extension from a starting directory down, each directory read once, depth first.
// Unreadable directories are skipped and counted; symbolic links to directories are
// not followed (no loops, nothing outside the tree), and only regular files count
// as copies. The number of files has no fixed limit.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace lumetra {

class EngineHost;

// The extensions the search window offers, the first being the default.
inline constexpr const char* kSearchExtensions[] = {"VBX", "DLL", "EXE", "HLP", "TXT"};

// One found file. The name and directory keep their case: on this file system
// another case names another file.
struct FoundFile {
  std::string name;       // as stored on disk
  std::string groupName;  // the name the copies are grouped by (the name when found)
  std::string directory;  // native directory path, ending with "/"
  uint64_t size = 0;
  int64_t modifiedNs = 0;  // real modification time, nanoseconds since the epoch

  std::filesystem::path Path() const { return std::filesystem::path(directory + name); }
};

// Whether a file name matches "*." + extension, without regard to case; the
// extension may hold the wildcards "*" and "?". An empty extension matches names
// without a ".", as "*." does.
bool MatchesExtension(std::string_view fileName, std::string_view extension);

// What a window shows while a search runs.
class SearchObserver {
 public:
  virtual ~SearchObserver() = default;
  // A file was found; count is the number found so far, this one included.
  virtual void FileFound(const FoundFile& file, uint64_t count) {}
  // A directory has been read; filesFound so far.
  virtual void DirectoryRead(uint64_t filesFound) {}
};

struct SearchResult {
  std::vector<FoundFile> files;  // in the order found
  uint64_t directoriesRead = 0;
  uint64_t directoriesSkipped = 0;  // could not be read
  bool cancelled = false;           // host.run.CancelRequested() ended it; files is empty
};

// Searches the tree under start (which may itself be a symbolic link). Throws
// VBError (76 path not found, 70 permission denied, ...) when the starting
// directory cannot be read; failures below it only count as skipped. The host's
// CancelRequested ends the search; LetEventsRun is called as it goes.
SearchResult SearchFiles(const std::filesystem::path& start, std::string_view extension,
                         EngineHost& host, SearchObserver* observer = nullptr);

}  // namespace lumetra
