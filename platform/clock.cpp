/*
 * Takes the time from the installed Clock, or from a steady one when none is installed. The atomic
 * pointer lets threads install and read at once, but it owns nothing: an installed clock must
 * outlive its use.
 */
#include "platform/clock.h"

#include <atomic>
#include <chrono>

namespace lumetra {

namespace {

class SteadyClock : public Clock {
 public:
  uint32_t Milliseconds() override {
    using namespace std::chrono;
    // Wraps after 49.7 days, as timeGetTime does; callers take differences.
    return static_cast<uint32_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
  }
};

SteadyClock& Steady() {
  static SteadyClock clock;
  return clock;
}

std::atomic<Clock*> installed{nullptr};

}  // namespace

Clock& Clock::Current() {
  Clock* c = installed.load();
  return c ? *c : Steady();
}

void Clock::Install(Clock* clock) { installed.store(clock); }

uint32_t TimeGetTime() { return Clock::Current().Milliseconds(); }

}  // namespace lumetra
