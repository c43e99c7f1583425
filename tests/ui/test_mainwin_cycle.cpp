// The trace, run, look cycle beside the Visual Basic environment as the main window
// lives it: coming back, rewrites under a running project, reopening, a trace file
// that changes while shown, the column headings, single instance, window placement.
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <map>

#include "instrument/operations.h"
#include "mainwin/single_instance.h"
#include "platform/gui/center_form.h"
#include "platform/gui/help_window.h"
#include "platform/gui/panel3d.h"
#include "platform/gui/qt_message_service.h"
#include "platform/gui/virtual_grid.h"
#include "sourcetools/backup.h"
#include "tests/ui/fake_main_window_link.h"
#include "tests/ui/test_mainwin_fixture.h"

namespace lumetra::test {
namespace {

namespace fs = std::filesystem;

// Plays the user's working cycle through the main window and through the engines that rewrite a
// project, then checks single instance and window placement. Window tests build on MainWindowTest,
// while the engine tests drive a ToolsProject through GuiEngineHost. Both queue message answers
// before the step that asks and read the shown texts afterwards. The fake environment counts kills
// and reloads and can be told to keep its run going, which is how a refused rewrite is staged.
// Files on disk are the real result, so many tests compare their bytes before and after.
constexpr const char* kStillRunning =
    "Visual Basic Is Still Running The Current Project. End The Run There, Then Select Retry.";

std::map<std::string, std::string> Snapshot(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(dir))
    if (entry.is_regular_file())
      files[fs::relative(entry.path(), dir).string()] = ReadBytes(entry.path());
  return files;
}

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
 public:
  // The old value is copied before the change, because the pointer getenv returns may not survive
  // it. A null value removes the variable for the test.
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  // Runs even when an ASSERT leaves the test early, so later tests see the environment as it was.
  ~ScopedEnv() {
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  // Only the pointer is kept, so the name must outlive the object; the tests pass literals.
  const char* name_;
  // Empty means the variable was not set, which is different from being set to an empty string:
  // the destructor then unsets it again.
  std::optional<std::string> old_;
};

class CycleTest : public MainWindowTest {
 protected:
  // The contents serve as a marker: the reset test reads them back to show that the module was not
  // touched.
  void AddTraceModule() { WriteBytes(project.parent_path() / "LUMTR96.BAS", "Attribute\r\n"); }
  // A trace of n records whose line numbers start at first.
  void WriteNumberedTrace(int n, int first) {
    std::string bytes;
    // The number tells which file a row came from: 50 records from 701 carry 701 to 750.
    for (int i = 0; i < n; ++i) {
      TraceRecordData data;
      data.fields = {{"LineNumber", std::to_string(first + i)},
                     {"ProcedureName", "Main(UTIL.BAS)"}};
      data.procedurePart = "Main(UTIL.BAS)";
      bytes += BuildTraceRecord(data);
    }
    WriteBytes(project.parent_path() / "LUMTR96.DAT", bytes);
  }
};

TEST_F(CycleTest, ComingBackLetsTheWindowGoFromTheTopAndGivesTheGridTheKeys) {
  WriteTrace(40);
  WritePreferences();
  formLumetra& w = Start();
  w.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  // Run Project kept the window above the others for its icon.
  ide.keptAbove = true;
  w.UserLeft();
  w.showNormal();
  w.UserCameBack();
  // Coming back has to clear the flag itself; nothing else in this test touches it after it was
  // set.
  EXPECT_FALSE(ide.keptAbove);
  // The keys reach the rows at once: Ctrl+End and Ctrl+Home move the current row.
  ASSERT_TRUE(w.grdTrace()->View()->hasFocus());
  // The key goes to whichever widget has the focus, as a real key would, which is why the focus is
  // asserted first.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_End, Qt::ControlModifier);
  EXPECT_EQ(w.grdTrace()->CurrentRow(), 39);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Home, Qt::ControlModifier);
  EXPECT_EQ(w.grdTrace()->CurrentRow(), 0);
}

TEST_F(CycleTest, TheLinksWaitsAreSaidInTheGridsTitleLine) {
  WriteTrace(2);
  WritePreferences();
  formLumetra& w = Start();
  const QString caption = w.GridCaption();
  ASSERT_TRUE(ide.status);
  ide.status("Waiting For Visual Basic To End The Run ...");
  EXPECT_EQ(w.GridCaption(), "Waiting For Visual Basic To End The Run ...");
  ide.status("");
  EXPECT_EQ(w.GridCaption(), caption);

  // The window that asked (a tool window over this one, its controls disabled
  // while it works) shows what is awaited, with a Cancel that ends the wait.
  QDialog tool(&w);
  tool.resize(400, 200);
  auto* controls = new QPushButton("&Close", &tool);
  controls->setEnabled(false);
  tool.open();
  ASSERT_TRUE(ide.cancel);
  ide.status("Waiting For Visual Basic To End The Run ...");
  auto* text = tool.findChild<QLabel*>("labWaitNotice");
  auto* cancel = tool.findChild<QPushButton*>("cmdWaitNotice");
  ASSERT_TRUE(text && cancel);
  EXPECT_EQ(text->text(), "Waiting For Visual Basic To End The Run ...");
  EXPECT_TRUE(cancel->isVisible());
  EXPECT_TRUE(cancel->isEnabled());
  EXPECT_EQ(w.findChild<QPushButton*>("cmdWaitNotice"), cancel);  // only in the tool window
  EXPECT_FALSE(ide.cancel());
  cancel->click();
  EXPECT_TRUE(ide.cancel());
  ide.status("");
  EXPECT_EQ(tool.findChild<QPushButton*>("cmdWaitNotice"), nullptr);
  // A new wait starts uncancelled.
  ide.status("Waiting For Visual Basic To End The Run ...");
  EXPECT_FALSE(ide.cancel());
  ide.status("");
  tool.close();
}

TEST_F(CycleTest, AFailedRunProjectGivesTheWindowBack) {
  WriteTrace(2);
  WritePreferences();
  formLumetra& w = Start();
  w.showNormal();
  ide.keptAbove = true;  // as the link leaves it on its way to the environment
  ide.runFailure = "Invalid 'VBPath=' Statement In /x/VB.INI";
  w.ButtonOperations(12);
  EXPECT_EQ(ide.runs, 1);
  EXPECT_FALSE(w.isMinimized());
  EXPECT_TRUE(w.isVisible());
  EXPECT_FALSE(ide.keptAbove);
  EXPECT_EQ(Texts().back(), "Invalid 'VBPath=' Statement In /x/VB.INI");
  // A run that starts leaves the window minimised for the resource icon.
  ide.runFailure.clear();
  w.ButtonOperations(12);
  EXPECT_TRUE(w.isMinimized());
}

TEST_F(CycleTest, ATraceFileCutOrReplacedWhileShownShowsOnlyWhatItHolds) {
  WriteNumberedTrace(3000, 1);
  WritePreferences();
  formLumetra& w = Start();
  VirtualGrid* grid = w.grdTrace();
  grid->MoveToLastRow();
  // Lets the events pending after the jump run before the cells are read.
  QTest::qWait(0);
  // Row 2999 is the last one, and its number is 1 + 2999.
  ASSERT_EQ(grid->CellText(2999, 0), "3000");

  // The traced program starts again and writes 50 records.
  const fs::path trace = project.parent_path() / "LUMTR96.DAT";
  // A record takes 600 bytes, so this cut falls exactly after record 50 and leaves the first 50
  // whole.
  fs::resize_file(trace, 50 * 600);
  // The repaint runs at once, and the new row count is expected straight after it, with no wait
  // for a timer or a file notice.
  grid->View()->viewport()->repaint();
  EXPECT_EQ(w.RowCount(), 50);
  EXPECT_EQ(w.panStatus(3)->Caption(), "Lines: 50");
  // The current row was 2999, which no longer exists, so it has to move into the 50 rows that are
  // left.
  EXPECT_LE(grid->CurrentRow(), 49);
  const auto [firstShown, lastShown] = grid->VisibleRows();
  EXPECT_LE(lastShown, 49);
  EXPECT_EQ(grid->CellText(49, 0), "50");

  // Replaced by a file of the same length: the cached rows are not shown again.
  const auto before = fs::last_write_time(trace);
  WriteNumberedTrace(50, 701);
  // The length is the same, so the time has to show the change. It is moved two seconds on because
  // two quick writes could otherwise carry the same time on a coarse file system.
  fs::last_write_time(trace, before + std::chrono::seconds(2));
  grid->View()->viewport()->repaint();
  EXPECT_EQ(w.RowCount(), 50);
  EXPECT_EQ(grid->CellText(0, 0), "701");

  // Gone altogether: no rows, and the readings are cleared.
  fs::remove(trace);
  grid->View()->viewport()->repaint();
  EXPECT_EQ(w.RowCount(), 0);
  // Without a file the reading is blank, not "Lines: 0".
  EXPECT_EQ(w.panStatus(3)->Caption(), "");
}

TEST_F(CycleTest, ADoubleClickOnAHeadingRemovesThatColumn) {
  AddTraceModule();
  WriteTrace(3);
  WritePreferences();
  formLumetra& w = Start();
  // Lets the header finish its layout, since the section positions are read next.
  QTest::qWait(0);
  QHeaderView* header = w.grdTrace()->View()->horizontalHeader();
  // Gives the middle of a heading in viewport coordinates, which the mouse events below are
  // measured in.
  const auto headingCentre = [&](int column) {
    return QPoint(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                  header->height() / 2);
  };
  // The last press in the cells was in "Time"; the double click is on "Prev".
  w.SetMouseDownX(header->sectionViewportPosition(2) + 2);
  // No is enough here: the test is about which column the question names, and nothing is removed.
  messages.Answer(MsgAnswer::No);
  QTest::mouseDClick(header->viewport(), Qt::LeftButton, {}, headingCentre(1));
  ASSERT_FALSE(messages.shown.empty());
  // The heading under the double click decides, column 1, and not the remembered press, which lies
  // in column 2.
  EXPECT_EQ(messages.shown.back().text, "Confirm Delete Column 'Prev'?");

  // This column is refused outright without a question, so no answer is queued for it.
  QTest::mouseDClick(header->viewport(), Qt::LeftButton, {}, headingCentre(5));
  EXPECT_EQ(messages.shown.back().text, "Cannot Delete 'Procedure Name' Column.");
}

TEST_F(CycleTest, ADoubleClickWithoutAProjectSaysSo) {
  // These preferences name no project, so the window starts without one.
  WriteBytes(config / "CURPROJ.INI", "[User Preferences]\r\nWindowsSounds=0\r\n");
  formLumetra& w = Start();
  ASSERT_FALSE(session.HasProject());
  w.QuickDeleteAColumn();
  ASSERT_FALSE(messages.shown.empty());
  EXPECT_EQ(messages.shown.back().text, "No Project Selected.");
  EXPECT_TRUE(tools.empty());  // the trace-code window is not opened on nothing
}

TEST_F(CycleTest, AProjectWithAMissingFileIsOfferedNoBackupOrTraceCode) {
  WriteBytes(config / "CURPROJ.INI", "[User Preferences]\r\nWindowsSounds=0\r\n");
  formLumetra& w = Start();
  scanSucceeds = false;
  chooserAnswer = QString::fromStdString(project.string());
  w.SelectAProject();
  EXPECT_EQ(scans, 1);
  // The whole list is searched, since the failed scan may have put up messages of its own.
  for (const std::string& text : Texts()) {
    EXPECT_NE(text, "Backup Project Before Adding Trace Code?");
    EXPECT_NE(text, "Add Trace Code Now?");
  }
  EXPECT_TRUE(tools.empty());

  // The same project, scanned whole, is offered both.
  scanSucceeds = true;
  // Forgets the last project, so that choosing the same path again counts as loading it anew.
  session.lastLoadedProject.clear();
  // One answer for the backup question and one for the trace code question.
  messages.Answer(MsgAnswer::No);
  messages.Answer(MsgAnswer::No);
  w.SelectAProject();
  const auto texts = Texts();
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Add Trace Code Now?"), texts.end());
}

TEST_F(CycleTest, TheFontDialogOpensOnTheGridsFontAndOkWithoutAChangeKeepsIt) {
  WritePreferences("Grid Font Name=Courier New\r\nGrid Font Size=8.25\r\n");
  formLumetra& w = Start();
  const QFont shown = w.grdTrace()->GridFont();
  // A real dialog gives back the family the name resolved to and its nearest size.
  QFont asReturned(QFontInfo(shown).family());
  // 8.25 points rounds to 8, so the font that comes back differs from the stored setting although
  // the user changed nothing.
  asReturned.setPointSize(qRound(shown.pointSizeF()));
  asReturned.setBold(shown.bold());
  fontAnswer = asReturned;
  w.mnuSetup_Click(0);
  EXPECT_EQ(QFontInfo(fontOffered).family(), QFontInfo(shown).family());
  // The stored name and size must stay as written. Taking over the returned font would turn 8.25
  // into 8 merely because the user pressed OK.
  EXPECT_EQ(session.prefs.GridFontName, "Courier New");
  EXPECT_DOUBLE_EQ(session.prefs.GridFontSize, 8.25);

  // A real change is taken.
  QFont bigger = asReturned;
  bigger.setPointSize(12);
  fontAnswer = bigger;
  w.mnuSetup_Click(0);
  EXPECT_DOUBLE_EQ(session.prefs.GridFontSize, 12);
}

TEST_F(CycleTest, ResetAllUnderARunningProjectKeepsTheConfiguration) {
  AddTraceModule();
  WriteTrace(2);
  WritePreferences();
  formLumetra& w = Start();
  session.columns[1].ColumnStatus = 0;  // "Prev" removed by the user
  // Far more kills than the test makes, so the run never ends by itself and only the answer to the
  // message decides.
  ide.stillRunningKills = 1000;
  messages.Answer(MsgAnswer::Yes);     // confirm the reset
  messages.Answer(MsgAnswer::Cancel);  // the run goes on
  w.ButtonOperations(9);
  EXPECT_EQ(messages.shown.back().text, kStillRunning);
  // Cancel has to come before anything is reset: the removed column stays removed in memory and
  // the module keeps its bytes on disk.
  EXPECT_EQ(session.columns[1].ColumnStatus, 0);
  EXPECT_EQ(ReadBytes(project.parent_path() / "LUMTR96.BAS"), "Attribute\r\n");
}

// --- the engines' side: rewrites and the environment --------------------------

TEST(CycleHostTest, ARewriteUnderARunningProjectAsksAndCancelChangesNothing) {
  ToolsProject p;
  p.link.ide_.stillRunningKills = 1000;
  const auto before = Snapshot(p.dir);
  GuiEngineHost host(p.link);
  p.link.messages_.Answer(MsgAnswer::Cancel);
  p.link.session_.CurrentOperation = ToolOperation::TraceCode;
  EXPECT_FALSE(AddtraceCode(p.link.session_, host).completed);
  ASSERT_EQ(p.link.messages_.shown.size(), 1u);
  EXPECT_EQ(p.link.messages_.shown[0].text, kStillRunning);
  EXPECT_EQ(p.link.messages_.shown[0].buttons, MsgButtons::RetryCancel);
  EXPECT_EQ(Snapshot(p.dir), before);
  EXPECT_EQ(p.link.ide_.reloads, 0);

  // The user ends the run there and chooses Retry: the rewrite goes ahead.
  p.link.ide_.stillRunningKills = p.link.ide_.kills + 1;
  p.link.messages_.Answer(MsgAnswer::Retry);
  EXPECT_TRUE(AddtraceCode(p.link.session_, host).completed);
  EXPECT_NE(Snapshot(p.dir), before);
  EXPECT_EQ(p.link.ide_.reloads, 1);
}

TEST(CycleHostTest, EveryRewriteWaitsForTheEndOfTheRun) {
  using Operation = OperationResult (*)(Session&, EngineHost&);
  const struct {
    const char* name;
    Operation run;
  } operations[] = {{"RemoveTraceCode", RemoveTraceCode},
                    {"AddLineNumbers", AddLineNumbers},
                    {"ReMoveLineNumbers", ReMoveLineNumbers},
                    {"AddErrorCode", AddErrorCode},
                    {"ReMoveErrorCode", ReMoveErrorCode}};
  for (const auto& op : operations) {
    SCOPED_TRACE(op.name);
    ToolsProject p;
    p.link.ide_.stillRunningKills = 1000;
    const auto before = Snapshot(p.dir);
    GuiEngineHost host(p.link);
    p.link.messages_.Answer(MsgAnswer::Cancel);
    EXPECT_FALSE(op.run(p.link.session_, host).completed);
    EXPECT_EQ(p.link.Texts(), std::vector<std::string>{kStillRunning});
    EXPECT_EQ(Snapshot(p.dir), before);
  }
}

TEST(CycleHostTest, ARestoreEndsTheRunFirstAndReopensAfterwards) {
  ToolsProject p;
  GuiEngineHost host(p.link);
  const fs::path saved = p.temp.path() / "SAVED";
  fs::create_directories(saved);
  const std::string original = ReadBytes(p.dir / "UTIL.BAS");
  WriteBytes(saved / "UTIL.BAS", "Attribute VB_Name = \"UTIL\"\r\n");
  BackupRequest request;
  request.mode = BackupMode::Restore;
  // These choices make the restore read from directoryText, the SAVED directory filled above,
  // which lies outside the project.
  request.choices.project = 0;
  request.choices.directory = 1;
  request.directoryText = saved.string();

  p.link.ide_.stillRunningKills = 1000;
  p.link.messages_.Answer(MsgAnswer::Cancel);
  // The refused restore gives Rejected, and the project's file keeps its old bytes although the
  // saved copy was ready.
  EXPECT_EQ(RunBackupOrRestore(p.link.session_, host, request), BackupOutcome::Rejected);
  EXPECT_EQ(ReadBytes(p.dir / "UTIL.BAS"), original);

  // With 0 the next kill ends the run, so no question comes up and no answer is queued.
  p.link.ide_.stillRunningKills = 0;
  // The cancelled attempt has already raised the counter, so only a rise from this point shows
  // that the second restore ended the run.
  const int killsBefore = p.link.ide_.kills;
  EXPECT_EQ(RunBackupOrRestore(p.link.session_, host, request), BackupOutcome::Done);
  EXPECT_EQ(ReadBytes(p.dir / "UTIL.BAS"), "Attribute VB_Name = \"UTIL\"\r\n");
  EXPECT_GT(p.link.ide_.kills, killsBefore);
  EXPECT_EQ(p.link.ide_.reloads, 1);  // the environment gets the restored code
}

TEST(CycleHostTest, AReopenThatCouldNotBeDoneIsSaid) {
  ToolsProject p;
  GuiEngineHost host(p.link);
  p.link.ide_.reopens = false;
  EXPECT_TRUE(AddLineNumbers(p.link.session_, host).completed);
  EXPECT_EQ(
      p.link.Texts(),
      std::vector<std::string>{
          "The Project Could Not Be Reopened In Visual Basic. Reopen It There Before Saving."});
}

// --- single instance ------------------------------------------------------------

TEST(SingleInstanceTest, TheSocketLivesInAPrivateDirectoryAndAnImpostorIsNotHeard) {
  TempDir dir;
  const fs::path runtime = dir.path() / "runtime";
  fs::create_directories(runtime);
  fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
  ScopedEnv xdg("XDG_RUNTIME_DIR", runtime.c_str());
  const fs::path program = dir.path() / "program";
  fs::create_directories(program);

  const QString name = SingleInstance::ServerName(program);
  EXPECT_TRUE(name.startsWith(QString::fromStdString(runtime.string() + "/lumetra-")))
      << name.toStdString();

  // Someone else takes the name the program used to use in /tmp and answers "OK".
  const QByteArray hash =
      QCryptographicHash::hash(QByteArray::fromStdString(fs::weakly_canonical(program).string()),
                               QCryptographicHash::Sha1)
          .toHex()
          .left(16);
  const QString oldName =
      QStringLiteral("lumetra-%1-%2").arg(static_cast<qulonglong>(getuid())).arg(hash);
  QLocalServer impostor;
  QLocalServer::removeServer(oldName);
  ASSERT_TRUE(impostor.listen(oldName));
  QObject::connect(&impostor, &QLocalServer::newConnection, [&] {
    QLocalSocket* s = impostor.nextPendingConnection();
    QObject::connect(s, &QLocalSocket::readyRead, s, [s] {
      s->readAll();
      s->write("OK\n");
      s->flush();
    });
  });
  EXPECT_FALSE(SingleInstance::AskRunningCopyToShow(name, 300));

  // Our own first copy is heard.
  SingleInstance first;
  ASSERT_TRUE(first.Listen(name));
  int shown = 0;
  QObject::connect(&first, &SingleInstance::ShowRequested, [&] { ++shown; });
  QLocalSocket second;
  second.connectToServer(name);
  ASSERT_TRUE(QTest::qWaitFor([&] { return second.state() == QLocalSocket::ConnectedState; }));
  EXPECT_TRUE(SingleInstance::PeerIsSameUser(static_cast<int>(second.socketDescriptor())));
  second.write("SHOW\n");
  EXPECT_TRUE(QTest::qWaitFor([&] { return shown == 1; }, 3000));
  EXPECT_TRUE(QTest::qWaitFor([&] { return second.readAll().startsWith("OK"); }, 3000));
}

TEST(SingleInstanceTest, WithoutARuntimeDirectoryADirectoryOfOurOwnIsMadeOrNoneTrusted) {
  TempDir dir;
  ScopedEnv xdg("XDG_RUNTIME_DIR", nullptr);
  ScopedEnv tmp("TMPDIR", dir.path().c_str());
  const fs::path own = dir.path() / ("lumetra-" + std::to_string(getuid()));
  EXPECT_EQ(SingleInstance::PrivateDirectory(), own);
  struct stat st {};
  ASSERT_EQ(::stat(own.c_str(), &st), 0);
  // The mask strips the file type bits. The match is exact: full rights for the owner and none for
  // group or others.
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  // Opened up (or made by someone else first): not trusted, and no socket is used.
  fs::permissions(own, fs::perms::all, fs::perm_options::replace);
  // The directory is there and has the right owner, but its mode is now 0777. It is refused, not
  // set right, and an empty path is returned.
  EXPECT_EQ(SingleInstance::PrivateDirectory(), fs::path());
  // The refusal carries through: no directory gives an empty name, and Listen turns an empty name
  // down.
  EXPECT_EQ(SingleInstance::ServerName(dir.path()), QString());
  SingleInstance copy;
  EXPECT_FALSE(copy.Listen(QString()));

  int pair[2];
  // Both ends belong to this process, so the peer is surely the same user.
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  EXPECT_TRUE(SingleInstance::PeerIsSameUser(pair[0]));
  ::close(pair[0]);
  ::close(pair[1]);
  // A descriptor that cannot be asked counts as a stranger.
  EXPECT_FALSE(SingleInstance::PeerIsSameUser(-1));
}

// --- placement of message boxes and windows ---------------------------------------

TEST(PlacementTest, MessageBoxesAndWindowsOpenOverTheMainWindowAndOnScreen) {
  QWidget main;
  main.setWindowTitle("main");
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  // The main window hangs over the right and the top edge of the screen.
  main.setGeometry(area.right() - 200, area.top() - 50, 400, 300);
  main.show();

  QWidget dialog(&main, Qt::Dialog);
  dialog.resize(300, 200);
  PlaceOver(&dialog, &main);
  EXPECT_TRUE(area.contains(QRect(dialog.pos(), dialog.size()))) << dialog.x() << "," << dialog.y();
  EXPECT_GE(dialog.y(), area.top() + 20);  // room for its title bar

  main.setGeometry(area.left() + 100, area.top() + 100, 600, 400);
  PlaceOver(&dialog, &main);
  EXPECT_EQ(dialog.geometry().center().x(), main.frameGeometry().center().x());

  // The help window opens over the window it is asked from, wholly on screen.
  main.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
  HelpWindow& help = HelpWindow::Instance();
  help.ShowContents();
  const QRect helpArea = help.frameGeometry();
  EXPECT_TRUE(area.contains(QRect(help.pos(), help.size())));
  EXPECT_NEAR(helpArea.center().x(), main.frameGeometry().center().x(), 8);
  help.close();

  QtMessageService service;
  service.SetParent(&main);
  Qt::WindowFlags flags;
  QRect where;
  QTimer::singleShot(0, [&] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      flags = box->windowFlags();
      where = box->geometry();
      box->done(0);
    }
  });
  service.Show("Confirm Exit.", MsgButtons::YesNo, MsgIcon::Question);
  EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
  EXPECT_TRUE(flags & Qt::WindowTitleHint);
  EXPECT_TRUE(area.contains(where));
  EXPECT_NEAR(where.center().x(), main.frameGeometry().center().x(), 4);
}

}  // namespace
}  // namespace lumetra::test
