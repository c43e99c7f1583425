// The JSON reader and writer: what is refused, escapes and surrogate pairs,
// nesting, and values written back as they were read.
#include <gtest/gtest.h>

#include <string>

#include "platform/json_value.h"

namespace lumetra {
namespace {

// Each text breaks one rule, such as a trailing comma, a leading zero, a raw control character or
// a second value after the first. A high surrogate not followed by a low one is refused too.
TEST(JsonValue, RefusesWhatIsNotOneValue) {
  const char* bad[] = {
      "",          "{",       "{\"a\":1,}",         "[1,]",      "[1 2]", "{'a':1}", "\"abc",
      "\"a\x01\"", "\"\\x\"", "\"\\u12\"",          "01",        "1.",    "-",       "tru",
      "{\"a\" 1}", "[1] 2",   "\"\\ud800\\u0041\"", "/* c */ 1",
  };
  for (const char* text : bad) EXPECT_THROW(ParseJson(text), JsonError) << text;
  // The brackets balance, so only the depth can be the cause: one level past the limit throws, and
  // the limit itself is accepted.
  EXPECT_THROW(ParseJson(std::string(kMaxJsonDepth + 1, '[') + std::string(kMaxJsonDepth + 1, ']')),
               JsonError);
  EXPECT_NO_THROW(ParseJson(std::string(kMaxJsonDepth, '[') + std::string(kMaxJsonDepth, ']')));
}

TEST(JsonValue, ReadsEscapesAsUtf8) {
  EXPECT_EQ(ParseJson(R"("a\"\\\/\b\f\n\r\t")").text, "a\"\\/\b\f\n\r\t");
  EXPECT_EQ(ParseJson(R"("\u00e9\u20ac")").text, "\xC3\xA9\xE2\x82\xAC");
  // The pair joins into one character: 0x10000 + 0x3D * 0x400 + 0x200 = 0x1F600, four bytes in
  // UTF-8.
  EXPECT_EQ(ParseJson(R"("\ud83d\ude00")").text, "\xF0\x9F\x98\x80");
  EXPECT_EQ(ParseJson(R"("\udc00")").text, "\xEF\xBF\xBD");  // a lone low surrogate
  EXPECT_EQ(ParseJson("\"\xC3\xA9\"").text, "\xC3\xA9");
}

TEST(JsonValue, WritesBackWhatItRead) {
  const char* texts[] = {
      R"({"a":[1,-2.5,true,false,null],"b":{"c":"d\n\u0001"},"e":1e+300})",
      R"([])",
      R"({})",
      R"("\u00e9")",
      R"(12345678901)",
  };
  for (const char* text : texts) {
    const Json once = ParseJson(text);
    const std::string written = WriteJson(once);
    EXPECT_EQ(WriteJson(ParseJson(written)), written) << text;
  }
  // Members are written in key order, whatever order they were read in.
  EXPECT_EQ(WriteJson(ParseJson(R"({"b":2,"a":[1,"x"]})")), R"({"a":[1,"x"],"b":2})");
  Json built;
  built.Set("id", 7);
  // Set returns the stored value, so Push adds to the array inside built and not to a copy.
  built.Set("list", Json::Array()).Push("\xC3\xA9");
  EXPECT_EQ(WriteJson(built), "{\"id\":7,\"list\":[\"\xC3\xA9\"]}");
  // Get answers null for a missing key, where the index operator throws.
  EXPECT_TRUE(built.Get("missing").IsNull());
  EXPECT_THROW(built["missing"], JsonError);
}

}  // namespace
}  // namespace lumetra
