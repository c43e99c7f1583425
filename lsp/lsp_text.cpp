/*
 * Converts between file URIs and paths, splits text into lines, and translates between character
 * indexes and the columns a client counts. The column functions and the lossy conversion's
 * fallback step through UTF-8 with NextChar, so they agree on what one character is, broken bytes
 * included. No state is kept between calls.
 */
#include "lsp/lsp_text.h"

#include <cstdio>

#include "platform/cp1252.h"

namespace lumetra::lsp {

namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The length of the UTF-8 character that starts with lead (1 for a stray byte).
size_t CharLength(unsigned char lead) {
  // C0, C1 and F5 to FF never start a UTF-8 character, and 80 to BF can but continue one; all of
  // them count as one byte.
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  if (lead >= 0xE0) return lead <= 0xEF ? 3 : 1;
  if (lead >= 0xC2) return 2;
  return 1;
}

// One character of the line from at: its byte length, and its UTF-16 units.
size_t NextChar(std::string_view line, size_t at, int& utf16Units) {
  size_t length = CharLength(static_cast<unsigned char>(line[at]));
  // A character cut off by the end of the line, or lacking a continuation byte (10xxxxxx), counts
  // as a stray byte of length 1, so the walk still moves on.
  if (at + length > line.size()) length = 1;
  for (size_t i = 1; i < length; ++i)
    if ((static_cast<unsigned char>(line[at + i]) & 0xC0) != 0x80) length = 1;
  // A character of four bytes lies above U+FFFF and takes a surrogate pair in UTF-16.
  utf16Units = length == 4 ? 2 : 1;
  return length;
}

}  // namespace

std::filesystem::path PathOfUri(std::string_view uri) {
  constexpr std::string_view kScheme = "file://";
  if (uri.substr(0, kScheme.size()) != kScheme) return {};
  std::string_view rest = uri.substr(kScheme.size());
  if (const size_t slash = rest.find('/'); slash != 0) {
    // "file://localhost/a": a host before the path.
    if (slash == std::string_view::npos) return {};
    rest.remove_prefix(slash);
  }
  std::string path;
  for (size_t i = 0; i < rest.size(); ++i) {
    if (rest[i] == '%' && i + 2 < rest.size()) {
      const int hi = HexValue(rest[i + 1]), lo = HexValue(rest[i + 2]);
      if (hi >= 0 && lo >= 0) {
        // "%20" gives 2 * 16 + 0 = 32, a blank. The continue skips the test below, so an escaped
        // %23 stays in the path as # while a bare # ends it.
        path += static_cast<char>(hi * 16 + lo);
        i += 2;
        continue;
      }
    }
    if (rest[i] == '?' || rest[i] == '#') break;
    path += rest[i];
  }
  return path;
}

std::string UriOfPath(const std::filesystem::path& path) {
  std::string uri = "file://";
  // Unsigned, so that a byte such as E9 prints as %E9; a negative char would be widened to
  // FFFFFFE9.
  for (unsigned char c : path.string()) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
        c == '.' || c == '_' || c == '~' || c == '/') {
      uri += static_cast<char>(c);
    } else {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", c);
      uri += hex;
    }
  }
  return uri;
}

std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\n' && text[i] != '\r') continue;
    lines.emplace_back(text.substr(start, i - start));
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  lines.emplace_back(text.substr(start));
  return lines;
}

int ClientColumn(std::string_view utf8Line, size_t chars, PositionEncoding encoding) {
  int column = 0;
  size_t at = 0;
  for (size_t n = 0; n < chars && at < utf8Line.size(); ++n) {
    int units = 1;
    const size_t length = NextChar(utf8Line, at, units);
    column += encoding == PositionEncoding::Utf8 ? static_cast<int>(length) : units;
    at += length;
  }
  return column;
}

size_t CharIndex(std::string_view utf8Line, int column, PositionEncoding encoding) {
  size_t chars = 0, at = 0;
  int counted = 0;
  while (at < utf8Line.size()) {
    int units = 1;
    const size_t length = NextChar(utf8Line, at, units);
    const int width = encoding == PositionEncoding::Utf8 ? static_cast<int>(length) : units;
    // In a line of "a" and a four-byte character, UTF-16 column 2 lies inside the second: 1 + 2 >
    // 2 stops the count at 1.
    if (counted + width > column) break;
    counted += width;
    at += length;
    ++chars;
  }
  return chars;
}

std::string Utf8ToCp1252Lossy(std::string_view text) {
  if (const auto whole = Utf8ToCp1252(text)) return *whole;
  std::string out;
  out.reserve(text.size());
  for (size_t at = 0; at < text.size();) {
    int units = 1;
    const size_t length = NextChar(text, at, units);
    const auto one = length == 1 && static_cast<unsigned char>(text[at]) >= 0x80
                         ? std::nullopt
                         : Utf8ToCp1252(text.substr(at, length));
    // A character without a counterpart still gives one byte, so character indexes in this result
    // match those of the input.
    out += one && one->size() == 1 ? (*one)[0] : '?';
    at += length;
  }
  return out;
}

}  // namespace lumetra::lsp
