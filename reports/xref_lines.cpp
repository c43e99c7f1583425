#include "reports/xref_lines.h"

#include <array>
#include <cstring>
#include <string>
#include <unordered_set>

#include "model/source_lines.h"
#include "platform/vb_value.h"

namespace lumetra {

namespace {

bool IsBlankOrTab(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimBlanksAndTabs(std::string_view v) {
  while (!v.empty() && IsBlankOrTab(v.front())) v.remove_prefix(1);
  while (!v.empty() && IsBlankOrTab(v.back())) v.remove_suffix(1);
  return v;
}

// "Rem" as a statement of its own: the word followed by a blank or the line's end.
bool IsRemStatement(std::string_view v) {
  return v.substr(0, 3) == "Rem" && (v.size() == 3 || v[3] == ' ' || v[3] == '\t');
}

std::string LowerAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return out;
}

// The reserved words the scanner passes over, with the first entry
// and the string functions written so that they can match: a scanned word never
// holds a type character, so "Mid$" is seen as "Mid".
constexpr std::string_view kReservedWords =
    "\\Next\\If\\Then\\End\\Else\\While\\Do\\Loop\\For\\Wend\\Len\\Not\\ElseIf\\=\\True\\False"
    "\\Dim\\Input\\Open\\Close\\<>\\LMT_\\Mid$\\Left$\\Right$\\Mid\\Left\\Right\\Instr\\Select"
    "\\Case\\Lumetra, \\Sub\\Function\\Lumetra\\GoTo\\As\\And\\Err\\Error\\Exit\\Gosub\\Is\\Load"
    "\\Long\\String\\Integer\\Preserve\\Single\\Double\\Currency\\MsgBox\\On\\Nothing\\Or"
    "\\QBColor\\ReDim\\Resume\\SendKeys\\Set\\Static\\Const\\To\\Val\\Str\\";

struct WordHash {
  size_t operator()(std::string_view key) const {
    uint64_t h = 14695981039346656037ull;
    for (unsigned char c : key) h = (h ^ c) * 1099511628211ull;
    return static_cast<size_t>(h ^ (h >> 29));
  }
};
using WordSet = std::unordered_set<std::string_view, WordHash>;

const WordSet& ReservedSet() {
  // Views into one lower-cased copy of the list, kept for the program's life.
  static const std::string lowered = LowerAscii(kReservedWords);
  static const WordSet set = [] {
    WordSet words;
    std::string_view rest = lowered;
    while (!rest.empty()) {
      const size_t slash = rest.find('\\');
      if (slash == std::string_view::npos) break;
      if (slash > 0) words.insert(rest.substr(0, slash));
      rest.remove_prefix(slash + 1);
    }
    return words;
  }();
  return set;
}

constexpr std::array<std::string_view, 8> kBareStatements = {
    "Do", "Loop", "Else", "End", "DoEvents", "Return", "Wend", "Next"};

// find_first_of for a handful of characters without a library call per character.
template <size_t N>
size_t FindAnyOf(std::string_view text, const char (&set)[N], size_t from = 0) {
  for (size_t i = from; i < text.size(); ++i)
    for (size_t k = 0; k + 1 < N; ++k)
      if (text[i] == set[k]) return i;
  return std::string_view::npos;
}

bool IsNameCharacter(char ch) {
  const unsigned char c = static_cast<unsigned char>(ch) | 0x20;
  return (c > 64 && c < 123) || (ch >= '0' && ch <= '9') || c == 127;
}

}  // namespace

std::string PrepareXrefLine(std::string_view line, bool vb56) {
  std::string out;
  PrepareXrefLine(line, out, vb56);
  return out;
}

std::string_view XrefLineStart(std::string_view line) {
  if (HasLineNumber(line)) line = LTrimView(RemoveLineNumberView(line));
  return TrimBlanksAndTabs(line);
}

void PrepareXrefLine(std::string_view line, std::string& out, bool vb56) {
  const std::string_view v = XrefLineStart(line);

  const bool keepLiterals =
      LineBegins(v, "Global Const ") || LineBegins(v, "Const ") ||
      (vb56 && (LineBegins(v, "Public Const ") || LineBegins(v, "Private Const ")));
  out.clear();
  // Most lines hold no quote, apostrophe or colon: copied as they stand.
  if (FindAnyOf(v, "\"':") == std::string_view::npos) {
    if (IsRemStatement(v)) return;
    out.assign(v);
    return;
  }
  // Written in place: the result is never longer than the line and its closing quote.
  out.resize(v.size() + 1);
  char* to = out.data();
  size_t n = 0;
  bool inString = false;
  for (size_t i = 0; i < v.size(); ++i) {
    const char ch = v[i];
    if (inString) {
      if (ch == '"') {
        inString = false;
        to[n++] = '"';
      } else if (keepLiterals) {
        to[n++] = ch;
      }
      continue;
    }
    if (ch == '"') {
      inString = true;
      to[n++] = '"';
      continue;
    }
    if (ch == '\'') break;  // a comment
    if (ch == ':') {
      // "a = 1: Rem note" - the rest is a comment.
      std::string_view after = TrimBlanksAndTabs(v.substr(i + 1));
      if (IsRemStatement(after)) break;
    }
    to[n++] = ch;
  }
  if (inString) to[n++] = '"';
  while (n > 0 && IsBlankOrTab(to[n - 1])) --n;
  out.resize(n);
  size_t lead = 0;
  while (lead < out.size() && IsBlankOrTab(out[lead])) ++lead;
  out.erase(0, lead);
  if (IsRemStatement(out)) out.clear();
}

std::string& RemoveDataTypeCharacters(std::string& DataString) {
  std::string& s = DataString;
  static constexpr auto kTypeCharacter = [] {
    std::array<bool, 256> is{};
    for (unsigned char c : std::string_view("%#!@&$")) is[c] = true;
    return is;
  }();
  // Most lines have no type character: nothing is moved until the first.
  size_t to = 0;
  while (to < s.size() && !kTypeCharacter[static_cast<unsigned char>(s[to])]) ++to;
  for (size_t from = to; from < s.size(); ++from)
    if (!kTypeCharacter[static_cast<unsigned char>(s[from])]) s[to++] = s[from];
  s.resize(to);
  // Most lines have no type clause: " As " needs an "A".
  if (s.find('A') == std::string::npos) return s;
  auto clauseEnd = [&s](size_t from) {
    while (from < s.size() && s[from] != ' ' && s[from] != ',' && s[from] != ')' &&
           s[from] != '(')
      ++from;
    return from;
  };
  // " As " found by hand: most lines have many blanks, each of which a library
  // search would stop at.
  auto findAs = [&s](size_t from) {
    for (size_t i = from; i + 4 <= s.size(); ++i)
      if (s[i + 1] == 'A' && s[i] == ' ' && s[i + 2] == 's' && s[i + 3] == ' ') return i;
    return std::string::npos;
  };
  for (;;) {
    size_t at = findAs(0);
    if (at == std::string::npos) break;
    size_t fixed = at;
    while (fixed != std::string::npos && s.compare(fixed, 13, " As String * ") != 0)
      fixed = findAs(fixed + 1);
    if (fixed != std::string::npos) {
      s.erase(fixed, clauseEnd(fixed + 13) - fixed);
      continue;
    }
    size_t from = at + 4;
    if (s.compare(from, 4, "New ") == 0) from += 4;
    s.erase(at, clauseEnd(from) - at);
  }
  return s;
}

std::string CreateArgumentList(std::string ArgumentList, bool vb56) {
  std::string_view t = ArgumentList;
  if (t == "()") return std::string();
  if (!t.empty()) t.remove_prefix(1);
  if (!t.empty() && t.back() == ')') t.remove_suffix(1);
  if (TrimView(t).empty()) return std::string();
  std::string result = "\\";
  for (std::string_view piece : SplitOutsideQuotes(t, ',')) {
    for (bool again = true; again;) {
      again = false;
      for (std::string_view word : {"ByVal ", "ByRef ", "Optional ", "ParamArray "}) {
        if (LineBegins(piece, word)) {
          piece = TrimView(piece.substr(word.size()));
          again = vb56;  // "Optional ByVal Width"
        }
      }
    }
    if (vb56) {
      // "Width = 10": the default value of an optional argument.
      const size_t equals = piece.find(" = ");
      if (equals != std::string_view::npos) piece = TrimView(piece.substr(0, equals));
    }
    if (piece.size() >= 2 && piece.substr(piece.size() - 2) == "()")
      piece.remove_suffix(2);
    result += piece;
    result += '\\';
  }
  return result;
}

std::string CollapseParentheses(std::string_view line) {
  if (line.find('(') == std::string_view::npos) return std::string(line);
  std::string out;
  out.reserve(line.size());
  int depth = 0;
  bool inString = false;
  for (char ch : line) {
    if (ch == '"') inString = !inString;
    if (depth == 0) {
      if (ch == '(' && !inString) {
        out += "()";
        depth = 1;
      } else {
        out += ch;
      }
      continue;
    }
    if (inString || ch == '"') continue;
    if (ch == '(') ++depth;
    if (ch == ')') --depth;
  }
  return out;
}

namespace {
}  // namespace


std::vector<std::string_view> SplitOutsideQuotes(std::string_view text, char sep) {
  std::vector<std::string_view> pieces;
  bool inString = false;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '"') inString = !inString;
    if (text[i] == sep && !inString) {
      pieces.push_back(TrimView(text.substr(start, i - start)));
      start = i + 1;
    }
  }
  pieces.push_back(TrimView(text.substr(start)));
  return pieces;
}

bool IsReservedXrefWord(std::string_view word) {
  char buffer[16];  // no reserved word is longer
  if (word.size() > sizeof buffer || word.empty()) return false;
  static const WordSet& reserved = ReservedSet();
  // The reserved words by first letter (lower-cased), compared one by one: a
  // handful each.
  static const std::array<std::vector<std::string_view>, 256> byFirst = [] {
    std::array<std::vector<std::string_view>, 256> lists;
    for (std::string_view w : reserved) lists[static_cast<unsigned char>(w[0])].push_back(w);
    return lists;
  }();
  for (size_t i = 0; i < word.size(); ++i) {
    const char c = word[i];
    buffer[i] = c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
  }
  const std::string_view lowered(buffer, word.size());
  for (std::string_view w : byFirst[static_cast<unsigned char>(buffer[0])])
    if (w == lowered) return true;
  return false;
}

bool IsBareStatement(std::string_view line) {
  for (std::string_view bare : kBareStatements)
    if (line == bare) return true;
  return false;
}

namespace {
// What a character is to the word scanner.
enum : unsigned char { kOther, kLetter, kDigit, kSeparator, kDot };

struct CharClasses {
  unsigned char of[256];
  constexpr CharClasses() : of() {
    for (int ch = 0; ch < 256; ++ch) {
      const int c = ch | 0x20;
      unsigned char k = kOther;
      if ((c > 64 && c < 123) || c == 127) k = kLetter;
      else if (ch >= '0' && ch <= '9') k = kDigit;
      else if (ch == ' ' || ch == ':' || ch == '(' || ch == ')' || ch == ',') k = kSeparator;
      else if (ch == '.') k = kDot;
      of[ch] = k;
    }
  }
};
constexpr CharClasses kClasses;
}  // namespace

bool NextXrefWord(std::string_view& line, std::string_view& word) {
  word = std::string_view();
  if (line.empty()) return false;
  const char* p = line.data();
  const size_t n = line.size();
  size_t i = 0, start = 0, length = 0;  // the word: line[start, start + length)
  while (i < n) {
    const unsigned char k = kClasses.of[static_cast<unsigned char>(p[i])];
    if (k == kLetter || (k == kDigit && length > 0)) {
      if (length == 0) start = i;
      ++length;
      ++i;
      continue;
    }
    if (k == kSeparator) {
      ++i;
      if (length > 0) break;
      continue;
    }
    if (k == kDot) {
      // A member name after the dot is not a word of its own.
      const void* blank = std::memchr(p + i, ' ', n - i);
      i = blank ? static_cast<size_t>(static_cast<const char*>(blank) - p) + 1 : n;
      if (length > 0) break;
      continue;
    }
    length = 0;
    while (i < n && kClasses.of[static_cast<unsigned char>(p[i])] != kSeparator) ++i;
    if (i < n) ++i;
  }
  word = std::string_view(p + start, length);
  line.remove_prefix(i);
  return true;
}

bool NextXrefWord(std::string_view& line, std::string& word) {
  std::string_view view;
  const bool more = NextXrefWord(line, view);
  word.assign(view);
  return more;
}

void NamesBeforeParentheses(std::string_view line, std::vector<std::string_view>& names) {
  names.clear();
  for (size_t at = line.find('('); at != std::string_view::npos; at = line.find('(', at + 1)) {
    size_t start = at;
    while (start > 0 && IsNameCharacter(line[start - 1])) --start;
    if (start == at || (start > 0 && line[start - 1] == '.')) continue;
    names.push_back(line.substr(start, at - start));
  }
}

bool UsedWithParenthesis(std::string_view line, std::string_view word) {
  if (word.empty()) return false;
  size_t from = 0;
  for (;;) {
    const size_t at = line.find(word, from);
    if (at == std::string_view::npos) return false;
    const size_t after = at + word.size();
    const bool startsName = at == 0 || (!IsNameCharacter(line[at - 1]) && line[at - 1] != '.');
    if (startsName && after < line.size() && line[after] == '(') return true;
    from = at + 1;
  }
}

}  // namespace lumetra
