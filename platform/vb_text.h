// Text rules for Visual Basic source lines that every layer shares: where a
// comment starts, blank-and-tab trimming, and case-insensitive compare and search
// over ASCII letters (other bytes compare as they are). Inline and free of library
// calls, because the engines run them at every position of every line.
#pragma once

#include <cstddef>
#include <string_view>

namespace lumetra {

constexpr char AsciiUpper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}
constexpr char AsciiLower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

constexpr bool IsBlankOrTab(char c) { return c == ' ' || c == '\t'; }

// text without the blanks and tabs at either end.
constexpr std::string_view TrimBlanksAndTabs(std::string_view text) {
  while (!text.empty() && IsBlankOrTab(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlankOrTab(text.back())) text.remove_suffix(1);
  return text;
}

// The position of the apostrophe that starts a comment: the first one outside a
// string constant (a doubled quote inside a string toggles twice); npos when the
// line has none.
constexpr size_t CommentStart(std::string_view text) {
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '"')
      inString = !inString;
    else if (text[i] == '\'' && !inString)
      return i;
  }
  return std::string_view::npos;
}

constexpr bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
  return true;
}

constexpr bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

// InStr(text, what) without regard to case: position (0-based) or npos. A position
// is compared in full only where the first character of what that is not a blank
// matches: blanks are the commonest bytes of a line.
constexpr size_t FindNoCase(std::string_view text, std::string_view what) {
  if (what.empty()) return 0;
  if (what.size() > text.size()) return std::string_view::npos;
  size_t key = 0;
  while (key + 1 < what.size() && what[key] == ' ') ++key;
  const char keyChar = AsciiUpper(what[key]);
  for (size_t i = 0; i + what.size() <= text.size(); ++i) {
    if (AsciiUpper(text[i + key]) != keyChar) continue;
    size_t k = 0;
    while (k < what.size() && AsciiUpper(text[i + k]) == AsciiUpper(what[k])) ++k;
    if (k == what.size()) return i;
  }
  return std::string_view::npos;
}

}  // namespace lumetra
