// Format$ for the patterns the program uses, and date/time texts.
#pragma once

#include <ctime>
#include <string>
#include <string_view>

namespace lumetra {

// Number patterns: digit placeholders "0" (always shown) and "#" (shown when
// significant), "," (thousands grouping anywhere in the integer part), "." (decimal
// point; the fraction is rounded half away from zero), any other character is a
// literal copied where it stands (so "#,###,###,##0 " ends in a blank). "@" patterns
// right-align text: "@@@@@@@@@@" pads the value to ten characters on the left.
// An empty pattern gives the value as VB's Str$ would without the leading blank.
// This also serves the users' own ColumnFormats ("#0", "0.00", "##,##0.000", ...).
std::string Format(double value, std::string_view pattern);
std::string FormatText(std::string_view text, std::string_view pattern);  // "@" patterns; a
                                                                          // numeric text with a
                                                                          // number pattern is
                                                                          // formatted as a number

// A calendar date and a time of day, as VB's Date values hold them.
struct DateTime {
  int year = 1899, month = 12, day = 30;
  int hour = 0, minute = 0, second = 0;
  static DateTime Now();                 // local time
  static DateTime Local(std::time_t t);  // t as local time
};

// Date patterns: "MMMM D, YYYY" -> "December 22, 2026"; "H:MM AM/PM" -> "9:05 AM";
// "yyyy/mm/dd" -> "2026/12/22"; "hh:mma/p" -> "09:05a"; "Long Date" ->
// "Tuesday, December 22, 2026"; "General Date" -> "12/22/2026 9:05:00 AM".
std::string FormatDate(const DateTime& when, std::string_view pattern);

// VB's default text of a date-and-time value (US form): "12/22/2026 9:05:00 AM".
std::string DateTimeText(const DateTime& when);
// Reads such a text back (also accepts a bare date or time); false when it is not one.
bool ParseDateTimeText(std::string_view text, DateTime& when);
// ISO 8601, for machine-read output: "2026-12-22T09:05:00" (local time, as the
// trace records it, so without a zone).
std::string IsoDateTimeText(const DateTime& when);

}  // namespace lumetra
