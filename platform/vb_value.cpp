/*
 * Reads numbers out of text by Visual Basic's rules and supplies the trimming, case and prefix
 * helpers used beside it. Val does the parsing, sending "&" literals to RadixValue and decimal
 * text to std::from_chars; ValInt and ValLong round and clamp what it returns. No input is
 * reported as an error: text that gives no number comes back as 0, so a caller cannot tell it from
 * a real zero.
 */
#include "platform/vb_value.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace lumetra {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// 99 is above either radix in use, so a character that is no digit fails the d >= radix test and
// ends the literal; so does an 8 in an octal one.
int DigitValue(char c) {
  c = AsciiUpper(c);
  if (IsDigit(c)) return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 99;
}

// "&H" / "&O" literals: up to four digits give a 16-bit Integer, up to eight a
// 32-bit Long, as Visual Basic types them ("&HFFFF" is -1).
double RadixValue(std::string_view digits, int radix) {
  unsigned long long value = 0;
  size_t count = 0;
  for (char c : digits) {
    int d = DigitValue(c);
    if (d >= radix) break;
    value = value * radix + d;
    ++count;
    if (value > 0xFFFFFFFFull) break;
  }
  if (count == 0) return 0;
  // The digit count matters as well as the value: "&HFFFF" has four digits and turns into -1,
  // while "&H0FFFF" has five and stays 65535. Six octal digits can fill the same 16 bits,
  // "&O177777" being -1.
  if (value <= 0xFFFF && (radix == 16 ? count <= 4 : count <= 6))
    return static_cast<int16_t>(static_cast<uint16_t>(value));
  if (value <= 0xFFFFFFFFull) return static_cast<int32_t>(static_cast<uint32_t>(value));
  return static_cast<double>(value);
}

}  // namespace

double Val(std::string_view text) {
  std::string s;
  s.reserve(text.size());
  for (char c : text)
    if (c != ' ' && c != '\t' && c != '\n') s += c;

  if (s.size() >= 2 && s[0] == '&') {
    char kind = AsciiUpper(s[1]);
    if (kind == 'H') return RadixValue(std::string_view(s).substr(2), 16);
    if (kind == 'O') return RadixValue(std::string_view(s).substr(2), 8);
    return 0;
  }

  // Collect the longest prefix that is a decimal number, then convert it.
  size_t i = 0;
  std::string number;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) number += s[i++];
  size_t mantissaDigits = 0;
  while (i < s.size() && IsDigit(s[i])) {
    number += s[i++];
    ++mantissaDigits;
  }
  if (i < s.size() && s[i] == '.') {
    number += s[i++];
    while (i < s.size() && IsDigit(s[i])) {
      number += s[i++];
      ++mantissaDigits;
    }
  }
  if (mantissaDigits == 0) return 0;
  // The exponent is read with a second index and added only once it has a digit, so "1E" and "1E+"
  // still read 1. A D is rewritten as e because from_chars does not know it: "1D3" becomes "1e3",
  // which is 1000.
  if (i < s.size() && (AsciiUpper(s[i]) == 'E' || AsciiUpper(s[i]) == 'D')) {
    size_t j = i + 1;
    std::string exponent = "e";
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) exponent += s[j++];
    size_t expDigits = 0;
    while (j < s.size() && IsDigit(s[j])) {
      exponent += s[j++];
      ++expDigits;
    }
    if (expDigits > 0) number += exponent;
  }
  // from_chars reads a point whatever the locale; it takes no "+".
  const char* first = number.data() + (!number.empty() && number[0] == '+' ? 1 : 0);
  double value = 0;
  const auto r = std::from_chars(first, number.data() + number.size(), value);
  if (r.ec != std::errc()) return 0;
  return std::isfinite(value) ? value : 0;
}

int16_t ValInt(std::string_view text) {
  double v = std::nearbyint(Val(text));  // round half to even, like CInt
  // Clamped before the cast, since converting a double outside the target's range is undefined:
  // 40000 gives 32767.
  if (v > std::numeric_limits<int16_t>::max()) return std::numeric_limits<int16_t>::max();
  if (v < std::numeric_limits<int16_t>::min()) return std::numeric_limits<int16_t>::min();
  return static_cast<int16_t>(v);
}

int32_t ValLong(std::string_view text) {
  double v = std::nearbyint(Val(text));
  if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

std::string IntText(long long value) { return std::to_string(value); }

std::string_view LTrimView(std::string_view s) {
  size_t b = s.find_first_not_of(' ');
  // npos means nothing but blanks (or no text); substr would throw on it.
  return b == std::string_view::npos ? std::string_view() : s.substr(b);
}

std::string_view RTrimView(std::string_view s) {
  size_t e = s.find_last_not_of(' ');
  return e == std::string_view::npos ? std::string_view() : s.substr(0, e + 1);
}

std::string_view TrimView(std::string_view s) { return LTrimView(RTrimView(s)); }

std::string LTrim(std::string_view s) { return std::string(LTrimView(s)); }
std::string RTrim(std::string_view s) { return std::string(RTrimView(s)); }
std::string Trim(std::string_view s) { return std::string(TrimView(s)); }

std::string UCase(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = AsciiUpper(c);
  return out;
}

std::string LCase(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = AsciiLower(c);
  return out;
}

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

bool EndsWith(std::string_view text, std::string_view suffix) {
  // The size test must come first: with a suffix longer than the text the subtraction would wrap
  // and substr would throw.
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

}  // namespace lumetra
