// Visual Basic's value rules, as the stored files and messages rely on them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/vb_text.h"

namespace lumetra {

// Val(): blanks and tabs anywhere are ignored, then the leading number is read
// ("&H"/"&O" prefixes for hex/octal, an exponent with E or D); text without a
// leading number reads 0. Val(" 1 2x") = 12.
double Val(std::string_view text);

// CInt()-style rounding of Val to a 16-bit integer (banker's rounding, clamped).
int16_t ValInt(std::string_view text);
int32_t ValLong(std::string_view text);

// Str$ of an integer in plain decimal without the leading blank ("-1", "9600").
std::string IntText(long long value);

// String helpers with Visual Basic's meaning (blanks only, not tabs, for Trim).
std::string LTrim(std::string_view s);
std::string RTrim(std::string_view s);
std::string Trim(std::string_view s);
// The same trims as views into s, for per-line tests that keep no copy.
std::string_view LTrimView(std::string_view s);
std::string_view RTrimView(std::string_view s);
std::string_view TrimView(std::string_view s);
std::string UCase(std::string_view s);  // ASCII letters only; other bytes unchanged
std::string LCase(std::string_view s);
bool StartsWith(std::string_view text, std::string_view prefix);
bool EndsWith(std::string_view text, std::string_view suffix);

}  // namespace lumetra
