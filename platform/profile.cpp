// The INI format as the Windows private-profile functions handle it. Values come
// back with surrounding blanks and tabs removed; surrounding double quotes are kept
// as part of the value (Windows would strip one pair; nothing here writes quotes).
#include "platform/profile.h"

#include <cerrno>
#include <fstream>
#include <sstream>

#include "platform/safe_rewrite.h"
#include "platform/vb_error.h"
#include "platform/vb_value.h"

namespace lumetra {

namespace {

// The name of a "[Section]" line, or false when the line is not one.
bool SectionName(std::string_view line, std::string_view& name) {
  std::string_view t = TrimBlanksAndTabs(line);
  if (t.empty() || t.front() != '[') return false;
  size_t close = t.find(']');
  name = TrimBlanksAndTabs(t.substr(1, close == std::string_view::npos ? t.size() - 1 : close - 1));
  return true;
}

// Key and value of a "Key=Value" line; comments and lines without "=" are not keys.
bool KeyLine(std::string_view line, std::string_view& key, std::string_view& value) {
  std::string_view t = TrimBlanksAndTabs(line);
  if (t.empty() || t.front() == ';') return false;
  size_t eq = line.find('=');
  if (eq == std::string_view::npos) return false;
  key = TrimBlanksAndTabs(line.substr(0, eq));
  value = TrimBlanksAndTabs(line.substr(eq + 1));
  return true;
}

bool IsBlank(std::string_view line) { return TrimBlanksAndTabs(line).empty(); }

}  // namespace

ProfileFile::ProfileFile(std::filesystem::path file) : file_(std::move(file)) {
  std::ifstream in(file_, std::ios::binary);
  if (!in) return;
  std::ostringstream buf;
  buf << in.rdbuf();
  const std::string bytes = buf.str();
  if (bytes.empty()) return;

  size_t firstLf = bytes.find('\n');
  if (firstLf != std::string::npos)
    eol_ = (firstLf > 0 && bytes[firstLf - 1] == '\r') ? "\r\n" : "\n";
  size_t start = 0;
  while (start < bytes.size()) {
    size_t lf = bytes.find('\n', start);
    if (lf == std::string::npos) {
      lines_.push_back(bytes.substr(start));
      finalEol_ = false;
      break;
    }
    size_t end = (lf > start && bytes[lf - 1] == '\r') ? lf - 1 : lf;
    lines_.push_back(bytes.substr(start, end - start));
    start = lf + 1;
  }
}

// [begin, end) of the lines after the section's header, or begin == npos.
static std::pair<size_t, size_t> FindSection(const std::vector<std::string>& lines,
                                             std::string_view section) {
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string_view name;
    if (!SectionName(lines[i], name) || !EqualsNoCase(name, section)) continue;
    size_t end = i + 1;
    std::string_view other;
    while (end < lines.size() && !SectionName(lines[end], other)) ++end;
    return {i + 1, end};
  }
  return {std::string::npos, std::string::npos};
}

static size_t FindKey(const std::vector<std::string>& lines, std::pair<size_t, size_t> range,
                      std::string_view key) {
  for (size_t i = range.first; i < range.second; ++i) {
    std::string_view k, v;
    if (KeyLine(lines[i], k, v) && EqualsNoCase(k, key)) return i;
  }
  return std::string::npos;
}

std::optional<std::string> ProfileFile::Get(std::string_view section, std::string_view key) const {
  auto range = FindSection(lines_, section);
  if (range.first == std::string::npos) return std::nullopt;
  size_t at = FindKey(lines_, range, key);
  if (at == std::string::npos) return std::nullopt;
  std::string_view k, v;
  KeyLine(lines_[at], k, v);
  return std::string(v);
}

void ProfileFile::Set(std::string_view section, std::string_view key, std::string_view value) {
  // A line break would end the value there on reading and turn the rest into
  // lines of their own (stray keys, even sections); only the first line is kept.
  value = value.substr(0, value.find_first_of("\r\n"));
  auto range = FindSection(lines_, section);
  if (range.first == std::string::npos) {
    // A new section goes at the end, one blank line after the text before it.
    if (!lines_.empty() && !IsBlank(lines_.back())) lines_.emplace_back();
    lines_.push_back("[" + std::string(section) + "]");
    lines_.push_back(std::string(key) + "=" + std::string(value));
    finalEol_ = true;
    return;
  }
  size_t at = FindKey(lines_, range, key);
  if (at != std::string::npos) {
    std::string_view k, v;
    KeyLine(lines_[at], k, v);
    lines_[at] = std::string(k) + "=" + std::string(value);  // the key keeps its spelling
    return;
  }
  // A new key follows the section's last non-blank line.
  size_t insertAt = range.second;
  while (insertAt > range.first && IsBlank(lines_[insertAt - 1])) --insertAt;
  if (insertAt == lines_.size()) finalEol_ = true;
  lines_.insert(lines_.begin() + insertAt, std::string(key) + "=" + std::string(value));
}

void ProfileFile::Delete(std::string_view section, std::string_view key) {
  auto range = FindSection(lines_, section);
  if (range.first == std::string::npos) return;
  size_t at = FindKey(lines_, range, key);
  if (at != std::string::npos) lines_.erase(lines_.begin() + at);
}

bool ProfileFile::Save() const {
  std::string bytes;
  for (size_t i = 0; i < lines_.size(); ++i) {
    bytes += lines_[i];
    if (i + 1 < lines_.size() || finalEol_) bytes += eol_;
  }
  try {
    SafeWriteFile(file_, bytes);
    return true;
  } catch (const VBError&) {
    return false;
  }
}

std::string GetPrivateProfileString(std::string_view section, std::string_view key,
                                    std::string_view defaultValue,
                                    const std::filesystem::path& file, size_t bufferLength) {
  if (bufferLength == 0) return {};
  std::optional<std::string> value = ProfileFile(file).Get(section, key);
  std::string text = value ? *value : std::string(defaultValue);
  if (text.size() > bufferLength - 1) text.resize(bufferLength - 1);
  return text;
}

bool WritePrivateProfileString(std::string_view section, std::string_view key,
                               std::optional<std::string_view> value,
                               const std::filesystem::path& file) {
  ProfileFile ini(file);
  if (!value) {
    if (!ini.Get(section, key)) return true;  // nothing to delete: leave the file alone
    ini.Delete(section, key);
  } else {
    ini.Set(section, key, *value);
  }
  return ini.Save();
}

}  // namespace lumetra
