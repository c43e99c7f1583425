/*
 * Picks the Wine loader from the environment override, the PATH or fixed locations, falling back
 * to a bare name when none is found.
 */
#include "idelink/wine_command.h"

#include <unistd.h>

#include <cstdlib>
#include <string_view>

namespace lumetra {

namespace {

bool Executable(const std::string& file) { return access(file.c_str(), X_OK) == 0; }

std::string OnPath(std::string_view name) {
  const char* path = std::getenv("PATH");
  if (!path) return "";
  std::string_view rest(path);
  while (!rest.empty()) {
    size_t colon = rest.find(':');
    std::string_view dir = rest.substr(0, colon);
    // "/usr/bin:/bin" gives "/usr/bin", then "/bin"; with no colon left, rest empties and the loop
    // ends.
    rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
    // An empty entry conventionally means the current directory; here it is skipped.
    if (dir.empty()) continue;
    std::string candidate = std::string(dir) + "/" + std::string(name);
    if (Executable(candidate)) return candidate;
  }
  return "";
}

}  // namespace

std::string WineCommand() {
  // Returned as it stands, without the executable test.
  if (const char* chosen = std::getenv("LUMETRA_WINE"); chosen && *chosen) return chosen;
  for (const char* name : {"wine", "wine64"})
    if (std::string found = OnPath(name); !found.empty()) return found;
  for (const char* file : {"/usr/lib/wine/wine64", "/usr/lib/wine/wine"})
    if (Executable(file)) return file;
  return "wine";
}

}  // namespace lumetra
