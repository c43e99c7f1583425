#include "platform/dos_path.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "platform/cp1252.h"
#include "platform/vb_text.h"
#include "platform/vb_value.h"

namespace fs = std::filesystem;

namespace lumetra {

namespace {

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

fs::path HomeDirectory() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  if (const struct passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return "/";
}

// Looks at the entry itself and not at a link's target, so a dangling link counts as existing and
// keeps its written name.
bool Exists(const fs::path& p) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(p, ec));
}

// The entry of dir whose name equals name without regard to case; empty when none.
std::string MatchNoCase(const fs::path& dir, const std::string& name) {
  std::error_code ec;
  std::vector<std::string> matches;
  fs::directory_iterator it(dir.empty() ? "." : dir, ec), end;
  // The project file writes names in Windows-1252; the file system may hold them
  // in UTF-8, or the other way round (a project file saved by a newer editor).
  // Accented letters match in either case as ASCII ones do.
  for (; !ec && it != end; it.increment(ec)) {
    std::string entry = it->path().filename().string();
    if (EqualsNoCase(entry, name) || NamesEqualNoCase(entry, name)) matches.push_back(entry);
  }
  if (matches.empty()) return {};
  std::sort(matches.begin(), matches.end());  // the same choice every time
  return matches.front();
}

// Resolves links in the part of the path that exists and tidies the rest by text alone, so it also
// works for files not yet created.
fs::path Canonical(const fs::path& p) {
  std::error_code ec;
  fs::path abs = p.is_absolute() ? p : fs::absolute(p, ec);
  fs::path c = fs::weakly_canonical(abs, ec);
  return ec ? abs.lexically_normal() : c;
}

// True when path lies in root (component by component); rest gets the remainder.
bool Within(const fs::path& path, const fs::path& root, fs::path& rest) {
  // Whole components are compared, so "/a/bc" does not lie in "/a/b".
  auto p = path.begin(), r = root.begin();
  for (; r != root.end(); ++r, ++p) {
    if (r->empty()) continue;  // trailing separator of the root
    if (p == path.end() || *p != *r) return false;
  }
  rest.clear();
  for (; p != path.end(); ++p)
    if (!p->empty()) rest /= *p;
  return true;
}

// The drive a DOS name without a drive letter is rooted in ("\VB\X.BAS"): the drive
// holding the base directory.
fs::path CurrentDriveRoot(const fs::path& baseDir) {
  std::string dos = ToDosPath(baseDir);
  if (dos.size() >= 2 && dos[1] == ':') {
    fs::path root = DriveRoot(dos[0]);
    if (!root.empty()) return root;
  }
  return "/";
}

}  // namespace

fs::path WinePrefix() {
  if (const char* prefix = std::getenv("WINEPREFIX"); prefix && *prefix) return prefix;
  return HomeDirectory() / ".wine";
}

fs::path DriveRoot(char letter) {
  if (!IsLetter(letter)) return {};
  const char l = AsciiLower(letter);
  const fs::path prefix = WinePrefix();
  const fs::path link = prefix / "dosdevices" / std::string{l, ':'};
  std::error_code ec;
  if (fs::exists(link, ec)) return Canonical(link);
  if (l == 'c' && fs::is_directory(prefix / "drive_c", ec)) return Canonical(prefix / "drive_c");
  if (l == 'z') return "/";
  return {};
}

// From "/p/src", "..\COMMON\UTIL.BAS" goes up to "/p" and then finds "common" and "util.bas" there
// if those are the names on disk. A name like "C:X.BAS", without a backslash after the colon,
// starts at the drive's root.
fs::path ResolveDosPath(std::string_view dosName, const fs::path& baseDir) {
  std::string name(dosName);
  std::replace(name.begin(), name.end(), '\\', '/');

  fs::path current;
  std::string_view rest = name;
  if (name.size() >= 2 && name[1] == ':' && IsLetter(name[0])) {
    current = DriveRoot(name[0]);
    if (current.empty()) return fs::path(name);  // unknown drive: kept so the file is not found
    rest = std::string_view(name).substr(2);
  } else if (!name.empty() && name[0] == '/') {
    current = CurrentDriveRoot(baseDir);
  } else {
    current = baseDir;
  }

  // With the trailing separator left on, a following ".." would remove only the separator and stay
  // in the same directory. The root itself is left as it is.
  if (!current.empty() && current.filename().empty() && current.has_relative_path())
    current = current.parent_path();  // "dir/" -> "dir"
  bool matching = true;
  size_t pos = 0;
  // The last part sets pos to one past the size, which ends the loop. An empty name makes one pass
  // with an empty part and gives the base directory.
  while (pos <= rest.size()) {
    size_t slash = rest.find('/', pos);
    if (slash == std::string_view::npos) slash = rest.size();
    std::string part(rest.substr(pos, slash - pos));
    pos = slash + 1;
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      // A relative base can be climbed out of: "src" becomes ".", then "..", then "../..". At "/"
      // a further ".." changes nothing.
      if (current == ".") {
        current = "..";
      } else if (current.empty() || current.filename() == "..") {
        current /= "..";
      } else if (current.has_relative_path()) {
        current = current.parent_path();
        if (current.empty()) current = ".";
      }
      continue;
    }
    fs::path exact = current / part;
    if (matching && !Exists(exact)) {
      std::string found = MatchNoCase(current, part);
      if (!found.empty()) {
        current /= found;
        continue;
      }
      matching = false;  // nothing below a missing directory can match either
    }
    current = exact;
  }
  return current;
}

std::string ToDosPath(const fs::path& native) {
  const fs::path path = Canonical(native);
  char bestLetter = 'Z';
  fs::path bestRoot = "/";
  fs::path bestRest;
  Within(path, bestRoot, bestRest);

  std::vector<char> letters;
  std::error_code ec;
  fs::directory_iterator it(WinePrefix() / "dosdevices", ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    std::string entry = it->path().filename().string();
    if (entry.size() == 2 && entry[1] == ':' && IsLetter(entry[0])) letters.push_back(entry[0]);
  }
  if (std::find(letters.begin(), letters.end(), 'c') == letters.end()) letters.push_back('c');
  std::sort(letters.begin(), letters.end());

  size_t bestDepth = 1;
  for (char l : letters) {
    if (AsciiLower(l) == 'z') continue;
    fs::path root = DriveRoot(l);
    if (root.empty()) continue;
    size_t depth = std::distance(root.begin(), root.end());
    fs::path rest;
    if (depth > bestDepth && Within(path, root, rest)) {
      bestDepth = depth;
      bestLetter = static_cast<char>(AsciiLower(l) - 'a' + 'A');
      bestRest = rest;
    }
  }
  std::string tail = bestRest.generic_string();
  std::replace(tail.begin(), tail.end(), '/', '\\');
  return std::string{bestLetter, ':', '\\'} + tail;
}

std::string DosDirectoryPart(std::string_view dosName) {
  size_t slash = dosName.rfind('\\');
  if (slash != std::string_view::npos) return std::string(dosName.substr(0, slash + 1));
  if (dosName.size() >= 2 && dosName[1] == ':') return std::string(dosName.substr(0, 2));
  return {};
}

// Splits at the same place as DosDirectoryPart, so the two parts joined give the whole name again:
// "C:X.BAS" is "C:" and "X.BAS".
std::string DosFileNamePart(std::string_view dosName) {
  size_t slash = dosName.rfind('\\');
  if (slash != std::string_view::npos) return std::string(dosName.substr(slash + 1));
  if (dosName.size() >= 2 && dosName[1] == ':') return std::string(dosName.substr(2));
  return std::string(dosName);
}

}  // namespace lumetra
