// For the environment-link tests: an X server of the test's own (Xvfb on a free
// display, found with -displayfd), optionally with a window manager, and the
// programs started on it. Everything is stopped when the object goes.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace lumetra::test {

class XServerForTest {
 public:
  // Starts Xvfb and, with windowManager, "openbox --sm-disable"; sets DISPLAY in
  // this process so the code under test and every program started here use it.
  explicit XServerForTest(bool windowManager);
  ~XServerForTest();
  XServerForTest(const XServerForTest&) = delete;
  XServerForTest& operator=(const XServerForTest&) = delete;

  // Empty when all went well, else why not.
  const std::string& error() const { return error_; }
  const std::string& display() const { return display_; }

  pid_t Start(const std::vector<std::string>& argv);  // on this display; -1 on failure
  void Stop(pid_t pid);                               // SIGTERM and wait

 private:
  std::string error_, display_;
  pid_t xvfb_ = -1;
  std::vector<pid_t> children_;
};

// Polls done() every 10 ms until it holds or limit has passed.
bool WaitUntil(std::chrono::milliseconds limit, const std::function<bool()>& done);

}  // namespace lumetra::test
