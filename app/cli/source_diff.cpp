#include "app/cli/source_diff.h"

#include <algorithm>

namespace lumetra::cli {

namespace {

constexpr size_t kContext = 3;

// One diff line: the mark, the line and its own line end; a last line without one
// is followed by the marker both tools read.
void DiffLine(std::string& out, char mark, const std::string& line, const std::string& eol) {
  out += mark;
  out += line;
  if (eol.empty())
    out += "\n\\ No newline at end of file\n";
  else
    out += eol;
}

}  // namespace

std::string SourceDiff(const std::string& relativePath, const std::vector<std::string>& before,
                       const std::vector<std::string>& after,
                       const std::vector<std::string>& lineEnds) {
  std::string out = "--- a/" + relativePath + "\n+++ b/" + relativePath + "\n";
  const size_t count = std::min(before.size(), after.size());
  const auto eol = [&](size_t i) -> const std::string& {
    static const std::string kCrLf = "\r\n";
    return i < lineEnds.size() ? lineEnds[i] : kCrLf;
  };
  size_t i = 0;
  while (i < count) {
    if (before[i] == after[i]) {
      ++i;
      continue;
    }
    // A hunk: from this change to the last change with no more than 2 x context
    // unchanged lines between changes. The formatter keeps the number of lines,
    // so old and new ranges are the same.
    const size_t first = i > kContext ? i - kContext : 0;
    size_t last = i;
    for (size_t j = i + 1; j < count && j <= last + 2 * kContext; ++j)
      if (before[j] != after[j]) last = j;
    const size_t end = std::min(count, last + kContext + 1);
    const std::string range = std::to_string(first + 1) + "," + std::to_string(end - first);
    out += "@@ -" + range + " +" + range + " @@\n";
    for (size_t j = first; j < end;) {
      if (before[j] == after[j]) {
        DiffLine(out, ' ', before[j], eol(j));
        ++j;
        continue;
      }
      size_t run = j;
      while (run < end && before[run] != after[run]) ++run;
      for (size_t k = j; k < run; ++k) DiffLine(out, '-', before[k], eol(k));
      for (size_t k = j; k < run; ++k) DiffLine(out, '+', after[k], eol(k));
      j = run;
    }
    i = end;
  }
  return out;
}

}  // namespace lumetra::cli
