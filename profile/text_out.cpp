#include "profile/text_out.h"

#include <charconv>
#include <cmath>

namespace lumetra {

namespace {

// Windows-1252's characters 0x80..0x9F (0 where the code page has none; those
// bytes become U+FFFD).
constexpr char16_t kHigh1252[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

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

void AppendJson(std::string& out, std::string_view text) {
  static const char kHex[] = "0123456789abcdef";
  out.push_back('"');
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out.push_back('\\');
      out.push_back(static_cast<char>(c));
    } else if (c < 0x20) {
      out += "\\u00";
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 15]);
    } else if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0xA0) {
      const char16_t u = kHigh1252[c - 0x80];
      AppendUtf8(out, u ? u : 0xFFFD);
    } else {
      AppendUtf8(out, c);  // Latin-1 range: the code point is the byte
    }
  }
  out.push_back('"');
}

}  // namespace

TextOut& TextOut::operator<<(long long number) {
  char digits[24];
  const auto result = std::to_chars(digits, digits + sizeof digits, number);
  buffer_.append(digits, result.ptr);
  if (buffer_.size() >= kFlushAt) Flush();
  return *this;
}

TextOut& TextOut::Json(std::string_view text) {
  AppendJson(buffer_, text);
  if (buffer_.size() >= kFlushAt) Flush();
  return *this;
}

TextOut& TextOut::Csv(std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return *this << text;
  buffer_.push_back('"');
  for (char c : text) {
    if (c == '"') buffer_.push_back('"');
    buffer_.push_back(c);
  }
  buffer_.push_back('"');
  return *this;
}

TextOut& TextOut::Fixed(double number, int decimals) {
  return *this << FixedText(number, decimals);
}

void TextOut::Flush() {
  if (buffer_.empty()) return;
  stream_.write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
  buffer_.clear();
}

std::string JsonString(std::string_view text) {
  std::string out;
  AppendJson(out, text);
  return out;
}

std::string FixedText(double number, int decimals) {
  if (!std::isfinite(number)) number = 0;
  // to_chars, not printf: the desktop program runs in the user's locale, and a
  // decimal comma would break CSV and JSON.
  char text[400];
  const auto result =
      std::to_chars(text, text + sizeof text, number, std::chars_format::fixed, decimals);
  return std::string(text, result.ptr);
}

}  // namespace lumetra
