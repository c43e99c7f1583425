// The cross reference's view of a source line: how a line is prepared before it is
// looked at, type clauses removed, argument lists split, and the word scanner that
// picks the names a line refers to.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "model/source_header.h"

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

// Splits a line into its statements at the colons outside string literals, a
// named argument's ":=" not being one; each piece blank-trimmed.
std::vector<std::string_view> SplitStatements(std::string_view text);
// Splits at sep outside string literals; each piece blank-trimmed, empty pieces kept.
std::vector<std::string_view> SplitOutsideQuotes(std::string_view text, char sep);

// The reserved words ("\Next\If\...\"), compared without regard to case.
bool IsReservedXrefWord(std::string_view word);
// A line that is one bare statement (Do, Loop, Else, End, DoEvents, Return, Wend,
// Next), compared as a whole word.
bool IsBareStatement(std::string_view line);

// Letters of names: A-Z, a-z, "_", and the letters of Windows-1252 (Visual Basic
// takes "Zähler" and "Größe" as names), with the digits after the first.
bool IsXrefNameCharacter(char c);
// A letter lower-cased: A-Z and the upper-case letters of Windows-1252 ("Ä" -> "ä",
// "Š" -> "š", "Ÿ" -> "ÿ"), since Visual Basic reads names without regard to case.
// Inline: every comparison of the sorts and lookups asks it.
struct XrefLowerTable {
  char of[256];
  constexpr XrefLowerTable() : of() {
    for (int ch = 0; ch < 256; ++ch) {
      int lower = ch;
      if ((ch >= 'A' && ch <= 'Z') || (ch >= 0xC0 && ch <= 0xDE && ch != 0xD7)) lower = ch + 32;
      if (ch == 0x8A || ch == 0x8C || ch == 0x8E) lower = ch + 16;  // Š Œ Ž
      if (ch == 0x9F) lower = 0xFF;                                 // Ÿ
      of[ch] = static_cast<char>(lower);
    }
  }
};
inline constexpr XrefLowerTable kXrefLower;
inline char XrefLowerChar(char c) { return kXrefLower.of[static_cast<unsigned char>(c)]; }

// A word of a line as the scanner finds it.
struct XrefWord {
  std::string_view text;
  // A name after a dot ("it.Name", ".Value" in a With block): a member of some
  // object. Found only when the scan is asked for members (VB4 and later).
  bool member = false;
  // The name before ":=" ("Wait Timeout:=t"): a named argument's name, which refers
  // to nothing of the project; the value after ":=" is scanned as usual.
  bool namedArgument = false;
};

// One scan of the next word of line (which the scan consumes). Returns false when
// the line is used up without a word. The word is blank-trimmed and may be empty
// when a word was discarded; callers skip empty words. Without members, a name
// after a dot and the rest up to the next blank are dropped.
bool NextXrefWord(std::string_view& line, XrefWord& word, bool members);
bool NextXrefWord(std::string_view& line, std::string& word);
// The same with the word a view into the line.
bool NextXrefWord(std::string_view& line, std::string_view& word);

// The text after a declaration's keywords ("Dim ", "Static ", "Const ", "Global ",
// "Global Const ", and when modern - VB4 and later - "Public ", "Private " with an
// optional "Const "): "a(1 To N) As Long, b" of "Dim a(1 To N) As Long, b". false
// when the statement declares no variable or constant (Declare, Event, Enum, Type,
// Implements lines, any other statement).
bool DeclarationItems(std::string_view statement, bool modern, std::string_view& items);
// The parts of declared items that use other names, blank-separated, string
// literals emptied: bounds ("1 To N"), a fixed string length ("String * LEN_NAME"
// gives LEN_NAME), a value or default after " = ". The declared names and their
// types are left out. "a(1 To N) As Long, s As String * L, C = A + 1" gives
// "1 To N L A + 1".
std::string DeclarationUses(std::string_view items);
// The default values of an argument list's optional arguments ("(a, Optional b =
// DEF)" gives "DEF"), blank-separated.
std::string ArgumentDefaults(std::string_view argumentList);
// Splits at the commas that stand outside string literals and parentheses; each
// piece blank-trimmed.
std::vector<std::string_view> SplitItems(std::string_view text);

// Whether word followed directly by "(" occurs in line as a whole name (not as the
// end of a longer one): an array element or a call with parentheses.
bool UsedWithParenthesis(std::string_view line, std::string_view word);
// The names that stand directly before a "(" in line (not after a "."), for testing
// many words of one line against UsedWithParenthesis at once.
void NamesBeforeParentheses(std::string_view line, std::vector<std::string_view>& names);

}  // namespace lumetra
