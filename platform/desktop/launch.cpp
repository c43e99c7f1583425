/*
 * Starts a program by forking twice: the child opens a new session, forks the grandchild that
 * calls exec, and exits at once, so the caller can reap it without waiting for the program. A
 * failed fork or exec sends its errno back through a pipe.
 */
#include "platform/desktop/launch.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace lumetra {

int LaunchDetached(const std::vector<std::string>& argv) {
  if (argv.empty()) return EINVAL;
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  // The grandchild reports a failed exec through this pipe; a successful exec
  // closes it (close-on-exec) with nothing written.
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) return errno;

  const pid_t child = fork();
  if (child < 0) {
    const int err = errno;
    close(report[0]);
    close(report[1]);
    return err;
  }
  if (child == 0) {
    // Only async-signal-safe calls from here on.
    close(report[0]);
    setsid();
    const pid_t grandchild = fork();
    if (grandchild == 0) {
      // A blocked signal mask survives exec, so it is cleared for the new program.
      sigset_t none;
      sigemptyset(&none);
      sigprocmask(SIG_SETMASK, &none, nullptr);
      execvp(args[0], args.data());
      const int err = errno;
      (void)!write(report[1], &err, sizeof err);
      _exit(127);
    }
    if (grandchild < 0) {
      const int err = errno;
      (void)!write(report[1], &err, sizeof err);
    }
    _exit(0);
  }

  // Without this close the read below would never see end of file after a successful exec.
  close(report[1]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  int err = 0;
  ssize_t n;
  while ((n = read(report[0], &err, sizeof err)) < 0 && errno == EINTR) {
  }
  close(report[0]);
  return n == static_cast<ssize_t>(sizeof err) ? err : 0;
}

}  // namespace lumetra
