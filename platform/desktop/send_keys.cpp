/*
 * Turns a SendKeys string into a list of key strokes, each a keysym with its modifiers, and writes
 * strokes back as readable text. ParseSendKeys walks the string, tracks the modifiers in force and
 * hands braces to AppendBraced; both get plain characters from CharacterStroke, which assumes a US
 * keyboard. Malformed input throws through Illegal, so no partial list is returned.
 */
#include "platform/desktop/send_keys.h"

#include <cctype>
#include <cstdio>

#include "platform/vb_error.h"

namespace lumetra {

namespace {

struct NamedKey {
  const char* name;
  uint32_t keysym;
};

// SendKeys' key names (compared without regard to case) and their X keysyms.
constexpr NamedKey kNamedKeys[] = {
    {"ENTER", 0xff0d},      {"TAB", 0xff09},    {"HOME", 0xff50},      {"END", 0xff57},
    {"ESC", 0xff1b},        {"ESCAPE", 0xff1b}, {"BACKSPACE", 0xff08}, {"BS", 0xff08},
    {"BKSP", 0xff08},       {"BREAK", 0xff6b},  {"CAPSLOCK", 0xffe5},  {"DELETE", 0xffff},
    {"DEL", 0xffff},        {"DOWN", 0xff54},   {"UP", 0xff52},        {"LEFT", 0xff51},
    {"RIGHT", 0xff53},      {"HELP", 0xff6a},   {"INSERT", 0xff63},    {"INS", 0xff63},
    {"NUMLOCK", 0xff7f},    {"PGDN", 0xff56},   {"PGUP", 0xff55},      {"PRTSC", 0xff61},
    {"SCROLLLOCK", 0xff14},
};
constexpr uint32_t kKeysymF1 = 0xffbe;
constexpr uint32_t kKeysymReturn = 0xff0d;
constexpr uint32_t kKeysymTab = 0xff09;

// The characters a US keyboard types with Shift, and the key that carries each.
constexpr std::string_view kShifted = "~!@#$%^&*()_+{}|:\"<>?";
// Matched to kShifted by index, so both strings must keep the same length and order: '%' is at 5,
// and so is '5'.
constexpr std::string_view kShiftBase = "`1234567890-=[]\\;',./";

[[noreturn]] void Illegal() { throw VBError(vberr::kIllegalFunctionCall); }

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // The casts matter: toupper is undefined for a negative char, which bytes from 0x80 up can be.
  for (size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) !=
        std::toupper(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// Decodes one UTF-8 character at text[pos], advancing pos. A byte that does not
// start a valid sequence stands for itself (Latin-1).
uint32_t NextCodePoint(std::string_view text, size_t& pos) {
  const unsigned char first = static_cast<unsigned char>(text[pos]);
  const int extra = first >= 0xf0 && first < 0xf5   ? 3
                    : first >= 0xe0 && first < 0xf0 ? 2
                    : first >= 0xc2 && first < 0xe0 ? 1
                                                    : 0;
  // The shift leaves the payload bits of the lead byte: 0x1f, 0x0f or 0x07 for one, two or three
  // further bytes. C3 A9 gives 3, then (3 << 6) | 0x29 = 0xE9.
  uint32_t cp = first & (0x3f >> extra);
  for (int i = 1; i <= extra; ++i) {
    const size_t at = pos + i;
    if (at >= text.size() || (static_cast<unsigned char>(text[at]) & 0xc0) != 0x80) {
      ++pos;
      return first;
    }
    cp = (cp << 6) | (static_cast<unsigned char>(text[at]) & 0x3f);
  }
  if (extra == 0) cp = first;
  pos += extra + 1;
  return cp;
}

// The stroke that types one character on a US keyboard.
KeyStroke CharacterStroke(uint32_t cp) {
  if (cp >= 'a' && cp <= 'z') return {cp, 0};
  // Letters are sent as the lower-case key plus Shift, so 'A' and "+a" give the same stroke.
  if (cp >= 'A' && cp <= 'Z') return {cp - 'A' + 'a', kShift};
  if (cp == '\t') return {kKeysymTab, 0};
  if (cp == '\r' || cp == '\n') return {kKeysymReturn, 0};
  if (cp < 0x80) {
    const size_t shifted = kShifted.find(static_cast<char>(cp));
    if (shifted != std::string_view::npos)
      return {static_cast<uint32_t>(static_cast<unsigned char>(kShiftBase[shifted])), kShift};
    return {cp, 0};  // digits, blank and the unshifted punctuation: keysym = code
  }
  // Latin-1 keysyms are their code points; the rest of Unicode has its own range.
  return {cp <= 0xff ? cp : 0x01000000u | cp, 0};
}

// The contents of "{...}": a key name or one character, optionally " n" to repeat.
void AppendBraced(std::string_view body, unsigned modifiers, std::vector<KeyStroke>& out) {
  if (body.empty()) Illegal();
  std::string_view name = body;
  long count = 1;
  const size_t blank = body.rfind(' ');
  // A blank at position 0 is the character itself, so "{ }" types one blank and "{  3}" types
  // three.
  if (blank != std::string_view::npos && blank > 0) {
    std::string_view digits = body.substr(blank + 1);
    // Five digits cap the repeat at 99999, which bounds the list and keeps count from overflowing.
    // A count of 0 is accepted and adds nothing.
    if (digits.empty() || digits.size() > 5) Illegal();
    count = 0;
    for (char c : digits) {
      if (!std::isdigit(static_cast<unsigned char>(c))) Illegal();
      count = count * 10 + (c - '0');
    }
    name = body.substr(0, blank);
  }

  KeyStroke stroke;
  size_t pos = 0;
  const uint32_t cp = NextCodePoint(name, pos);
  // One character used up the whole name, so it is typed as such: "{F}" is the letter, while
  // "{F1}" goes on to the key names.
  if (pos == name.size()) {
    stroke = CharacterStroke(cp);
  } else {
    bool found = false;
    for (const NamedKey& key : kNamedKeys) {
      if (EqualNoCase(name, key.name)) {
        stroke = {key.keysym, 0};
        found = true;
        break;
      }
    }
    if (!found && name.size() >= 2 && (name[0] == 'F' || name[0] == 'f')) {
      int n = 0;
      for (char c : name.substr(1)) {
        if (!std::isdigit(static_cast<unsigned char>(c))) {
          n = 0;
          break;
        }
        n = n * 10 + (c - '0');
        // Stops before a long run of digits can overflow n; the value is already out of range and
        // is refused below. F12 gives 0xffbe + 11.
        if (n > 16) break;
      }
      if (n >= 1 && n <= 16) {
        stroke = {kKeysymF1 + n - 1, 0};
        found = true;
      }
    }
    if (!found) Illegal();
  }
  // Adds to the Shift a character may already need: "^{A}" becomes Ctrl and Shift with the a key.
  stroke.modifiers |= modifiers;
  for (long i = 0; i < count; ++i) out.push_back(stroke);
}

}  // namespace

std::vector<KeyStroke> ParseSendKeys(std::string_view keys) {
  std::vector<KeyStroke> out;
  std::vector<unsigned> groups;  // modifiers held by each open parenthesis
  unsigned pending = 0;          // "+", "^", "%" waiting for their key
  // Opening a parenthesis pushes this union, so an inner group keeps the modifiers of the outer
  // ones.
  const auto held = [&] { return (groups.empty() ? 0u : groups.back()) | pending; };

  size_t i = 0;
  // Modifiers and parentheses use continue to skip the reset of pending at the bottom; a typed key
  // reaches it. In "+(ab)c" Shift moves into the group, covers a and b, and is gone for c.
  while (i < keys.size()) {
    const char c = keys[i];
    switch (c) {
      case '+':
        pending |= kShift;
        ++i;
        continue;
      case '^':
        pending |= kCtrl;
        ++i;
        continue;
      case '%':
        pending |= kAlt;
        ++i;
        continue;
      case '(':
        groups.push_back(held());
        pending = 0;
        ++i;
        continue;
      case ')':
        // A modifier must be followed by a key or a group, so "(+)" is illegal, as is a modifier
        // at the end of the string.
        if (groups.empty() || pending != 0) Illegal();
        groups.pop_back();
        ++i;
        continue;
      case '}':
        // Needs no break, since Illegal never returns.
        Illegal();
      case '{': {
        // "{}}" and "{} n}": a closing brace right after the opening one is the
        // character itself, so the search for the end starts after it.
        const size_t from = i + 1 < keys.size() && keys[i + 1] == '}' ? i + 2 : i + 1;
        const size_t end = keys.find('}', from);
        if (end == std::string_view::npos) Illegal();
        AppendBraced(keys.substr(i + 1, end - i - 1), held(), out);
        i = end + 1;
        break;
      }
      case '~':
        out.push_back({kKeysymReturn, held()});
        ++i;
        break;
      default: {
        KeyStroke stroke = CharacterStroke(NextCodePoint(keys, i));
        stroke.modifiers |= held();
        out.push_back(stroke);
        break;
      }
    }
    pending = 0;
  }
  if (!groups.empty() || pending != 0) Illegal();
  return out;
}

// Works byte by byte, which is fine for UTF-8 because bytes of longer characters never equal these
// ASCII signs. "50%" becomes "50{%}", which ParseSendKeys reads as literal characters.
std::string EscapeSendKeys(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 8);
  for (char c : text) {
    if (std::string_view("+^%~(){}[]").find(c) != std::string_view::npos) {
      out += '{';
      out += c;
      out += '}';
    } else {
      out += c;
    }
  }
  return out;
}

std::string DescribeKeyStroke(const KeyStroke& stroke) {
  std::string text;
  if (stroke.modifiers & kCtrl) text += "Ctrl+";
  if (stroke.modifiers & kAlt) text += "Alt+";
  if (stroke.modifiers & kShift) text += "Shift+";
  const uint32_t sym = stroke.keysym;
  if (sym == ' ') {
    text += "space";
  } else if (sym > ' ' && sym < 0x7f) {
    text += static_cast<char>(sym);
  } else if (sym >= kKeysymF1 && sym < kKeysymF1 + 16) {
    text += "F" + std::to_string(sym - kKeysymF1 + 1);
  } else {
    const char* name = nullptr;
    // Where a key has several names the first in the table is shown, so its order matters: 0xff1b
    // prints as ESC, not ESCAPE.
    for (const NamedKey& key : kNamedKeys)
      if (key.keysym == sym && !name) name = key.name;
    if (name) {
      text += name;
    } else {
      char buf[16];
      // The mask removes the 0x01000000 that CharacterStroke adds above Latin-1, so 0x010020AC
      // prints as U+20AC.
      std::snprintf(buf, sizeof buf, "U+%04X", sym & 0xffffff);
      text += buf;
    }
  }
  return text;
}

std::string DescribeKeyStrokes(const std::vector<KeyStroke>& strokes) {
  std::string text;
  for (const KeyStroke& s : strokes) {
    if (!text.empty()) text += ' ';
    text += DescribeKeyStroke(s);
  }
  return text;
}

}  // namespace lumetra
