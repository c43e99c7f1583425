/*
 * Turns lines of Visual Basic source into the pieces a cross reference is built from: cleaned
 * text, words, statements, declared items, and the expressions that declarations use.
 * PrepareXrefLine comes first in that path, dropping line numbers and comments and emptying most
 * literals; the scanner and the splitters can then work on what is left. The splitters and the
 * word scanner hand out views into the caller's text, which must therefore outlive the pieces. The
 * only shared state is a few lookup tables that are constant once built. Keywords are matched with
 * their exact capitals, except in the reserved word test, which ignores ASCII case.
 */
#include "reports/xref_lines.h"

#include <array>
#include <string>
#include <unordered_set>

#include "model/source_lines.h"
#include "platform/vb_value.h"

namespace lumetra {

namespace {

// "Rem" as a statement of its own: the word followed by a blank or the line's end.
bool IsRemStatement(std::string_view v) {
  // The size test comes before v[3], so a lone "Rem" is accepted without reading past its end,
  // while a name such as "Remainder" fails on its fourth character.
  return v.substr(0, 3) == "Rem" && (v.size() == 3 || v[3] == ' ' || v[3] == '\t');
}

// Changes only A to Z, whatever the locale; bytes above 127 stay as they are, so accented capitals
// are not folded.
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

// FNV-1a over the bytes, with the upper bits folded into the lower ones at the end. Reading each
// byte as unsigned keeps characters above 127 from being sign-extended into the hash.
struct WordHash {
  size_t operator()(std::string_view key) const {
    uint64_t h = 14695981039346656037ull;
    for (unsigned char c : key) h = (h ^ c) * 1099511628211ull;
    return static_cast<size_t>(h ^ (h >> 29));
  }
};
using WordSet = std::unordered_set<std::string_view, WordHash>;

// The set holds views, not strings, so the lower-cased copy must be static too and must be built
// before the set. Both are initialised once, even when several threads arrive together.
const WordSet& ReservedSet() {
  // Views into one lower-cased copy of the list, kept for the program's life.
  static const std::string lowered = LowerAscii(kReservedWords);
  static const WordSet set = [] {
    WordSet words;
    std::string_view rest = lowered;
    while (!rest.empty()) {
      // An entry counts only when a backslash closes it: text after the last one is dropped, so
      // the list has to end with a backslash. The leading backslash gives an empty entry, which
      // the slash > 0 test leaves out.
      const size_t slash = rest.find('\\');
      if (slash == std::string_view::npos) break;
      if (slash > 0) words.insert(rest.substr(0, slash));
      rest.remove_prefix(slash + 1);
    }
    return words;
  }();
  return set;
}

constexpr std::array<std::string_view, 8> kBareStatements = {"Do",       "Loop",   "Else", "End",
                                                             "DoEvents", "Return", "Wend", "Next"};

// find_first_of for a handful of characters without a library call per character.
template <size_t N>
size_t FindAnyOf(std::string_view text, const char (&set)[N], size_t from = 0) {
  // N includes the literal's terminating zero, which k + 1 < N keeps out of the comparison.
  for (size_t i = from; i < text.size(); ++i)
    for (size_t k = 0; k + 1 < N; ++k)
      if (text[i] == set[k]) return i;
  return std::string_view::npos;
}

// The letters of Windows-1252 above 127: Š Œ Ž š œ ž Ÿ ƒ ª µ º and À to ÿ except
// × and ÷.
constexpr bool IsHighLetter(unsigned char c) {
  switch (c) {
    case 0x83:
    case 0x8A:
    case 0x8C:
    case 0x8E:
    case 0x9A:
    case 0x9C:
    case 0x9E:
    case 0x9F:
    case 0xAA:
    case 0xB5:
    case 0xBA:
      return true;
    default:
      return c >= 0xC0 && c != 0xD7 && c != 0xF7;
  }
}

bool IsNameCharacter(char ch) { return IsXrefNameCharacter(ch); }

}  // namespace

std::string PrepareXrefLine(std::string_view line, bool vb56) {
  std::string out;
  PrepareXrefLine(line, out, vb56);
  return out;
}

// The number is removed before the final trim, so that the keyword tests which follow see the
// statement's first letter at position 0. The result is a view, valid only as long as the caller's
// text.
std::string_view XrefLineStart(std::string_view line) {
  if (HasLineNumber(line)) line = LTrimView(RemoveLineNumberView(line));
  return TrimBlanksAndTabs(line);
}

// Copies the line up to its comment, writing each literal as an empty pair of quotes unless the
// line declares a constant. For example, Print "it's: ok" ' note becomes Print "". The out string
// is cleared before the line is read, so the line must not be a view into it. A comment line gives
// an empty result.
void PrepareXrefLine(std::string_view line, std::string& out, bool vb56) {
  const std::string_view v = XrefLineStart(line);

  // Tested on the start of the line only, after its number and indent are gone. Public Const and
  // Private Const keep their text only under vb56; otherwise their literals are emptied like the
  // rest.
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
    // Inside a literal an apostrophe or colon is plain text, so this branch must come before the
    // tests for comments. A doubled quote closes the literal and reopens it at once, which leaves
    // the quotes balanced.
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
  // A literal left open at the line's end gets its closing quote here, the one extra character
  // that the buffer was sized for. Without it, later code that toggles on quotes would take the
  // rest for text.
  if (inString) to[n++] = '"';
  while (n > 0 && IsBlankOrTab(to[n - 1])) --n;
  out.resize(n);
  size_t lead = 0;
  while (lead < out.size() && IsBlankOrTab(out[lead])) ++lead;
  out.erase(0, lead);
  // Catches a line that is itself a remark but holds a quote, apostrophe or colon, and so missed
  // the short path above. "Rem don't" was cut to "Rem don" by the apostrophe and is emptied here.
  if (IsRemStatement(out)) out.clear();
}

// Works in place and returns the same string. First each of the six characters goes wherever it
// stands, the & operator included; then each type clause goes, so "Dim Total&, Form As New Form1"
// becomes "Dim Total, Form".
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
  // A clause stops at a blank as well as at a comma or parenthesis, which is what leaves a default
  // value standing: "Width As Integer = 10" becomes "Width = 10".
  auto clauseEnd = [&s](size_t from) {
    while (from < s.size() && s[from] != ' ' && s[from] != ',' && s[from] != ')' && s[from] != '(')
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
  // Fixed-length strings are looked for along the whole line before a plain clause is removed.
  // Taken as a plain clause, " As String * 10" would lose only " As String" and leave " * 10"
  // behind. Each round shortens the text, so the loop ends.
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

// Turns "(ByVal Width, Names())" into "\Width\Names\". A backslash on both sides of each name lets
// a whole name be searched for as "\Width\" without matching part of a longer one. An empty list
// gives an empty string, not a lone backslash. Type clauses are not removed here, so the list
// should have been through RemoveDataTypeCharacters.
std::string CreateArgumentList(std::string ArgumentList, bool vb56) {
  std::string_view t = ArgumentList;
  if (t == "()") return std::string();
  // The first character is dropped unseen, so the list must begin with its opening parenthesis;
  // the closing one is dropped only if it is there.
  if (!t.empty()) t.remove_prefix(1);
  if (!t.empty() && t.back() == ')') t.remove_suffix(1);
  if (TrimView(t).empty()) return std::string();
  std::string result = "\\";
  for (std::string_view piece : SplitOutsideQuotes(t, ',')) {
    // Under vb56 the words are tried again after each hit, since they are tested in a fixed order:
    // "Optional ByVal Width" loses "Optional " in the first pass and "ByVal " in the second.
    // Otherwise a single pass is made.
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
    if (piece.size() >= 2 && piece.substr(piece.size() - 2) == "()") piece.remove_suffix(2);
    result += piece;
    result += '\\';
  }
  return result;
}

// Empties each outermost pair of parentheses with all that is nested in it: "Total(Row(1), 2) +
// Tax(3)" becomes "Total() + Tax()". Parentheses inside literals do not count. If a pair is never
// closed, the rest of the line is dropped after the "()".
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

// Gives trimmed views, at least one even for empty text, and keeps empty pieces so that positions
// still match. Parentheses do not protect a separator here: "Grid(1, 2)" splits at its comma,
// where SplitItems would keep it whole.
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

// Lowers the word into a stack buffer, so a lookup allocates nothing. Longer words are turned away
// by the size test, so a reserved word of more than 16 characters would need a larger buffer
// before it could match.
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

// The whole line must equal the statement, so "Next" matches and "Next i" does not.
bool IsBareStatement(std::string_view line) {
  for (std::string_view bare : kBareStatements)
    if (line == bare) return true;
  return false;
}

namespace {
// What a character is to the word scanner.
enum : unsigned char { kOther, kLetter, kDigit, kSeparator, kDot };

// A table of classes worked out at compile time, so the scanner needs one lookup per character.
struct CharClasses {
  unsigned char of[256];
  constexpr CharClasses() : of() {
    for (int ch = 0; ch < 256; ++ch) {
      // Setting bit 0x20 folds capitals onto small letters, and turns the underscore (0x5F) into
      // 127, which is why 127 is tested as well. "@" and the back quote both become 96 and so fall
      // in the letter range too.
      const int c = ch | 0x20;
      unsigned char k = kOther;
      if ((ch < 128 && ((c > 64 && c < 123) || c == 127)) ||
          IsHighLetter(static_cast<unsigned char>(ch)))
        k = kLetter;
      else if (ch >= '0' && ch <= '9')
        k = kDigit;
      else if (ch == ' ' || ch == ':' || ch == '(' || ch == ')' || ch == ',')
        k = kSeparator;
      else if (ch == '.')
        k = kDot;
      of[ch] = k;
    }
  }
};
constexpr CharClasses kClasses;

}  // namespace

bool IsXrefNameCharacter(char ch) {
  const unsigned char k = kClasses.of[static_cast<unsigned char>(ch)];
  return k == kLetter || k == kDigit;
}

// Takes the next word off the front of line. It returns false only when line was already empty;
// true may come with an empty text, when nothing but separators or skipped characters was left, so
// callers must allow for that. Each call consumes at least one character, so a loop until false
// ends. For "Form.Caption(Index)" the words are "Form" and "Index", or with members "Form",
// "Caption" marked as a member, and "Index".
bool NextXrefWord(std::string_view& line, XrefWord& token, bool members) {
  token = XrefWord{};
  if (line.empty()) return false;
  const char* p = line.data();
  const size_t n = line.size();
  size_t i = 0, start = 0, length = 0;  // the word: line[start, start + length)
  while (i < n) {
    const unsigned char k = kClasses.of[static_cast<unsigned char>(p[i])];
    // A digit counts only after a letter. A number such as "10" therefore falls through to the end
    // of the loop and is skipped up to the next separator.
    if (k == kLetter || (k == kDigit && length > 0)) {
      if (length == 0) start = i;
      ++length;
      ++i;
      continue;
    }
    if (k == kSeparator) {
      if (p[i] == ':' && i + 1 < n && p[i + 1] == '=') {
        // "Name:=": the word was a named argument's name.
        i += 2;
        if (length > 0) {
          token.namedArgument = true;
          break;
        }
        continue;
      }
      ++i;
      if (length > 0) break;
      continue;
    }
    if (k == kDot && members) {
      // The dot is left in line on purpose: the next call must start on it to know that the word
      // after it is a member.
      if (length > 0) break;  // the member after the dot is the next word
      ++i;
      if (i < n && kClasses.of[static_cast<unsigned char>(p[i])] == kLetter) {
        start = i;
        while (i < n && (kClasses.of[static_cast<unsigned char>(p[i])] == kLetter ||
                         kClasses.of[static_cast<unsigned char>(p[i])] == kDigit))
          ++i;
        length = i - start;
        token.member = true;
        break;
      }
      // Not a name after the dot (".5"): like any other character.
      while (i < n && kClasses.of[static_cast<unsigned char>(p[i])] != kSeparator) ++i;
      if (i < n) ++i;
      continue;
    }
    if (k == kDot) {
      // A member name after the dot is not a word of its own; what follows it
      // ("a.b(c)", "a.b, c") is read on.
      ++i;
      while (i < n && kClasses.of[static_cast<unsigned char>(p[i])] != kSeparator) ++i;
      if (length > 0) break;
      continue;
    }
    // Any other character, such as a quote or an operator, discards the word it touches along with
    // everything up to the next separator. That is how "" and a lone "=" pass without giving a
    // word.
    length = 0;
    while (i < n && kClasses.of[static_cast<unsigned char>(p[i])] != kSeparator) ++i;
    if (i < n) ++i;
  }
  token.text = std::string_view(p + start, length);
  line.remove_prefix(i);
  return true;
}

// Reads without members, so names after a dot are passed over, and the named argument mark is
// lost.
bool NextXrefWord(std::string_view& line, std::string_view& word) {
  XrefWord token;
  const bool more = NextXrefWord(line, token, false);
  word = token.text;
  return more;
}

bool NextXrefWord(std::string_view& line, std::string& word) {
  std::string_view view;
  const bool more = NextXrefWord(line, view);
  word.assign(view);
  return more;
}

// Walks back from each opening parenthesis over name characters. "Total(Row(1), Form.Item(2))"
// gives "Total" and "Row"; "Item" follows a dot and is left out, as is a parenthesis with no name
// before it. Quotes are not heeded, so literals should be emptied first.
void NamesBeforeParentheses(std::string_view line, std::vector<std::string_view>& names) {
  names.clear();
  for (size_t at = line.find('('); at != std::string_view::npos; at = line.find('(', at + 1)) {
    size_t start = at;
    while (start > 0 && IsNameCharacter(line[start - 1])) --start;
    if (start == at || (start > 0 && line[start - 1] == '.')) continue;
    names.push_back(line.substr(start, at - start));
  }
}

// Only the left side needs a boundary test, as the parenthesis must follow the word directly.
// Looking for "Tab" in "SetTab(1) + Tab(2)" rejects the first hit, which is the end of a longer
// name, and accepts the second. The comparison is case-sensitive.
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

// A colon followed by "=" belongs to a named argument and does not split: "Count = 1: Show
// Mode:=2" gives "Count = 1" and "Show Mode:=2". A colon at the very end, as after a label, adds
// an empty last piece.
std::vector<std::string_view> SplitStatements(std::string_view text) {
  std::vector<std::string_view> pieces;
  bool inString = false;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '"') inString = !inString;
    if (text[i] == ':' && !inString && (i + 1 == text.size() || text[i + 1] != '=')) {
      pieces.push_back(TrimView(text.substr(start, i - start)));
      start = i + 1;
    }
  }
  pieces.push_back(TrimView(text.substr(start)));
  return pieces;
}

// Splits at commas outside both quotes and parentheses, so "Grid(1, 2), Total" gives two items and
// the array's bounds stay together. A stray closing parenthesis cannot take the depth below zero,
// which would stop later commas from splitting.
std::vector<std::string_view> SplitItems(std::string_view text) {
  std::vector<std::string_view> pieces;
  bool inString = false;
  int depth = 0;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"') inString = !inString;
    if (inString) continue;
    if (c == '(') ++depth;
    if (c == ')' && depth > 0) --depth;
    if (c == ',' && depth == 0) {
      pieces.push_back(TrimView(text.substr(start, i - start)));
      start = i + 1;
    }
  }
  pieces.push_back(TrimView(text.substr(start)));
  return pieces;
}

// Sets items to what follows the declaring keywords: "Public Const MAX_ROWS = 5" gives "MAX_ROWS =
// 5" when modern. On false, items is left untouched. A new leading keyword needs its first letter
// added to "DSCGP" as well, or this first test turns it away.
bool DeclarationItems(std::string_view statement, bool modern, std::string_view& items) {
  // Asked of every line: most begin with none of the keywords' letters.
  if (statement.empty() || std::string_view("DSCGP").find(statement[0]) == std::string_view::npos)
    return false;
  std::string_view rest = statement;
  auto take = [&rest](std::string_view keyword) {
    if (!LineBegins(rest, keyword)) return false;
    rest.remove_prefix(keyword.size());
    return true;
  };
  if (take("Global ") || (modern && (take("Public ") || take("Private ")))) {
    // The result is ignored because "Const " is optional after a scope word; take changes rest
    // only on a match.
    take("Const ");
  } else if (!take("Dim ") && !take("Static ") && !take("Const ")) {
    return false;
  }
  // "Static Sub", "Public Declare ...", "Private Enum ...": no variable.
  for (std::string_view none : {"Declare ", "Event ", "Enum ", "Type ", "Sub ", "Function ",
                                "Property ", "Static ", "Friend ", "Public ", "Private "})
    if (LineBegins(rest, none)) return false;
  items = rest;
  return true;
}

namespace {
// text, blank-trimmed, into out with its string literals emptied, and a blank after it.
void AppendUse(std::string& out, std::string_view text) {
  text = TrimView(text);
  if (text.empty()) return;
  bool inString = false;
  for (char c : text) {
    if (c == '"') {
      inString = !inString;
      out += c;
    } else if (!inString) {
      out += c;
    }
  }
  out += ' ';
}

size_t SkipBlanks(std::string_view text, size_t at) {
  while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
  return at;
}

// The end of the parenthesised part that opens at text[at] (after its ")").
size_t ClosingParenthesis(std::string_view text, size_t at) {
  // Expects text[at] to be the opening parenthesis, which raises the depth to 1. A part that is
  // never closed ends at the text's end, so the result never exceeds its size.
  int depth = 0;
  bool inString = false;
  for (size_t i = at; i < text.size(); ++i) {
    if (text[i] == '"') inString = !inString;
    if (inString) continue;
    if (text[i] == '(') ++depth;
    if (text[i] == ')' && --depth == 0) return i + 1;
  }
  return text.size();
}

// True when the word stands at this position and no name character follows, so "As" is not found
// in "Assets". The position may equal the text's size but not pass it, since substr would throw.
bool WordAt(std::string_view text, size_t at, std::string_view word) {
  return text.substr(at, word.size()) == word &&
         (at + word.size() == text.size() || !IsXrefNameCharacter(text[at + word.size()]));
}
}  // namespace

// Collects what a declaration refers to, leaving out the declared names and their types. "Names(1
// To MAX_ROWS) As String * LEN_NAME, Limit = BASE + 1" gives "1 To MAX_ROWS LEN_NAME BASE + 1". It
// reads type characters and clauses itself; text already put through RemoveDataTypeCharacters
// would have lost the fixed length.
std::string DeclarationUses(std::string_view items) {
  std::string out;
  for (std::string_view item : SplitItems(items)) {
    size_t at = 0;
    if (WordAt(item, 0, "WithEvents")) at = SkipBlanks(item, 10);
    // The declared name and its type character.
    while (at < item.size() && IsXrefNameCharacter(item[at])) ++at;
    while (at < item.size() && std::string_view("%&!#@$").find(item[at]) != std::string_view::npos)
      ++at;
    at = SkipBlanks(item, at);
    if (at < item.size() && item[at] == '(') {
      const size_t end = ClosingParenthesis(item, at);
      // The part between the parentheses: end lies just past the closing one, so two are taken
      // off. In "Grid(1 To 9)" at is 4 and end is 12, which gives the 6 characters "1 To 9". The
      // test on end keeps the unsigned subtraction from wrapping.
      AppendUse(out, item.substr(at + 1, end > at + 1 ? end - at - 2 : 0));
      at = SkipBlanks(item, end);
    }
    if (WordAt(item, at, "As")) {
      at = SkipBlanks(item, at + 2);
      if (WordAt(item, at, "New")) at = SkipBlanks(item, at + 3);
      const size_t type = at;
      while (at < item.size() && (IsXrefNameCharacter(item[at]) || item[at] == '.')) ++at;
      const bool fixedString = item.substr(type, at - type) == "String";
      at = SkipBlanks(item, at);
      if (fixedString && at < item.size() && item[at] == '*') {
        // "String * LEN_NAME": the length, up to a value.
        const size_t from = at + 1;
        // Stopping before " = " leaves the value to the last step of the loop; skipping blanks
        // from there lands on the equals sign.
        size_t end = item.find(" = ", from);
        if (end == std::string_view::npos) end = item.size();
        AppendUse(out, item.substr(from, end - from));
        at = SkipBlanks(item, end);
      }
    }
    if (at < item.size() && item[at] == '=') AppendUse(out, item.substr(at + 1));
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// The counterpart of CreateArgumentList, which cuts defaults off: here only they are kept.
// "(Optional Width As Integer = DEF_WIDTH, Optional Title = "None")" gives DEF_WIDTH "", the
// literal emptied by AppendUse.
std::string ArgumentDefaults(std::string_view argumentList) {
  if (argumentList.find('=') == std::string_view::npos) return std::string();
  std::string_view inner = TrimView(argumentList);
  if (!inner.empty() && inner.front() == '(') inner.remove_prefix(1);
  if (!inner.empty() && inner.back() == ')') inner.remove_suffix(1);
  std::string out;
  for (std::string_view piece : SplitItems(inner)) {
    const size_t equals = piece.find(" = ");
    if (equals != std::string_view::npos) AppendUse(out, piece.substr(equals + 3));
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

}  // namespace lumetra
