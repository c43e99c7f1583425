/*
 * Turns byte text into quoted JSON literals in one pass from the left, choosing an escape, a plain
 * copy or a conversion at each position. For high bytes, FileName text first tries a whole UTF-8
 * sequence and falls back to Windows-1252 for a single byte, while Windows1252 text goes straight
 * to that conversion. Output is appended to the caller's string, so what it already holds stays.
 */
#include "platform/json_text.h"

namespace lumetra {

namespace {

// Windows-1252's characters 0x80..0x9F (0 where the code page has none).
constexpr char16_t kHigh1252[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Three bytes are the longest form written, which is enough because the callers pass a byte, a
// 16-bit table entry or U+FFFD. The euro sign 0x20AC becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

void Append1252(std::string& out, unsigned char c) {
  if (c >= 0x80 && c < 0xA0) {
    const char16_t u = kHigh1252[c - 0x80];
    AppendUtf8(out, u ? u : 0xFFFD);
  } else {
    AppendUtf8(out, c);  // Latin-1 range: the code point is the byte
  }
}

// Length of the valid UTF-8 sequence starting at s[i], or 0.
size_t Utf8Length(std::string_view s, size_t i) {
  const auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char c = b(i);
  size_t n = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 0;
  if (n == 0 || i + n > s.size()) return 0;
  for (size_t k = 1; k < n; ++k)
    if ((b(i + k) & 0xC0) != 0x80) return 0;
  // E0 followed by less than A0 would be an overlong form, and ED followed by A0 or more a UTF-16
  // surrogate.
  if (n == 3 && ((c == 0xE0 && b(i + 1) < 0xA0) || (c == 0xED && b(i + 1) >= 0xA0))) return 0;
  // F0 followed by less than 90 is overlong too; F4 followed by 90 or more would pass U+10FFFF.
  if (n == 4 && ((c == 0xF0 && b(i + 1) < 0x90) || (c == 0xF4 && b(i + 1) >= 0x90))) return 0;
  return n;
}

}  // namespace

void AppendJsonString(std::string& out, std::string_view text, JsonBytes bytes) {
  static const char kHex[] = "0123456789abcdef";
  out.push_back('"');
  for (size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '"' || c == '\\') {
      out.push_back('\\');
      out.push_back(static_cast<char>(c));
    } else if (c < 0x20) {
      out += "\\u00";
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 15]);
    } else if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (size_t n = bytes == JsonBytes::FileName ? Utf8Length(text, i) : 0; n > 0) {
      out.append(text.substr(i, n));
      i += n;
      // i already stands behind the sequence, so the ++i below must be skipped.
      continue;
    } else {
      Append1252(out, c);
    }
    ++i;
  }
  out.push_back('"');
}

std::string JsonString(std::string_view text, JsonBytes bytes) {
  std::string out;
  AppendJsonString(out, text, bytes);
  return out;
}

}  // namespace lumetra
