#include "duplicates/duplicates_json.h"

#include <cstdio>
#include <ctime>

#include "duplicates/duplicate_list.h"

namespace lumetra {

namespace {

// Length of the valid UTF-8 sequence starting at s[i], or 0.
size_t Utf8Length(std::string_view s, size_t i) {
  const auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char c = b(i);
  size_t n = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 0;
  if (n == 0 || i + n > s.size()) return 0;
  for (size_t k = 1; k < n; ++k)
    if ((b(i + k) & 0xC0) != 0x80) return 0;
  if (n == 3 && ((c == 0xE0 && b(i + 1) < 0xA0) || (c == 0xED && b(i + 1) >= 0xA0))) return 0;
  if (n == 4 && ((c == 0xF0 && b(i + 1) < 0x90) || (c == 0xF4 && b(i + 1) >= 0x90))) return 0;
  return n;
}

std::string TimeText(int64_t ns) {
  int64_t seconds = ns / 1000000000;
  int64_t rest = ns % 1000000000;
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

std::string JsonString(std::string_view text) {
  std::string out = "\"";
  for (size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
      ++i;
    } else if (c < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
      ++i;
    } else if (c < 0x80) {
      out += static_cast<char>(c);
      ++i;
    } else if (const size_t n = Utf8Length(text, i)) {
      out.append(text.substr(i, n));
      i += n;
    } else {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
      ++i;
    }
  }
  return out + "\"";
}

std::string DuplicatesJson(const DuplicateList& list, std::string_view directory,
                           std::string_view extension, uint64_t directoriesSkipped) {
  std::string out = "{\"directory\": " + JsonString(directory) +
                    ", \"extension\": " + JsonString(extension) +
                    ", \"filesFound\": " + std::to_string(list.FilesFound()) +
                    ", \"directoriesSkipped\": " + std::to_string(directoriesSkipped) +
                    ", \"groups\": [";
  bool openGroup = false;
  for (size_t i = 0; i < list.Count(); ++i) {
    const FoundFile& f = list.Item(i);
    if (!openGroup) {
      if (i > 0) out += ", ";
      out += "\n  {\"name\": " + JsonString(f.groupName) + ", \"copies\": [";
      openGroup = true;
    } else {
      out += ", ";
    }
    out += "\n    {\"path\": " + JsonString(f.directory + f.name) +
           ", \"size\": " + std::to_string(f.size) + ", \"modified\": \"" +
           TimeText(f.modifiedNs) + "\", \"marked\": " + (list.Marked(i) ? "true" : "false") +
           "}";
    if (list.LastOfGroup(i)) {
      out += "]}";
      openGroup = false;
    }
  }
  return out + "\n]}\n";
}

}  // namespace lumetra
