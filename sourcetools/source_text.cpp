/*
 * Finds whole words outside quoted text and turns a running count into percentage steps, reporting
 * only when the percentage changes.
 */
#include "sourcetools/source_text.h"

#include <limits>

#include "model/operation_progress.h"

namespace lumetra {

namespace {
bool IsWordCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}
}  // namespace

bool ContainsWord(std::string_view text, std::string_view word) {
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '"') {
      // A doubled quote inside a string flips this twice, so the scan is still inside it
      // afterwards.
      inString = !inString;
      continue;
    }
    if (inString || text.compare(i, word.size(), word) != 0) continue;
    const bool before = i == 0 || text[i - 1] == ' ' || text[i - 1] == '\t' || text[i - 1] == ':';
    const size_t end = i + word.size();
    const bool after = end >= text.size() || !IsWordCharacter(text[end]);
    if (before && after) return true;
  }
  return false;
}

LineProgress::LineProgress(OperationProgress& progress, long long total)
    : progress_(progress), total_(total), next_(std::numeric_limits<long long>::max()) {
  // Without a total next_ stays at the maximum, which keeps Show from dividing by zero.
  if (total_ > 0) next_ = 0;
}

void LineProgress::Show() {
  // With a total of 250, count 1 gives 0 percent and next_ = 349 / 100 = 3.
  const long long percent = count_ * 100 / total_;
  // The first count that gives the next whole percentage.
  next_ = ((percent + 1) * total_ + 99) / 100;
  if (next_ <= count_) next_ = count_ + 1;
  if (percent == last_) return;
  last_ = static_cast<int>(percent);
  if (percent >= 0 && percent <= 100) progress_.Progress(static_cast<int>(percent));
  progress_.LetEventsRun();
}

}  // namespace lumetra
