/*
 * Walks a directory tree and collects the regular files whose names match an extension. Run opens
 * the start, then takes directories from the pending_ stack until it is empty or the user cancels;
 * ReadDirectory records the matches and pushes the subdirectories it meets. Symbolic links among
 * the entries are neither recorded nor queued. The host gets to run its events throughout, and an
 * observer, if given, hears of each file and directory.
 */
#include "duplicates/duplicate_search.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "model/engine_host.h"
#include "platform/vb_error.h"
#include "platform/vb_text.h"

namespace lumetra {

namespace {

// "*" and "?" against text, letters compared without regard to case.
bool WildcardMatch(std::string_view pattern, std::string_view text) {
  // starP is the last "*" met and starT the place in the text where its match now ends, so a
  // mismatch can go back there.
  size_t p = 0, t = 0, starP = std::string_view::npos, starT = 0;
  while (t < text.size()) {
    if (p < pattern.size() &&
        (pattern[p] == '?' || AsciiLower(pattern[p]) == AsciiLower(text[t]))) {
      ++p;
      ++t;
    } else if (p < pattern.size() && pattern[p] == '*') {
      starP = p++;
      starT = t;
    } else if (starP != std::string_view::npos) {
      // Lets the last "*" take one more character and tries again. With "*.vb?" and "a.b.vbx" the
      // first dot fails at "b", and the retry finds the second dot.
      p = starP + 1;
      t = ++starT;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

bool HasWildcard(std::string_view s) { return s.find_first_of("*?") != std::string_view::npos; }

// Keeps the cost of the host's checks low on directories with many entries.
constexpr unsigned kEntriesBetweenChecks = 256;

// Serves one search: Run moves the result out at its end. The extension is held as a view, so its
// text must outlive the walk.
class TreeWalk {
 public:
  TreeWalk(std::string_view extension, EngineHost& host, SearchObserver* observer)
      : extension_(extension), host_(host), observer_(observer) {}

  SearchResult Run(const std::filesystem::path& start) {
    std::string first = start.lexically_normal().string();
    if (first.empty()) first = ".";
    // Directories are kept with a closing "/", so appending an entry's name gives its path.
    if (first.back() != '/') first += '/';
    // The starting directory is the user's choice: a link to it is followed, and
    // not being able to read it is an error, not an empty result.
    const int fd = open(first.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
      // Saved at once, since the calls that build the message may change errno.
      const int err = errno;
      if (err == ENOENT || err == ENOTDIR)
        throw VBError(vberr::kPathNotFound, VBErrorText(vberr::kPathNotFound) + ": " + first);
      throw VBErrorFromErrno(err, first);
    }
    ReadDirectory(fd, first);
    while (!pending_.empty() && !cancelled_) {
      std::string dir = std::move(pending_.back());
      pending_.pop_back();
      const int sub = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (sub < 0) {
        // Below the start, a directory that cannot be opened is counted and passed over, so it
        // does not end the search.
        ++result_.directoriesSkipped;
        continue;
      }
      ReadDirectory(sub, dir);
    }
    result_.cancelled = cancelled_;
    // A cancelled search hands back no partial list, though its directory counts remain.
    if (cancelled_) result_.files.clear();
    return std::move(result_);
  }

 private:
  // Reads one directory (closing fd): its matching files are recorded, its
  // subdirectories queued so that the first is read next (depth first).
  void ReadDirectory(int fd, const std::string& dir) {
    // On success the stream owns fd and closedir closes it; on failure fd still belongs to this
    // method and is closed here.
    DIR* stream = fdopendir(fd);
    if (!stream) {
      close(fd);
      ++result_.directoriesSkipped;
      return;
    }
    // An index, not an iterator, because the pushes below may reallocate the vector.
    const size_t firstChild = pending_.size();
    errno = 0;
    while (dirent* entry = readdir(stream)) {
      // The counter runs on across directories, so many small ones also add up to a check.
      if (++entries_ % kEntriesBetweenChecks == 0 && CheckCancel()) break;
      const char* name = entry->d_name;
      // Only "." and ".." are left out, as following them would lead back into directories already
      // walked; other names with a leading dot are kept.
      if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
      unsigned char type = entry->d_type;
      const bool wanted = MatchesExtension(name, extension_);
      // The extra call is made only for a matching file, whose size and time are needed, or where
      // the file system gives no type.
      if (type == DT_UNKNOWN || (wanted && type == DT_REG)) {
        struct stat st;
        if (fstatat(dirfd(stream), name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        // DT_LNK stands here for whatever is neither directory nor regular file; nothing below
        // acts on it.
        type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISREG(st.st_mode) ? DT_REG : DT_LNK;
        if (type == DT_REG && wanted) Record(dir, name, st);
      }
      if (type == DT_DIR) pending_.push_back(dir + name + '/');
    }
    closedir(stream);
    ++result_.directoriesRead;
    // Reverse this directory's children so they are taken in the order read.
    std::reverse(pending_.begin() + static_cast<std::ptrdiff_t>(firstChild), pending_.end());
    if (observer_) observer_->DirectoryRead(result_.files.size());
    CheckCancel();
  }

  void Record(const std::string& dir, const char* name, const struct stat& st) {
    FoundFile file;
    file.name = name;
    // The name the copies are grouped by; it stays the same when a move gives the file another
    // name.
    file.groupName = file.name;
    file.directory = dir;
    file.size = static_cast<uint64_t>(st.st_size);
    // A time before 1970 comes out negative: -2 s and 500000000 ns make -1500000000.
    file.modifiedNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    result_.files.push_back(std::move(file));
    if (observer_) observer_->FileFound(result_.files.back(), result_.files.size());
  }

  bool CheckCancel() {
    // Events run first, so a cancel they bring in is seen by the very next test.
    host_.run.LetEventsRun();
    if (host_.run.CancelRequested()) cancelled_ = true;
    return cancelled_;
  }

  std::string_view extension_;
  EngineHost& host_;
  SearchObserver* observer_;
  SearchResult result_;
  std::vector<std::string> pending_;
  unsigned entries_ = 0;
  bool cancelled_ = false;
};

}  // namespace

bool MatchesExtension(std::string_view fileName, std::string_view extension) {
  // An empty extension asks for names without any dot: "readme" matches, "a." does not.
  if (extension.empty()) return fileName.find('.') == std::string_view::npos;
  if (!HasWildcard(extension)) {
    // Keeps the unsigned subtraction below from wrapping. For "a.vbx" and "vbx" it gives 5 - 3 - 1
    // = 1, the dot's index.
    if (fileName.size() < extension.size() + 1) return false;
    const size_t dot = fileName.size() - extension.size() - 1;
    if (fileName[dot] != '.') return false;
    for (size_t i = 0; i < extension.size(); ++i)
      if (AsciiLower(fileName[dot + 1 + i]) != AsciiLower(extension[i])) return false;
    return true;
  }
  return WildcardMatch(std::string("*.") + std::string(extension), fileName);
}

SearchResult SearchFiles(const std::filesystem::path& start, std::string_view extension,
                         EngineHost& host, SearchObserver* observer) {
  return TreeWalk(extension, host, observer).Run(start);
}

}  // namespace lumetra
