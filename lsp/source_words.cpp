/*
 * Finds the names in one line of Visual Basic source, passing over string literals and comments. A
 * single scanner walks the line from left to right and hands each name to a callback: NameSpans
 * keeps those equal to a lower-case key, NameAt the one touching a given column. Spans are byte
 * offsets with the end excluded, and nothing is carried from one line to the next.
 */
#include "lsp/source_words.h"

#include "platform/vb_text.h"

namespace lumetra::lsp {

namespace {

bool IsNameChar(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
         c >= 0xC0;
}
bool IsNameStart(unsigned char c) { return IsNameChar(c) && !(c >= '0' && c <= '9') && c != '_'; }

bool SameName(std::string_view name, std::string_view key) {
  if (name.size() != key.size()) return false;
  for (size_t i = 0; i < name.size(); ++i)
    if (AsciiLower(name[i]) != key[i]) return false;
  return true;
}

// Calls fn(first, end) for every name of line outside literals and the comment.
template <typename Fn>
void ForEachName(std::string_view line, Fn fn) {
  size_t i = 0;
  bool firstWord = true;
  while (i < line.size()) {
    const unsigned char c = static_cast<unsigned char>(line[i]);
    if (c == '"') {
      // A doubled quote needs no special case: "a""b" is passed over as two literals side by side.
      const size_t close = line.find('"', i + 1);
      if (close == std::string_view::npos) return;
      i = close + 1;
      firstWord = false;
    } else if (c == '\'') {
      return;
    } else if (IsNameChar(c)) {
      size_t end = i;
      while (end < line.size() && IsNameChar(static_cast<unsigned char>(line[end]))) ++end;
      if (IsNameStart(c)) {
        if (firstWord && SameName(line.substr(i, end - i), "rem")) return;
        fn(i, end);
      }
      // A leading line number does not count as the first word, so "10 Rem note" is still seen as
      // a comment.
      if (!(c >= '0' && c <= '9')) firstWord = false;
      i = end;
    } else {
      if (c == ':') firstWord = true;  // a new statement on the same line
      ++i;
    }
  }
}

}  // namespace

std::vector<Span> NameSpans(std::string_view line, std::string_view key) {
  std::vector<Span> spans;
  ForEachName(line, [&](size_t first, size_t end) {
    if (SameName(line.substr(first, end - first), key)) spans.emplace_back(first, end);
  });
  return spans;
}

Span NameAt(std::string_view line, size_t at) {
  Span found{0, 0};
  ForEachName(line, [&](size_t first, size_t end) {
    if (first <= at && at <= end && found.second == 0) found = {first, end};
  });
  return found;
}

}  // namespace lumetra::lsp
