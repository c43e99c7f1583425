/*
 * Converts names and text between Windows-1252 and UTF-8 and compares names written in either.
 * NextCodePoint is the one UTF-8 decoder behind validation, conversion and character length, and
 * kHigh is read by index in one direction and searched in the other. Nothing is kept between
 * calls. Input that cannot be converted is reported through the result, not by an exception.
 */
#include "platform/cp1252.h"

#include <cstdint>

#include "platform/vb_text.h"

namespace lumetra {

namespace {

// 0x80..0x9F; 0 where the code page has no character.
constexpr char16_t kHigh[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Three bytes are the longest form written, so cp must stay below 0x10000; the largest value
// passed here is 0xFFFD. The euro sign 0x20AC becomes E2 82 AC.
void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// The code point at text[at], advancing at; -1 for a malformed sequence.
long NextCodePoint(std::string_view text, size_t& at) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  int extra = 0;
  uint32_t cp = 0;
  if (lead < 0x80) {
    ++at;
    return lead;
  } else if ((lead & 0xE0) == 0xC0 && lead >= 0xC2) {
    // Leads 0xC0 and 0xC1 are refused by the condition because they could only spell ASCII in two
    // bytes; the overlong test below therefore needs no case for extra == 1.
    extra = 1, cp = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2, cp = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0 && lead <= 0xF4) {
    extra = 3, cp = lead & 0x07;
  } else {
    return -1;
  }
  for (int i = 1; i <= extra; ++i) {
    // The bounds test must come before the byte is read: a sequence may be cut off by the end of
    // the text.
    if (at + i >= text.size() || (byte(at + i) & 0xC0) != 0x80) return -1;
    cp = (cp << 6) | (byte(at + i) & 0x3F);
  }
  // Overlong forms and surrogates are not UTF-8.
  if ((extra == 2 && cp < 0x800) || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
      (cp >= 0xD800 && cp <= 0xDFFF))
    return -1;
  // The position moves only on success; after a -1 it still points at the lead byte, so a loop
  // must stop there or it would not advance.
  at += extra + 1;
  return static_cast<long>(cp);
}

}  // namespace

bool IsValidUtf8(std::string_view text) {
  for (size_t at = 0; at < text.size();)
    if (NextCodePoint(text, at) < 0) return false;
  return true;
}

std::string Cp1252ToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 4);
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    // Only 0x80 to 0x9F need the table, since the other bytes equal their code points. An
    // unassigned byte such as 0x81 becomes U+FFFD, which Utf8ToCp1252 refuses, so it does not
    // survive a round trip.
    if (b >= 0x80 && b < 0xA0)
      AppendUtf8(out, kHigh[b - 0x80] ? kHigh[b - 0x80] : 0xFFFD);
    else
      AppendUtf8(out, b);
  }
  return out;
}

std::optional<std::string> Utf8ToCp1252(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t at = 0; at < text.size();) {
    const long cp = NextCodePoint(text, at);
    if (cp < 0) return std::nullopt;
    // Code points 0x80 to 0x9F are left out on purpose: they are control characters, not the
    // characters of those bytes, and find no match in the table. U+20AC matches entry 0 and gives
    // byte 0x80.
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
      out += static_cast<char>(cp);
      continue;
    }
    bool found = false;
    for (int i = 0; i < 32 && !found; ++i)
      if (kHigh[i] != 0 && kHigh[i] == cp) {
        out += static_cast<char>(0x80 + i);
        found = true;
      }
    if (!found) return std::nullopt;
  }
  return out;
}

int Utf8CharLength(std::string_view text, size_t at) {
  size_t next = at;
  if (NextCodePoint(text, next) >= 0) return static_cast<int>(next - at);
  // Cut short: a lead byte followed by nothing but continuation bytes up to the end.
  const auto lead = static_cast<unsigned char>(text[at]);
  const size_t need = lead >= 0xC2 && lead <= 0xDF   ? 2
                      : (lead & 0xF0) == 0xE0        ? 3
                      : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                     : 0;
  // Enough bytes were there and still did not decode, so more input would not help. E2 82 at the
  // end needs 3 bytes and has 2, which gives -1; E2 41 gives 0.
  if (need == 0 || at + need <= text.size()) return 0;
  for (size_t i = at + 1; i < text.size(); ++i)
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) return 0;
  return -1;
}

std::string InOtherCodePage(std::string_view text) {
  bool ascii = true;
  for (const char c : text) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  if (ascii) return {};
  if (!IsValidUtf8(text)) return Cp1252ToUtf8(text);
  return Utf8ToCp1252(text).value_or(std::string());
}

std::string DisplayText(std::string_view text) {
  return IsValidUtf8(text) ? std::string(text) : Cp1252ToUtf8(text);
}

namespace {

// Windows-1252 capitals: ASCII, the accented letters of 0xE0-0xFE (the division
// sign aside), and the four pairs above 0x80.
unsigned char UpperCp1252(unsigned char c) {
  if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 'a' + 'A');
  // The capital lies 0x20 below: 0xF3 becomes 0xD3. Without the exception the division sign 0xF7
  // would turn into the multiplication sign 0xD7.
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<unsigned char>(c - 0x20);
  switch (c) {
    case 0x9A:
      return 0x8A;  // š
    case 0x9C:
      return 0x8C;  // œ
    case 0x9E:
      return 0x8E;  // ž
    case 0xFF:
      return 0x9F;  // ÿ
    default:
      return c;
  }
}

// Brings both spellings of a name to the same bytes: UTF-8 C3 B3 is first converted to F3, a
// Windows-1252 F3 is taken as it is, and both end as D3.
std::string FoldedCp1252(std::string_view name) {
  std::string bytes(name);
  if (IsValidUtf8(name))
    if (const auto converted = Utf8ToCp1252(name)) bytes = *converted;
  for (char& c : bytes) c = static_cast<char>(UpperCp1252(static_cast<unsigned char>(c)));
  return bytes;
}

}  // namespace

bool NamesEqualNoCase(std::string_view a, std::string_view b) {
  // Two ASCII names fold as ASCII letters do, without the conversions (a lookup
  // compares a name with every name of a directory, and nearly all are ASCII).
  const auto ascii = [](std::string_view s) {
    for (const char c : s)
      if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
  };
  if (ascii(a) && ascii(b)) return EqualsNoCase(a, b);
  return FoldedCp1252(a) == FoldedCp1252(b);
}

}  // namespace lumetra
