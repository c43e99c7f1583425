// Text as the language server and its client see it: file URIs, lines, and
// columns. Sources are Windows-1252 bytes, one byte per character; the client
// counts a line's columns in UTF-16 code units (its default) or UTF-8 bytes, of
// the UTF-8 text it holds. A column of ours is a character index.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace lumetra::lsp {

enum class PositionEncoding { Utf16, Utf8 };

// "file:///a%20b/C.BAS" -> "/a b/C.BAS"; empty for any other scheme.
std::filesystem::path PathOfUri(std::string_view uri);
// The path as a file URI, its bytes percent-encoded but for letters, digits,
// "-._~/".
std::string UriOfPath(const std::filesystem::path& path);

// The lines of a text without their line ends (CR LF, LF or a lone CR end a line);
// a text ending in a line end has an empty last line, as the client counts.
std::vector<std::string> SplitLines(std::string_view text);

// The client's columns of character index chars of a UTF-8 line, and back (a
// column inside a character or past the end gives the character it falls in, or
// the line's length).
int ClientColumn(std::string_view utf8Line, size_t chars, PositionEncoding encoding);
size_t CharIndex(std::string_view utf8Line, int column, PositionEncoding encoding);

// UTF-8 text as Windows-1252 bytes, one per character: a character Windows-1252
// lacks (and a byte that is no UTF-8) becomes '?'.
std::string Utf8ToCp1252Lossy(std::string_view text);

}  // namespace lumetra::lsp
