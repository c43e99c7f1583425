// formAddCode driven offscreen: its automatic runs, an add and a remove from its
// buttons, and the panels and captions between them.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "instrument_ui/form_add_code.h"
#include "mainwin/tool_windows.h"
#include "model/project_scan.h"
#include "model/settings.h"
#include "platform/gui/panel3d.h"
#include "tests/support/test_support.h"
#include "tests/ui/fake_main_window_link.h"

namespace lumetra {
namespace {

using test::ReadBytes;

// The project's files without the settings file, which the trace module's
// generation saves.
std::vector<std::pair<std::string, std::string>> Sources(const std::filesystem::path& dir) {
  // Pairs of file name and contents for the directory, so comparing two results shows added and
  // deleted files as well as changed bytes. The settings file is matched by its exact name.
  auto files = test::Snapshot(dir);
  std::erase_if(files, [](const auto& f) { return f.first == "LUMTR96.INI"; });
  return files;
}

TEST(ToolsCodeManager, AddThenRemoveFromTheWindowGivesBackEveryByte) {
  test::ToolsProject p;
  // Taken before the form exists, so it holds the untouched sources that the remove must bring
  // back.
  const auto before = Sources(p.dir);
  // Set before the form is built, because the constructor takes the title and help topic from it.
  p.link.session_.CurrentOperation = ToolOperation::TraceCode;
  formAddCode form(p.link);
  form.show();
  EXPECT_EQ(form.windowTitle().toStdString(), "Lumetra 96  -  Trace Code Manager");
  EXPECT_EQ(form.MessagePanel()->Caption().toStdString(),
            "Current Project\r\n" + p.link.session_.ProjectFile.string());

  QTest::mouseClick(form.Button(0), Qt::LeftButton);
  EXPECT_TRUE(std::filesystem::exists(p.dir / "LUMTR96.BAS"));
  EXPECT_NE(ReadBytes(p.dir / "MAIN.FRM").find("VBProcedureTrace 1, \"Form_Load(MAIN.FRM)\""),
            std::string::npos);
  const std::string added = form.MessagePanel()->Caption().toStdString();
  // rfind with position 0 can match only at the start, so this is a prefix test; the rest of the
  // caption may vary.
  EXPECT_EQ(added.rfind("Added Trace Code To", 0), 0u) << added;
  EXPECT_EQ(form.MessagePanel()->ForeColor(), QColor(255, 255, 255));
  // The bar stays full after the add and is back at 0 after the remove.
  EXPECT_EQ(form.ProgressPanel()->FloodPercent(), 100);
  EXPECT_TRUE(form.Button(3)->isEnabled());
  // The whole run happens inside the click, so the window is idle again by the time mouseClick
  // returns.
  EXPECT_FALSE(form.Busy());

  QTest::mouseClick(form.Button(1), Qt::LeftButton);
  EXPECT_EQ(form.MessagePanel()->Caption().toStdString().rfind("Removed Trace Code From", 0), 0u);
  EXPECT_EQ(form.ProgressPanel()->FloodPercent(), 0);
  // Also proves that the generated LUMTR96.BAS is gone, since a file left behind would be an extra
  // entry in the list.
  EXPECT_EQ(Sources(p.dir), before);
  EXPECT_GE(p.link.ide_.kills, 2);

  // Another kind after a finished run: idle panels again.
  form.Option(2)->click();
  EXPECT_EQ(form.windowTitle().toStdString(), "Lumetra 96  -  Line Number Manager");
  EXPECT_EQ(p.link.session_.CurrentOperation, ToolOperation::LineNumbers);
  EXPECT_EQ(form.HelpTopic(), 1082);
  EXPECT_EQ(form.MessagePanel()->Caption().toStdString(),
            "Current Pdroject\r\n" + p.link.session_.ProjectFile.string());
  EXPECT_EQ(form.MessagePanel()->ForeColor(), QColor(0, 0, 0));
}

// The recorded trace goes with the add; the window's result says so.
TEST(ToolsCodeManager, AnAddTellsOfTheTraceItRemoved) {
  test::ToolsProject p;
  // 1200 blanks are reported as 2 records, so the count follows from the file size at 600 bytes a
  // record and not from the contents.
  test::WriteBytes(p.link.session_.traceFile, std::string(2 * 600, ' '));
  p.link.session_.CurrentOperation = ToolOperation::TraceCode;
  formAddCode form(p.link);
  form.show();
  QTest::mouseClick(form.Button(0), Qt::LeftButton);
  const std::string caption = form.MessagePanel()->Caption().toStdString();
  EXPECT_NE(caption.find("The Previous Trace LUMTR96.DAT (2 Records) Was Removed."),
            std::string::npos)
      << caption;
  EXPECT_FALSE(std::filesystem::exists(p.link.session_.traceFile));
}

TEST(ToolsCodeManager, ARemoveCancelledUnderARunningProjectSaysNothingChanged) {
  test::ToolsProject p;
  p.link.session_.CurrentOperation = ToolOperation::TraceCode;
  formAddCode form(p.link);
  form.show();
  // Adds the trace code first, so that the remove below has something to take out.
  QTest::mouseClick(form.Button(0), Qt::LeftButton);
  // Here the expected state is the sources with trace code in them, as the cancelled remove must
  // leave them.
  const auto traced = Sources(p.dir);
  p.link.ide_.stillRunningKills = 1000;  // the environment never ends the run
  // The answer is queued before the click because the message is shown and answered while the
  // click is being handled.
  p.link.messages_.Answer(MsgAnswer::Cancel);
  QTest::mouseClick(form.Button(1), Qt::LeftButton);
  EXPECT_EQ(Sources(p.dir), traced);
  EXPECT_EQ(form.MessagePanel()->Caption().toStdString(), "Nothing Was Changed.");
  // The remove can be tried again after the cancel.
  EXPECT_TRUE(form.Button(1)->isEnabled());
}

TEST(ToolsCodeManager, KindsFromTheOperation) {
  struct Case {
    ToolOperation operation;
    const char* title;
    int topic;
    QColor colour;
  };
  // One row for each kind: the operation set in the session, then the title, help topic and panel
  // colour it must lead to.
  const Case cases[] = {
      {ToolOperation::TraceCode, "Lumetra 96  -  Trace Code Manager", 1192, QColor(0, 0, 128)},
      {ToolOperation::ErrorCode, "Lumetra 96  -  Error Code Manager", 1057, QColor(128, 0, 0)},
      {ToolOperation::LineNumbers, "Lumetra 96  -  Line Number Manager", 1082, QColor(0, 128, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    // A fresh project each time round, since the add below changes the sources.
    test::ToolsProject p;
    p.link.session_.CurrentOperation = c.operation;
    formAddCode form(p.link);
    EXPECT_EQ(form.windowTitle().toStdString(), c.title);
    EXPECT_EQ(form.HelpTopic(), c.topic);
    // Runs the add through its handler without showing the window. The panel takes the colour of
    // its kind during the run and keeps it afterwards.
    form.cmdCodeOperation_Click(0);
    EXPECT_EQ(form.MessagePanel()->BackColor(), c.colour);
  }
}

TEST(ToolsCodeManager, AddTraceNowRunsAndCloses) {
  test::ToolsProject p;
  p.link.session_.CurrentOperation = ToolOperation::TraceCode;
  // A one-time request: the run it starts also clears it, so opening the manager again would not
  // add by itself.
  p.link.session_.AddTraceNow = true;
  ShowCodeManager(p.link);  // returns only because the window closes itself
  EXPECT_FALSE(p.link.session_.AddTraceNow);
  EXPECT_TRUE(std::filesystem::exists(p.dir / "LUMTR96.BAS"));
}

TEST(ToolsCodeManager, BackupIsOfferedBeforeAnAdd) {
  test::ToolsProject p;
  // Turns the question on; the answer queued next is what the message returns.
  p.link.session_.prefs.PromptForBackup = -1;
  p.link.messages_.Answer(MsgAnswer::No);
  p.link.session_.CurrentOperation = ToolOperation::ErrorCode;
  formAddCode form(p.link);
  form.cmdCodeOperation_Click(0);
  ASSERT_FALSE(p.link.messages_.shown.empty());
  EXPECT_EQ(p.link.messages_.shown[0].text, "Backup Project Before Adding Error Code?");
  EXPECT_EQ(p.link.messages_.shown[0].buttons, MsgButtons::YesNo);
  // Declining the backup leaves the session on error code, and the add goes ahead, as the
  // generated module shows.
  EXPECT_EQ(p.link.session_.CurrentOperation, ToolOperation::ErrorCode);
  EXPECT_TRUE(std::filesystem::exists(p.dir / "LUMERR96.BAS"));
  EXPECT_TRUE(p.link.opened.empty());
}

TEST(ToolsCodeManager, BackupAcceptedOpensTheBackupWindowThroughTheMainWindow) {
  test::ToolsProject p;
  p.link.session_.prefs.PromptForBackup = -1;
  p.link.messages_.Answer(MsgAnswer::Yes);
  p.link.session_.CurrentOperation = ToolOperation::ErrorCode;
  formAddCode form(p.link);
  form.cmdCodeOperation_Click(0);
  // The form asks the main window to open the backup window, and the fake link records the
  // request. Comparing the whole vector also proves that nothing else was opened.
  EXPECT_EQ(p.link.opened, std::vector<ToolWindow>{ToolWindow::Backup});
}

}  // namespace
}  // namespace lumetra
