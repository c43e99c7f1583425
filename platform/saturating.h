// Sums and differences of times and counts read from a trace: a trace file is
// outside input, and a field of 9e18 ms must give a total at the end of the
// range, never a wrapped negative one (signed overflow is undefined behaviour).
#pragma once

#include <limits>

namespace lumetra {

inline long long SaturatingAdd(long long a, long long b) {
  long long sum;
  if (!__builtin_add_overflow(a, b, &sum)) return sum;
  return b > 0 ? std::numeric_limits<long long>::max() : std::numeric_limits<long long>::min();
}

inline long long SaturatingSub(long long a, long long b) {
  long long difference;
  if (!__builtin_sub_overflow(a, b, &difference)) return difference;
  return b < 0 ? std::numeric_limits<long long>::max() : std::numeric_limits<long long>::min();
}

}  // namespace lumetra
