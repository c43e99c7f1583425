// Format$ for numbers and texts. Dates are in vb_format_date.cpp.
#include "platform/vb_format.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/vb_value.h"

namespace lumetra {

namespace {

// The decimal digits of |value| rounded half away from zero to fracDigits places.
// Rounding works on the 15 significant digits a double holds, as Visual Basic's
// conversion does, so 1.005 rounds to 1.01 rather than to its binary neighbour.
struct Decimal {
  std::string integer;   // no leading zeros; empty for 0
  std::string fraction;  // exactly fracDigits digits
};

Decimal ToDecimal(double value, int fracDigits) {
  Decimal d;
  double a = std::isfinite(value) ? std::fabs(value) : 0;  // no Visual Basic value is infinite
  std::string digits;
  int pointPos = 0;  // digits before the decimal point
  if (a != 0) {
    // to_chars, not printf: the desktop program runs in the user's locale, whose
    // decimal point may be a comma.
    char buf[40];
    const auto r = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::scientific, 14);
    std::string s(buf, r.ptr);
    size_t e = s.find('e');
    digits = s.substr(0, 1) + s.substr(2, e - 2);
    pointPos = std::atoi(s.c_str() + e + 1) + 1;
  }
  std::string all;  // integer digits followed by fraction digits
  int intLen;
  if (digits.empty()) {
    intLen = 0;
  } else if (pointPos <= 0) {
    all = std::string(-pointPos, '0') + digits;
    intLen = 0;
  } else if (pointPos >= static_cast<int>(digits.size())) {
    all = digits + std::string(pointPos - digits.size(), '0');
    intLen = pointPos;
  } else {
    all = digits;
    intLen = pointPos;
  }
  size_t keep = intLen + fracDigits;
  if (all.size() < keep) all.append(keep - all.size(), '0');
  bool roundUp = all.size() > keep && all[keep] >= '5';
  all.resize(keep);
  if (roundUp) {
    int i = static_cast<int>(keep) - 1;
    while (i >= 0 && all[i] == '9') all[i--] = '0';
    if (i >= 0) {
      ++all[i];
    } else {
      all.insert(all.begin(), '1');
      ++intLen;
    }
  }
  d.integer = all.substr(0, intLen);
  d.fraction = all.substr(intLen);
  size_t nz = d.integer.find_first_not_of('0');
  d.integer = nz == std::string::npos ? std::string() : d.integer.substr(nz);
  return d;
}

// Str$ without its leading blank: up to 15 significant digits, no trailing zeros,
// no zero before the point (".5"), exponent form for very large or small values.
std::string StrText(double value) {
  if (value == 0 || !std::isfinite(value)) return "0";
  double a = std::fabs(value);
  std::string sign = value < 0 ? "-" : "";
  int exp10 = static_cast<int>(std::floor(std::log10(a)));
  if (exp10 >= 15 || exp10 < -5) {
    char buf[40];
    const auto r = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::scientific, 14);
    std::string s(buf, r.ptr);
    size_t e = s.find('e');
    std::string mant = s.substr(0, e);
    while (mant.back() == '0') mant.pop_back();
    if (mant.back() == '.') mant.pop_back();
    int ex = std::atoi(s.c_str() + e + 1);
    char ebuf[16];
    std::snprintf(ebuf, sizeof ebuf, "E%c%02d", ex < 0 ? '-' : '+', std::abs(ex));
    return sign + mant + ebuf;
  }
  Decimal d = ToDecimal(a, std::max(0, 14 - exp10));
  while (!d.fraction.empty() && d.fraction.back() == '0') d.fraction.pop_back();
  std::string out = sign + d.integer;
  if (!d.fraction.empty()) out += "." + d.fraction;
  return out == sign ? "0" : out;
}

struct Token {
  enum Kind { Zero, Hash, Point, Comma, Percent, Literal } kind;
  std::string text;  // for literals
};

std::vector<Token> Tokenize(std::string_view pattern) {
  std::vector<Token> tokens;
  for (size_t i = 0; i < pattern.size(); ++i) {
    char c = pattern[i];
    switch (c) {
      case '0':
        tokens.push_back({Token::Zero, ""});
        break;
      case '#':
        tokens.push_back({Token::Hash, ""});
        break;
      case '.':
        tokens.push_back({Token::Point, ""});
        break;
      case ',':
        tokens.push_back({Token::Comma, ""});
        break;
      case '%':
        tokens.push_back({Token::Percent, "%"});
        break;
      case '\\':
        if (i + 1 < pattern.size())
          tokens.push_back({Token::Literal, std::string(1, pattern[++i])});
        break;
      case '"': {
        size_t end = pattern.find('"', i + 1);
        if (end == std::string_view::npos) end = pattern.size();
        tokens.push_back({Token::Literal, std::string(pattern.substr(i + 1, end - i - 1))});
        i = end;
        break;
      }
      default:
        tokens.push_back({Token::Literal, std::string(1, c)});
    }
  }
  return tokens;
}

bool IsPlaceholder(const Token& t) { return t.kind == Token::Zero || t.kind == Token::Hash; }

std::vector<std::string> SplitSections(std::string_view pattern) {
  std::vector<std::string> sections(1);
  bool quoted = false;
  for (size_t i = 0; i < pattern.size(); ++i) {
    char c = pattern[i];
    if (c == '"') quoted = !quoted;
    if (c == '\\' && i + 1 < pattern.size()) {
      sections.back() += c;
      sections.back() += pattern[++i];
      continue;
    }
    if (c == ';' && !quoted) {
      sections.emplace_back();
      continue;
    }
    sections.back() += c;
  }
  return sections;
}

std::string GroupThousands(const std::string& digits) {
  std::string out;
  int n = static_cast<int>(digits.size());
  for (int i = 0; i < n; ++i) {
    if (i > 0 && (n - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

// One section of a number pattern applied to a non-negative value.
std::string FormatSection(double value, const std::vector<Token>& tokens) {
  size_t point = tokens.size();
  for (size_t i = 0; i < tokens.size(); ++i)
    if (tokens[i].kind == Token::Point) {
      point = i;
      break;
    }

  int firstInt = -1, lastInt = -1, firstZero = -1;
  bool grouping = false, percent = false;
  for (size_t i = 0; i < tokens.size(); ++i) {
    if (tokens[i].kind == Token::Percent) percent = true;
    if (i >= point || !IsPlaceholder(tokens[i])) continue;
    if (firstInt < 0) firstInt = static_cast<int>(i);
    lastInt = static_cast<int>(i);
    if (tokens[i].kind == Token::Zero && firstZero < 0) firstZero = static_cast<int>(i);
  }
  // Commas between the first and last integer placeholder group by thousands;
  // commas right after the last one scale the value by a thousand each.
  int scale = 0;
  for (size_t i = 0; i < point; ++i) {
    if (tokens[i].kind != Token::Comma) continue;
    if (firstInt >= 0 && static_cast<int>(i) > firstInt && static_cast<int>(i) < lastInt) {
      grouping = true;
    } else if (firstInt >= 0 && static_cast<int>(i) > lastInt) {
      bool onlyCommas = true;
      for (size_t j = lastInt + 1; j < i; ++j)
        if (tokens[j].kind != Token::Comma) onlyCommas = false;
      if (onlyCommas) ++scale;
    }
  }
  if (percent) value *= 100;
  for (int k = 0; k < scale; ++k) value /= 1000;

  int fracPlaces = 0, lastFracZero = -1;
  for (size_t i = point + 1; i < tokens.size(); ++i) {
    if (!IsPlaceholder(tokens[i])) continue;
    if (tokens[i].kind == Token::Zero) lastFracZero = fracPlaces;
    ++fracPlaces;
  }
  Decimal d = ToDecimal(value, fracPlaces);
  // "#" places of the fraction drop trailing zeros up to the last "0" place.
  std::string fraction = d.fraction;
  while (static_cast<int>(fraction.size()) > lastFracZero + 1 && !fraction.empty() &&
         fraction.back() == '0')
    fraction.pop_back();

  std::string digits = d.integer;
  int mandatory = 0;
  if (firstZero >= 0)
    for (int i = firstZero; i <= lastInt; ++i)
      if (IsPlaceholder(tokens[i])) ++mandatory;
  if (static_cast<int>(digits.size()) < mandatory) digits.insert(0, mandatory - digits.size(), '0');

  std::string out;
  if (firstInt < 0) {
    // No integer placeholder: the integer digits stand before the point.
    for (size_t i = 0; i < point; ++i)
      if (tokens[i].kind == Token::Literal || tokens[i].kind == Token::Percent)
        out += tokens[i].text;
    out += digits;
  } else if (grouping) {
    for (int i = 0; i < firstInt; ++i)
      if (tokens[i].kind == Token::Literal || tokens[i].kind == Token::Percent)
        out += tokens[i].text;
    out += GroupThousands(digits);
    for (size_t i = lastInt + 1; i < point; ++i)
      if (tokens[i].kind == Token::Literal || tokens[i].kind == Token::Percent)
        out += tokens[i].text;
  } else {
    // Digits fill the placeholders from the right; extra digits go to the first.
    int places = 0;
    for (int i = firstInt; i <= lastInt; ++i)
      if (IsPlaceholder(tokens[i])) ++places;
    int extra = static_cast<int>(digits.size()) - places;
    int next = 0;   // index into digits
    int place = 0;  // placeholder number from the left
    for (size_t i = 0; i < point; ++i) {
      const Token& t = tokens[i];
      if (IsPlaceholder(t)) {
        if (place == 0 && extra > 0) {
          out += digits.substr(0, extra);
          next = extra;
        }
        int wanted = places - place;  // placeholders from here to the right
        if (static_cast<int>(digits.size()) - next >= wanted &&
            next < static_cast<int>(digits.size()))
          out += digits[next++];
        ++place;
      } else if (t.kind == Token::Literal || t.kind == Token::Percent) {
        out += t.text;
      }
    }
  }
  if (point < tokens.size()) {
    out += '.';
    size_t next = 0;
    for (size_t i = point + 1; i < tokens.size(); ++i) {
      const Token& t = tokens[i];
      if (IsPlaceholder(t)) {
        if (next < fraction.size()) out += fraction[next];
        ++next;
      } else if (t.kind == Token::Literal || t.kind == Token::Percent) {
        out += t.text;
      }
    }
  }
  return out;
}

bool IsZeroWhenRounded(double value, const std::vector<Token>& tokens) {
  int fracPlaces = 0;
  bool afterPoint = false;
  for (const Token& t : tokens) {
    if (t.kind == Token::Point) afterPoint = true;
    if (afterPoint && IsPlaceholder(t)) ++fracPlaces;
  }
  Decimal d = ToDecimal(value, fracPlaces);
  return d.integer.empty() && d.fraction.find_first_not_of('0') == std::string::npos;
}

bool HasTextPlaceholders(std::string_view pattern) {
  return pattern.find('@') != std::string_view::npos || pattern.find('&') != std::string_view::npos;
}

// The whole text is a number Val would read in full ("12", " -3.5 "), not "12abc".
bool IsNumericText(std::string_view text) {
  std::string t = Trim(text);
  if (t.empty()) return false;
  // from_chars reads a point whatever the locale; it takes no "+".
  const char* first = t.data() + (t[0] == '+' ? 1 : 0);
  const char* last = t.data() + t.size();
  double value = 0;
  const auto r = std::from_chars(first, last, value);
  return r.ec == std::errc() && r.ptr == last;
}

bool HasDigitPlaceholders(std::string_view pattern) {
  return pattern.find('0') != std::string_view::npos || pattern.find('#') != std::string_view::npos;
}

}  // namespace

std::string Format(double value, std::string_view pattern) {
  if (pattern.empty()) return StrText(value);
  std::vector<std::string> sections = SplitSections(pattern);
  std::vector<Token> positive = Tokenize(sections[0]);
  if (sections.size() >= 3 && !sections[2].empty() && IsZeroWhenRounded(value, positive))
    return FormatSection(0, Tokenize(sections[2]));
  if (value < 0 && sections.size() >= 2 && !sections[1].empty())
    return FormatSection(-value, Tokenize(sections[1]));
  std::string out = FormatSection(std::fabs(value), positive);
  // A value that rounds to zero shows no sign.
  if (value < 0 && !IsZeroWhenRounded(value, positive)) out.insert(0, "-");
  return out;
}

std::string FormatText(std::string_view text, std::string_view pattern) {
  if (pattern.empty()) return std::string(text);
  if (!HasTextPlaceholders(pattern)) {
    bool numeric = IsNumericText(text);
    if (numeric && HasDigitPlaceholders(pattern)) return Format(Val(text), pattern);
    DateTime when;
    if (!numeric && ParseDateTimeText(Trim(text), when)) return FormatDate(when, pattern);
    return std::string(text);
  }

  // "@" shows a character or a blank, "&" a character or nothing; characters fill
  // the places from the right unless "!" asks for left to right. "<" and ">" force
  // lower or upper case.
  bool leftToRight = false;
  int caseForce = 0;
  std::vector<Token> tokens;  // Literal for literals, Zero for "@", Hash for "&"
  for (size_t i = 0; i < pattern.size(); ++i) {
    char c = pattern[i];
    if (c == '!')
      leftToRight = true;
    else if (c == '<')
      caseForce = -1;
    else if (c == '>')
      caseForce = 1;
    else if (c == '@')
      tokens.push_back({Token::Zero, ""});
    else if (c == '&')
      tokens.push_back({Token::Hash, ""});
    else if (c == '\\' && i + 1 < pattern.size())
      tokens.push_back({Token::Literal, std::string(1, pattern[++i])});
    else
      tokens.push_back({Token::Literal, std::string(1, c)});
  }
  std::string value = caseForce < 0 ? LCase(text) : caseForce > 0 ? UCase(text) : std::string(text);
  int places = 0;
  for (const Token& t : tokens)
    if (IsPlaceholder(t)) ++places;
  int extra = static_cast<int>(value.size()) - places;

  std::string out;
  size_t next = 0;
  int place = 0;
  for (const Token& t : tokens) {
    if (!IsPlaceholder(t)) {
      out += t.text;
      continue;
    }
    if (leftToRight) {
      if (next < value.size())
        out += value[next++];
      else if (t.kind == Token::Zero)
        out += ' ';
      if (place == places - 1 && next < value.size()) out += value.substr(next);
    } else {
      if (place == 0 && extra > 0) {
        out += value.substr(0, extra);
        next = extra;
      }
      int wanted = places - place;
      if (static_cast<int>(value.size() - next) >= wanted && next < value.size())
        out += value[next++];
      else if (t.kind == Token::Zero)
        out += ' ';
    }
    ++place;
  }
  return out;
}

}  // namespace lumetra
