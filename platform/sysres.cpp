/*
 * Gathers system readings from /proc, statvfs and the password database. ReadSystemResources turns
 * raw memory and process counts into percentages through Percent, which maps unusable figures to
 * 0. A source that cannot be read yields a fallback value instead of an exception.
 */
#include "platform/sysres.h"

#include <pwd.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace lumetra {

namespace {

// "MemTotal:  16316412 kB" -> bytes of each field asked for; -1 when absent.
void ReadMemInfo(long long& total, long long& available) {
  // -1 marks a field as absent, which a real reading of 0 could not do.
  total = available = -1;
  std::ifstream in("/proc/meminfo");
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string name;
    long long kb = 0;
    if (!(fields >> name >> kb)) continue;
    if (name == "MemTotal:")
      total = kb * 1024;
    else if (name == "MemAvailable:")
      available = kb * 1024;
  }
}

long long PidMax() {
  std::ifstream in("/proc/sys/kernel/pid_max");
  long long value = 0;
  if (in >> value && value > 0) return value;
  // Stands in when the kernel's limit cannot be read, and keeps the divisor in Percent positive.
  return 32768;
}

// Each running process has a directory in /proc named by its number, so entries whose names are
// all digits are counted.
long long ProcessCount() {
  std::error_code ec;
  long long count = 0;
  std::filesystem::directory_iterator it("/proc", ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (!name.empty() &&
        std::all_of(name.begin(), name.end(), [](unsigned char c) { return std::isdigit(c); }))
      ++count;
  }
  return count;
}

int Percent(long long part, long long whole) {
  if (whole <= 0 || part < 0) return 0;
  // Adding half of whole rounds to nearest: 2 of 3 gives (200 + 1) / 3 = 67.
  long long p = (part * 100 + whole / 2) / whole;
  return static_cast<int>(std::clamp<long long>(p, 0, 100));
}

}  // namespace

SystemResources ReadSystemResources() {
  SystemResources r;
  long long total, available;
  ReadMemInfo(total, available);
  if (available >= 0) r.freeMemory = available;
  r.gdiPercent = Percent(available, total);
  long long pidMax = PidMax();
  r.userPercent = Percent(pidMax - ProcessCount(), pidMax);
  return r;
}

long long DiskSpaceFree(const std::filesystem::path& dir) {
  struct statvfs vfs;
  if (::statvfs(dir.empty() ? "." : dir.c_str(), &vfs) != 0) return 0;
  // f_bavail leaves out blocks reserved for root, and it counts in units of f_frsize.
  return static_cast<long long>(vfs.f_bavail) * static_cast<long long>(vfs.f_frsize);
}

std::string UserFullName() {
  const struct passwd* pw = ::getpwuid(::getuid());
  if (!pw) {
    const char* user = std::getenv("USER");
    return user ? user : "";
  }
  // GECOS: "Full Name,Room,Work phone,Home phone,Other".
  std::string gecos = pw->pw_gecos ? pw->pw_gecos : "";
  // Without a comma, find gives npos and substr keeps the whole field.
  gecos = gecos.substr(0, gecos.find(','));
  if (!gecos.empty()) return gecos;
  return pw->pw_name ? pw->pw_name : "";
}

}  // namespace lumetra
