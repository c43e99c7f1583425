/*
 * Formats numbers and quotes text into the buffer of TextOut, which goes to the stream once an
 * append that checks finds kFlushAt bytes in it, or on Flush. Single characters are added without
 * that check, so the buffer can run a little past the limit.
 */
#include "profile/text_out.h"

#include <charconv>
#include <cmath>

#include "platform/json_text.h"

namespace lumetra {

TextOut& TextOut::operator<<(long long number) {
  // The longest 64-bit number, -9223372036854775808, takes 20 characters.
  char digits[24];
  const auto result = std::to_chars(digits, digits + sizeof digits, number);
  buffer_.append(digits, result.ptr);
  if (buffer_.size() >= kFlushAt) Flush();
  return *this;
}

TextOut& TextOut::Json(std::string_view text) {
  AppendJsonString(buffer_, text);
  if (buffer_.size() >= kFlushAt) Flush();
  return *this;
}

TextOut& TextOut::Csv(std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return *this << text;
  buffer_.push_back('"');
  for (char c : text) {
    // A quote inside a quoted field is doubled: a"b becomes "a""b".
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

std::string FixedText(double number, int decimals) {
  // Infinity and NaN would come out as words, which JSON does not accept as numbers.
  if (!std::isfinite(number)) number = 0;
  // to_chars, not printf: the desktop program runs in the user's locale, and a
  // decimal comma would break CSV and JSON.
  char text[400];
  const auto result =
      std::to_chars(text, text + sizeof text, number, std::chars_format::fixed, decimals);
  return std::string(text, result.ptr);
}

}  // namespace lumetra
