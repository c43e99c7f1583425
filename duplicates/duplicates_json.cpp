/*
 * Turns a grouped duplicate list into one JSON text in a single pass, which relies on the copies
 * of a group lying next to each other in the list. Names and paths go through JsonPath, times
 * through TimeText.
 */
#include "duplicates/duplicates_json.h"

#include <cstdio>
#include <ctime>

#include "duplicates/duplicate_list.h"
#include "platform/json_text.h"

namespace lumetra {

namespace {

std::string JsonPath(std::string_view text) { return JsonString(text, JsonBytes::FileName); }

std::string TimeText(int64_t ns) {
  int64_t seconds = ns / 1000000000;
  int64_t rest = ns % 1000000000;
  // Division truncates toward zero, so a time before 1970 leaves a negative remainder. For -1 ns,
  // seconds 0 and rest -1 become -1 and 999999999, printed as 1969-12-31T23:59:59.999Z.
  if (rest < 0) {
    rest += 1000000000;
    --seconds;
  }
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[48];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900,
                tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec,
                static_cast<int>(rest / 1000000));
  return buf;
}

}  // namespace

std::string DuplicatesJson(const DuplicateList& list, std::string_view directory,
                           std::string_view extension, uint64_t directoriesSkipped) {
  std::string out =
      "{\"directory\": " + JsonPath(directory) + ", \"extension\": " + JsonPath(extension) +
      ", \"filesFound\": " + std::to_string(list.FilesFound()) +
      ", \"directoriesSkipped\": " + std::to_string(directoriesSkipped) + ", \"groups\": [";
  bool openGroup = false;
  for (size_t i = 0; i < list.Count(); ++i) {
    const FoundFile& f = list.Item(i);
    if (!openGroup) {
      if (i > 0) out += ", ";
      out += "\n  {\"name\": " + JsonPath(f.groupName) + ", \"copies\": [";
      openGroup = true;
    } else {
      out += ", ";
    }
    out += "\n    {\"path\": " + JsonPath(f.directory + f.name) +
           ", \"size\": " + std::to_string(f.size) + ", \"modified\": \"" + TimeText(f.modifiedNs) +
           "\", \"marked\": " + (list.Marked(i) ? "true" : "false") + "}";
    // The brackets balance because LastOfGroup holds for the final item; an empty list skips the
    // loop and gives an empty groups array.
    if (list.LastOfGroup(i)) {
      out += "]}";
      openGroup = false;
    }
  }
  return out + "\n]}\n";
}

}  // namespace lumetra
