// Placing text in the fixed-width lines of the printed reports.
#pragma once

#include <cmath>
#include <string>
#include <string_view>

namespace lumetra {

// Writes text into line from column (1-based; below 1 counts as 1), as far as the
// line reaches.
inline void WriteAt(std::string& line, long column, std::string_view text) {
  if (column < 1) column = 1;
  const size_t from = static_cast<size_t>(column - 1);
  for (size_t i = 0; i < text.size() && from + i < line.size(); ++i) line[from + i] = text[i];
}

// The column a text of length starts at to stand centred in width, rounded.
inline long CentreColumn(int width, size_t length) {
  return std::lround((static_cast<double>(width) - static_cast<double>(length)) / 2.0);
}

}  // namespace lumetra
