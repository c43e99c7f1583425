/*
 * Gives tests scratch directories, fixture copies and byte-exact file access. Tests work on copies
 * placed under a TempDir, which deletes them when it goes out of scope. Reading and writing are
 * binary and throw on failure, so line ends survive unchanged.
 */
#include "tests/support/test_support.h"

#include <algorithm>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace lumetra::test {

TempDir::TempDir() {
  std::random_device rd;
  for (int attempt = 0; attempt < 100; ++attempt) {
    fs::path p = fs::temp_directory_path() / ("lumetra-test-" + std::to_string(rd()));
    std::error_code ec;
    // create_directory returns false for a name that already exists, so a collision just tries
    // another number and path_ is only ever a directory made here.
    if (fs::create_directory(p, ec)) {
      path_ = p;
      return;
    }
  }
  throw std::runtime_error("cannot create a temporary directory");
}

TempDir::~TempDir() {
  std::error_code ec;
  // Read-only fixtures must not make the clean-up fail.
  for (auto it = fs::recursive_directory_iterator(path_, ec); !ec && it != fs::end(it);
       it.increment(ec)) {
    // Permissions are added before the iterator advances, so a locked directory is opened up
    // before it is entered. Errors go to ec because a destructor must not throw.
    fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
  }
  fs::remove_all(path_, ec);
}

fs::path FixturePath(const std::string& relative) { return fs::path(LUMETRA_FIXTURES) / relative; }

// Merges into an existing target: files of the same name are replaced, others stay.
void CopyTree(const fs::path& from, const fs::path& to) {
  fs::create_directories(to);
  fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

fs::path CopyFixture(const std::string& name, const fs::path& dir) {
  // Only the last component is kept, so "a/b" is copied to dir/b.
  fs::path target = dir / fs::path(name).filename();
  CopyTree(FixturePath(name), target);
  return target;
}

std::string Lines(std::initializer_list<std::string> lines) {
  std::string text;
  // The last line gets its CR LF too: {"a", "b"} gives "a\r\nb\r\n".
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

std::string ReadBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + file.string());
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void WriteBytes(const fs::path& file, const std::string& bytes) {
  // A bare file name has an empty parent, which create_directories can't make.
  if (file.has_parent_path()) fs::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << bytes;
  if (!out) throw std::runtime_error("cannot write " + file.string());
}

std::vector<std::pair<std::string, std::string>> Snapshot(const fs::path& dir) {
  std::vector<std::pair<std::string, std::string>> files;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    if (e.is_regular_file())
      files.emplace_back(fs::relative(e.path(), dir).string(), ReadBytes(e.path()));
  }
  // Directory iteration order is unspecified, so sorting is what makes two snapshots comparable.
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace lumetra::test
