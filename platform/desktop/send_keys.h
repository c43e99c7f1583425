// Visual Basic SendKeys strings ("%{R}", "{ENTER}", "+(AB)", "{X 3}", "% N") as the
// key strokes a US keyboard makes for them, and the escaping that lets any text be
// typed as written. Pure: no display is needed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lumetra {

enum KeyModifier : unsigned { kShift = 1, kCtrl = 2, kAlt = 4 };

struct KeyStroke {
  // The key's own (unshifted) X keysym on a US keyboard: "A" is XK_a with kShift,
  // "+" is XK_equal with kShift. Characters a US keyboard lacks keep their own
  // keysym and no Shift.
  uint32_t keysym = 0;
  unsigned modifiers = 0;  // KeyModifier bits held while the key is pressed
  bool operator==(const KeyStroke&) const = default;
};

// "+" Shift, "^" Ctrl, "%" Alt for the next key or parenthesised group; "~" Enter;
// "{NAME}" or "{NAME n}" for named keys and any single character (n repeats);
// other characters stand for themselves. Throws VBError 5 (Illegal function call)
// for unbalanced braces or parentheses, an unknown key name, a bad repeat count or
// a modifier with no key after it, as SendKeys does.
std::vector<KeyStroke> ParseSendKeys(std::string_view keys);

// The text as a SendKeys string that types exactly that text: "+", "^", "%", "~",
// parentheses, braces and brackets go in braces.
std::string EscapeSendKeys(std::string_view text);

// "Alt+Shift+r", "Return", "space", "F5", "U+00E9": for logs and test output.
std::string DescribeKeyStroke(const KeyStroke& stroke);
std::string DescribeKeyStrokes(const std::vector<KeyStroke>& strokes);  // joined by " "

}  // namespace lumetra
