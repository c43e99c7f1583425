/*
 * Settles where the program's own files are read from and where its settings are kept. The program
 * directory has to be found first, because it also serves as the config directory whenever it can
 * be written to.
 */
#include "model/program_directory.h"

#include <unistd.h>

#include <cstdlib>
#include <system_error>

#include "model/session.h"

namespace fs = std::filesystem;

namespace lumetra {

namespace {

fs::path ExecutableDirectory() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return fs::current_path(ec);
  return exe.parent_path();
}

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

}  // namespace

fs::path FindProgramDirectory() {
  if (std::string home = Environment("LUMETRA_HOME"); !home.empty()) return home;
  const fs::path exeDir = ExecutableDirectory();
  std::error_code ec;
  if (fs::is_regular_file(exeDir / "LUMTR96.BAS", ec)) return exeDir;
  // An executable in /usr/bin gives /usr/share/lumetra once the ".." is folded away.
  return (exeDir / ".." / "share" / "lumetra").lexically_normal();
}

fs::path FindConfigDirectory(const fs::path& programDirectory) {
  std::error_code ec;
  if (fs::is_directory(programDirectory, ec) && ::access(programDirectory.c_str(), W_OK) == 0)
    return programDirectory;
  fs::path base = Environment("XDG_CONFIG_HOME");
  // A relative path would change its meaning with the current directory, so it counts as not set.
  if (base.empty() || base.is_relative()) base = fs::path(Environment("HOME")) / ".config";
  fs::path dir = base / "lumetra";
  fs::create_directories(dir, ec);
  return dir;
}

void FindProgramDirectories(Session& session) {
  session.programDirectory = FindProgramDirectory();
  session.configDirectory = FindConfigDirectory(session.programDirectory);
}

}  // namespace lumetra
