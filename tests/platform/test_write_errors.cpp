// Every failure of the writer, of the copy and rename helpers and of the record and
// small-file readers names the file it concerns, so that a run over many files
// says which one it stopped at. Each case provokes the failure for real (a
// directory we may not write, a file size limit, a sticky directory, another disk)
// in a child process, which may then drop to another user: root may write anywhere.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/line_file.h"
#include "platform/record_file.h"
#include "platform/safe_rewrite.h"
#include "platform/vb_error.h"
#include "tests/support/test_support.h"

namespace lumetra {
namespace {

namespace fs = std::filesystem;

constexpr uid_t kOther = 65534;  // nobody

enum class As { Self, Other, SizeLimit };

struct Failure {
  int number = 0;  // 0: nothing was thrown
  std::string text;
};

// Runs step in a child: as another user when we are root (As::Other), or with a
// file size limit of 4 KB (As::SizeLimit, EFBIG: what a full disk gives).
Failure FailureOf(const std::function<void()>& step, As as) {
  int fds[2];
  if (::pipe(fds) != 0) return {-1, "no pipe"};
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(fds[0]);
    if (as == As::Other && ::geteuid() == 0 &&
        (::setgroups(0, nullptr) != 0 || ::setgid(kOther) != 0 || ::setuid(kOther) != 0))
      ::_exit(2);
    if (as == As::SizeLimit) {
      ::signal(SIGXFSZ, SIG_IGN);
      const struct rlimit limit = {4096, 4096};
      ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    std::string out = "0\n";
    try {
      step();
    } catch (const VBError& e) {
      out = std::to_string(e.Number()) + "\n" + e.what();
    } catch (const std::exception& e) {
      out = "-1\n" + std::string(e.what());
    }
    (void)!::write(fds[1], out.data(), out.size());
    ::_exit(0);
  }
  ::close(fds[1]);
  std::string got;
  char buffer[4096];
  for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) got.append(buffer, n);
  ::close(fds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  const size_t eol = got.find('\n');
  if (eol == std::string::npos) return {-1, "the child said nothing: " + got};
  return {std::stoi(got.substr(0, eol)), got.substr(eol + 1)};
}

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// sticky/OUT.TXT, a file of the set-up's user in a directory everyone may write
// in: the user of As::Other may write into the file but not rename over it.
void MakeFileInStickyDirectory(const fs::path& d) {
  fs::create_directory(d / "sticky");
  ::chmod((d / "sticky").c_str(), 01777);
  test::WriteBytes(d / "sticky" / "OUT.TXT", "old\r\n");
  ::chmod((d / "sticky" / "OUT.TXT").c_str(), 0666);
}

// A directory the user of As::Other may not create files in: a directory of
// root's for nobody, a read-only one for anyone else.
void MakeUnwritableDirectory(const fs::path& dir) {
  fs::create_directory(dir);
  ::chmod(dir.c_str(), 0555);
}

void WriteTo(const fs::path& file) { SafeWriteFile(file, std::string(64 << 10, 'x')); }

TEST(WriteErrors, EachFailureNamesItsFile) {
  const bool root = ::geteuid() == 0;
  struct Case {
    const char* what;
    bool needsRoot;  // a file of another user
    As as;
    std::function<void(const fs::path&)> prepare;
    std::function<void(const fs::path&)> step;
    int number;
    std::vector<std::string> named;  // relative to the directory, each named once
  };
  const std::vector<Case> cases = {
      {"work file in a directory we may not write",
       false,
       As::Other,
       [](const fs::path& d) { MakeUnwritableDirectory(d / "ro"); },
       [](const fs::path& d) { WriteTo(d / "ro" / "OUT.TXT"); },
       vberr::kPermissionDenied,
       {"ro/OUT.TXT"}},
      {"a directory that is not there",
       false,
       As::Self,
       [](const fs::path&) {},
       [](const fs::path& d) { WriteTo(d / "nodir" / "OUT.TXT"); },
       vberr::kPathNotFound,
       {"nodir/OUT.TXT"}},
      {"a file where the directory should be",
       false,
       As::Self,
       [](const fs::path& d) { test::WriteBytes(d / "FILE", "x"); },
       [](const fs::path& d) { WriteTo(d / "FILE" / "OUT.TXT"); },
       vberr::kPathNotFound,
       {"FILE/OUT.TXT"}},
      {"a link into a directory we may not write: both names",
       false,
       As::Other,
       [](const fs::path& d) {
         MakeUnwritableDirectory(d / "ro");
         fs::create_symlink(d / "ro" / "OUT.TXT", d / "LINK.TXT");
       },
       [](const fs::path& d) { WriteTo(d / "LINK.TXT"); },
       vberr::kPermissionDenied,
       {"LINK.TXT", "ro/OUT.TXT"}},
      {"the work file's writes fail (no room)",
       false,
       As::SizeLimit,
       [](const fs::path&) {},
       [](const fs::path& d) { WriteTo(d / "OUT.TXT"); },
       vberr::kDiskFull,
       {"OUT.TXT"}},
      {"the in-place copy into a hard-linked file we may not write",
       false,
       As::Other,
       [](const fs::path& d) {
         fs::create_directory(d / "links");
         test::WriteBytes(d / "links" / "A.BAS", "old\r\n");
         fs::create_hard_link(d / "links" / "A.BAS", d / "links" / "B.BAS");
         ::chmod((d / "links" / "A.BAS").c_str(), 0444);
         if (::geteuid() == 0) (void)!::chown((d / "links").c_str(), kOther, kOther);
       },
       [](const fs::path& d) { WriteTo(d / "links" / "A.BAS"); },
       vberr::kPermissionDenied,
       {"links/A.BAS"}},
      {"the rename over another user's file in a sticky directory",
       true,
       As::Other,
       MakeFileInStickyDirectory,
       [](const fs::path& d) { WriteTo(d / "sticky" / "OUT.TXT"); },
       vberr::kPermissionDenied,
       {"sticky/OUT.TXT"}},
      {"the same rename at the end of a batch",
       true,
       As::Other,
       MakeFileInStickyDirectory,
       [](const fs::path& d) {
         DurableBatch batch;
         WriteTo(d / "sticky" / "OUT.TXT");
         batch.Finish();
       },
       vberr::kPermissionDenied,
       {"sticky/OUT.TXT"}},
      {"a copy from a file that is gone",
       false,
       As::Self,
       [](const fs::path&) {},
       [](const fs::path& d) { SafeCopyFile(d / "GONE.BAS", d / "COPY.BAS"); },
       vberr::kFileNotFound,
       {"GONE.BAS"}},
      {"a copy into a directory we may not write",
       false,
       As::Other,
       [](const fs::path& d) {
         test::WriteBytes(d / "A.BAS", "a\r\n");
         MakeUnwritableDirectory(d / "ro");
       },
       [](const fs::path& d) { SafeCopyFile(d / "A.BAS", d / "ro" / "A.BAS"); },
       vberr::kPermissionDenied,
       {"ro/A.BAS"}},
      {"a rename into a directory that is not there",
       false,
       As::Self,
       [](const fs::path& d) { test::WriteBytes(d / "A.BAS", "a\r\n"); },
       [](const fs::path& d) { RenameFile(d / "A.BAS", d / "nodir" / "A.BAS"); },
       vberr::kPathNotFound,
       {"nodir"}},
      {"a rename out of a directory we may not write: both names",
       false,
       As::Other,
       [](const fs::path& d) {
         fs::create_directory(d / "ro");
         test::WriteBytes(d / "ro" / "A.BAS", "a\r\n");
         ::chmod((d / "ro").c_str(), 0555);
         fs::create_directory(d / "rw");
         ::chmod((d / "rw").c_str(), 0777);
       },
       [](const fs::path& d) { RenameFile(d / "ro" / "A.BAS", d / "rw" / "A.BAS"); },
       vberr::kPermissionDenied,
       {"ro/A.BAS", "rw/A.BAS"}},
      {"a directory made where one is",
       false,
       As::Self,
       [](const fs::path& d) { fs::create_directory(d / "BACKUP"); },
       [](const fs::path& d) { MakeDirectory(d / "BACKUP"); },
       vberr::kPathFileAccessError,
       {"BACKUP"}},
      {"a directory opened as a record file",
       false,
       As::Self,
       [](const fs::path& d) { fs::create_directory(d / "BACKUP"); },
       [](const fs::path& d) { RecordFile records(d / "BACKUP", 8); },
       vberr::kPathFileAccessError,
       {"BACKUP"}},
      {"records read from a file that is not there",
       false,
       As::Self,
       [](const fs::path&) {},
       [](const fs::path& d) {
         ForEachRecord(d / "GONE.DAT", 8, [](long long, std::string_view) {});
       },
       vberr::kFileNotFound,
       {"GONE.DAT"}},
      {"a directory read as a small file",
       false,
       As::Self,
       [](const fs::path& d) { fs::create_directory(d / "BACKUP"); },
       [](const fs::path& d) { ReadSmallFile(d / "BACKUP"); },
       vberr::kPathFileAccessError,
       {"BACKUP"}},
      {"a directory deleted as a file",
       false,
       As::Self,
       [](const fs::path& d) { fs::create_directory(d / "BACKUP"); },
       [](const fs::path& d) { DeleteFile(d / "BACKUP"); },
       vberr::kPathFileAccessError,
       {"BACKUP"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.needsRoot && !root) continue;  // no file of another user to be had
    test::TempDir dir;
    ::chmod(dir.path().c_str(), 0755);
    c.prepare(dir.path());
    const Failure failure = FailureOf([&] { c.step(dir.path()); }, c.as);
    EXPECT_EQ(failure.number, c.number) << failure.text;
    for (const std::string& name : c.named)
      EXPECT_EQ(Count(failure.text, (dir / name).string()), 1u) << failure.text;
    fs::permissions(dir.path(), fs::perms::all, fs::perm_options::add);
    for (const auto& entry : fs::recursive_directory_iterator(dir.path()))
      if (entry.is_directory() && !entry.is_symlink())
        fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add);
  }
}

// A move between two file systems (/dev/shm and the temporary directory, when they
// are two): the rename the disk refuses names both files.
TEST(WriteErrors, ARenameAcrossDisksNamesBothFiles) {
  test::TempDir dir;
  const fs::path shm = fs::path("/dev/shm") / ("lumetra-test-" + std::to_string(::getpid()));
  std::error_code ec;
  if (!fs::create_directory(shm, ec)) GTEST_SKIP() << "no /dev/shm here";
  struct stat a, b;
  if (::stat(shm.c_str(), &a) != 0 || ::stat(dir.path().c_str(), &b) != 0 || a.st_dev == b.st_dev) {
    fs::remove_all(shm, ec);
    GTEST_SKIP() << "/dev/shm and the temporary directory are one file system";
  }
  test::WriteBytes(shm / "A.BAS", "a\r\n");
  const Failure failure = FailureOf([&] { RenameFile(shm / "A.BAS", dir / "A.BAS"); }, As::Self);
  fs::remove_all(shm, ec);
  EXPECT_EQ(failure.number, vberr::kRenameAcrossDisks) << failure.text;
  EXPECT_EQ(failure.text, VBErrorText(vberr::kRenameAcrossDisks) + ": " + (shm / "A.BAS").string() +
                              " -> " + (dir / "A.BAS").string());
}

// A message that puts the file first takes the writer's ": FILE" out, and only a
// whole name at the end of a sentence.
TEST(WriteErrors, AFileNamedFirstIsNotNamedAgain) {
  struct Case {
    const char* text;
    const char* file;
    const char* left;
  };
  const Case cases[] = {
      {"Permission denied: /p/A.BAS", "/p/A.BAS", "Permission denied"},
      {"Error 61 In ADDCODE.FRM(X)\r\nDisk full: /p/A.BAS.", "/p/A.BAS",
       "Error 61 In ADDCODE.FRM(X)\r\nDisk full."},
      {"Disk full: /p/A.BAS.OLD", "/p/A.BAS", "Disk full: /p/A.BAS.OLD"},
      {"Permission denied: /p/A.BAS -> /ro/A.BAS", "/p/A.BAS",
       "Permission denied: /p/A.BAS -> /ro/A.BAS"},
      {"Disk full", "/p/A.BAS", "Disk full"},
  };
  for (const Case& c : cases) EXPECT_EQ(WithoutFileNamed(c.text, c.file), c.left) << c.text;
  EXPECT_EQ(FileFirst("/p/A.BAS", "Error 61 In X\r\nDisk full: /p/A.BAS."),
            "/p/A.BAS: Error 61 In X\r\nDisk full.");
  EXPECT_EQ(FileFirst("/p/D", "Path/File access error: /p/D Is A Directory"),
            "Path/File access error: /p/D Is A Directory");
  EXPECT_EQ(FileFirst("/p/A.BAS", "Disk full"), "/p/A.BAS: Disk full");
}

}  // namespace
}  // namespace lumetra
