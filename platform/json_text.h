// JSON string literals of our byte texts. Project files and traces hold
// Windows-1252 text; file names on disk are usually UTF-8 but may be bytes of
// another code page. JSON wants UTF-8, so each kind is converted by its rule.
#pragma once

#include <string>
#include <string_view>

namespace lumetra {

enum class JsonBytes {
  Windows1252,  // every byte a Windows-1252 character (trace and source text)
  FileName,     // valid UTF-8 passes unchanged; any other byte is taken as Windows-1252
};

// Appends text as a quoted JSON string: '"' and '\' escaped, control characters as
// \u00XX, bytes 0x80.. converted to UTF-8 by the rule of bytes (a Windows-1252 byte
// with no character becomes U+FFFD).
void AppendJsonString(std::string& out, std::string_view text,
                      JsonBytes bytes = JsonBytes::Windows1252);
std::string JsonString(std::string_view text, JsonBytes bytes = JsonBytes::Windows1252);

}  // namespace lumetra
