// Temporary trees of same-name files for the duplicate tests: files with chosen
// bytes and modification times.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>
#include <filesystem>
#include <string>

#include "duplicates/duplicate_list.h"
#include "duplicates/duplicate_search.h"
#include "tests/support/test_support.h"

namespace lumetra::test {

// Local time on a fixed day: 2024-03-05 hh:mm.
inline std::time_t At(int hour, int minute, int day = 5) {
  std::tm tm{};
  tm.tm_year = 124;
  tm.tm_mon = 2;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_isdst = -1;
  return std::mktime(&tm);
}

inline void MakeFile(const std::filesystem::path& file, const std::string& bytes,
                     std::time_t when) {
  std::filesystem::create_directories(file.parent_path());
  WriteBytes(file, bytes);
  const struct timespec times[2] = {{when, 0}, {when, 0}};
  utimensat(AT_FDCWD, file.c_str(), times, 0);
}

inline DuplicateList Search(const std::filesystem::path& dir, const std::string& ext = "VBX") {
  RecordingHost host;
  return DuplicateList::FromSearch(SearchFiles(dir, ext, host).files, host);
}

inline std::string Slash(const std::filesystem::path& dir) { return dir.string() + "/"; }

}  // namespace lumetra::test
