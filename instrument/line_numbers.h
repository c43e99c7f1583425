// Line numbers for Erl: AddLineNumbers numbers the executable lines of every
// procedure from 30001 on, ReMoveLineNumbers takes those numbers away again
// (both declared in instrument/operations.h). Lumetra's numbers lie in 30001 to
// 65529; the others (up to 30000, and above 65529) are the programmer's and are
// never touched.
#pragma once

#include <string_view>

namespace lumetra {

// Between a line number and the line it numbers. Removal takes the number away
// only together with this whole separator.
inline constexpr std::string_view LineNumberSeparator = " ";

// Lumetra's numbers follow the programmer's range.
inline constexpr long kHighestProgrammerLineNumber = 30000;
// Visual Basic accepts line numbers up to 65529.
inline constexpr long kHighestLineNumber = 65529;

// The number at the front of a line when Lumetra gave it: digits from the first
// character worth 30001 to 65529 and followed by the separator. 0 when none.
long LumetraLineNumber(std::string_view line);

}  // namespace lumetra
