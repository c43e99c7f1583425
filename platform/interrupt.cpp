/*
 * The signal handler and the running work share two atomics: a count of live InterruptibleWork
 * objects and the number of the last signal taken while that count was above zero. The work polls
 * by calling ThrowIfInterrupted between files, which turns a stored signal into an exception. The
 * request stays set until ClearInterruptRequest.
 */
#include "platform/interrupt.h"

#include <signal.h>

#include <atomic>

namespace lumetra {

namespace {

// A count, not a flag: with nested or parallel work, the end of one piece must not bring back the
// default action for the others.
std::atomic<int> workRunning{0};
std::atomic<int> requested{0};

void OnSignal(int sig) {
  if (workRunning.load() == 0) {
    // Nothing to stop cleanly: the signal does what it does by default.
    ::signal(sig, SIG_DFL);
    ::raise(sig);
    // The signal is blocked while its own handler runs, so the one just raised takes effect once
    // this returns.
    return;
  }
  requested.store(sig);
}

std::string Text(int done, int total) {
  return "Interrupted After " + std::to_string(done) + " Of " + std::to_string(total) +
         " Files; Run Again To Finish, Or Remove.";
}

}  // namespace

void InstallInterruptHandlers() {
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;  // the code outside knows nothing of the signal
  ::sigaction(SIGINT, &action, nullptr);
  ::sigaction(SIGTERM, &action, nullptr);
}

bool InterruptRequested() { return requested.load(std::memory_order_relaxed) != 0; }
void ClearInterruptRequest() { requested.store(0); }

InterruptibleWork::InterruptibleWork() { workRunning.fetch_add(1); }
InterruptibleWork::~InterruptibleWork() { workRunning.fetch_sub(1); }

OperationInterrupted::OperationInterrupted(int done, int total)
    : std::runtime_error(Text(done, total)), done_(done), total_(total) {}

void ThrowIfInterrupted(int done, int total) {
  if (InterruptRequested()) throw OperationInterrupted(done, total);
}

}  // namespace lumetra
