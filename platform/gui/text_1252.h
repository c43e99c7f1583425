// Windows-1252, the byte text of Visual Basic sources and of our messages, to and
// from the Unicode text widgets show.
#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace lumetra {

QString FromWindows1252(const std::string& bytes);
// Text put together from Windows-1252 names and UTF-8 paths (a printed page's
// header): each byte above 127 that begins a well-formed UTF-8 character is read
// as that character, any other as Windows-1252.
QString FromMixedText(std::string_view bytes);
// Characters Windows-1252 cannot hold become "?".
std::string ToWindows1252(const QString& text);

}  // namespace lumetra
