/*
 * Finds windows by exact title; among duplicates the first listed wins.
 */
#include "platform/desktop/desktop.h"

namespace lumetra {

WindowId Desktop::FindWindow(std::string_view title) {
  for (const TopLevelWindow& w : Windows())
    if (w.title == title) return w.id;
  return 0;
}

}  // namespace lumetra
