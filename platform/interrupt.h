// Ctrl-C and SIGTERM. While an interruptible piece of work runs (a rewrite loop, a
// file being written), the signal only raises a flag: the work stops at the next
// file boundary, removes its own work files and says how far it got; the command
// line program then exits 130. Outside such work the signal ends the program as
// it always does (nothing is half written then).
#pragma once

#include <stdexcept>
#include <string>

namespace lumetra {

// Installs the handlers (the command-line program does, at its start).
void InstallInterruptHandlers();

// True once Ctrl-C or SIGTERM came while interruptible work ran.
bool InterruptRequested();
// Forgets a request (a test, or a window that goes on after one).
void ClearInterruptRequest();

// Interruptible work runs while one of these is alive on any thread.
class InterruptibleWork {
 public:
  InterruptibleWork();
  ~InterruptibleWork();
  InterruptibleWork(const InterruptibleWork&) = delete;
  InterruptibleWork& operator=(const InterruptibleWork&) = delete;
};

// Not a VBError: no handler of file errors takes it for one of them, it goes up to
// the command's end. "Interrupted After 12 Of 30 Files; Run Again To Finish, Or
// Remove."
class OperationInterrupted : public std::runtime_error {
 public:
  OperationInterrupted(int done, int total);
  int Done() const { return done_; }
  int Total() const { return total_; }

 private:
  int done_, total_;
};

inline constexpr int kInterruptedExitStatus = 130;
// What a command says when the request came after its last file boundary: it ran
// to its end.
inline constexpr const char* kInterruptedAfterLastFile =
    "Interrupted After The Last File; Every File Written Is Complete.";

// Throws OperationInterrupted(done, total) when a request came.
void ThrowIfInterrupted(int done, int total);

}  // namespace lumetra
