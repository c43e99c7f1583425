// The Windows, system and VB directories and the setup-kit check.
#include <gtest/gtest.h>
#include <stdlib.h>

#include "model/session.h"
#include "model/system_directories.h"
#include "tests/support/test_support.h"

namespace lumetra {
namespace {

namespace fs = std::filesystem;
using test::TempDir;
using test::WriteBytes;

// Points the lookups at a fake Windows tree and a fake Wine prefix for one test.
class SystemDirectoriesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    windows = dir / "windows";
    system = windows / "system";
    fs::create_directories(system);
    setenv("LUMETRA_WINDOWS_DIR", windows.c_str(), 1);
    setenv("LUMETRA_SYSTEM_DIR", system.c_str(), 1);
    setenv("WINEPREFIX", (dir / "prefix").c_str(), 1);
  }
  void TearDown() override {
    unsetenv("LUMETRA_WINDOWS_DIR");
    unsetenv("LUMETRA_SYSTEM_DIR");
    unsetenv("WINEPREFIX");
  }
  void WriteVbIni(const std::string& vbPath) {
    WriteBytes(windows / "VB.INI", "[Visual Basic]\r\nVBPath=" + vbPath + "\r\n");
  }

  TempDir dir;
  fs::path windows, system;
  Session session;
};

TEST_F(SystemDirectoriesTest, NoVbIniAndNoSetupKitIsFine) {
  EXPECT_EQ(GetSystemDirectories(session), "");
  EXPECT_EQ(session.windowsDirectory, windows);
  EXPECT_EQ(session.systemDirectory, system);
  EXPECT_EQ(session.vbPath, "");
}

TEST_F(SystemDirectoriesTest, SetupKitIsCopiedFromTheKitFiles) {
  // VB lives on drive C: of the prefix; the kit's names differ in case on disk.
  const fs::path vb = dir / "prefix" / "drive_c" / "VB";
  fs::create_directories(vb / "setupkit" / "kitfiles");
  WriteBytes(vb / "setupkit" / "kitfiles" / "setupkit.dll", "MZ kit");
  WriteVbIni("C:\\VB");
  EXPECT_EQ(GetSystemDirectories(session), "");
  EXPECT_EQ(session.vbPath, "C:\\VB\\");
  EXPECT_EQ(test::ReadBytes(system / "SETUPKIT.DLL"), "MZ kit");
  // Installed now: a second start finds it without copying again.
  fs::remove(vb / "setupkit" / "kitfiles" / "setupkit.dll");
  EXPECT_EQ(GetSystemDirectories(session), "");
}

TEST_F(SystemDirectoriesTest, SetupKitMissingEverywhereIsFatal) {
  fs::create_directories(dir / "prefix" / "drive_c" / "VB");
  WriteVbIni("C:\\VB\\");
  EXPECT_EQ(GetSystemDirectories(session),
            "SETUPKIT.DLL Must Be Moved To The Windows System Directory.");
  // Already in the Windows directory: no copy needed, no message.
  WriteBytes(windows / "SetupKit.DLL", "MZ");
  EXPECT_EQ(GetSystemDirectories(session), "");
}

TEST_F(SystemDirectoriesTest, MissingDirectoriesGiveTheFatalTexts) {
  setenv("LUMETRA_SYSTEM_DIR", (dir / "nowhere").c_str(), 1);
  EXPECT_EQ(GetSystemDirectories(session), "The GetWindowsSystemDirectory' API Failed.");
  setenv("LUMETRA_WINDOWS_DIR", (dir / "nowhere").c_str(), 1);
  EXPECT_EQ(GetSystemDirectories(session), "GetWindowsDirectory API failed.");
}

TEST_F(SystemDirectoriesTest, StandInWithoutWinePrefix) {
  unsetenv("LUMETRA_WINDOWS_DIR");
  unsetenv("LUMETRA_SYSTEM_DIR");
  setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
  EXPECT_EQ(GetSystemDirectories(session), "");
  EXPECT_EQ(session.windowsDirectory, dir / "data" / "lumetra" / "windows");
  EXPECT_TRUE(fs::is_directory(session.systemDirectory));
  // A prefix, once there, is preferred.
  fs::create_directories(dir / "prefix" / "drive_c" / "windows");
  EXPECT_EQ(FindWindowsDirectory(), dir / "prefix" / "drive_c" / "windows");
  unsetenv("XDG_DATA_HOME");
}

}  // namespace
}  // namespace lumetra
