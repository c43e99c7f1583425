// Line classifiers and reductions shared by every rewriter.
#include <gtest/gtest.h>

#include "model/source_lines.h"

namespace lumetra {
namespace {

// The function returns the trimmed name and also shortens its argument in place. "Module=Utils;
// UTILS.BAS" loses the part up to "=", then the part up to ";", leaving " UTILS.BAS" in the
// argument with its blank. A line with neither mark leaves the argument untouched, outer blanks
// included.
TEST(StripVB4Stuff, ReducesProjectLinesToFileNames) {
  struct Case {
    const char* line;
    const char* name;
    const char* argumentAfter;
    bool isVB4;
  } cases[] = {
      {"FORM1.FRM", "FORM1.FRM", "FORM1.FRM", false},
      {"  ..\\COMMON\\UTIL.BAS  ", "..\\COMMON\\UTIL.BAS", "  ..\\COMMON\\UTIL.BAS  ", false},
      {"Form=FORM1.FRM", "FORM1.FRM", "FORM1.FRM", true},
      {"Module=Utils; UTILS.BAS", "UTILS.BAS", " UTILS.BAS", true},
      {"Module=LUMETRA; LUMTR96.BAS", "LUMTR96.BAS", " LUMTR96.BAS", true},
      {"A;B.BAS", "B.BAS", "B.BAS", true},           // a semicolon alone marks VB4 too
      {"Form=X=Y.FRM", "X=Y.FRM", "X=Y.FRM", true},  // only the first "=" counts
  };
  for (const Case& c : cases) {
    // A fresh copy for each row, because the call changes it.
    std::string argument = c.line;
    bool isVB4 = !c.isVB4;  // must be set either way
    EXPECT_EQ(StripVB4Stuff(argument, isVB4), c.name) << c.line;
    EXPECT_EQ(argument, c.argumentAfter) << c.line;
    EXPECT_EQ(isVB4, c.isVB4) << c.line;
  }
}

// The name position counts from 1: "Sub " takes four characters, so Main starts at 5. The blank
// after the keyword is part of the match, which is why "Subtotal = 0" and a bare "Sub" are
// refused.
TEST(IsProcedureStart, PrefixesInOrderWithExactCase) {
  struct Case {
    const char* line;
    bool start;
    int nameStart;
  } cases[] = {
      {"Sub Main ()", true, 5},
      {"Public Sub Go()", true, 12},
      {"Private Sub Form_Load()", true, 13},
      {"Static Sub Tally (N As Integer)", true, 12},
      {"Static Public Sub A()", true, 19},
      {"Static Private Sub A()", true, 20},
      {"Public Static Sub A()", true, 19},
      {"Private Static Sub A()", true, 20},
      {"Function F () As Integer", true, 10},
      {"Static Function F ()", true, 17},
      {"Public Function F()", true, 17},
      {"Private Function F()", true, 18},
      {"Public Static Function F()", true, 24},
      {"Private Static Function F()", true, 25},
      {"Static Public Function F()", true, 24},
      {"Static Private Function F()", true, 25},
      {"private static function F()", false, 0},
      {"sub Main ()", false, 0},
      {"Declare Sub MessageBeep Lib \"User\" (ByVal N As Integer)", false, 0},
      {"Private Declare Function GetTickCount Lib \"User\" () As Long", false, 0},
      {"Public Property Get Name() As String", false, 0},
      {"    Sub Indented ()", false, 0},  // callers reduce the line first
      {"Sub", false, 0},
      {"Subtotal = 0", false, 0},
      {"End Sub", false, 0},
      {"", false, 0},
  };
  for (const Case& c : cases) {
    // A value no row expects, so the check fails if a refused line leaves the position unset
    // instead of setting it to 0.
    int16_t nameStart = -7;
    EXPECT_EQ(IsProcedureStart(c.line, nameStart), c.start) << c.line;
    EXPECT_EQ(nameStart, c.nameStart) << c.line;
  }
}

// Only the ending is tested, so a whole project line passes as well as a bare file name. A
// trailing blank shifts the last four characters and fails, and text shorter than four characters
// is refused.
TEST(IsSourceEntry, LastFourCharactersExactCase) {
  EXPECT_TRUE(IsSourceEntry("FORM1.FRM"));
  EXPECT_TRUE(IsSourceEntry("Module=Utils; UTILS.BAS"));
  EXPECT_FALSE(IsSourceEntry("form1.frm"));
  EXPECT_FALSE(IsSourceEntry("FORM1.Frm"));
  EXPECT_FALSE(IsSourceEntry("FORM1.FRM "));
  EXPECT_FALSE(IsSourceEntry("C:\\VB\\GRID.VBX"));
  EXPECT_FALSE(IsSourceEntry(".BA"));
}

TEST(LineNumbers, LeadingRunOfDigitsAndTheCharacterAfterIt) {
  struct Case {
    const char* line;
    const char* number;
    const char* removed;
  } cases[] = {
      {"100 Total = 0", "100", "Total = 0"},
      {"0 Total = 0", "", "0 Total = 0"},  // "0" does not start a number
      {"30001X = 1", "30001", " = 1"},     // the digits and the letter after them
      {"9", "9", ""},
      {"10\tX = 1", "10", "X = 1"},
      {"1050:", "1050", ""},
      {" 100 X", "", " 100 X"},
      {"X = 100", "", "X = 100"},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    // The three functions must agree: a line has a number exactly when the leading number is not
    // empty, and removal changes only such lines. Removal takes the digits and one character more,
    // whatever it is: "1050:" leaves nothing, and "9" has no further character to take.
    EXPECT_EQ(HasLineNumber(c.line), *c.number != '\0') << c.line;
    EXPECT_EQ(LeadingLineNumber(c.line), c.number) << c.line;
    EXPECT_EQ(RemoveLineNumber(c.line), c.removed) << c.line;
  }
}

TEST(Reductions, EachInItsOwnStepOrder) {
  struct Case {
    const char* line;
    const char* errorCode;
    const char* trace;
    const char* traceRemoval;
    const char* numbering;
  } cases[] = {
      {"  Exit Sub  ", "Exit Sub", "Exit Sub", "EXIT SUB  ", "Exit Sub"},
      {"100 Exit Sub", "Exit Sub", "Exit Sub", "EXIT SUB", "100 Exit Sub"},
      // The apostrophe cut ignores quotes.
      {"MsgBox \"Don't\" ' why", "MsgBox \"Don", "MsgBox \"Don't\" ' why", "MSGBOX \"DON'T\" ' WHY",
       "MsgBox \"Don"},
      // Blanks then a line number: only the reductions that trim first see it.
      {"  200 End Sub", "End Sub", "200 End Sub", "END SUB", "200 End Sub"},
      {"\t  \tExit Function", "Exit Function", "Exit Function", "\t  \tEXIT FUNCTION",
       "Exit Function"},
      // Trim removes blanks only, so a tab after the number's separator stays
      // wherever no tab loop follows.
      {"300\t \tReturn ' done", "Return ", "\tReturn ' done", " \tRETURN ' DONE", "300\t \tReturn"},
      {"' comment only", "", "' comment only", "' COMMENT ONLY", ""},
      {"", "", "", "", ""},
  };
  // The row starting with 300 tells the orders apart. Here the number, blanks and tabs go first
  // and the comment is cut last, so "Return " keeps the blank that stood before the apostrophe.
  for (const Case& c : cases) {
    EXPECT_EQ(ErrorCodeReductionView(c.line), c.errorCode) << c.line;
    // Keeps the comment. After "300" and its tab are gone, trimming takes the blank but stops at
    // the second tab, giving "\tReturn ' done".
    EXPECT_EQ(TraceReductionView(c.line), c.trace) << c.line;
    // Upper-cases the text and keeps trailing blanks: "  Exit Sub  " becomes "EXIT SUB  ".
    EXPECT_EQ(TraceRemovalReduction(c.line), c.traceRemoval) << c.line;
    // Keeps the line number, and trims after the comment is cut, so no blank is left behind
    // "Return".
    EXPECT_EQ(NumberingReductionView(c.line), c.numbering) << c.line;
  }
}

// Blanks after the underscore are ignored, but one must stand before it: " _" is the shortest line
// that continues, while "_" alone and the name "Do_" do not.
TEST(IsContinued, BlankUnderscoreAtTheEnd) {
  EXPECT_TRUE(IsContinued("MsgBox \"A\", _"));
  EXPECT_TRUE(IsContinued("X = 1 + _   "));
  EXPECT_TRUE(IsContinued(" _"));
  EXPECT_FALSE(IsContinued("My_Var = 1"));
  EXPECT_FALSE(IsContinued("Call Do_"));
  EXPECT_FALSE(IsContinued("_"));
  EXPECT_FALSE(IsContinued(""));
}

}  // namespace
}  // namespace lumetra
