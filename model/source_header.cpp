#include "model/source_header.h"

#include "platform/vb_value.h"

namespace lumetra {

namespace {

// The line's first word, blank- and tab-trimmed, is word (any case): followed by a
// blank or tab, or the whole line.
bool BeginsHeaderWord(std::string_view line, std::string_view word) {
  line = TrimBlanksAndTabs(line);
  if (line.size() < word.size() || !EqualsNoCase(line.substr(0, word.size()), word)) return false;
  return line.size() == word.size() || IsBlankOrTab(line[word.size()]);
}

}  // namespace

bool SourceFileHeader::Takes(std::string_view line) {
  switch (state_) {
    case State::Over:
      return false;
    case State::First:
      if (BeginsHeaderWord(line, "VERSION")) {
        state_ = State::Top;
        return true;
      }
      // Without a VERSION line, as in a module, the same line is tested again as an attribute
      // line.
      state_ = State::Attributes;
      return Takes(line);
    case State::Top:
      if (BeginsHeaderWord(line, "Object")) return true;
      if (BeginsHeaderWord(line, "Begin")) {
        state_ = State::Block;
        depth_ = 1;
        return true;
      }
      state_ = State::Attributes;
      return Takes(line);
    case State::Block:
      // "BeginProperty" and "EndProperty" are other words.
      if (BeginsHeaderWord(line, "Begin")) {
        ++depth_;
      } else if (BeginsHeaderWord(line, "End")) {
        // Nested blocks count up and down: Begin, Begin, End, End gives 1, 2, 1, 0, and only the 0
        // leaves the block.
        if (--depth_ == 0) state_ = State::Top;
      }
      return true;
    case State::Attributes:
      if (BeginsHeaderWord(line, "Attribute")) return true;
      state_ = State::Over;
      return false;
  }
  return false;
}

}  // namespace lumetra
