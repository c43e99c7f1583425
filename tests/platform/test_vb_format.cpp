/*
 * Checks how numbers, texts and dates are turned into text by Visual Basic style patterns, and how
 * date texts are read back. Tables of value, pattern and exact expected text drive the larger
 * tests, with the pattern or input printed when a row fails. The formatters are called directly
 * and need no set-up. One test switches the locale, which belongs to the whole process, and has to
 * put it back before others run.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>

#include "platform/vb_format.h"
#include "platform/vb_value.h"
#include "tests/support/test_support.h"

namespace lumetra {
namespace {

struct NumberCase {
  double value;
  const char* pattern;
  const char* expected;
};

// Rounding comes before the digits are grouped: 999.5 under "###,##0" becomes 1000 and so gains a
// comma, and 99.999 under "#0.00" grows to "100.00". Blanks in a pattern count too, so "1,234 "
// must keep its trailing one.
TEST(Format, NumberPatterns) {
  const NumberCase cases[] = {
      {5, "#0", "5"},
      {0, "#0", "0"},
      {12.5, "#0", "13"},  // half away from zero
      {-3.5, "#0", "-4"},
      {123456, "#0", "123456"},  // more digits than places: all shown
      {1234567, "###,##0", "1,234,567"},
      {0, "###,##0", "0"},
      {999.5, "###,##0", "1,000"},
      {1234, "#,###,###,##0 ", "1,234 "},
      {12345678901.0, "#,###,###,##0 ", "12,345,678,901 "},
      {1234.5678, "##,##0.000", "1,234.568"},
      {0.5, "##,##0.000", "0.500"},
      {0.0005, "#,##0.000", "0.001"},
      {-1234.5, "#,##0.000", "-1,234.500"},
      {0.5, "##,###.000", ".500"},  // "#" shows no leading zero
      {12345.6, "##,###.000", "12,345.600"},
      {1234567, "##,###.000", "1,234,567.000"},
      {123456.7891, "####.000", "123456.789"},
      {0.25, "####.000", ".250"},
      {12345, "###0", "12345"},
      {0, "###0", "0"},
      {42, "00000", "00042"},
      {1234567, "00000", "1234567"},
      {3.14159, "00000.000", "00003.142"},
      {1234567, "##,###,##0", "1,234,567"},
      {12, "##,###,##0", "12"},
      {1000, "###,###,##0", "1,000"},
      {1234567890, "###,###,##0", "1,234,567,890"},
      {1.005, "#0.00", "1.01"},  // decimal, not binary, rounding
      {2.5, "#0.00", "2.50"},
      {0.125, "#0.00", "0.13"},
      {-0.001, "#0.00", "0.00"},  // no "-" on a value shown as zero
      {99.999, "#0.00", "100.00"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Format(c.value, c.pattern), c.expected) << c.value << " with \"" << c.pattern << "\"";
}

TEST(Format, UserPatternsWithLiteralsAndSections) {
  const NumberCase cases[] = {
      {12.5, "0.00 ms", "12.50 ms"},
      {0.5, "0%", "50%"},
      {1234.5, "\\$#,##0.00", "$1,234.50"},
      {7, "\"No. \"000", "No. 007"},
      {-5, "0;(0)", "(5)"},
      {5, "0;(0)", "5"},
      {0, "0.0;-0.0;\"zero\"", "zero"},
      {5555551234.0, "(###) ###-####", "(555) 555-1234"},
      {1234567, "#,##0,", "1,235"},  // a comma after the digits scales by 1000
      {5, "#.##", "5."},
      {2.5, "#.##", "2.5"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Format(c.value, c.pattern), c.expected) << c.value << " with \"" << c.pattern << "\"";
}

TEST(Format, EmptyPatternIsStrWithoutLeadingBlank) {
  EXPECT_EQ(Format(8.25, ""), "8.25");
  EXPECT_EQ(Format(9600, ""), "9600");
  EXPECT_EQ(Format(-1, ""), "-1");
  EXPECT_EQ(Format(0.5, ""), ".5");
  EXPECT_EQ(Format(0, ""), "0");
  EXPECT_EQ(Format(1e20, ""), "1E+20");
  // The sum is 0.30000000000000004 as a double, so showing all 17 significant digits would fail
  // here.
  EXPECT_EQ(Format(0.1 + 0.2, ""), ".3");
  EXPECT_EQ(Format(1.0 / 0.0, "#,##0"), "0");  // never a crash on a value VB cannot hold
}

// Each "@" holds one character. Places are filled from the right and spare ones become blanks, so
// "ab" in "(@@@@)" gives "(  ab)"; "!" fills from the left instead. A text longer than its places
// is never cut.
TEST(FormatText, AtPatternsRightAlign) {
  EXPECT_EQ(FormatText("abc", "@@@@@@@@@@"), "       abc");
  EXPECT_EQ(FormatText("", "@@@@@@@@@@"), "          ");
  EXPECT_EQ(FormatText("exactly-10", "@@@@@@@@@@"), "exactly-10");
  EXPECT_EQ(FormatText("longer than ten", "@@@@@@@@@@"), "longer than ten");
  EXPECT_EQ(FormatText("ab", "(@@@@)"), "(  ab)");
  EXPECT_EQ(FormatText("ab", "!@@@@"), "ab  ");
  EXPECT_EQ(FormatText("ab", ">@@@"), " AB");
}

TEST(FormatText, NumbersDatesAndOtherTexts) {
  EXPECT_EQ(FormatText("1234.5", "#,##0.00"), "1,234.50");
  EXPECT_EQ(FormatText(" 12 ", "00000"), "00012");
  EXPECT_EQ(FormatText("12abc", "#0"), "12abc");  // not a number as a whole: kept
  EXPECT_EQ(FormatText("Form1.Load", "#0"), "Form1.Load");
  EXPECT_EQ(FormatText("anything", ""), "anything");
  EXPECT_EQ(FormatText("12/22/2026 9:05:00 AM", "yyyy/mm/dd"), "2026/12/22");
}

// The desktop program runs in the user's locale (Qt adopts it into the C library);
// a decimal comma there changes none of these texts. The locale is made with
// localedef when the system has none with a comma.
TEST(Format, NumbersIgnoreTheLocaleOfTheCLibrary) {
  test::TempDir locales;
  // Tries the installed locale first, then builds one in the temporary directory. LOCPATH has to
  // be set before the second setlocale, which looks there for the new locale.
  const bool made = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr || [&] {
    const std::string command =
        "localedef -i de_DE -f UTF-8 '" + (locales / "de_DE.UTF-8").string() + "' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) return false;
    ::setenv("LOCPATH", locales.path().c_str(), 1);
    return std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
  }();
  // Without a comma as decimal point the checks below would pass and prove nothing, so the test is
  // skipped.
  if (!made || std::string(std::localeconv()->decimal_point) != ",") {
    std::setlocale(LC_ALL, "C");
    GTEST_SKIP() << "no locale with a decimal comma";
  }
  EXPECT_EQ(Val("12.5"), 12.5);
  // Val drops blanks between digits and stops at the first character that cannot belong to the
  // number: "1 2.25x" reads as 12.25.
  EXPECT_EQ(Val(" 1 2.25x"), 12.25);
  EXPECT_EQ(Format(1234.5, "#,##0.00"), "1,234.50");
  EXPECT_EQ(Format(14.652, "##,###.000"), "14.652");
  EXPECT_EQ(Format(1e20, ""), "1E+20");
  EXPECT_EQ(Format(2.5e-7, ""), "2.5E-07");
  EXPECT_EQ(FormatText("1234.5", "#,##0.00"), "1,234.50");  // a number as a whole
  // A failed EXPECT does not leave the test, so this still runs after a wrong result above and
  // later tests get the "C" locale back.
  std::setlocale(LC_ALL, "C");
  ::unsetenv("LOCPATH");
}

const DateTime kMorning{2026, 12, 22, 9, 5, 0};
const DateTime kEvening{2026, 12, 22, 21, 5, 7};

// "mm" means minutes right after an hour and months elsewhere: "H:MM" shows 05 where "yyyy/mm/dd"
// shows 12, while "nn" is minutes. An AM/PM or a/p mark switches to the 12-hour clock, so hour 0
// shows as 12 AM and 21 as 9 PM.
TEST(FormatDate, Patterns) {
  struct Case {
    DateTime when;
    const char* pattern;
    const char* expected;
  } const cases[] = {
      {kMorning, "MMMM D, YYYY", "December 22, 2026"},
      {{2026, 3, 1, 0, 0, 0}, "MMMM D, YYYY", "March 1, 2026"},
      {kMorning, "H:MM AM/PM", "9:05 AM"},
      {kEvening, "H:MM AM/PM", "9:05 PM"},
      {{2026, 1, 1, 0, 7, 0}, "H:MM AM/PM", "12:07 AM"},
      {{2026, 1, 1, 12, 0, 0}, "H:MM AM/PM", "12:00 PM"},
      {kMorning, "yyyy/mm/dd", "2026/12/22"},
      {{2026, 2, 3, 0, 0, 0}, "yyyy/mm/dd", "2026/02/03"},
      {kMorning, "hh:mma/p", "09:05a"},
      {kEvening, "hh:mma/p", "09:05p"},
      {kEvening, "hh:nn:ss", "21:05:07"},
      {kEvening, "h:mm:ss", "21:05:07"},
      {kMorning, "Long Date", "Tuesday, December 22, 2026"},
      {{2024, 2, 29, 0, 0, 0}, "Long Date", "Thursday, February 29, 2024"},
      {kMorning, "General Date", "12/22/2026 9:05:00 AM"},
      {kMorning, "ddd d-mmm-yy", "Tue 22-Dec-26"},
      {kMorning, "\"at\" h", "at 9"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatDate(c.when, c.pattern), c.expected) << c.pattern;
}

TEST(DateTimeText, DefaultUsForm) {
  EXPECT_EQ(DateTimeText(kMorning), "12/22/2026 9:05:00 AM");
  EXPECT_EQ(DateTimeText({2026, 1, 5, 0, 30, 0}), "1/5/2026 12:30:00 AM");
  EXPECT_EQ(DateTimeText({2026, 1, 5, 12, 0, 1}), "1/5/2026 12:00:01 PM");
  EXPECT_EQ(DateTimeText({2026, 1, 5, 23, 59, 59}), "1/5/2026 11:59:59 PM");
  // As Visual Basic shows Dates: midnight has no time part, day 0 no date part.
  EXPECT_EQ(DateTimeText({2026, 12, 22, 0, 0, 0}), "12/22/2026");
  // December 30, 1899 is day 0 of Visual Basic's date count, which makes this a time alone.
  EXPECT_EQ(DateTimeText({1899, 12, 30, 9, 5, 0}), "9:05:00 AM");
}

// Comparing texts covers all six fields, because these values print both date and time. The half
// past midnight case must come back from "12:30:00 AM" as hour 0, or the second text would differ.
TEST(ParseDateTimeText, ReadsWhatDateTimeTextWrites) {
  for (DateTime w :
       {kMorning, kEvening, DateTime{2026, 1, 5, 0, 30, 0}, DateTime{2000, 2, 29, 12, 0, 1}}) {
    DateTime back;
    ASSERT_TRUE(ParseDateTimeText(DateTimeText(w), back)) << DateTimeText(w);
    EXPECT_EQ(DateTimeText(back), DateTimeText(w));
  }
  DateTime w;
  ASSERT_TRUE(ParseDateTimeText("12/22/2026", w));
  EXPECT_EQ(w.year, 2026);
  EXPECT_EQ(w.hour, 0);
  ASSERT_TRUE(ParseDateTimeText("9:05:00 PM", w));
  EXPECT_EQ(w.hour, 21);
  // Two-digit years, a missing seconds part and a 24-hour time without AM or PM are accepted.
  ASSERT_TRUE(ParseDateTimeText("1/2/96 13:15", w));
  EXPECT_EQ(w.year, 1996);
  EXPECT_EQ(w.minute, 15);
}

TEST(ParseDateTimeText, RejectsWhatIsNotADate) {
  for (const char* text : {"", "abc", "13/1/2026", "2/30/2026", "12/22/2026 13:00:00 PM",
                           "12/22/2026 9:61:00", "12/22/2026 9:05:00 AM junk", "12-22/2026"}) {
    // None of the texts contains 2001, so a parser that stored the year before finding the error
    // would be caught.
    DateTime w{2001, 1, 1, 1, 1, 1};
    EXPECT_FALSE(ParseDateTimeText(text, w)) << text;
    EXPECT_EQ(w.year, 2001) << "left unchanged on failure: " << text;
  }
}

}  // namespace
}  // namespace lumetra
