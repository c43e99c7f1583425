// lumetra-bench-gen dups DIR: the tree the duplicate search benchmark walks:
// 200,000 files in 12,010 directories (10 x 10 x 119 below DIR), 20,000 of them
// .VBX files whose 2,000 names each repeat ten times in different directories and
// in different case, with different sizes and times. The same bytes on every run.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

int GenerateDupsTree(const std::filesystem::path& dir);

namespace {

constexpr int kTop = 10, kMiddle = 10, kLeaves = 119;
constexpr int kFiles = 200000, kVbxFiles = 20000, kVbxNames = 2000;
constexpr const char* kOtherExtensions[] = {".BAS", ".FRM", ".DLL", ".TXT", ".EXE", ".frx"};

std::string Name(const char* stem, int n, const char* ext) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%s%05d%s", stem, n, ext);
  return buf;
}

bool WriteFile(const std::string& path, size_t size, int64_t when) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return false;
  static const std::string bytes(4096, 'v');
  bool ok = size == 0 || ::write(fd, bytes.data(), size) == static_cast<ssize_t>(size);
  const struct timespec times[2] = {{when, 0}, {when, 0}};
  ok = futimens(fd, times) == 0 && ok;
  return ::close(fd) == 0 && ok;
}

}  // namespace

int GenerateDupsTree(const std::filesystem::path& dir) {
  std::vector<std::string> leaves;
  std::error_code ec;
  for (int a = 0; a < kTop; ++a)
    for (int b = 0; b < kMiddle; ++b)
      for (int c = 0; c < kLeaves; ++c) {
        const std::string leaf =
            (dir / Name("SYS", a, "") / Name("Sub", b, "") / Name("dir", c, "")).string();
        std::filesystem::create_directories(leaf, ec);
        if (ec) {
          std::fprintf(stderr, "%s: %s\n", leaf.c_str(), ec.message().c_str());
          return 1;
        }
        leaves.push_back(leaf + "/");
      }
  const int64_t base = 1700000000;  // November 2023
  for (int f = 0; f < kFiles; ++f) {
    const std::string& leaf = leaves[static_cast<size_t>(f) % leaves.size()];
    std::string path;
    size_t size = 0;
    if (f % (kFiles / kVbxFiles) == 0) {
      const int n = f / (kFiles / kVbxFiles);
      // Name n % 2000: its ten copies lie far apart in the tree, in three cases.
      const char* stem = (n / kVbxNames) % 3 == 0   ? "CTL"
                         : (n / kVbxNames) % 3 == 1 ? "ctl"
                                                    : "Ctl";
      path = leaf + Name(stem, n % kVbxNames, (n / kVbxNames) % 2 ? ".vbx" : ".VBX");
      size = 100 + static_cast<size_t>(n * 37 % 3000);
    } else {
      path = leaf + Name("FILE", f, kOtherExtensions[f % 6]);
    }
    if (!WriteFile(path, size, base + f * 61)) {
      std::perror(path.c_str());
      return 1;
    }
  }
  return 0;
}
