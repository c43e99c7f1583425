// SendKeys strings into key strokes, and escaping text so it is typed as written.
#include <gtest/gtest.h>

#include "platform/desktop/send_keys.h"
#include "platform/vb_error.h"

namespace lumetra {
namespace {

struct ParseCase {
  const char* keys;
  const char* strokes;  // DescribeKeyStrokes of the result
};

TEST(SendKeys, ParsesTheStringsTheEnvironmentLinkSends) {
  const ParseCase cases[] = {
      {"%{R}", "Alt+Shift+r"},  // an upper-case letter is typed with Shift, as SendKeys does
      {"{E}", "Shift+e"},
      {"%F", "Alt+Shift+f"},
      {"% N", "Alt+space Shift+n"},  // the system menu, then Minimize
      {"~", "ENTER"},
      {"{ENTER}", "ENTER"},
      {"{enter}{Tab}{HOME}", "ENTER TAB HOME"},
      {"{F1}{F16}", "F1 F16"},
      {"+(AB)c", "Shift+a Shift+b c"},  // the group ends Shift's reach
      {"^(%(x)y)", "Ctrl+Alt+x Ctrl+y"},
      {"^+a", "Ctrl+Shift+a"},
      {"{X 3}{TAB 2}", "Shift+x Shift+x Shift+x TAB TAB"},
      {"{a 0}b", "b"},
      {"{{}{}}{+}{%}{^}{~}{(}{)}",
       "Shift+[ Shift+] Shift+= Shift+5 Shift+6 Shift+` Shift+9 Shift+0"},
      {"{[}{]}[]", "[ ] [ ]"},
      {"{} 2}", "Shift+] Shift+]"},
      {"C:\\VB\\A-1.MAK",
       "Shift+c Shift+; \\ Shift+v Shift+b \\ Shift+a - 1 . Shift+m Shift+a Shift+k"},
      {"a b_\"?", "a space b Shift+- Shift+' Shift+/"},
      {"\xc3\xa9\xe2\x82\xac", "U+00E9 U+20AC"},  // UTF-8: keysyms of Latin-1 and Unicode
  };
  for (const ParseCase& c : cases)
    EXPECT_EQ(DescribeKeyStrokes(ParseSendKeys(c.keys)), c.strokes) << c.keys;
}

TEST(SendKeys, RejectsWhatSendKeysRejects) {
  for (const char* keys : {"{ENTER", "}", "(ab", "ab)", "{NOPE}", "{F17}", "+", "%(a+)", "{X 3a}",
                           "{}", "{X 999999}"}) {
    try {
      ParseSendKeys(keys);
      ADD_FAILURE() << keys << " was accepted";
    } catch (const VBError& e) {
      EXPECT_EQ(e.Number(), vberr::kIllegalFunctionCall) << keys;
    }
  }
}

TEST(SendKeys, EscapedTextIsTypedAsWritten) {
  EXPECT_EQ(EscapeSendKeys("C:\\A+B(1)\\%^~{x}[y].MAK"),
            "C:\\A{+}B{(}1{)}\\{%}{^}{~}{{}x{}}{[}y{]}.MAK");
  // Each character of the text gives exactly the stroke that types it.
  const struct {
    const char* text;
    const char* strokes;
  } cases[] = {
      {"Z:\\TMP\\A+B (2)\\DEMO.MAK",
       "Shift+z Shift+; \\ Shift+t Shift+m Shift+p \\ Shift+a Shift+= Shift+b space Shift+9 2 "
       "Shift+0 \\ Shift+d Shift+e Shift+m Shift+o . Shift+m Shift+a Shift+k"},
      {"%^~{}[]", "Shift+5 Shift+6 Shift+` Shift+[ Shift+] [ ]"},
      {"", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(DescribeKeyStrokes(ParseSendKeys(EscapeSendKeys(c.text))), c.strokes) << c.text;
}

}  // namespace
}  // namespace lumetra
