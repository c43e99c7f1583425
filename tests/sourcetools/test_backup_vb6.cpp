// A backup of a VB6 project takes every file the project needs to build and load:
// its sources, its resource file and its designers with their binary files.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "model/session.h"
#include "sourcetools/backup.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace lumetra {
namespace {

// The fixture's project file with its resource file entry replaced by entry.
std::string WithResourceEntry(const std::string& entry) {
  std::string text = test::ReadBytes(test::FixturePath("vb6/Shop.vbp"));
  const std::string listed = "ResFile32=\"Shop.res\"";
  text.replace(text.find(listed), listed.size(), entry);
  return text;
}

// The fixture's files: sources, the resource file and a designer with its binary
// properties and its cache.
constexpr const char* kShopFiles[] = {
    "Shop.vbp",  "frmMain.frm",   "modUtil.bas",   "clsItem.cls",   "ctlGrid.ctl",
    "modLf.Bas", "dsrReport.Dsr", "dsrReport.dsx", "dsrReport.dca", "Shop.res"};

struct ShopVB6 {
  test::TempDir temp;
  fs::path dir = test::CopyFixture("vb6", temp.path());
  fs::path save = temp / "SAVE";
  Session session;

  ShopVB6() {
    session.SetProject(dir / "Shop.vbp");
    fs::create_directories(save);
  }

  BackupOutcome Run(test::RecordingHost& host, BackupMode mode, int directory = 0) {
    BackupRequest request;
    request.mode = mode;
    request.choices.project = 1;
    request.choices.directory = static_cast<int16_t>(directory);
    request.directoryText = save.string();
    return RunBackupOrRestore(session, host, request);
  }
};

TEST(BackupVB6, ResourceFileAndDesignersGoAndComeBackWithTheProject) {
  ShopVB6 p;
  EXPECT_EQ(BackupLeftOutNote(p.dir / "Shop.vbp"), "");
  test::RecordingHost host;
  ASSERT_EQ(p.Run(host, BackupMode::Backup), BackupOutcome::Done);
  for (const char* name : kShopFiles)
    EXPECT_EQ(test::ReadBytes(p.save / name), test::ReadBytes(p.dir / name)) << name;
  EXPECT_EQ(host.messages.back().text.rfind("Backed Up 10 Files From ", 0), 0u)
      << host.messages.back().text;
  // With the directory too every file is copied twice, each to one name.
  host.messages.clear();
  ASSERT_EQ(p.Run(host, BackupMode::Backup, 1), BackupOutcome::Done);
  EXPECT_EQ(host.messages.back().text.rfind("Backed Up 20 Files From ", 0), 0u)
      << host.messages.back().text;
  std::vector<std::string> saved;
  for (const auto& file : fs::directory_iterator(p.save)) saved.push_back(file.path().filename());
  std::vector<std::string> expected(std::begin(kShopFiles), std::end(kShopFiles));
  std::sort(saved.begin(), saved.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(saved, expected);

  const std::string resources = test::ReadBytes(p.dir / "Shop.res");
  const std::string designer = test::ReadBytes(p.dir / "dsrReport.Dsr");
  const std::string sections = test::ReadBytes(p.dir / "dsrReport.dsx");
  for (const char* name : {"Shop.res", "dsrReport.Dsr", "dsrReport.dsx"})
    test::WriteBytes(p.dir / name, "damaged");
  host.messages.clear();
  ASSERT_EQ(p.Run(host, BackupMode::Restore), BackupOutcome::Done);
  EXPECT_EQ(host.messages.back().text.rfind("Restored 10 Files From ", 0), 0u)
      << host.messages.back().text;
  EXPECT_EQ(test::ReadBytes(p.dir / "Shop.res"), resources);
  EXPECT_EQ(test::ReadBytes(p.dir / "dsrReport.Dsr"), designer);
  EXPECT_EQ(test::ReadBytes(p.dir / "dsrReport.dsx"), sections);
}

// A listed resource file or designer that is not there stops the backup before
// its first copy, as a missing form does; a designer's binary files go only when
// they are there.
TEST(BackupVB6, AMissingResourceFileOrDesignerIsNamedBeforeAnythingIsCopied) {
  const struct {
    const char* removed;
    BackupOutcome outcome;
    const char* message;  // the start of the last message
  } cases[] = {
      {"Shop.res", BackupOutcome::Rejected, "Cannot Find Project File Shop.res."},
      {"dsrReport.Dsr", BackupOutcome::Rejected, "Cannot Find Project File dsrReport.Dsr."},
      {"frmMain.frm", BackupOutcome::Rejected, "Cannot Find Project File frmMain.frm."},
      {"dsrReport.dca", BackupOutcome::Done, "Backed Up 9 Files From "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.removed);
    ShopVB6 p;
    fs::remove(p.dir / c.removed);
    test::RecordingHost host;
    EXPECT_EQ(p.Run(host, BackupMode::Backup), c.outcome);
    ASSERT_FALSE(host.messages.empty());
    EXPECT_EQ(host.messages.back().text.rfind(c.message, 0), 0u) << host.messages.back().text;
    if (c.outcome == BackupOutcome::Rejected) {
      EXPECT_TRUE(fs::is_empty(p.save));
    }
  }
}

// A backup's project file is outside input: its resource file or designer entry
// that leads out of the project directory is refused unless the current project
// lists that file too; a resource file elsewhere of the name of one in the project
// directory is refused when both would land in the flat backup.
TEST(BackupVB6, ResourceFilesAndDesignersKeepToTheProjectAndToOneName) {
  const struct {
    const char* name;
    const char* backupEntry;   // in the backup's project file
    const char* currentEntry;  // in the current project file
    const char* message;
  } cases[] = {
      {"a resource file elsewhere", "ResFile32=\"..\\OUTSIDE\\Other.res\"",
       "ResFile32=\"Shop.res\"",
       "..\\OUTSIDE\\Other.res Is Outside The Project Directory; Nothing Was Restored."},
      {"a designer elsewhere", "ResFile32=\"Shop.res\"\r\nDesigner=..\\OUTSIDE\\dsrOther.Dsr",
       "ResFile32=\"Shop.res\"",
       "..\\OUTSIDE\\dsrOther.Dsr Is Outside The Project Directory; Nothing Was Restored."},
      {"a resource file elsewhere the project lists", "ResFile32=\"..\\OUTSIDE\\Other.res\"",
       "ResFile32=\"..\\OUTSIDE\\Other.res\"", "Restored "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ShopVB6 p;
    test::WriteBytes(p.temp / "OUTSIDE" / "Other.res", "the user's own");
    test::WriteBytes(p.save / "Other.res", "from the backup");
    test::WriteBytes(p.temp / "OUTSIDE" / "dsrOther.Dsr", "the user's own");
    test::WriteBytes(p.save / "dsrOther.Dsr", "from the backup");
    for (const char* name : kShopFiles) {
      if (std::string(name) != "Shop.vbp") fs::copy_file(p.dir / name, p.save / name);
    }
    test::WriteBytes(p.save / "Shop.vbp", WithResourceEntry(c.backupEntry));
    test::WriteBytes(p.dir / "Shop.vbp", WithResourceEntry(c.currentEntry));
    const bool restored = std::string(c.message) == "Restored ";
    test::RecordingHost host;
    EXPECT_EQ(p.Run(host, BackupMode::Restore),
              restored ? BackupOutcome::Done : BackupOutcome::Rejected);
    ASSERT_FALSE(host.messages.empty());
    EXPECT_EQ(host.messages.back().text.rfind(c.message, 0), 0u) << host.messages.back().text;
    EXPECT_EQ(test::ReadBytes(p.temp / "OUTSIDE" / "Other.res"),
              restored ? "from the backup" : "the user's own");
    EXPECT_EQ(test::ReadBytes(p.temp / "OUTSIDE" / "dsrOther.Dsr"), "the user's own");
  }

  ShopVB6 p;
  test::WriteBytes(p.temp / "RES" / "Shop.res", "another resource file");
  test::WriteBytes(p.dir / "Shop.vbp", WithResourceEntry("ResFile32=\"..\\RES\\Shop.res\""));
  test::RecordingHost host;
  EXPECT_EQ(p.Run(host, BackupMode::Backup, 1), BackupOutcome::Rejected);
  EXPECT_EQ(host.messages.back().text,
            "Shop.res And ..\\RES\\Shop.res Have One File Name; Nothing Was Backed Up.");
  EXPECT_TRUE(fs::is_empty(p.save));
}

}  // namespace
}  // namespace lumetra
