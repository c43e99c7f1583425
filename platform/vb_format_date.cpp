// Format$ for dates and times, and VB's default date-and-time text (US form).
#include <cctype>
#include <cstdio>
#include <ctime>

#include "platform/vb_format.h"
#include "platform/vb_value.h"

namespace lumetra {

namespace {

// Turns DateTime values into text by a pattern or a named format, and reads US-form date and time
// text back into them. Formatting compares the whole pattern with the named formats first, then
// scans it left to right, one quoted text, escape, AM/PM marker or run of equal letters at a time.
// Parsing passes one position through the date reader and then the time reader; each moves it and
// changes the value only when it succeeds. The name tables are constant, so calls share no
// changing state.
const char* const kMonths[] = {"January",   "February", "March",    "April",
                               "May",       "June",     "July",     "August",
                               "September", "October",  "November", "December"};
const char* const kDays[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                             "Thursday", "Friday", "Saturday"};

// An out-of-range month gives an empty text, so callers may still take the first three characters
// of the result.
std::string MonthName(int m) { return m >= 1 && m <= 12 ? kMonths[m - 1] : ""; }

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int y, int m) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (m < 1 || m > 12) return 0;
  return m == 2 && IsLeap(y) ? 29 : days[m - 1];
}

// 0 = Sunday (Sakamoto's method).
int Weekday(int y, int m, int d) {
  // The table is indexed by m - 1, so callers check the date first. 22 December 2026 gives 2026 +
  // 506 - 20 + 5 + 4 + 22 = 2543, and 2543 % 7 = 2, Tuesday.
  static const int t[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  // January and February count with the year before, so that a leap day affects only the dates
  // after it.
  if (m < 3) y -= 1;
  return (y + y / 4 - y / 100 + y / 400 + t[m - 1] + d) % 7;
}

// Adds the lengths of the earlier months to the day: 1 March 2024 is 31 + 29 + 1 = 61.
int DayOfYear(int y, int m, int d) {
  int n = d;
  for (int i = 1; i < m; ++i) n += DaysInMonth(y, i);
  return n;
}

bool IsValidDate(const DateTime& w) {
  return w.year >= 100 && w.year <= 9999 && w.month >= 1 && w.month <= 12 && w.day >= 1 &&
         w.day <= DaysInMonth(w.year, w.month);
}

// Hour 24 and second 60 are refused.
bool IsValidTime(const DateTime& w) {
  return w.hour >= 0 && w.hour <= 23 && w.minute >= 0 && w.minute <= 59 && w.second >= 0 &&
         w.second <= 59;
}

std::string Two(int v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02d", v);
  return buf;
}

// Hours 0 and 12 both show as 12, and 13 shows as 1.
int Hour12(int hour) { return hour % 12 == 0 ? 12 : hour % 12; }

std::string ShortDate(const DateTime& w) {
  return IntText(w.month) + "/" + IntText(w.day) + "/" + IntText(w.year);
}

std::string LongTime(const DateTime& w) {
  return IntText(Hour12(w.hour)) + ":" + Two(w.minute) + ":" + Two(w.second) +
         (w.hour < 12 ? " AM" : " PM");
}

std::string LongDate(const DateTime& w) {
  // Must come before Weekday and its table lookup; an invalid date falls back to plain numbers.
  if (!IsValidDate(w)) return ShortDate(w);
  return std::string(kDays[Weekday(w.year, w.month, w.day)]) + ", " + MonthName(w.month) + " " +
         IntText(w.day) + ", " + IntText(w.year);
}

bool IsMidnight(const DateTime& w) { return w.hour == 0 && w.minute == 0 && w.second == 0; }
// Day 0 is also what a default DateTime holds, so a value that was given only a time matches here.
bool IsNullDate(const DateTime& w) { return w.year == 1899 && w.month == 12 && w.day == 30; }

// at may equal the pattern's size but not exceed it, or substr throws. Near the end substr yields
// a shorter piece, which then fails the length comparison.
bool MatchNoCase(std::string_view pattern, size_t at, std::string_view word) {
  return EqualsNoCase(pattern.substr(at, word.size()), word);
}

// Counts without regard to case, so "Mm" is a run of 2. at must lie inside the pattern; the result
// is then at least 1.
size_t RunLength(std::string_view pattern, size_t at) {
  char c = static_cast<char>(std::tolower(static_cast<unsigned char>(pattern[at])));
  size_t n = 0;
  while (at + n < pattern.size() && std::tolower(static_cast<unsigned char>(pattern[at + n])) == c)
    ++n;
  return n;
}

bool HasAmPm(std::string_view pattern) {
  return FindNoCase(pattern, "AM/PM") != std::string_view::npos ||
         FindNoCase(pattern, "A/P") != std::string_view::npos ||
         FindNoCase(pattern, "AMPM") != std::string_view::npos;
}

// The next date/time letter after position at is an "s" (so "mm:ss" is minutes).
bool SecondsFollow(std::string_view pattern, size_t at) {
  // Separators are skipped and the first letter decides: after the "mm" of "mm:ss" the colon is
  // passed and the "s" found.
  for (size_t i = at; i < pattern.size(); ++i) {
    char c = static_cast<char>(std::tolower(static_cast<unsigned char>(pattern[i])));
    if (c == 's') return true;
    if (std::isalpha(static_cast<unsigned char>(c))) return false;
  }
  return false;
}

// Reads an unsigned number of 1..maxDigits digits at text[pos].
bool ReadNumber(std::string_view text, size_t& pos, int maxDigits, int& value) {
  // Digits beyond maxDigits stay unread, so the caller's separator test rejects a three-digit
  // month.
  size_t start = pos;
  value = 0;
  while (pos < text.size() && pos - start < static_cast<size_t>(maxDigits) &&
         std::isdigit(static_cast<unsigned char>(text[pos])))
    value = value * 10 + (text[pos++] - '0');
  return pos > start;
}

void SkipBlanks(std::string_view text, size_t& pos) {
  while (pos < text.size() && text[pos] == ' ') ++pos;
}

bool ParseDate(std::string_view text, size_t& pos, DateTime& w) {
  // Works on a copy of the position. For "9:05" the 9 is read as a month and the colon refused,
  // and ParseTime can then start again at the 9.
  size_t p = pos;
  int m, d, y;
  if (!ReadNumber(text, p, 2, m) || p >= text.size() || (text[p] != '/' && text[p] != '-'))
    return false;
  char sep = text[p++];
  if (!ReadNumber(text, p, 2, d) || p >= text.size() || text[p] != sep) return false;
  ++p;
  size_t yearStart = p;
  if (!ReadNumber(text, p, 4, y)) return false;
  // Decided by the number of digits, not the value: "29" becomes 2029 and "30" becomes 1930, while
  // "026" stays 26 and fails the range check.
  if (p - yearStart <= 2) y += y < 30 ? 2000 : 1900;  // Visual Basic's two-digit years
  DateTime candidate = w;
  candidate.year = y;
  candidate.month = m;
  candidate.day = d;
  if (!IsValidDate(candidate)) return false;
  w = candidate;
  pos = p;
  return true;
}

bool ParseTime(std::string_view text, size_t& pos, DateTime& w) {
  size_t p = pos;
  int h, m = 0, s = 0;
  if (!ReadNumber(text, p, 2, h) || p >= text.size() || text[p] != ':') return false;
  ++p;
  if (!ReadNumber(text, p, 2, m)) return false;
  if (p < text.size() && text[p] == ':') {
    ++p;
    if (!ReadNumber(text, p, 2, s)) return false;
  }
  // Looks past blanks with a second position, so they are consumed only when AM or PM follows.
  size_t q = p;
  SkipBlanks(text, q);
  bool am = MatchNoCase(text, q, "AM"), pm = MatchNoCase(text, q, "PM");
  if (am || pm) {
    if (h < 1 || h > 12) return false;
    // 12 AM becomes 0, 12 PM stays 12 and 5 PM becomes 17.
    h = h % 12 + (pm ? 12 : 0);
    p = q + 2;
  }
  DateTime candidate = w;
  candidate.hour = h;
  candidate.minute = m;
  candidate.second = s;
  if (!IsValidTime(candidate)) return false;
  w = candidate;
  pos = p;
  return true;
}

}  // namespace

DateTime DateTime::Now() { return Local(std::time(nullptr)); }

DateTime DateTime::Local(std::time_t t) {
  std::tm tm{};
  localtime_r(&t, &tm);
  DateTime w;
  w.year = tm.tm_year + 1900;
  w.month = tm.tm_mon + 1;
  w.day = tm.tm_mday;
  w.hour = tm.tm_hour;
  w.minute = tm.tm_min;
  w.second = tm.tm_sec;
  return w;
}

// Day 0 is tested before midnight, so day 0 at midnight shows "12:00:00 AM" instead of a date.
std::string DateTimeText(const DateTime& when) {
  // As Visual Basic shows a Date: no time part at midnight, no date part on day 0.
  if (IsNullDate(when)) return LongTime(when);
  if (IsMidnight(when)) return ShortDate(when);
  return ShortDate(when) + " " + LongTime(when);
}

std::string IsoDateTimeText(const DateTime& when) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", when.year, when.month, when.day,
                when.hour, when.minute, when.second);
  return text;
}

bool ParseDateTimeText(std::string_view text, DateTime& when) {
  DateTime w;  // a bare time keeps day 0; a bare date midnight
  size_t pos = 0;
  SkipBlanks(text, pos);
  bool date = ParseDate(text, pos, w);
  if (date) SkipBlanks(text, pos);
  bool time = ParseTime(text, pos, w);
  SkipBlanks(text, pos);
  // At least one part must be read and nothing may be left over; otherwise when keeps its old
  // value.
  if ((!date && !time) || pos != text.size()) return false;
  when = w;
  return true;
}

std::string FormatDate(const DateTime& when, std::string_view pattern) {
  if (EqualsNoCase(pattern, "General Date") || pattern.empty()) return DateTimeText(when);
  if (EqualsNoCase(pattern, "Long Date")) return LongDate(when);
  if (EqualsNoCase(pattern, "Short Date")) return ShortDate(when);
  if (EqualsNoCase(pattern, "Medium Date"))
    return Two(when.day) + "-" + MonthName(when.month).substr(0, 3) + "-" + Two(when.year % 100);
  if (EqualsNoCase(pattern, "Long Time")) return LongTime(when);
  if (EqualsNoCase(pattern, "Medium Time"))
    return Two(Hour12(when.hour)) + ":" + Two(when.minute) + (when.hour < 12 ? " AM" : " PM");
  if (EqualsNoCase(pattern, "Short Time")) return Two(when.hour) + ":" + Two(when.minute);

  // Looked up before the scan because the marker usually stands after the hour it affects.
  const bool twelveHour = HasAmPm(pattern);
  // The fallback 0 keeps the index into kDays within range for an invalid date.
  const int weekday = IsValidDate(when) ? Weekday(when.year, when.month, when.day) : 0;
  std::string out;
  bool afterHour = false;  // "m" right after an hour is minutes
  for (size_t i = 0; i < pattern.size();) {
    char c = pattern[i];
    char lc = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (c == '"') {
      size_t end = pattern.find('"', i + 1);
      // An unclosed quote takes the rest of the pattern as literal text.
      if (end == std::string_view::npos) end = pattern.size();
      out += pattern.substr(i + 1, end - i - 1);
      i = end + 1;
      continue;
    }
    if (c == '\\' && i + 1 < pattern.size()) {
      out += pattern[i + 1];
      i += 2;
      continue;
    }
    // The markers are tested before the letter runs, or their "M" would be taken for a month. The
    // case of the first letter sets the case of the output.
    if (MatchNoCase(pattern, i, "AM/PM")) {
      bool lower = std::islower(static_cast<unsigned char>(c));
      out += when.hour < 12 ? (lower ? "am" : "AM") : (lower ? "pm" : "PM");
      i += 5;
      continue;
    }
    if (MatchNoCase(pattern, i, "AMPM")) {
      out += when.hour < 12 ? "AM" : "PM";
      i += 4;
      continue;
    }
    if (MatchNoCase(pattern, i, "A/P")) {
      bool lower = std::islower(static_cast<unsigned char>(c));
      out += when.hour < 12 ? (lower ? "a" : "A") : (lower ? "p" : "P");
      i += 3;
      continue;
    }
    size_t n = RunLength(pattern, i);
    switch (lc) {
      case 'y':
        if (n >= 3)
          out += IntText(when.year);
        else if (n == 2)
          out += Two(when.year % 100);
        else
          out += IntText(DayOfYear(when.year, when.month, when.day));
        afterHour = false;
        break;
      case 'm':
        // One or two letters mean minutes after an hour or before seconds, as in "h:mm" and
        // "mm:ss"; three or more name the month even there.
        if ((afterHour || SecondsFollow(pattern, i + n)) && n <= 2) {
          out += n == 2 ? Two(when.minute) : IntText(when.minute);
        } else if (n >= 4) {
          out += MonthName(when.month);
        } else if (n == 3) {
          out += MonthName(when.month).substr(0, 3);
        } else {
          out += n == 2 ? Two(when.month) : IntText(when.month);
        }
        afterHour = false;
        break;
      case 'd':
        if (n >= 6)
          out += LongDate(when);
        else if (n == 5)
          out += ShortDate(when);
        else if (n == 4)
          out += kDays[weekday];
        else if (n == 3)
          out += std::string(kDays[weekday]).substr(0, 3);
        else
          out += n == 2 ? Two(when.day) : IntText(when.day);
        afterHour = false;
        break;
      case 'h': {
        int h = twelveHour ? Hour12(when.hour) : when.hour;
        out += n >= 2 ? Two(h) : IntText(h);
        afterHour = true;
        break;
      }
      case 'n':
        out += n >= 2 ? Two(when.minute) : IntText(when.minute);
        afterHour = false;
        break;
      case 's':
        out += n >= 2 ? Two(when.second) : IntText(when.second);
        afterHour = false;
        break;
      case 'w':
        // Weeks are blocks of seven days from 1 January, whatever its weekday: day 7 is in week 1,
        // day 8 in week 2.
        out += n >= 2 ? IntText((DayOfYear(when.year, when.month, when.day) - 1) / 7 + 1)
                      : IntText(weekday + 1);
        afterHour = false;
        break;
      case 'q':
        // Months 1 to 3 give 1, and month 12 gives 11 / 3 + 1 = 4.
        out += IntText((when.month - 1) / 3 + 1);
        afterHour = false;
        break;
      case 'c':
        out += DateTimeText(when);
        afterHour = false;
        break;
      // afterHour is left as it is, so the colon in "h:mm" does not turn the minutes into a month.
      default:
        out += pattern.substr(i, n);
        break;
    }
    i += n;
  }
  return out;
}

}  // namespace lumetra
