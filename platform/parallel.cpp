/*
 * Settles the thread count at the first call and keeps it, so later changes to the environment
 * have no effect.
 */
#include "platform/parallel.h"

#include <cstdlib>

namespace lumetra {

unsigned WorkerCount() {
  static const unsigned count = [] {
    if (const char* set = std::getenv("LUMETRA_WORKERS")) {
      const long n = std::strtol(set, nullptr, 10);
      if (n >= 1 && n <= static_cast<long>(kMaxWorkers)) return static_cast<unsigned>(n);
    }
    const unsigned cores = std::thread::hardware_concurrency();
    // hardware_concurrency gives 0 when it cannot tell; that becomes 1.
    return std::clamp(cores, 1u, kMaxWorkers);
  }();
  return count;
}

}  // namespace lumetra
