// Private-profile (INI) files: "[Section]" headers and "Key=Value" lines.
// Sections and keys match without regard to case; every other line (comments,
// blank lines, lines without "=") is kept as it stands; a key that is written
// keeps the spelling it first had in the file. Writing creates the file and the
// section as needed and replaces the file atomically (temp file + rename).
// Write failures leave the file as it was; they show only in the results of
// Save and WritePrivateProfileString, which callers may ignore as with Windows.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumetra {

// One INI file held in memory; for batches of reads or writes.
class ProfileFile {
 public:
  // A missing or unreadable file loads as empty.
  explicit ProfileFile(std::filesystem::path file);

  std::optional<std::string> Get(std::string_view section, std::string_view key) const;
  void Set(std::string_view section, std::string_view key, std::string_view value);
  void Delete(std::string_view section, std::string_view key);
  bool Save() const;  // atomic; false when it could not be written
  const std::filesystem::path& Path() const { return file_; }

 private:
  std::filesystem::path file_;
  std::vector<std::string> lines_;  // without line ends
  std::string eol_ = "\r\n";
  bool finalEol_ = true;
};

// GetPrivateProfileString: the value (blank-trimmed as Windows does) or the
// default when the key is absent, cut to bufferLength - 1 characters.
std::string GetPrivateProfileString(std::string_view section, std::string_view key,
                                    std::string_view defaultValue,
                                    const std::filesystem::path& file, size_t bufferLength = 199);

// WritePrivateProfileString: no value (nullopt) deletes the key. Callers may ignore
// the result as with the Windows function; false when the file could not be written.
bool WritePrivateProfileString(std::string_view section, std::string_view key,
                               std::optional<std::string_view> value,
                               const std::filesystem::path& file);

}  // namespace lumetra
