/*
 * Carries out file operations with POSIX calls and turns their failures into VBError, mostly
 * through VBErrorFromErrno. FileExists, IsReadOnly and FileLength answer with a plain value
 * instead of throwing on a failed look-up. Copies are built beside the target and renamed into
 * place, while RenameFile refuses a target that exists. ListDirectory filters by DOS wildcards and
 * sorts what is left.
 */
#include "platform/file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>

#include "platform/vb_error.h"
#include "platform/vb_value.h"

namespace lumetra {

namespace {

// ENOENT on creating a file points to its directory, so that is checked to tell "path not found"
// from other causes. An empty dir is the current directory and is not checked.
VBError ErrorInDirectory(int err, const std::filesystem::path& dir) {
  std::error_code ec;
  if (err == ENOENT && !dir.empty() && !std::filesystem::is_directory(dir, ec))
    return VBError(vberr::kPathNotFound);
  return VBErrorFromErrno(err, dir.string());
}

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Only the latest "*" is remembered; on a mismatch it takes in one more character and matching
// resumes behind it. For "aab" and "*ab", the "b" fails against the second "a", so "*" takes the
// first "a" and "ab" then fits.
bool WildMatch(std::string_view name, std::string_view pattern) {
  size_t n = 0, p = 0, starP = std::string_view::npos, starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || Upper(pattern[p]) == Upper(name[n]))) {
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

void CopyFileAtomically(const std::filesystem::path& from, const std::filesystem::path& to) {
  int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) throw VBErrorFromErrno(errno, from.string());
  struct stat st;
  // Opening a directory for reading succeeds, so it has to be turned away here.
  if (::fstat(in, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(in);
    throw VBError(vberr::kPathFileAccessError);
  }
  std::filesystem::path dir = to.parent_path();
  // The temporary file sits in the target's directory because a rename replaces a file in one step
  // only within one file system. mkstemp writes the final name over the six X's, as in
  // ".A.FRM.XXXXXX".
  std::string tmpl = (dir / ("." + to.filename().string() + ".XXXXXX")).string();
  int out = ::mkstemp(tmpl.data());
  if (out < 0) {
    int err = errno;
    ::close(in);
    throw ErrorInDirectory(err, dir);
  }
  // Takes the error as a value, because close and unlink may change errno. It always throws, so
  // the loops below do not go on after it.
  auto fail = [&](int err) {
    ::close(in);
    ::close(out);
    ::unlink(tmpl.c_str());
    throw VBErrorFromErrno(err);
  };
  std::string buf(1u << 20, '\0');
  for (;;) {
    ssize_t n = ::read(in, buf.data(), buf.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      fail(errno);
    }
    if (n == 0) break;
    // write may accept fewer bytes than offered: if it takes 600 of 1000, the next call offers the
    // remaining 400.
    for (ssize_t done = 0; done < n;) {
      ssize_t w = ::write(out, buf.data() + done, static_cast<size_t>(n - done));
      if (w < 0) {
        if (errno == EINTR) continue;
        fail(errno);
      }
      done += w;
    }
  }
  ::fchmod(out, st.st_mode & 07777);
  // Set after the last write, which would otherwise move the modification time again.
  struct timespec times[2] = {st.st_atim, st.st_mtim};
  ::futimens(out, times);
  // The data must be on disk before the rename, or a crash could leave the target's name on an
  // incomplete file.
  if (::fsync(out) != 0) fail(errno);
  ::close(in);
  // From here on both descriptors are closed, so errors are handled without fail, which would
  // close them again.
  if (::close(out) != 0) {
    int err = errno;
    ::unlink(tmpl.c_str());
    throw VBErrorFromErrno(err);
  }
  if (std::rename(tmpl.c_str(), to.c_str()) != 0) {
    int err = errno;
    ::unlink(tmpl.c_str());
    throw VBErrorFromErrno(err);
  }
}

void DeleteFile(const std::filesystem::path& file) {
  if (::unlink(file.c_str()) != 0) {
    // EPERM can have other causes than a directory, so the directory test decides.
    if (errno == EISDIR || errno == EPERM) {
      std::error_code ec;
      if (std::filesystem::is_directory(file, ec)) throw VBError(vberr::kPathFileAccessError);
    }
    throw VBErrorFromErrno(errno, file.string());
  }
}

void RenameFile(const std::filesystem::path& from, const std::filesystem::path& to) {
  // Name never replaces an existing file.
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return;
  int err = errno;
  if (err == EINVAL || err == ENOSYS) {  // file system without no-replace renames
    struct stat st;
    // lstat does not follow links, so a dangling link also counts as an existing target.
    if (::lstat(to.c_str(), &st) == 0) throw VBError(vberr::kFileAlreadyExists);
    if (std::rename(from.c_str(), to.c_str()) == 0) return;
    err = errno;
  }
  // ENOENT can mean the source or the target's directory; if the source is there, the directory is
  // looked at.
  if (err == ENOENT) {
    struct stat st;
    if (::lstat(from.c_str(), &st) == 0) throw ErrorInDirectory(err, to.parent_path());
  }
  throw VBErrorFromErrno(err);
}

void MakeDirectory(const std::filesystem::path& dir) {
  if (::mkdir(dir.c_str(), 0777) == 0) return;
  if (errno == EEXIST) throw VBError(vberr::kPathFileAccessError);
  if (errno == ENOENT) throw VBError(vberr::kPathNotFound);
  throw VBErrorFromErrno(errno);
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
