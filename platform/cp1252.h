// Windows-1252, the code page of Visual Basic 3/4 project and source files, beside
// UTF-8, the code page of file names and terminals here.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lumetra {

bool IsValidUtf8(std::string_view text);
// Every byte as its Windows-1252 character (the five unassigned bytes as U+FFFD).
std::string Cp1252ToUtf8(std::string_view bytes);
// nullopt when the text is not UTF-8 or holds a character Windows-1252 lacks.
std::optional<std::string> Utf8ToCp1252(std::string_view text);
// Whether two names are the same without regard to case, Windows-1252 letters
// included ("Módulo1.bas", "MÓDULO1.BAS"), each name in UTF-8 or in Windows-1252.
bool NamesEqualNoCase(std::string_view a, std::string_view b);
// For a terminal: UTF-8 text as it is, anything else read as Windows-1252.
std::string DisplayText(std::string_view text);

// Text typed on a terminal or named on a command line, in the other code page:
// UTF-8 as Windows-1252, anything else as UTF-8; "" when the text is plain ASCII
// (the same in both) or has a character Windows-1252 lacks.
std::string InOtherCodePage(std::string_view text);

// At text[at], a byte above 127: the length (2 to 4) of the UTF-8 character that
// starts there, 0 when the bytes there are no UTF-8 character (the byte is then a
// Windows-1252 one), -1 when the text ends inside what may still become one.
int Utf8CharLength(std::string_view text, size_t at);

}  // namespace lumetra
