// Windows-1252, the byte text of Visual Basic sources and of our messages, to and
// from the Unicode text widgets show.
#pragma once

#include <QString>
#include <string>

namespace lumetra {

QString FromWindows1252(const std::string& bytes);
// Characters Windows-1252 cannot hold become "?".
std::string ToWindows1252(const QString& text);

}  // namespace lumetra
