/*
 * Runs a private Xvfb, and openbox on request, as child processes and tears them down again. The
 * constructor's steps each rest on the one before: read the display number, set DISPLAY, connect,
 * then start the window manager and probe it. The first step that fails leaves its reason in
 * error_ and ends the constructor. Programs started through Start are kept in children_, which the
 * destructor stops before Xvfb itself.
 */
#include "tests/integration/ide_xserver.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <thread>

#include "platform/desktop/x11/x11_desktop.h"

namespace lumetra::test {

namespace {

pid_t Spawn(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    // In a process group of its own the child does not get a Ctrl-C typed at the test's terminal.
    setpgid(0, 0);
    execvp(args[0], args.data());
    // _exit, because the forked copy must not run the test process's exit handlers or flush its
    // buffers a second time.
    _exit(127);
  }
  return pid;
}

// Gives SIGTERM 200 polls of 10 ms, about two seconds, before SIGKILL. A pid of 0 or -1 must not
// reach kill, which would signal a whole group or every process it may.
void Terminate(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  for (int i = 0; i < 200; ++i) {
    if (waitpid(pid, nullptr, WNOHANG) == pid) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

}  // namespace

bool WaitUntil(std::chrono::milliseconds limit, const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

XServerForTest::XServerForTest(bool windowManager) {
  // Xvfb picks a free display and writes its number to the pipe.
  int report[2];
  if (pipe(report) != 0) {
    error_ = "pipe failed";
    return;
  }
  xvfb_ = Spawn({"Xvfb", "-displayfd", std::to_string(report[1]), "-screen", "0", "800x600x24",
                 "-nolisten", "tcp", "-noreset"});
  // Without this close a dead Xvfb would leave the read below waiting for ever, since the parent
  // itself would hold the pipe open.
  close(report[1]);
  std::string number;
  char c;
  while (read(report[0], &c, 1) == 1 && c != '\n') number += c;
  close(report[0]);
  if (xvfb_ < 0 || number.empty()) {
    error_ = "Xvfb did not start";
    return;
  }
  display_ = ":" + number;
  setenv("DISPLAY", display_.c_str(), 1);

  std::unique_ptr<X11Desktop> desktop;
  if (!WaitUntil(std::chrono::seconds(10),
                 [&] { return (desktop = X11Desktop::Open()) != nullptr; })) {
    error_ = "cannot connect to " + display_;
    return;
  }
  if (windowManager) {
    if (Start({"openbox", "--sm-disable"}) < 0 ||
        !WaitUntil(std::chrono::seconds(10), [&] { return desktop->HasWindowManager(); })) {
      error_ = "openbox did not start";
      return;
    }
    // Openbox announces itself before it is ready and loses windows mapped in
    // between: it is ready once a probe window shows up among its clients.
    const std::string probeLog = "/dev/null";
    bool ready = false;
    // Each attempt maps a new window, because one that openbox has lost does not turn up later.
    for (int attempt = 0; attempt < 10 && !ready; ++attempt) {
      const pid_t probe = Start({LUMETRA_BIN_DIR "/fake-vb-env", probeLog, "window manager probe"});
      ready = WaitUntil(std::chrono::milliseconds(500),
                        [&] { return desktop->FindWindow("window manager probe") != 0; });
      Stop(probe);
    }
    if (!ready) error_ = "openbox does not manage windows";
  }
}

XServerForTest::~XServerForTest() {
  for (auto it = children_.rbegin(); it != children_.rend(); ++it) Terminate(*it);
  Terminate(xvfb_);
}

pid_t XServerForTest::Start(const std::vector<std::string>& argv) {
  const pid_t pid = Spawn(argv);
  if (pid > 0) children_.push_back(pid);
  return pid;
}

void XServerForTest::Stop(pid_t pid) {
  // Forgotten before it is reaped, so the destructor cannot signal a pid the system has since
  // reused.
  std::erase(children_, pid);
  Terminate(pid);
}

}  // namespace lumetra::test
