// The cross reference's view of a source line: how a line is prepared before it is
// looked at, type clauses removed, argument lists split, and the word scanner that
// picks the names a line refers to.
#pragma once

#include "model/source_header.h"

#include <string>
#include <string_view>
#include <vector>

namespace lumetra {

// Line preparation: line number, blanks and tabs around it, string literals emptied
// (all of them, keeping their quotes; a line beginning "Global Const " or "Const ",
// and in VB5/6 code also "Public Const " or "Private Const ", keeps its literals),
// the comment from its apostrophe (outside a literal) and a Rem statement dropped.
std::string PrepareXrefLine(std::string_view line, bool vb56 = false);
void PrepareXrefLine(std::string_view line, std::string& out,
                     bool vb56 = false);  // into a reused buffer
// The line without its line number and the blanks and tabs around it: where the
// prepared line starts (its first character, unless the line is a comment).
std::string_view XrefLineStart(std::string_view line);

// Removes the type characters % # ! @ & $ and the type clauses " As Type",
// " As New Type" and " As String * n". Whatever follows a clause (the "," of a list,
// the ")" closing an argument list) is kept: "Sub Pick (Start As Integer, Index As
// Integer)" gives "Sub Pick (Start, Index)".
std::string& RemoveDataTypeCharacters(std::string& DataString);

// "(a, b)" -> "\a\b\"; "()" -> "". ByVal, ByRef, Optional and ParamArray in front
// of a name (each once, in this order) and "()" after it (an array argument) are
// left out; in VB5/6 code the words in front in any order ("Optional ByVal a") and
// an optional argument's default value (" = 10") too.
std::string CreateArgumentList(std::string ArgumentList, bool vb56 = false);

// Every balanced parenthesised part collapsed to "()": "Dim a(10), b(5) As Long"
// gives "Dim a(), b() As Long". An unclosed "(" takes the rest of the line.
std::string CollapseParentheses(std::string_view line);

// Splits at sep outside string literals; each piece blank-trimmed, empty pieces kept.
std::vector<std::string_view> SplitOutsideQuotes(std::string_view text, char sep);

// The reserved words ("\Next\If\...\"), compared without regard to case.
bool IsReservedXrefWord(std::string_view word);
// A line that is one bare statement (Do, Loop, Else, End, DoEvents, Return, Wend,
// Next), compared as a whole word.
bool IsBareStatement(std::string_view line);

// One scan of the next word of line (which the scan consumes). Returns false when
// the line is used up without a word. The word is blank-trimmed and may be empty
// when a word was discarded; callers skip empty words.
bool NextXrefWord(std::string_view& line, std::string& word);
// The same with the word a view into the line.
bool NextXrefWord(std::string_view& line, std::string_view& word);

// Whether word followed directly by "(" occurs in line as a whole name (not as the
// end of a longer one): an array element or a call with parentheses.
bool UsedWithParenthesis(std::string_view line, std::string_view word);
// The names that stand directly before a "(" in line (not after a "."), for testing
// many words of one line against UsedWithParenthesis at once.
void NamesBeforeParentheses(std::string_view line, std::vector<std::string_view>& names);

}  // namespace lumetra
