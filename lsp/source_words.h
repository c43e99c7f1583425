// The names of a Windows-1252 source line as the server points at them: whole
// names outside string literals and the comment, never inside a number.
#pragma once

#include <string_view>
#include <utility>
#include <vector>

namespace lumetra::lsp {

using Span = std::pair<size_t, size_t>;  // byte offsets [first, second)

// Every name of line whose lower-cased text is key.
std::vector<Span> NameSpans(std::string_view line, std::string_view key);
// The name at or just before offset at; an empty span when there is none.
Span NameAt(std::string_view line, size_t at);

}  // namespace lumetra::lsp
