#include "model/system_directories.h"

#include <cstdlib>
#include <system_error>

#include "model/session.h"
#include "platform/dos_path.h"
#include "platform/file_system.h"
#include "platform/profile.h"
#include "platform/safe_rewrite.h"
#include "platform/vb_error.h"

namespace lumetra {

namespace fs = std::filesystem;

namespace {

fs::path EnvPath(const char* name) {
  const char* value = std::getenv(name);
  // An unset variable and one set to nothing both give an empty path, so callers test one case.
  return value && *value ? fs::path(value) : fs::path();
}

bool IsDirectory(const fs::path& dir) {
  std::error_code ec;
  // The error_code form reports an unreadable or missing path as false instead of throwing.
  return !dir.empty() && fs::is_directory(dir, ec);
}

bool EnsureDirectory(const fs::path& dir) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  // The answer comes from looking again, because create_directories also returns false when the
  // directory was there already.
  return IsDirectory(dir);
}

fs::path StandInWindowsDirectory() {
  fs::path base = EnvPath("XDG_DATA_HOME");
  if (base.empty()) {
    const fs::path home = EnvPath("HOME");
    if (home.empty()) return {};
    base = home / ".local" / "share";
  }
  return base / "lumetra" / "windows";
}

// A file in dir, its name matched without regard to case (Windows names).
bool HasFileNoCase(const fs::path& dir, const std::string& name) {
  return IsDirectory(dir) && !ListDirectory(dir, name).empty();
}

}  // namespace

fs::path FindWindowsDirectory() {
  const fs::path overridden = EnvPath("LUMETRA_WINDOWS_DIR");
  if (!overridden.empty()) return IsDirectory(overridden) ? overridden : fs::path();
  const fs::path wine = WinePrefix() / "drive_c" / "windows";
  if (IsDirectory(wine)) return wine;
  const fs::path standIn = StandInWindowsDirectory();
  return EnsureDirectory(standIn) ? standIn : fs::path();
}

fs::path FindSystemDirectory(const fs::path& windowsDirectory) {
  const fs::path overridden = EnvPath("LUMETRA_SYSTEM_DIR");
  if (!overridden.empty()) return IsDirectory(overridden) ? overridden : fs::path();
  if (windowsDirectory.empty()) return {};
  const fs::path system = windowsDirectory / "system";
  return EnsureDirectory(system) ? system : fs::path();
}

std::string GetSystemDirectories(Session& session) {
  session.windowsDirectory = FindWindowsDirectory();
  if (session.windowsDirectory.empty()) return "GetWindowsDirectory API failed.";
  session.systemDirectory = FindSystemDirectory(session.windowsDirectory);
  if (session.systemDirectory.empty()) return "The GetWindowsSystemDirectory' API Failed.";

  session.vbPath.clear();
  const std::vector<std::string> vbIni = ListDirectory(session.windowsDirectory, "VB.INI");
  if (!vbIni.empty()) {
    // The name as found on disk is used, since a case-sensitive file system may hold it as
    // "vb.ini".
    std::string vbPath = GetPrivateProfileString("Visual Basic", "VBPath", "",
                                                 session.windowsDirectory / vbIni.front());
    if (!vbPath.empty() && vbPath.back() != '\\') vbPath += '\\';
    session.vbPath = vbPath;
  }

  // The setup kit's DiskSpaceFree serves the About window; VB programs need the
  // library in a directory Windows searches.
  if (HasFileNoCase(session.windowsDirectory, "SetupKit.dll") ||
      HasFileNoCase(session.systemDirectory, "SetupKit.dll"))
    return {};
  // Without a known VB directory there is nowhere to copy from, and the missing library is not
  // treated as fatal.
  if (session.vbPath.empty()) return {};
  const fs::path vbDirectory = ResolveDosPath(session.vbPath, session.windowsDirectory);
  if (!IsDirectory(vbDirectory)) return {};
  const fs::path kit = ResolveDosPath("SetupKit\\KitFiles\\SetupKit.DLL", vbDirectory);
  if (FileExists(kit)) {
    try {
      SafeCopyFile(kit, session.systemDirectory / "SETUPKIT.DLL");
      return {};
    } catch (const VBError&) {
      // Falls through to the message: the library is still not where it must be.
    }
  }
  return "SETUPKIT.DLL Must Be Moved To The Windows System Directory.";
}

}  // namespace lumetra
