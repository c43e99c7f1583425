// The environment link against fake-vb-env windows on a private Xvfb, with and
// without a window manager: the keys that arrive, the title changes, where the
// focus ends up, and the start of the environment through a recording "wine".
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "idelink/host_ide.h"
#include "model/session.h"
#include "platform/desktop/x11/x11_desktop.h"
#include "platform/dos_path.h"
#include "tests/integration/ide_xserver.h"
#include "tests/support/test_support.h"

namespace lumetra {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::WaitUntil;

// Rereads the file from the start on each call, so a test can poll a log that another process is
// still writing. A file that does not exist yet gives an empty vector rather than an error.
std::vector<std::string> Lines(const fs::path& file) {
  std::vector<std::string> lines;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Keeps the log's order and repeats, so a test can compare a whole key sequence. Lines such as
// "ready", "title ..." and "dialog" are dropped because "key " has to stand at position 0.
std::vector<std::string> KeyLines(const fs::path& log) {
  std::vector<std::string> keys;
  for (const std::string& line : Lines(log))
    if (line.rfind("key ", 0) == 0) keys.push_back(line);
  return keys;
}

// Compares whole lines: a line that has so far been written only in part does not match, which
// makes this usable as the condition of a WaitUntil.
bool HasLine(const fs::path& log, const std::string& line) {
  const auto lines = Lines(log);
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
 public:
  // The old value is copied before setenv, which may invalidate the pointer getenv returned. The
  // name is kept as a bare pointer and must outlive the object; the tests here pass literals.
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    setenv(name, value.c_str(), 1);
  }
  // Two objects for the same variable must go in reverse order of creation, as locals in one scope
  // do: the inner one puts back the outer one's value, then the outer one the original.
  ~ScopedEnv() {
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  const char* name_;
  // No value means the variable was unset, which is not the same as set to nothing: the destructor
  // then removes it.
  std::optional<std::string> old_;
};

// The tests take their time limits from runEnd and poll of this object, so those limits move along
// when the values here change.
constexpr IdeTiming kFast{3000ms, 80ms, 2500ms, 3000ms, 10ms};

// Each test gets an X server of its own, an ordinary window standing in for ours, and a HostIde
// working on session_. The parameter says whether a window manager runs on that server; focus and
// keys have to work both ways.
class IdeLinkTest : public testing::TestWithParam<bool> {
 protected:
  // An id of 0 means that no window was found, which is why tests check it before they rely on the
  // window.
  struct Window {
    pid_t pid = -1;
    WindowId id = 0;
    fs::path log;
  };

  // The order matters: windows need the server, and SetOwnWindow needs the id that Show found. Our
  // window is activated before anything else is shown, since the tests later expect the focus to
  // come back to it.
  void SetUp() override {
    server_ = std::make_unique<test::XServerForTest>(GetParam());
    ASSERT_EQ(server_->error(), "");
    desktop_ = X11Desktop::Open();
    ASSERT_TRUE(desktop_);
    own_ = Show("Lumetra Test Window", "own.log");
    ASSERT_NE(own_.id, 0u);
    ASSERT_TRUE(desktop_->Activate(own_.id, 3s));
    // Reloading is switched on here; with 0 in this field ReloadCurrentProject types nothing.
    session_.prefs.AutoReload = -1;
    // HostIde gets a second connection to the display. The tests look at windows and focus through
    // desktop_, independently of the object under test.
    ide_ = std::make_unique<HostIde>(session_, X11Desktop::Open(), kFast);
    ide_->SetOwnWindow(own_.id);
  }

  // Starts a fake-vb-env window and waits up to 5 s for both the window and its "ready" line.
  // Running out of time is not reported here: a window that never appeared leaves id at 0.
  Window Show(const std::string& title, const std::string& logName, bool ignoreEnd = false,
              bool noDialog = false) {
    Window w;
    w.log = dir_ / logName;
    std::vector<std::string> argv{LUMETRA_BIN_DIR "/fake-vb-env", w.log.string(), title};
    if (ignoreEnd) argv.push_back("--ignore-end");
    if (noDialog) argv.push_back("--no-dialog");
    w.pid = server_->Start(argv);
    WaitUntil(5s, [&] {
      w.id = desktop_->FindWindow(title);
      return w.id != 0 && HasLine(w.log, "ready");
    });
    return w;
  }

  // The directory name goes into the path unchanged, so a test can choose awkward characters; the
  // file is DEMO.MAK in each case, and the session is pointed at it.
  fs::path MakeProject(const std::string& directory) {
    const fs::path project = dir_ / directory / "DEMO.MAK";
    fs::create_directories(project.parent_path());
    test::WriteBytes(project, "FORM1.FRM\r\n");
    session_.SetProject(project);
    return project;
  }

  // Members are destroyed from the last to the first: ide_ goes before the session it works on,
  // both desktop connections before the server, and the directory holding the logs last.
  test::TempDir dir_;
  std::unique_ptr<test::XServerForTest> server_;
  std::unique_ptr<X11Desktop> desktop_;
  Window own_;
  Session session_;
  std::unique_ptr<HostIde> ide_;
};

// The second title is all in capitals, so it is recognised only if case is ignored. The design
// title expected afterwards differs from it in nothing but the bracketed state.
TEST_P(IdeLinkTest, KillEndsARunOrBreakInAnyCaseAndReturnsToUs) {
  const struct {
    const char* title;
    const char* designTitle;
  } cases[] = {
      {"Microsoft Visual Basic [run]", "Microsoft Visual Basic [design]"},
      {"DEMO - MICROSOFT VISUAL BASIC [BREAK]", "DEMO - MICROSOFT VISUAL BASIC [design]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    const Window env = Show(c.title, "env.log");
    ASSERT_NE(env.id, 0u);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(ide_->KillVBApplication());
    // Done when the title changed, long before the wait would have given up.
    EXPECT_LT(std::chrono::steady_clock::now() - start, kFast.runEnd);
    EXPECT_EQ(KeyLines(env.log), (std::vector<std::string>{"key R Alt+Shift", "key E Shift"}));
    EXPECT_TRUE(HasLine(env.log, std::string("title ") + c.designTitle));
    EXPECT_EQ(desktop_->FocusedWindow(), own_.id);
    // Both cases use env.log and must not meet: a window left open could be taken for the next
    // environment, and an old "ready" or key line could count for the next case.
    server_->Stop(env.pid);
    fs::remove(env.log);
  }
  // Our own window is a fake-vb-env too and would have logged any key that reached it by mistake.
  EXPECT_TRUE(KeyLines(own_.log).empty());
}

// True means that no run stands in the way, including when there was none to end; false means that
// the run is still going on.
TEST_P(IdeLinkTest, KillLeavesDesignTimeAloneAndGivesUpOnARunThatDoesNotEnd) {
  std::vector<std::string> status;
  int pumped = 0;
  ide_->SetStatusSink([&](const std::string& text) { status.push_back(text); });
  ide_->SetEventPump([&] { ++pumped; });
  const Window design = Show("Microsoft Visual Basic [design]", "design.log");
  EXPECT_TRUE(ide_->KillVBApplication());
  EXPECT_TRUE(KeyLines(design.log).empty());
  EXPECT_TRUE(status.empty());
  // Stopped first, so that the running window shown next is the one environment on the display.
  server_->Stop(design.pid);

  const Window stuck = Show("Microsoft Visual Basic [run]", "stuck.log", true);
  const auto start = std::chrono::steady_clock::now();
  pumped = 0;
  // The run goes on: the caller hears so and must not rewrite the sources.
  EXPECT_FALSE(ide_->KillVBApplication());
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_GE(waited, kFast.runEnd);
  EXPECT_LT(waited, kFast.runEnd + 2s);
  // One Alt+R and one E: the keys are sent once and not repeated while the wait goes on.
  EXPECT_EQ(KeyLines(stuck.log).size(), 2u);
  EXPECT_EQ(desktop_->FocusedWindow(), own_.id);
  // The wait was said and events ran all through it (every poll interval).
  EXPECT_EQ(status, (std::vector<std::string>{"Waiting For Visual Basic To End The Run ...", ""}));
  // Dividing two durations gives a plain number, the polls that fit into the bound. Asking for
  // more than half of them leaves room for slow rounds.
  EXPECT_GT(pumped, static_cast<int>(kFast.runEnd / kFast.poll) / 2);

  // The user's Cancel ends the wait at once; the run still counts as going on.
  pumped = 0;
  status.clear();
  // The condition reads the counter that the event pump raises, so it can come true only if events
  // are still handled during the wait. It holds from the third pump on.
  ide_->SetWaitCancel([&] { return pumped >= 3; });
  const auto cancelledAt = std::chrono::steady_clock::now();
  EXPECT_FALSE(ide_->KillVBApplication());
  EXPECT_LT(std::chrono::steady_clock::now() - cancelledAt, kFast.runEnd / 2);
  EXPECT_EQ(status, (std::vector<std::string>{"Waiting For Visual Basic To End The Run ...", ""}));
  ide_->SetWaitCancel({});
}

TEST_P(IdeLinkTest, ReloadTypesTheProjectPathAsWritten) {
  ScopedEnv prefix("WINEPREFIX", (dir_ / "prefix").string());
  const struct {
    bool vb4;
    const char* title;
  } cases[] = {
      {false, "MicroSoft Visual Basic [design]"},
      {true, "DEMO - MicroSoft Visual Basic [design]"},
  };
  // Nearly all the punctuation here has a meaning in SendKeys notation: + is Shift, ^ Ctrl, % Alt,
  // ~ Enter, and brackets group or name keys. Typed without escaping, the path would arrive
  // changed.
  const fs::path project = MakeProject("A+B (1) %^~{x}[y]");
  const std::string dosPath = ToDosPath(project);
  ASSERT_NE(dosPath.find("\\A+B (1) %^~{x}[y]\\DEMO.MAK"), std::string::npos) << dosPath;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    session_.projectKind.vb4Entries = c.vb4;
    const Window env = Show(c.title, c.vb4 ? "vb4.log" : "vb3.log");
    ASSERT_NE(env.id, 0u);
    EXPECT_TRUE(ide_->ReloadCurrentProject());
    // Waits because the window logs the path in its own process, possibly after the reload has
    // returned.
    EXPECT_TRUE(WaitUntil(3s, [&] { return HasLine(env.log, "path " + dosPath); }));
    const auto keys = KeyLines(env.log);
    // The two menu keys and the final Return are fixed; whatever key lines typing the path adds
    // between them is left open.
    ASSERT_GE(keys.size(), 3u);
    EXPECT_EQ(keys[0], "key F Alt+Shift");
    EXPECT_EQ(keys[1], "key O Shift");
    EXPECT_EQ(keys.back(), "key Return -");
    EXPECT_TRUE(HasLine(env.log, "dialog"));
    EXPECT_EQ(desktop_->FocusedWindow(), own_.id);
    server_->Stop(env.pid);
  }

  // "Auto Reload" off, or a VB4 project beside a VB3 window: nothing is typed.
  const Window env = Show("MicroSoft Visual Basic [design]", "off.log");
  // Each of the two calls has one reason to stay silent: first the preference is 0, then the VB4
  // project finds a title without the "DEMO - " that its own window would carry.
  session_.projectKind.vb4Entries = false;
  session_.prefs.AutoReload = 0;
  ide_->ReloadCurrentProject();
  session_.prefs.AutoReload = -1;
  session_.projectKind.vb4Entries = true;
  ide_->ReloadCurrentProject();
  EXPECT_TRUE(KeyLines(env.log).empty());
}

TEST_P(IdeLinkTest, AReopenWhoseDialogNeverComesIsReported) {
  MakeProject("P");
  const Window env = Show("MicroSoft Visual Basic [design]", "busy.log", false, true);
  ASSERT_NE(env.id, 0u);
  EXPECT_FALSE(ide_->ReloadCurrentProject());
  const auto keys = KeyLines(env.log);
  // The path was never typed into whatever had the focus instead.
  ASSERT_EQ(keys.size(), 2u);
  EXPECT_EQ(keys[0], "key F Alt+Shift");
  EXPECT_EQ(desktop_->FocusedWindow(), own_.id);
  server_->Stop(env.pid);
  // No environment at all: nothing to reopen, nothing to report.
  EXPECT_TRUE(ide_->ReloadCurrentProject());
}

TEST_P(IdeLinkTest, OurWindowIsKeptAboveForTheRunAndLetGoWhenTheUserIsBack) {
  // The case without a window manager is skipped.
  if (!GetParam()) GTEST_SKIP() << "the stacking state is the window manager's";
  const Window env = Show("MicroSoft Visual Basic [design]", "env.log");
  std::string failure;
  ASSERT_TRUE(ide_->RunProject(failure)) << failure;
  EXPECT_TRUE(WaitUntil(3s, [&] { return desktop_->IsKeptAbove(own_.id); }));
  // Plays the part of the user coming back to our window, after which the hold on the stacking
  // order is released.
  ASSERT_TRUE(desktop_->Activate(own_.id, 3s));
  ide_->KeepOwnWindowAbove(false);
  EXPECT_TRUE(WaitUntil(3s, [&] { return !desktop_->IsKeptAbove(own_.id); }));
  // The environment can come over our window again.
  ASSERT_TRUE(desktop_->Activate(env.id, 3s));
  // The first entry of Windows() is taken as the topmost window.
  EXPECT_EQ(desktop_->Windows().front().id, env.id);
}

// A running and a designing window are both on the display, so each of the three calls would have
// a target if the switch were ignored.
TEST_P(IdeLinkTest, TheEnvironmentSwitchSendsNothing) {
  MakeProject("P");
  session_.environmentSwitch = true;
  const Window running = Show("Microsoft Visual Basic [run]", "run.log");
  const Window design = Show("MicroSoft Visual Basic [design]", "design.log");
  ide_->KillVBApplication();
  ide_->ReloadCurrentProject();
  std::string failure;
  EXPECT_TRUE(ide_->RunProject(failure));
  // Keys that must not come cannot be waited for, so stray ones get 200 ms to reach the logs
  // before these are checked.
  std::this_thread::sleep_for(200ms);
  EXPECT_TRUE(KeyLines(running.log).empty());
  EXPECT_TRUE(KeyLines(design.log).empty());
  EXPECT_NE(desktop_->FindWindow("Microsoft Visual Basic [run]"), 0u);
}

// KillVBApplication ends "[BREAK]" too, but RunProject looks for the state in exact case: the
// capitals leave that window merely activated, while "[run]" is ended first and then activated.
TEST_P(IdeLinkTest, RunProjectEndsOnlyAnExactCaseRunAndActivatesTheEnvironment) {
  std::string failure;
  const Window upper = Show("Microsoft Visual Basic [BREAK]", "upper.log");
  EXPECT_TRUE(ide_->RunProject(failure));
  EXPECT_EQ(failure, "");
  EXPECT_EQ(desktop_->FocusedWindow(), upper.id);
  EXPECT_TRUE(KeyLines(upper.log).empty());
  server_->Stop(upper.pid);

  const Window running = Show("Microsoft Visual Basic [run]", "run.log");
  EXPECT_TRUE(ide_->RunProject(failure));
  EXPECT_TRUE(HasLine(running.log, "title Microsoft Visual Basic [design]"));
  EXPECT_EQ(desktop_->FocusedWindow(), running.id);
}

// A "wine" in dir/bin that writes down the arguments it was given, one a line,
// into the file returned.
fs::path RecordingWine(const fs::path& dir) {
  const fs::path bin = dir / "bin";
  fs::create_directories(bin);
  const fs::path recorded = dir / "wine-args.txt";
  // The script writes to a .tmp file and renames it at the end. The recorded file therefore exists
  // only once it is complete, and tests may read it as soon as they see it.
  test::WriteBytes(bin / "wine", "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" +
                                     recorded.string() + ".tmp'\nmv '" + recorded.string() +
                                     ".tmp' '" + recorded.string() + "'\n");
  fs::permissions(bin / "wine", fs::perms::owner_all);
  return recorded;
}

TEST_P(IdeLinkTest, RunProjectStartsTheEnvironmentWithAnArgumentVector) {
  const fs::path recorded = RecordingWine(dir_.path());
  const fs::path vbExe = dir_ / "prefix" / "drive_c" / "VB" / "VB.EXE";
  fs::create_directories(vbExe.parent_path());
  // Two bytes are enough, since the recording script notes the path and never loads the program.
  test::WriteBytes(vbExe, "MZ");
  ScopedEnv prefix("WINEPREFIX", (dir_ / "prefix").string());
  // The recorder's directory comes first so that it wins over an installed wine; /usr/bin and /bin
  // stay because the script needs mv.
  ScopedEnv path("PATH", (dir_ / "bin").string() + ":/usr/bin:/bin");

  // Quotes, "&", ";" and "$(...)" in the path would change a shell command line.
  const fs::path project = MakeProject("it's & (odd); $(touch x)");
  session_.vbPath = "C:\\VB\\";
  session_.windowsDirectory = dir_ / "windows";
  std::string failure;
  ASSERT_TRUE(ide_->RunProject(failure)) << failure;
  ASSERT_TRUE(WaitUntil(5s, [&] { return fs::exists(recorded); }));
  // Exactly two arguments are expected, each unbroken on one line: the program as a Unix path and
  // the project as a DOS path.
  EXPECT_EQ(Lines(recorded), (std::vector<std::string>{vbExe.string(), ToDosPath(project)}));
  // Had a shell expanded the directory name, its $(touch x) would have left a file x in the
  // current directory.
  EXPECT_FALSE(fs::exists(fs::current_path() / "x"));

  const std::string badPath = "Invalid 'VBPath=C:\\NOPE\\' Statement In " +
                              (dir_ / "windows").string() + "/VB.INI: No VB.EXE In C:\\NOPE\\";
  session_.vbPath = "C:\\NOPE\\";
  EXPECT_FALSE(ide_->RunProject(failure));
  EXPECT_EQ(failure, badPath);
  // VB.EXE is there but wine is not: a start that failed is not reported as done.
  session_.vbPath = "C:\\VB\\";
  // Neither the search path nor LUMETRA_WINE leads to a wine now. VB.EXE itself is found, so the
  // message expected below ends without the "No VB.EXE In" part.
  ScopedEnv noWine("PATH", (dir_ / "empty").string());
  ScopedEnv noWineAnywhere("LUMETRA_WINE", (dir_ / "empty" / "wine").string());
  EXPECT_FALSE(ide_->RunProject(failure));
  EXPECT_EQ(failure,
            "Invalid 'VBPath=C:\\VB\\' Statement In " + (dir_ / "windows").string() + "/VB.INI");
}

// The program started is the one that opens the project's kind, found in VBPath
// without regard to case; the message names what was looked for when none is there.
TEST_P(IdeLinkTest, RunProjectStartsTheProgramOfTheProjectsKind) {
  const fs::path recorded = RecordingWine(dir_.path());
  ScopedEnv prefix("WINEPREFIX", (dir_ / "prefix").string());
  ScopedEnv path("PATH", (dir_ / "bin").string() + ":/usr/bin:/bin");
  MakeProject("kinds");
  session_.windowsDirectory = dir_ / "windows";
  // A 16-bit VB4 project prefers VB.EXE but accepts vb32.exe, while a 32-bit one takes VB32.EXE
  // and nothing less. VB56 takes VB6 or VB5 but never plain VB.EXE. The expected name is spelled
  // as on disk.
  const struct {
    VBVersion version;
    bool is32Bit;
    std::vector<std::string> there;
    const char* started;  // nullptr: none
  } cases[] = {
      {VBVersion::VB3, false, {"VB.EXE", "VB6.EXE"}, "VB.EXE"},
      {VBVersion::VB4, false, {"VB.EXE", "VB32.EXE"}, "VB.EXE"},
      {VBVersion::VB4, false, {"vb32.exe"}, "vb32.exe"},
      {VBVersion::VB4, true, {"VB.EXE", "VB32.EXE"}, "VB32.EXE"},
      {VBVersion::VB56, false, {"VB.EXE", "VB5.EXE"}, "VB5.EXE"},
      {VBVersion::VB56, true, {"VB5.EXE", "Vb6.exe"}, "Vb6.exe"},
      {VBVersion::VB56, true, {"VB.EXE"}, nullptr},
      {VBVersion::VB4, true, {"VB.EXE"}, nullptr},
  };
  int n = 0;
  for (const auto& c : cases) {
    const std::string dosDir = "C:\\K" + std::to_string(++n) + "\\";
    SCOPED_TRACE(dosDir);
    const fs::path dir = dir_ / "prefix" / "drive_c" / ("K" + std::to_string(n));
    fs::create_directories(dir);
    for (const std::string& name : c.there) test::WriteBytes(dir / name, "MZ");
    session_.vbPath = dosDir;
    session_.projectKind.version = c.version;
    session_.projectKind.is32Bit = c.is32Bit;
    // Without this the wait below would be satisfied at once by the arguments of the previous
    // case.
    fs::remove(recorded);
    std::string failure;
    if (!c.started) {
      EXPECT_FALSE(ide_->RunProject(failure));
      const std::string looked = c.version == VBVersion::VB4 ? "VB32.EXE" : "VB6.EXE Or VB5.EXE";
      EXPECT_EQ(failure, "Invalid 'VBPath=" + dosDir + "' Statement In " +
                             (dir_ / "windows").string() + "/VB.INI: No " + looked + " In " +
                             dosDir);
      continue;
    }
    ASSERT_TRUE(ide_->RunProject(failure)) << failure;
    ASSERT_TRUE(WaitUntil(5s, [&] { return fs::exists(recorded); }));
    ASSERT_FALSE(Lines(recorded).empty());
    EXPECT_EQ(Lines(recorded).front(), (dir / c.started).string());
  }
}

TEST_P(IdeLinkTest, AWindowThatHasGoneEndsNothing) {
  const Window env = Show("Microsoft Visual Basic [run]", "gone.log");
  ASSERT_NE(env.id, 0u);
  server_->Stop(env.pid);
  // The client's exit and the server dropping its window are not one step, so the test waits until
  // the title can no longer be found before using the old id.
  EXPECT_TRUE(
      WaitUntil(3s, [&] { return desktop_->FindWindow("Microsoft Visual Basic [run]") == 0; }));
  EXPECT_EQ(desktop_->Title(env.id), "");
  EXPECT_FALSE(desktop_->Activate(env.id, 200ms));
  EXPECT_FALSE(desktop_->SendKeys(env.id, ParseSendKeys("{E}")));
  // These two give no result to check. In X, a request for a destroyed window brings back an
  // error, and the last line of the test shows that the connection survived it.
  desktop_->KeepAbove(env.id, true);
  desktop_->Minimise(env.id);
  ide_->KillVBApplication();
  EXPECT_EQ(ide_->State(), IdeState::None);
  EXPECT_TRUE(desktop_->Activate(own_.id, 3s));  // the connection is still good
}

TEST_P(IdeLinkTest, AVB6ProjectIsFoundByItsNameAndTitlesWithAnInnerWindow) {
  ScopedEnv prefix("WINEPREFIX", (dir_ / "prefix").string());
  const fs::path project = dir_ / "shop" / "Shop.vbp";
  fs::create_directories(project.parent_path());
  // The project's name, "Shop Floor", differs from the file's, Shop.vbp, so the titles below match
  // only if the name is read from inside the file.
  test::WriteBytes(project, "Type=Exe\r\nForm=frmMain.frm\r\nName=\"Shop Floor\"\r\n");
  session_.SetProject(project);
  // Set after SetProject, so that these values are the ones in effect for the calls below.
  session_.projectKind = ProjectKind{VBVersion::VB56, true, false};
  session_.projectKind.vb4Entries = true;

  // A break with the code window maximised ends, the inner window's part kept.
  const Window env =
      Show("Shop Floor - Microsoft Visual Basic [break] - [modUtil (Code)]", "vb6.log");
  ASSERT_NE(env.id, 0u);
  EXPECT_EQ(ide_->State(), IdeState::Break);
  ide_->KillVBApplication();
  EXPECT_EQ(KeyLines(env.log), (std::vector<std::string>{"key R Alt+Shift", "key E Shift"}));
  EXPECT_TRUE(
      HasLine(env.log, "title Shop Floor - Microsoft Visual Basic [design] - [modUtil (Code)]"));
  EXPECT_EQ(ide_->State(), IdeState::Design);

  // Reopened through "Open Project" in the window of the project's name.
  ide_->ReloadCurrentProject();
  const std::string dosPath = ToDosPath(project);
  EXPECT_TRUE(WaitUntil(3s, [&] { return HasLine(env.log, "path " + dosPath); }));
  EXPECT_TRUE(HasLine(env.log, "dialog"));
  EXPECT_EQ(desktop_->FocusedWindow(), own_.id);
  server_->Stop(env.pid);

  // Another project's environment is left alone.
  const Window other = Show("Other - Microsoft Visual Basic [design]", "other.log");
  // Reloading is still switched on and the window is at design time; the name "Other" in its title
  // is what keeps the keys away.
  ide_->ReloadCurrentProject();
  EXPECT_TRUE(KeyLines(other.log).empty());
}

// Runs each test twice and ends its name in "Bare" without a window manager or "Openbox" with one,
// so a failure shows which setup it belongs to.
INSTANTIATE_TEST_SUITE_P(WindowManager, IdeLinkTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                           return info.param ? "Openbox" : "Bare";
                         });

}  // namespace
}  // namespace lumetra
