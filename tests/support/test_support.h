// Helpers every engine test uses: temporary directories, fixture copies, byte
// comparisons; and the host that records what an engine showed (tests/fakes).
#pragma once

#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "tests/fakes/recording_host.h"

namespace lumetra::test {

// A fresh directory under the system temp dir, removed with the object.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

std::filesystem::path FixturePath(const std::string& relative);  // tests/fixtures/...
// Copies tests/fixtures/<name> (a directory) into dir and returns dir / name.
std::filesystem::path CopyFixture(const std::string& name, const std::filesystem::path& dir);
void CopyTree(const std::filesystem::path& from, const std::filesystem::path& to);

std::string ReadBytes(const std::filesystem::path& file);
// The lines joined, each ended by CR LF: the text of a small VB source file.
std::string Lines(std::initializer_list<std::string> lines);
void WriteBytes(const std::filesystem::path& file, const std::string& bytes);
// Every regular file under dir (relative path -> bytes), for whole-tree comparisons.
std::vector<std::pair<std::string, std::string>> Snapshot(const std::filesystem::path& dir);

}  // namespace lumetra::test
