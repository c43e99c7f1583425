// timeGetTime: a steady millisecond clock, and a sleep that lets a caller's events run.
#pragma once

#include <cstdint>
#include <functional>

namespace lumetra {

uint32_t TimeGetTime();

// The clock behind TimeGetTime, replaceable by tests.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual uint32_t Milliseconds() = 0;
  static Clock& Current();
  static void Install(Clock* clock);  // nullptr restores the steady clock
};

}  // namespace lumetra
