// The resource readings Windows 3.x gave, as Linux readings with the same meaning for
// the user.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace lumetra {

struct SystemResources {
  int gdiPercent = 0;        // "GDI": free share of physical memory, 0..100
  int userPercent = 0;       // "USR": free share of the process table (pid_max), 0..100
  long long freeMemory = 0;  // global heap: available memory in bytes
};

SystemResources ReadSystemResources();
// DiskSpaceFree: free bytes for us on the file system holding dir.
long long DiskSpaceFree(const std::filesystem::path& dir = ".");
// The account's full name (GECOS), else the login name.
std::string UserFullName();

}  // namespace lumetra
