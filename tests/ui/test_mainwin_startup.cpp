// Start-up of the main window: first run, missing files, missing project, the
// second copy, and closing.
#include <QLocalServer>
#include <QThread>
#include <QToolButton>

#include "mainwin/single_instance.h"
#include "model/settings.h"
#include "platform/gui/panel3d.h"
#include "platform/gui/twips.h"
#include "platform/gui/virtual_grid.h"
#include "platform/profile.h"
#include "tests/ui/test_mainwin_fixture.h"

namespace lumetra::test {
namespace {

// Starts the main window against prepared files, preferences and command lines, then checks the
// message boxes, the session and what is written on closing. Whatever start-up reads or asks must
// be in place before Start, because the questions are put and answered during that call.
// Start(false) is used where start-up has to stop: a program file or the Windows directory is
// missing, or another copy is already listening. A test that starts more than once drops the old
// window with window.reset() before the next start.
TEST_F(MainWindowTest, FirstRunWelcomesThenSelectsAProject) {
  chooserAnswer = QString::fromStdString(project.string());
  // Answers are used up in the order the boxes appear: the welcome, the note, the backup question,
  // then the trace-code question. Swapping the last two would accept the backup and refuse the
  // trace code.
  messages.Answer(MsgAnswer::OK);
  messages.Answer(MsgAnswer::OK);
  messages.Answer(MsgAnswer::No);   // backup first?
  messages.Answer(MsgAnswer::Yes);  // add trace code now?
  formLumetra& w = Start();
  EXPECT_EQ(w.windowTitle(), "Lumetra 96  -  Visual Basic Programmer's Utility");
  const std::vector<std::string> texts = Texts();
  ASSERT_EQ(texts.size(), 4u);
  EXPECT_EQ(texts[0],
            "Welcome To Lumetra 96.\n\rTo Use Lumetra 96 Follow These Steps:\n\r\n\r"
            "1. From The File Menu, Select A Visual Basic Project To Trace.\n\r"
            "2. Using The Operations Menu, Add Trace Code To The Project.\n\r"
            "3. Switch To Visual Basic And Run The Selected Project.\n\r"
            "4. Return To Lumetra 96 And View The Trace File.\n\r\n\r"
            "Although There Are Many Other Features, Thats\n\rAll It Takes To Use Lumetra 96.");
  EXPECT_EQ(texts[1].substr(0, 46), "One Other Important Note Before You Start:\n\r\n\r");
  EXPECT_NE(texts[1].find("Strange Screen Behavior If You're Not Expecting It.\n\r\n\rLumetra 96 "
                          "Will Automatically Reload"),
            std::string::npos);
  EXPECT_EQ(texts[2], "Backup Project Before Adding Trace Code?");
  EXPECT_EQ(texts[3], "Add Trace Code Now?");
  EXPECT_EQ(chooserCalls, 1);
  EXPECT_EQ(session.ProjectFile, project);
  EXPECT_EQ(scans, 1);
  // Only the Yes answer opened a window: the trace-code manager, to add at once.
  ASSERT_EQ(tools.size(), 1u);
  EXPECT_EQ(tools[0].tool, ToolWindow::CodeManager);
  EXPECT_EQ(tools[0].operation, ToolOperation::TraceCode);
  EXPECT_TRUE(session.AddTraceNow);
  // Default preferences: check marks follow them.
  EXPECT_TRUE(w.MenuItem("mnuUser", 0)->isChecked());   // Confirm On Exit
  EXPECT_FALSE(w.MenuItem("mnuUser", 4)->isChecked());  // Multiple Instances
  EXPECT_TRUE(w.MenuItem("mnuHelp", 0)->isChecked());   // Balloon Help
}

TEST_F(MainWindowTest, RequiredProgramFilesEndTheProgram) {
  WritePreferences();
  for (const char* missing : {"LUMTR96.BAS", "LUMTR96.HLP"}) {
    // One file at a time is moved out of the program directory and moved back at the end of the
    // pass, so the second pass lacks only LUMTR96.HLP.
    std::filesystem::rename(program / missing, dir / missing);
    // Cleared so that the count of one below belongs to this pass alone.
    messages.shown.clear();
    Start(false);
    ASSERT_EQ(messages.shown.size(), 1u) << missing;
    EXPECT_EQ(messages.shown[0].text, std::string(missing) + " Must Be In " + program.string());
    window.reset();
    std::filesystem::rename(dir / missing, program / missing);
  }
}

TEST_F(MainWindowTest, MissingWindowsDirectoryIsFatal) {
  WritePreferences();
  setenv("LUMETRA_WINDOWS_DIR", (dir / "nowhere").c_str(), 1);
  Start(false);
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].text, "GetWindowsDirectory API failed.");
  EXPECT_EQ(messages.shown[0].icon, MsgIcon::Critical);
}

TEST_F(MainWindowTest, MissingProjectFallsBackToNoProject) {
  const std::filesystem::path gone = project.parent_path() / "GONE.MAK";
  // Changed before the preferences are written, so that they remember a project file that does not
  // exist.
  project = gone;
  WritePreferences();
  formLumetra& w = Start();
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].text, "Cannot Find " + gone.string() + ".");
  EXPECT_FALSE(session.HasProject());
  EXPECT_EQ(session.columns, DefaultColumnTable());
  EXPECT_EQ(w.RowCount(), 0);
  EXPECT_EQ(scans, 0);
}

// Sizes are stored in twips. A height of exactly 1000 still counts as unusable, as does a width of
// 999 beside a good height; 9600 by 7200 is taken as stored.
TEST_F(MainWindowTest, NoUsableStoredSizeGivesTheWholeScreenWithItsFrameInSight) {
  struct Case {
    const char* name;
    const char* sizeKeys;
    bool wholeScreen;
  } cases[] = {{"height of 1000",
                "FormLeft=300\r\nFormTop=300\r\nFormWidth=9600\r\nFormHeight=1000\r\n", true},
               {"width below 1000", "FormWidth=999\r\nFormHeight=7200\r\n", true},
               {"first run: no size", "", true},
               {"a stored size",
                "FormLeft=300\r\nFormTop=450\r\nFormWidth=9600\r\nFormHeight=7200\r\n", false}};
  for (const Case& c : cases) {
    WriteBytes(config / "CURPROJ.INI",
               std::string("[User Preferences]\r\nWindowsSounds=0\r\n") + c.sizeKeys);
    // The old window goes before the session is replaced, so no window from the previous case is
    // left working on the fresh one.
    window.reset();
    session = Session();
    formLumetra& w = Start();
    EXPECT_EQ(w.isMaximized(), c.wholeScreen) << c.name;
    if (!c.wholeScreen) {
      // Left and top differ (300 and 450), so mixing them up would fail here.
      EXPECT_EQ(w.geometry(), QRect(TwipsToPixels(300), TwipsToPixels(450), TwipsToPixels(9600),
                                    TwipsToPixels(7200)))
          << c.name;
    }
  }
}

TEST_F(MainWindowTest, RememberedProjectLoadsWithItsTrace) {
  WriteTrace(3);
  WritePreferences();
  formLumetra& w = Start();
  EXPECT_TRUE(messages.shown.empty());
  EXPECT_EQ(w.RowCount(), 3);
  EXPECT_EQ(w.panStatus(3)->Caption(), "Lines: 3");
  EXPECT_EQ(w.GridCaption().toStdString(), project.string() + " - December 22, 2026 9:05 AM");
  EXPECT_EQ(scans, 1);
  // Loading the same project again in this run shows no load panel.
  EXPECT_TRUE(w.OpenProject());
  EXPECT_EQ(scans, 1);
}

TEST_F(MainWindowTest, CommandLineProjectAndEnvironmentSwitch) {
  WritePreferences();
  const std::filesystem::path other = CopyFixture("vb4_basic", dir.path());
  std::filesystem::path vbp;
  // The fixture's file name may be in either case, and paths compare case-sensitively, so both
  // spellings of the extension are accepted.
  for (const auto& e : std::filesystem::directory_iterator(other))
    if (e.path().extension() == ".VBP" || e.path().extension() == ".vbp") vbp = e.path();
  ASSERT_FALSE(vbp.empty());
  // The preferences already remember the fixture's project; the path given here is a different one
  // and must win over it. The word "environment" is taken as a switch, not as a project.
  const StartupOptions options =
      StartupOptions::Parse({"lumetra", "environment", QString::fromStdString(vbp.string())});
  EXPECT_TRUE(options.environmentSwitch);
  Start(true, options);
  EXPECT_TRUE(session.environmentSwitch);
  EXPECT_EQ(session.ProjectFile, vbp);
  EXPECT_TRUE(session.projectKind.vb4Entries);
}

// The first copy, listening in a thread of its own so this thread can play the
// second copy.
class FirstCopy {
 public:
  // The thread must be running before the blocking call, which waits for that thread's event loop.
  // The instance is moved there first, so that Listen runs in the thread that owns it. When the
  // constructor returns, listening_ already holds the result.
  explicit FirstCopy(const QString& name) {
    thread_.start();
    instance_ = new SingleInstance;
    instance_->moveToThread(&thread_);
    QMetaObject::invokeMethod(
        instance_, [this, name] { listening_ = instance_->Listen(name); },
        Qt::BlockingQueuedConnection);
    // The direct connection counts in the thread that emits the signal, so the count does not
    // depend on the test thread running an event loop while it is busy in Start.
    QObject::connect(
        instance_, &SingleInstance::ShowRequested, instance_, [this] { ++shown_; },
        Qt::DirectConnection);
  }
  // The instance is deleted in its own thread while that loop still runs; after quit() the
  // blocking call would never return. wait() is needed because destroying a QThread that is still
  // running aborts the program.
  ~FirstCopy() {
    QMetaObject::invokeMethod(
        instance_, [this] { delete instance_; }, Qt::BlockingQueuedConnection);
    thread_.quit();
    thread_.wait();
  }
  bool listening() const { return listening_; }
  int shown() const { return shown_; }

 private:
  QThread thread_;
  SingleInstance* instance_ = nullptr;
  // Written in the listening thread and read by the test thread, hence atomic.
  std::atomic<bool> listening_{false};
  std::atomic<int> shown_{0};
};

TEST_F(MainWindowTest, SecondCopyHandsOverUnlessMultipleInstances) {
  WritePreferences();
  // The name is derived from the program directory, so the copy started below looks for this same
  // listener.
  FirstCopy first(SingleInstance::ServerName(program));
  ASSERT_TRUE(first.listening());
  Start(false);
  EXPECT_EQ(first.shown(), 1);
  EXPECT_TRUE(messages.shown.empty());
  window.reset();

  WritePreferences("MultipleInstances=-1\r\n");
  Start(true);
  // The count runs on from the first start: still 1 means that this copy opened its own window
  // without calling on the first.
  EXPECT_EQ(first.shown(), 1);
}

TEST_F(MainWindowTest, ClosingAsksAndSaves) {
  WritePreferences();
  formLumetra& w = Start();
  messages.Answer(MsgAnswer::No);
  // A refused close leaves the window usable, so the second attempt below works on the same one.
  EXPECT_FALSE(w.close());
  EXPECT_EQ(messages.shown.back().text, "Confirm Exit.");
  EXPECT_EQ(messages.shown.back().buttons, MsgButtons::YesNo);
  // Changed after start-up, so finding 9 in the INI shows that closing writes the session's
  // current widths and not those read at the start.
  session.columns[1].ColumnWidths = 9;
  messages.Answer(MsgAnswer::Yes);
  EXPECT_TRUE(w.close());
  EXPECT_EQ(GetPrivateProfileString("Lumetra Grid Column Configuration", "ColumnWidths1", "",
                                    project.parent_path() / "LUMTR96.INI"),
            "9");
  EXPECT_EQ(GetPrivateProfileString("Current Project", "Project Name", "", config / "CURPROJ.INI"),
            project.string());

  // With "Confirm On Exit" off there is no question.
  window.reset();
  WritePreferences("Confirm On Exit=0\r\n");
  Start();
  // Drops anything shown during start-up, so the check below covers the closing alone.
  messages.shown.clear();
  EXPECT_TRUE(window->close());
  EXPECT_TRUE(messages.shown.empty());
}

}  // namespace
}  // namespace lumetra::test
