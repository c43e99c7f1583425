/*
 * Checks how DOS names and Unix paths map onto each other through the drive links of a Wine
 * prefix. The fixture builds a small prefix in a temporary directory and points WINEPREFIX at it,
 * so the functions under test read real links and files rather than fakes. Names then go from DOS
 * to Unix, from Unix to DOS, and once there and back. The last test only splits strings and needs
 * no fixture.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/dos_path.h"
#include "tests/support/test_support.h"

namespace lumetra {
namespace {

namespace fs = std::filesystem;
using test::TempDir;
using test::WriteBytes;

// A Wine prefix with drive_c, a dosdevices/d: link to a data directory and the
// usual z: link to the root; WINEPREFIX points at it for the test's duration.
class DosPathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* old = std::getenv("WINEPREFIX");
    hadPrefix_ = old != nullptr;
    // Copied at once, because the setenv below may overwrite or free the storage that getenv
    // points into.
    if (old) oldPrefix_ = old;
    // Paths compare by spelling, not by the file they reach, so the root is made canonical in case
    // the temporary directory itself lies behind a link.
    root_ = fs::canonical(dir_.path());
    prefix_ = root_ / "wine";
    fs::create_directories(prefix_ / "dosdevices");
    fs::create_directories(prefix_ / "drive_c" / "VB");
    fs::create_directories(root_ / "data" / "Projects" / "Demo");
    fs::create_directories(root_ / "data" / "Projects" / "Common");
    // A relative target is resolved from dosdevices, so this reaches wine/drive_c; the d: link
    // uses an absolute target, and both kinds must work.
    fs::create_directory_symlink("../drive_c", prefix_ / "dosdevices" / "c:");
    fs::create_directory_symlink(root_ / "data", prefix_ / "dosdevices" / "d:");
    fs::create_directory_symlink("/", prefix_ / "dosdevices" / "z:");
    WriteBytes(prefix_ / "drive_c" / "VB" / "Global.bas", "");
    WriteBytes(root_ / "data" / "Projects" / "Demo" / "Form1.frm", "");
    WriteBytes(root_ / "data" / "Projects" / "Common" / "util.bas", "");
    WriteBytes(root_ / "data" / "Projects" / "Demo" /
                   "M\xC3\x93"
                   "DULO1.BAS",
               "");  // UTF-8 "MÓDULO1.BAS"
    setenv("WINEPREFIX", prefix_.c_str(), 1);
  }
  // The environment belongs to the whole process, so it is put back for the tests that run after
  // this one.
  void TearDown() override {
    if (hadPrefix_)
      setenv("WINEPREFIX", oldPrefix_.c_str(), 1);
    else
      unsetenv("WINEPREFIX");
  }

  TempDir dir_;
  fs::path root_, prefix_;
  // Tells an unset WINEPREFIX from one set to an empty string, which oldPrefix_ alone could not.
  bool hadPrefix_ = false;
  std::string oldPrefix_;
};

TEST_F(DosPathTest, ResolvesDosNames) {
  const fs::path demo = root_ / "data" / "Projects" / "Demo";
  const fs::path common = root_ / "data" / "Projects" / "Common";
  struct Case {
    const char* name;
    fs::path expected;
  } const cases[] = {
      {"FORM1.FRM", demo / "Form1.frm"},
      {"Form1.frm", demo / "Form1.frm"},
      {"..\\COMMON\\UTIL.BAS", common / "util.bas"},
      {".\\..\\common\\UTIL.BAS", common / "util.bas"},
      {"C:\\VB\\GLOBAL.BAS", prefix_ / "drive_c" / "VB" / "Global.bas"},
      {"c:\\vb\\global.bas", prefix_ / "drive_c" / "VB" / "Global.bas"},
      {"D:\\PROJECTS\\DEMO\\FORM1.FRM", demo / "Form1.frm"},
      {"\\PROJECTS\\COMMON\\UTIL.BAS", common / "util.bas"},  // root of the base's drive
      {"NEW.BAS", demo / "NEW.BAS"},                          // kept as written when absent
      {"MISSING\\FORM1.FRM", demo / "MISSING" / "FORM1.FRM"},
      {"Z:\\", "/"},
      // Windows-1252 letters in either case, the name in Windows-1252 or UTF-8.
      {"M\xF3"
       "dulo1.bas",
       demo / "M\xC3\x93"
              "DULO1.BAS"},
      {"m\xC3\xB3"
       "dulo1.BAS",
       demo / "M\xC3\x93"
              "DULO1.BAS"},
  };
  for (const auto& c : cases) EXPECT_EQ(ResolveDosPath(c.name, demo), c.expected) << c.name;
  // There is no q: link. The exact result is left open; it just must not lead to an existing file.
  EXPECT_FALSE(fs::exists(ResolveDosPath("Q:\\X.BAS", demo)));
}

// The letter's case does not matter, and a letter without a link, or a character that is no
// letter, gives an empty path.
TEST_F(DosPathTest, DriveRoots) {
  EXPECT_EQ(DriveRoot('c'), prefix_ / "drive_c");
  EXPECT_EQ(DriveRoot('D'), root_ / "data");
  EXPECT_EQ(DriveRoot('z'), "/");
  EXPECT_EQ(DriveRoot('q'), "");
  EXPECT_EQ(DriveRoot('1'), "");
  fs::remove(prefix_ / "dosdevices" / "c:");
  EXPECT_EQ(DriveRoot('C'), prefix_ / "drive_c");  // drive_c stands in for a missing link
  EXPECT_EQ(WinePrefix(), prefix_);
}

// The z: link holds every absolute path, so these files lie on two drives at once and the closer
// root has to win. A drive's own root keeps its backslash, as in D:\.
TEST_F(DosPathTest, ToDosPathPicksTheNarrowestDrive) {
  EXPECT_EQ(ToDosPath(prefix_ / "drive_c" / "VB" / "Global.bas"), "C:\\VB\\Global.bas");
  EXPECT_EQ(ToDosPath(root_ / "data" / "Projects" / "Demo"), "D:\\Projects\\Demo");
  EXPECT_EQ(ToDosPath(root_ / "data"), "D:\\");
  EXPECT_EQ(ToDosPath("/usr/share"), "Z:\\usr\\share");
  // The .. is folded away before the drive is matched, and New.mak does not exist, so the
  // conversion cannot depend on finding the file.
  EXPECT_EQ(ToDosPath(root_ / "data" / "Projects" / ".." / "Projects" / "New.mak"),
            "D:\\Projects\\New.mak");
  // A drive inside another drive wins for the paths it holds.
  fs::create_directory_symlink(root_ / "data" / "Projects", prefix_ / "dosdevices" / "e:");
  // Demo is now D:\Projects\Demo, E:\Demo and a path on Z:. The e: root is the longest of the
  // three that match.
  EXPECT_EQ(ToDosPath(root_ / "data" / "Projects" / "Demo"), "E:\\Demo");
  // The base "/" has no influence here, since the name brings its own drive.
  EXPECT_EQ(ResolveDosPath(ToDosPath(root_ / "data" / "Projects" / "Demo" / "Form1.frm"), "/"),
            root_ / "data" / "Projects" / "Demo" / "Form1.frm");
}

// The cut comes after the last backslash, or after the drive's colon when there is none:
// C:GLOBAL.BAS gives C: and GLOBAL.BAS. The separator stays with the directory, so the two parts
// joined give the name back.
TEST(DosNameParts, DirectoryAndFileName) {
  struct Case {
    const char* name;
    const char* dir;
    const char* file;
  } const cases[] = {
      {"FORM1.FRM", "", "FORM1.FRM"},
      {"..\\COMMON\\UTIL.BAS", "..\\COMMON\\", "UTIL.BAS"},
      {"C:\\VB\\GLOBAL.BAS", "C:\\VB\\", "GLOBAL.BAS"},
      {"C:GLOBAL.BAS", "C:", "GLOBAL.BAS"},
      {"C:\\", "C:\\", ""},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DosDirectoryPart(c.name), c.dir) << c.name;
    EXPECT_EQ(DosFileNamePart(c.name), c.file) << c.name;
  }
}

}  // namespace
}  // namespace lumetra
