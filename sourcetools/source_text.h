// Small text rules the source printer and the formatter share (beside the
// shared ones of platform/vb_text.h): whole-word tests outside string constants, the length of a
// keyword the model's prefix tests accept, and the progress of a run counted in lines.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/vb_text.h"

namespace lumetra {

class OperationProgress;

// Whether text holds word outside string constants, preceded by a blank or colon
// (or at the start) and not followed by a letter, digit or underscore.
bool ContainsWord(std::string_view text, std::string_view word);

// The length of the keyword a prefix test (such as ProcedureSyntax::BeginsEnd)
// accepts at text's start: the shortest start of text that the test accepts; 0
// when it accepts none. With it a keyword can be tested as a whole word, or as
// the whole statement, without the tools keeping their own copy of the keywords.
template <typename PrefixTest>
size_t AcceptedPrefixLength(std::string_view text, const PrefixTest& test) {
  if (!test(text)) return 0;  // a start of text is accepted only when text is
  for (size_t length = 1; length < text.size(); ++length)
    if (test(text.substr(0, length))) return length;
  return text.size();
}

// The percentage of a run counted in lines (or, without the load scan's line
// counts, in bytes of the files' sizes): count x 100 / total (whole-number
// division), handed to the host's progress only when it changes and lies in
// 0..100; pending events run at each change. Worked out again only when the count
// reaches the next percentage. No total: nothing is shown.
class LineProgress {
 public:
  LineProgress(OperationProgress& progress, long long total);
  void Count() {
    if (++count_ >= next_) Show();
  }
  void Add(long long units) {
    count_ += units;
    if (count_ >= next_) Show();
  }
  long long Lines() const { return count_; }

 private:
  void Show();
  OperationProgress& progress_;
  long long total_;
  long long count_ = 0;
  long long next_;
  int last_ = -1;
};

}  // namespace lumetra
