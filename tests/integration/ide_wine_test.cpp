// The environment link against a real Wine program: Notepad of a fresh Wine
// prefix (made once per test run by the wine_prefix fixture), under Xvfb with and
// without a window manager. Notepad's File, Open, typed path and Enter are the
// steps that reopen a project in Visual Basic.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "idelink/host_ide.h"
#include "idelink/wine_command.h"
#include "model/session.h"
#include "platform/desktop/launch.h"
#include "platform/desktop/x11/x11_desktop.h"
#include "platform/dos_path.h"
#include "tests/integration/ide_xserver.h"
#include "tests/support/test_support.h"

namespace lumetra {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::WaitUntil;

// Wine's own waits: the first window of a prefix needs its wineserver started.
constexpr auto kNotepadStart = 30s;
constexpr IdeTiming kWineTiming{3000ms, 150ms, 5000ms, 8000ms, 20ms};

class WineLinkTest : public testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    const char* prefix = std::getenv("LUMETRA_WINE_PREFIX");
    ASSERT_TRUE(prefix && fs::is_directory(fs::path(prefix) / "dosdevices"))
        << "the wine_prefix fixture made no Wine prefix";
    setenv("WINEPREFIX", prefix, 1);
    setenv("WINEDEBUG", "-all", 1);
    server_ = std::make_unique<test::XServerForTest>(GetParam());
    ASSERT_EQ(server_->error(), "");
    desktop_ = X11Desktop::Open();
    ASSERT_TRUE(desktop_);
    ide_ = std::make_unique<HostIde>(session_, X11Desktop::Open(), kWineTiming);
  }

  void TearDown() override {
    // Notepad ends with its X server; the prefix's wineserver stays for the next case.
    ide_.reset();
    desktop_.reset();
    server_.reset();
  }

  // Notepad started the way Run Project starts the environment.
  WindowId StartNotepad() {
    EXPECT_EQ(LaunchDetached({WineCommand(), "notepad"}), 0);
    WindowId notepad = 0;
    WaitUntil(kNotepadStart,
              [&] { return (notepad = desktop_->FindWindow("Untitled - Notepad")); });
    return notepad;
  }

  fs::path MakeFile(const std::string& name) {
    const fs::path file = dir_ / "odd dir" / name;
    fs::create_directories(file.parent_path());
    test::WriteBytes(file, "hello\r\n");
    return file;
  }

  test::TempDir dir_;
  std::unique_ptr<test::XServerForTest> server_;
  std::unique_ptr<X11Desktop> desktop_;
  Session session_;
  std::unique_ptr<HostIde> ide_;
};

TEST_P(WineLinkTest, OpensAFileWhoseNameHoldsSendKeysCharacters) {
  const WindowId notepad = StartNotepad();
  ASSERT_NE(notepad, 0u) << "Notepad did not show its window";

  const std::string name = "a+b%c^d~e(f){g}.txt";
  const std::string dosPath = ToDosPath(MakeFile(name));
  ASSERT_EQ(dosPath.rfind("Z:\\", 0), 0u) << dosPath;  // through the prefix's z: drive
  ASSERT_TRUE(ide_->OpenThroughFileMenu(notepad, dosPath));
  EXPECT_TRUE(WaitUntil(10s, [&] { return desktop_->FindWindow(name + " - Notepad") != 0; }))
      << "title now: " << desktop_->Title(notepad);

  // The second file is awaited as the end of a run is: until the old title has gone.
  const std::string second = "second (2).txt";
  const std::string before = desktop_->Title(notepad);
  ASSERT_TRUE(ide_->OpenThroughFileMenu(notepad, ToDosPath(MakeFile(second))));
  EXPECT_TRUE(ide_->WaitUntilTitleGone(before, 10s));
  EXPECT_EQ(desktop_->Title(notepad), second + " - Notepad");
}

INSTANTIATE_TEST_SUITE_P(WindowManager, WineLinkTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                           return info.param ? "Openbox" : "Bare";
                         });

}  // namespace
}  // namespace lumetra
