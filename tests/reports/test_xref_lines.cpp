// The scanner's line rules: preparation, type clauses, argument lists and the
// word scanner, each as a table of cases.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reports/xref_lines.h"

namespace lumetra {
namespace {

// Calls the text functions of the cross reference scanner directly on short literals, with no
// project files or processes involved. The cases cover cleaning a line, dropping type clauses,
// reading argument lists, splitting a line into words and finding the names a declaration uses.
// Most tests walk a table of inputs and expected results and print the input when a row fails. The
// word scanner is called in a loop, each call taking up the line where the last one stopped.
TEST(XrefLines, PrepareXrefLine) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"120 x = 1", "x = 1"},
      {"\t\t  Dim a As Integer  ", "Dim a As Integer"},
      {"MsgBox \"a: b\" & x & \"c ' d\"", "MsgBox \"\" & x & \"\""},
      {"Text = \"open", "Text = \"\""},
      {"Const A = \"x:y\" ' note", "Const A = \"x:y\""},
      {"Global Const Q = \"it's\"", "Global Const Q = \"it's\""},
      {"x = 1 ' Counter", "x = 1"},
      {"Rem Counter here", ""},
      {"Rem", ""},
      {"Remark = 1", "Remark = 1"},
      {"x = 1: Rem Counter", "x = 1"},
  };
  for (const auto& c : cases) EXPECT_EQ(PrepareXrefLine(c.in), c.out) << c.in;
  // VB5/6 constants are also Public or Private.
  EXPECT_EQ(PrepareXrefLine("Public Const A = \"x:y\"", true), "Public Const A = \"x:y\"");
  // The apostrophe inside the quotes is part of the constant's value; only the one after the
  // closing quote starts a comment.
  EXPECT_EQ(PrepareXrefLine("Private Const B = \"'\" ' note", true), "Private Const B = \"'\"");
  // Private without Const is no constant, so the text in quotes is emptied as in any other
  // statement.
  EXPECT_EQ(PrepareXrefLine("Private Name As String: Name = \"a\"", true),
            "Private Name As String: Name = \"\"");
}

// A type clause goes as a whole, with New or a string length such as "* 8". The type characters
// are dropped wherever they stand: the "&" that joins two values goes too, which leaves the two
// blanks in the last row.
TEST(XrefLines, RemoveDataTypeCharacters) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"Dim a As Integer, b$", "Dim a, b"},
      {"Function F% (x As Integer) As String", "Function F (x)"},
      {"Sub Pick (Start As Integer, Index As Integer)", "Sub Pick (Start, Index)"},
      {"Dim Fixed As String * 8, Other As Integer", "Dim Fixed, Other"},
      {"Dim s As String * 20", "Dim s"},
      {"Dim f As New Form1", "Dim f"},
      {"Total# = Half!(x%) & y@", "Total = Half(x)  y"},
  };
  for (const auto& c : cases) {
    std::string s = c.in;
    EXPECT_EQ(RemoveDataTypeCharacters(s), c.out) << c.in;
  }
}

TEST(XrefLines, CreateArgumentListAndParentheses) {
  EXPECT_EQ(CreateArgumentList("()"), "");
  // A backslash stands before, between and after the names, so a search for "\a\" finds the whole
  // name a and not the start of a longer one. An empty list gives an empty string, with no lone
  // backslash.
  EXPECT_EQ(CreateArgumentList("(a, b)"), "\\a\\b\\");
  EXPECT_EQ(CreateArgumentList("(a)"), "\\a\\");
  EXPECT_EQ(CreateArgumentList("(ByVal a, Items(), Optional c)"), "\\a\\Items\\c\\");
  // VB5/6: the words in front in any order, default values.
  EXPECT_EQ(
      CreateArgumentList("(Optional ByVal Width = 10, Optional ByRef Fill, ParamArray v())", true),
      "\\Width\\Fill\\v\\");
  EXPECT_EQ(CreateArgumentList("(ByVal Text, Optional Prefix = \"\")", true), "\\Text\\Prefix\\");
  EXPECT_EQ(CollapseParentheses("Dim a(10), b(1 To 5) As Long"), "Dim a(), b() As Long");
  // Everything up to the matching outer parenthesis goes, so the inner pair of a() does not end
  // the cut early.
  EXPECT_EQ(CollapseParentheses("Sub X (a() As Integer)"), "Sub X ()");
  // The comma inside the quotes does not split: two pieces come back, not three.
  const std::vector<std::string_view> pieces = SplitOutsideQuotes("A = \"a,b\", B", ',');
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_EQ(pieces[0], "A = \"a,b\"");
}

// Collects the words of one line. The scanner may return true with an empty word, which means
// "nothing here, go on"; only false ends the line.
std::vector<std::string> Words(std::string_view line) {
  std::vector<std::string> words;
  std::string word;
  while (NextXrefWord(line, word))
    if (!word.empty()) words.push_back(word);
  return words;
}

TEST(XrefLines, WordScanner) {
  using W = std::vector<std::string>;
  // Without member handling a name after a dot is dropped, but what stands in its parentheses is
  // still scanned: "a.b.c(d):e.f" gives a, d and e. A piece that starts with a digit, such as 3y,
  // gives no word at all.
  const struct {
    const char* line;
    W words;
  } cases[] = {
      {"x=y", W{}},
      {"Form1.Caption = x", W{"Form1", "x"}},
      // The arguments of a member written with parentheses are words.
      {"List1.Selected(Row) = Grid.Cell(Row, Col).Text + Tail",
       W{"List1", "Row", "Grid", "Row", "Col", "Tail"}},
      {"a.b.c(d):e.f", W{"a", "d", "e"}},
      {"If a(1) = b Then c", W{"If", "a", "b", "Then", "c"}},
      {"Total = Total + I2", W{"Total", "Total", "I2"}},
      {"x = 12 + 3y", W{"x"}},
      {"Call Do_It(a, b)", W{"Call", "Do_It", "a", "b"}},
  };
  for (const auto& c : cases) EXPECT_EQ(Words(c.line), c.words) << c.line;
}

// VB4 and later: names after a dot are members, a named argument's name is marked
// and its value scanned; Windows-1252 letters make names.
TEST(XrefLines, WordScannerWithMembers) {
  using W = std::vector<std::string>;  // "." marks a member, "=" a named argument's name
  // A dot before a digit starts a number, so ".5" is no member. The last row's literals are split
  // before the "e" because a hex escape takes in every hex digit that follows, and "\xDFe" would
  // be read as one character.
  const struct {
    const char* line;
    W words;
  } cases[] = {
      {"it.Name = x", W{"it", ".Name", "x"}},
      {".Value = 1", W{".Value"}},
      {"a.b(c).d", W{"a", ".b", "c", ".d"}},
      {"Debug.Print Rec.Name; Count", W{"Debug", ".Print", "Rec", ".Name", "Count"}},
      {"Wait Timeout:=m_lTimeout, 2", W{"Wait", "=Timeout", "m_lTimeout"}},
      {"x = .5 + y", W{"x", "y"}},
      {"Z\xE4hler = Gr\xF6\xDF"
       "e",
       W{"Z\xE4hler",
         "Gr\xF6\xDF"
         "e"}},
  };
  for (const auto& c : cases) {
    std::string_view rest = c.line;
    XrefWord token;
    W words;
    while (NextXrefWord(rest, token, true)) {
      if (token.text.empty()) continue;
      words.push_back((token.member          ? "."
                       : token.namedArgument ? "="
                                             : "") +
                      std::string(token.text));
    }
    EXPECT_EQ(words, c.words) << c.line;
  }
  // Two distances are at work: C4 to E4 is 32 places, 8A to 9A only 16. D7 lies among the capital
  // letters, and adding 32 would turn it into the division sign F7.
  EXPECT_EQ(XrefLowerChar('\xC4'), '\xE4');
  EXPECT_EQ(XrefLowerChar('\x8A'), '\x9A');
  EXPECT_EQ(XrefLowerChar('\xD7'), '\xD7');  // the multiplication sign is no letter
}

TEST(XrefLines, WhatDeclarationsUse) {
  // An empty string and nullptr differ: the first is a declaration that uses no other name, the
  // second is no declaration. Type names such as clsTimer are not counted as uses, while array
  // bounds, string lengths and constant values are.
  const struct {
    const char* statement;
    const char* uses;  // nullptr: no declaration
  } cases[] = {
      {"Dim a(1 To MAXN) As Long, b", "1 To MAXN"},
      {"Private Const X      As Long = A + 1", "A + 1"},
      {"Private mName As String * NAME_LEN", "NAME_LEN"},
      {"Public Const S = \"a, b\", T = U", "\"\" U"},
      {"Dim WithEvents mTimer As clsTimer", ""},
      {"Static Counter As New Collection", ""},
      {"Static Sub Run()", nullptr},
      {"Private Declare Function F Lib \"k\" () As Long", nullptr},
      {"ReDim a(N)", nullptr},
  };
  for (const auto& c : cases) {
    std::string_view items;
    const bool declares = DeclarationItems(c.statement, true, items);
    EXPECT_EQ(declares, c.uses != nullptr) << c.statement;
    // items is looked at only after a true result; for other statements there is nothing to
    // compare.
    if (declares) {
      EXPECT_EQ(DeclarationUses(items), c.uses) << c.statement;
    }
  }
  // Arguments without a default add nothing, and the defaults found are joined by a blank. The
  // parentheses inside a default are kept and do not end the list.
  EXPECT_EQ(ArgumentDefaults("(ByVal a, Optional b = DEF, Optional c = (X + 1))"), "DEF (X + 1)");
  // The colon of ":=" belongs to a named argument and does not end the statement; the next colon
  // does.
  const std::vector<std::string_view> statements = SplitStatements("Dim m: Wait T:=m: m = 1");
  EXPECT_EQ(statements, (std::vector<std::string_view>{"Dim m", "Wait T:=m", "m = 1"}));
}

TEST(XrefLines, ReservedWordsBareStatementsAndParentheses) {
  for (const char* word : {"Next", "next", "Mid", "Left", "Right", "MsgBox", "Str"})
    EXPECT_TRUE(IsReservedXrefWord(word)) << word;
  // Only whole words count: Events is not reserved merely because DoEvents ends in it.
  for (const char* word : {"Total", "Lumetra,", "Events"}) EXPECT_FALSE(IsReservedXrefWord(word));
  EXPECT_TRUE(IsBareStatement("DoEvents"));
  EXPECT_FALSE(IsBareStatement("Events"));
  EXPECT_FALSE(IsBareStatement("Do Loop"));
  EXPECT_TRUE(UsedWithParenthesis("x = a(1)", "a"));
  // "a(" does occur in this line, but as the end of Data; the name a itself stands without a
  // parenthesis. In the next case it follows a dot and is a member of obj.
  EXPECT_FALSE(UsedWithParenthesis("Data(1) = a", "a"));
  EXPECT_FALSE(UsedWithParenthesis("x = obj.a(1)", "a"));
}

}  // namespace
}  // namespace lumetra
