/*
 * Pins how text becomes numbers by the rules of Visual Basic, and how the trimming, case and
 * search helpers treat their edge cases. Val takes the longest leading part that forms a number,
 * or 0 if there is none; ValInt and ValLong are given the same texts to show how rounding and
 * range differ by type.
 */
#include <gtest/gtest.h>

#include "platform/vb_value.h"

namespace lumetra {
namespace {

// Blanks and tabs inside a number are skipped, so " 1 2x" reads as 12, and an exponent without
// digits is dropped. "&HFFFF" fits 16 bits and reads as signed, -1; "&H10000" does not fit and
// stays 65536.
TEST(Val, ReadsTheLeadingNumber) {
  struct Case {
    const char* text;
    double expected;
  } const cases[] = {
      {"", 0},        {"abc", 0},
      {"12abc", 12},  {"-3.5", -3.5},
      {".5", 0.5},    {"1e3", 1000},
      {"1E-2", 0.01}, {"2d2", 200},
      {"1e", 1},      {"1e+", 1},
      {" 1 2x", 12},  {"\t-\t4 2", -42},
      {"&H1F", 31},   {"&h1f", 31},
      {"&HFFFF", -1}, {"&H10000", 65536},
      {"&O17", 15},   {"&Hxyz", 0},
      {"+7", 7},      {"--7", 0},
      {"1.2.3", 1.2}, {"16777215", 16777215},
      {"8.25", 8.25}, {"-", 0},
      {".", 0},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(Val(c.text), c.expected) << '"' << c.text << '"';
}

// Ties go to the even neighbour, unlike Format: 2.5 gives 2 and 3.5 gives 4.
TEST(Val, IntegerConversionsRoundToEvenAndClamp) {
  struct Case {
    const char* text;
    int16_t asInt;
    int32_t asLong;
  } const cases[] = {
      {"2.5", 2, 2},
      {"3.5", 4, 4},
      {"-2.5", -2, -2},
      {"0.6", 1, 1},
      {"-1", -1, -1},
      {"40000", 32767, 40000},
      {"-40000", -32768, -40000},
      {"1e12", 32767, 2147483647},
      {"x", 0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ValInt(c.text), c.asInt) << c.text;
    EXPECT_EQ(ValLong(c.text), c.asLong) << c.text;
  }
}

TEST(StringHelpers, VisualBasicMeanings) {
  EXPECT_EQ(IntText(-1), "-1");
  EXPECT_EQ(IntText(9600), "9600");
  EXPECT_EQ(Trim("  a b  "), "a b");
  EXPECT_EQ(Trim("\t a \t"), "\t a \t");  // Trim removes blanks only
  EXPECT_EQ(LTrim("   "), "");
  EXPECT_EQ(RTrim("x  "), "x");
  EXPECT_EQ(UCase("Form1.frm \xe9"), "FORM1.FRM \xe9");
  EXPECT_EQ(LCase("ABC"), "abc");
  EXPECT_TRUE(EqualsNoCase("AutoReload", "AUTORELOAD"));
  EXPECT_FALSE(EqualsNoCase("AutoReload", "AutoReloa"));
  EXPECT_EQ(FindNoCase("Module=LUMETRA; lumtr96.bas", "LUMTR96.BAS"), 16u);
  EXPECT_EQ(FindNoCase("short", "much longer"), std::string_view::npos);
  EXPECT_EQ(FindNoCase("abc", ""), 0u);
  EXPECT_TRUE(StartsWith("Sub Main ()", "Sub "));
  EXPECT_FALSE(StartsWith("Su", "Sub "));
  EXPECT_TRUE(EndsWith("FORM1.FRM", ".FRM"));
  EXPECT_FALSE(EndsWith("FORM1.frm", ".FRM"));
}

}  // namespace
}  // namespace lumetra
