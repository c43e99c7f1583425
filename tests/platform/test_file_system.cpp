/*
 * Runs the file, system resource and clock functions against the real system, using temporary
 * directories for whatever is written. Failures are compared by Visual Basic error number, which
 * ErrorNumber takes from the exception. Machine readings can only be held to ranges, while the
 * clock can be replaced and so is checked exactly.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>

#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/sysres.h"
#include "platform/vb_error.h"
#include "tests/support/test_support.h"

namespace lumetra {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;

// Gives 0 when nothing was thrown, so a missing error shows up as a wrong number. Exceptions other
// than VBError pass through and fail the test.
int ErrorNumber(const std::function<void()>& fn) {
  try {
    fn();
  } catch (const VBError& e) {
    return e.Number();
  }
  return 0;
}

// Questions about a missing file have quiet answers, false or a length of -1, but asking for its
// date throws. A directory does not count as an existing file.
TEST(FileSystem, FactsAboutFiles) {
  TempDir dir;
  WriteBytes(dir / "A.BAS", "12345");
  EXPECT_TRUE(FileExists(dir / "A.BAS"));
  EXPECT_FALSE(FileExists(dir.path()));
  EXPECT_FALSE(FileExists(dir / "none"));
  EXPECT_EQ(FileLength(dir / "A.BAS"), 5);
  EXPECT_EQ(FileLength(dir / "none"), -1);
  EXPECT_FALSE(IsReadOnly(dir / "A.BAS"));
  EXPECT_FALSE(IsReadOnly(dir / "none"));
  DateTime now = DateTime::Now();
  EXPECT_EQ(FileDateTime(dir / "A.BAS").year, now.year);
  EXPECT_EQ(ErrorNumber([&] { FileDateTime(dir / "none"); }), vberr::kFileNotFound);
}

TEST(FileSystem, KillNameMkDir) {
  TempDir dir;
  WriteBytes(dir / "A.BAS", "a");
  WriteBytes(dir / "B.BAS", "b");
  // A plain POSIX rename would silently replace B.BAS, so the target has to be checked and its
  // content left alone.
  EXPECT_EQ(ErrorNumber([&] { RenameFile(dir / "A.BAS", dir / "B.BAS"); }),
            vberr::kFileAlreadyExists);
  EXPECT_EQ(ReadBytes(dir / "B.BAS"), "b");
  RenameFile(dir / "A.BAS", dir / "C.BAS");
  EXPECT_EQ(ReadBytes(dir / "C.BAS"), "a");
  EXPECT_EQ(ErrorNumber([&] { RenameFile(dir / "A.BAS", dir / "D.BAS"); }), vberr::kFileNotFound);
  // The source exists here, so the missing target directory must give path not found, not file not
  // found.
  EXPECT_EQ(ErrorNumber([&] { RenameFile(dir / "C.BAS", dir / "nodir" / "D.BAS"); }),
            vberr::kPathNotFound);

  DeleteFile(dir / "C.BAS");
  EXPECT_FALSE(fs::exists(dir / "C.BAS"));
  EXPECT_EQ(ErrorNumber([&] { DeleteFile(dir / "C.BAS"); }), vberr::kFileNotFound);

  MakeDirectory(dir / "BACKUP");
  EXPECT_TRUE(fs::is_directory(dir / "BACKUP"));
  // An existing directory and a missing parent are told apart by number.
  EXPECT_EQ(ErrorNumber([&] { MakeDirectory(dir / "BACKUP"); }), vberr::kPathFileAccessError);
  EXPECT_EQ(ErrorNumber([&] { MakeDirectory(dir / "a" / "b"); }), vberr::kPathNotFound);
  EXPECT_EQ(ErrorNumber([&] { DeleteFile(dir / "BACKUP"); }), vberr::kPathFileAccessError);
}

// Matching ignores case and the result comes back sorted, so the lists can be compared whole.
TEST(FileSystem, ListDirectoryWithDosWildcards) {
  TempDir dir;
  for (const char* name : {"Form1.frm", "MAIN.FRM", "util.bas", "README", "A1.FRM", "AB.FRM"})
    WriteBytes(dir / name, "");
  fs::create_directory(dir / "SUB.FRM");  // directories are not listed
  using V = std::vector<std::string>;
  EXPECT_EQ(ListDirectory(dir.path(), "*.FRM"), (V{"A1.FRM", "AB.FRM", "Form1.frm", "MAIN.FRM"}));
  EXPECT_EQ(ListDirectory(dir.path(), "*.*"),
            (V{"A1.FRM", "AB.FRM", "Form1.frm", "MAIN.FRM", "README", "util.bas"}));
  EXPECT_EQ(ListDirectory(dir.path(), "A?.FRM"), (V{"A1.FRM", "AB.FRM"}));
  // DOS rules for the dot: a pattern ending in one picks names without an extension, and *.* also
  // takes names that have no dot.
  EXPECT_EQ(ListDirectory(dir.path(), "*."), (V{"README"}));
  EXPECT_EQ(ListDirectory(dir.path(), "READ*.*"), (V{"README"}));
  // A missing directory gives an empty list, not an error.
  EXPECT_EQ(ListDirectory(dir / "none", "*.*"), V{});
}

TEST(SystemResources, ReadingsInRange) {
  SystemResources r = ReadSystemResources();
  EXPECT_GT(r.gdiPercent, 0);
  EXPECT_LE(r.gdiPercent, 100);
  EXPECT_GT(r.userPercent, 0);
  EXPECT_LE(r.userPercent, 100);
  EXPECT_GT(r.freeMemory, 0);
  EXPECT_GT(DiskSpaceFree("."), 0);
  EXPECT_EQ(DiskSpaceFree("/no/such/dir"), 0);
  EXPECT_FALSE(UserFullName().empty());
}

TEST(Clock, SteadyAndReplaceable) {
  struct Fixed : Clock {
    uint32_t Milliseconds() override { return 4242; }
  } fixed;
  uint32_t a = TimeGetTime();
  uint32_t b = TimeGetTime();
  // Unsigned subtraction stays right if the counter wraps between the calls: from 0xFFFFFFFE to 3
  // is 5.
  EXPECT_LE(b - a, 1000u);
  Clock::Install(&fixed);
  EXPECT_EQ(TimeGetTime(), 4242u);
  // The clock is held by pointer, so it must be taken out before the local object goes out of
  // scope.
  Clock::Install(nullptr);
  EXPECT_NE(&Clock::Current(), &fixed);
}

}  // namespace
}  // namespace lumetra
