// A backup of a VB6 project takes every kind of source it lists.
#include <gtest/gtest.h>

#include <filesystem>

#include "model/session.h"
#include "sourcetools/backup.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace lumetra {
namespace {

TEST(BackupVB6, ClassesAndUserControlsGoWithTheProject) {
  test::TempDir temp;
  const fs::path project = test::CopyFixture("vb6", temp.path());
  Session session;
  session.SetProject(project / "Shop.vbp");
  test::RecordingHost host;
  BackupRequest request;
  request.choices.project = 1;
  request.choices.directory = 0;
  request.directoryText = (temp / "SAVE").string();
  ASSERT_EQ(RunBackupOrRestore(session, host, request), BackupOutcome::Done);
  for (const char* name :
       {"Shop.vbp", "frmMain.frm", "modUtil.bas", "clsItem.cls", "ctlGrid.ctl", "modLf.Bas"})
    EXPECT_EQ(test::ReadBytes(temp / "SAVE" / name), test::ReadBytes(project / name)) << name;
  // The designer and the resource file are no sources (and not there).
  EXPECT_EQ(host.messages.back().text.rfind("Backed Up 6 Files From ", 0), 0u)
      << host.messages.back().text;
}

}  // namespace
}  // namespace lumetra
