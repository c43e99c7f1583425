#include "platform/file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>

#include "platform/cp1252.h"
#include "platform/vb_error.h"
#include "platform/vb_text.h"
#include "platform/vb_value.h"

namespace lumetra {

namespace {

bool WildMatch(std::string_view name, std::string_view pattern) {
  size_t n = 0, p = 0, starP = std::string_view::npos, starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() &&
        (pattern[p] == '?' || AsciiUpper(pattern[p]) == AsciiUpper(name[n]))) {
      ++n;
      ++p;
    } else if (p < pattern.size() && pattern[p] == '*') {
      starP = p++;
      starN = n;
    } else if (starP != std::string_view::npos) {
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

// DOS wildcards: "*.*" is every name, and "X*.*" also matches names without an
// extension, as "X*." matches only those.
bool DosMatch(const std::string& name, const std::string& pattern) {
  if (pattern.empty() || pattern == "*.*" || pattern == "*") return true;
  if (WildMatch(name, pattern)) return true;
  bool hasDot = name.find('.') != std::string::npos;
  // For a name without a dot, "X*.*" is tried again as "X*", and below "README." is tried as
  // "README".
  if (EndsWith(pattern, ".*") && !hasDot)
    return WildMatch(name, pattern.substr(0, pattern.size() - 2));
  if (EndsWith(pattern, ".") && !hasDot)
    return WildMatch(name, pattern.substr(0, pattern.size() - 1));
  return false;
}

}  // namespace

std::filesystem::path FindNamedPath(const std::filesystem::path& given) {
  std::error_code ec;
  if (given.empty() || std::filesystem::exists(given, ec)) return given;
  std::filesystem::path found;
  bool searching = true;
  for (const std::filesystem::path& part : given) {
    if (searching && !part.has_root_path() && part != "." && part != ".." &&
        !std::filesystem::exists(found / part, ec)) {
      const std::string other = InOtherCodePage(part.string());
      if (!other.empty() && std::filesystem::exists(found / other, ec)) {
        found /= other;
        continue;
      }
      searching = false;
    }
    found /= part;
  }
  return found;
}

bool FileExists(const std::filesystem::path& file) {
  std::error_code ec;
  return std::filesystem::is_regular_file(file, ec);
}

// A missing file is not read-only. For others the system is asked whether this user may write, so
// a read-only mount counts too.
bool IsReadOnly(const std::filesystem::path& file) {
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return false;
  return ::access(file.c_str(), W_OK) != 0;
}

long long FileLength(const std::filesystem::path& file) {
  struct stat st;
  if (::stat(file.c_str(), &st) != 0) return -1;
  return static_cast<long long>(st.st_size);
}

DateTime FileDateTime(const std::filesystem::path& file) {
  struct stat st;
  if (::stat(file.c_str(), &st) != 0) throw VBErrorFromErrno(errno, file.string());
  return DateTime::Local(st.st_mtime);
}

void DeleteFile(const std::filesystem::path& file) {
  if (::unlink(file.c_str()) != 0) {
    if (errno == EISDIR || errno == EPERM) {
      std::error_code ec;
      if (std::filesystem::is_directory(file, ec))
        throw VBErrorOn(vberr::kPathFileAccessError, file.string());
    }
    throw VBErrorFromErrno(errno, file.string());
  }
}

VBError RenameError(int err, const std::filesystem::path& from, const std::filesystem::path& to) {
  if (err == EEXIST || err == ENOTEMPTY) return VBErrorOn(vberr::kFileAlreadyExists, to.string());
  struct stat st;
  const bool fromThere = ::lstat(from.c_str(), &st) == 0;
  if (err == ENOENT && !fromThere) return VBErrorOn(vberr::kFileNotFound, from.string());
  if (err == ENOENT) {
    // The file is there: what is missing is the directory it was to go to.
    const std::filesystem::path dir = to.parent_path();
    return VBErrorOn(vberr::kPathNotFound, dir.empty() ? to.string() : dir.string());
  }
  // Either side may be the cause (a directory we may not write, another disk).
  return VBErrorFromErrnoOn(err, from.string() + " -> " + to.string());
}

void RenameFile(const std::filesystem::path& from, const std::filesystem::path& to) {
  // Name never replaces an existing file.
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return;
  int err = errno;
  if (err == EINVAL || err == ENOSYS) {  // file system without no-replace renames
    struct stat st;
    if (::lstat(to.c_str(), &st) == 0) throw VBErrorOn(vberr::kFileAlreadyExists, to.string());
    if (std::rename(from.c_str(), to.c_str()) == 0) return;
    err = errno;
  }
  throw RenameError(err, from, to);
}

void MakeDirectory(const std::filesystem::path& dir) {
  if (::mkdir(dir.c_str(), 0777) == 0) return;
  if (errno == EEXIST) throw VBErrorOn(vberr::kPathFileAccessError, dir.string());
  if (errno == ENOENT) throw VBErrorOn(vberr::kPathNotFound, dir.string());
  throw VBErrorFromErrnoOn(errno, dir.string());
}

// Subdirectories are left out. A directory that cannot be read gives an empty list and no error.
std::vector<std::string> ListDirectory(const std::filesystem::path& dir,
                                       const std::string& pattern) {
  std::vector<std::string> names;
  std::error_code ec;
  std::filesystem::directory_iterator it(dir.empty() ? "." : dir, ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    std::error_code fileEc;
    if (!it->is_regular_file(fileEc)) continue;
    std::string name = it->path().filename().string();
    if (DosMatch(name, pattern)) names.push_back(name);
  }
  // Names that differ only in case are ordered by their bytes, so the order does not depend on the
  // file system.
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    std::string ua = UCase(a), ub = UCase(b);
    return ua != ub ? ua < ub : a < b;
  });
  return names;
}

}  // namespace lumetra
