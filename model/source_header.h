// The header Visual Basic writes at the top of a form, class, control, page or
// document file, read line by line: "VERSION ...", the "Object = ..." lines, the
// top-level Begin (BEGIN) block to its End (END), and the "Attribute" lines after
// it (a module's header is its "Attribute" lines alone). These are leading lines:
// they declare nothing, are not code, and Visual Basic reads them back in its own
// layout. The first line that is none of these ends the header.
#pragma once

#include <string_view>

namespace lumetra {

class SourceFileHeader {
 public:
  // Whether line, the file's next line as read, still belongs to the header.
  bool Takes(std::string_view line);
  bool Over() const { return state_ == State::Over; }

 private:
  enum class State { First, Top, Block, Attributes, Over };
  State state_ = State::First;
  int depth_ = 0;  // open Begin blocks
};

}  // namespace lumetra
