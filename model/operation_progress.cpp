/*
 * Thins a stream of computed percentages to distinct whole steps: 41.6 and then 42.3 give one
 * call, 42.
 */
#include "model/operation_progress.h"

#include <cmath>

namespace lumetra {

void ProgressMeter::Show(double percent) {
  // NaN would pass both range tests below and reach the integer cast.
  if (!std::isfinite(percent)) return;
  const double whole = std::round(percent);
  if (whole < 0 || whole > 100) return;
  const int value = static_cast<int>(whole);
  if (value == last_) return;
  last_ = value;
  progress_.Progress(value);
}

}  // namespace lumetra
