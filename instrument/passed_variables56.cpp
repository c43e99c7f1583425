/*
 * Turns a VB procedure header into the tail of a trace call's argument list. The header is cut at
 * the procedure name and split into parameters; each one loses its default value and modifiers,
 * and is then either appended as a name and value pair or skipped. Fillers bring the count up to
 * the slot number, so the call has the same number of arguments however many parameters qualify.
 */
#include "instrument/passed_variables56.h"

#include <algorithm>
#include <array>
#include <vector>

#include "instrument/trace_module.h"
#include "platform/vb_value.h"

namespace lumetra {

namespace {

constexpr std::array<std::string_view, 10> kRecordedTypes = {
    "Integer", "Long",    "Single",  "Double", "Currency",
    "String",  "Variant", "Boolean", "Byte",   "Date"};

// The parameter list between the header's first "(" and its matching ")", split
// at the commas outside string literals (a default value may hold one) and
// outside parentheses.
std::vector<std::string_view> Parameters(std::string_view text) {
  std::vector<std::string_view> params;
  const size_t open = text.find('(');
  if (open == std::string_view::npos) return params;
  int depth = 0;
  bool inString = false;
  size_t from = open + 1;
  // Starts on the opening parenthesis itself, so depth is 1 inside the list and an array's "()"
  // goes to 2 and back. An empty list gives one empty parameter, which the caller skips.
  for (size_t i = open; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"') inString = !inString;
    if (inString) continue;
    if (c == '(') ++depth;
    if (c == ')' && --depth == 0) {
      params.push_back(text.substr(from, i - from));
      return params;
    }
    if (c == ',' && depth == 1) {
      params.push_back(text.substr(from, i - from));
      from = i + 1;
    }
  }
  params.push_back(text.substr(from));  // no closing parenthesis
  return params;
}

bool TakeWord(std::string_view& text, std::string_view word) {
  // The blank is required so that a name such as ByValue is not cut; on failure text is left
  // unchanged.
  if (text.size() <= word.size() || text[word.size()] != ' ' ||
      !EqualsNoCase(text.substr(0, word.size()), word))
    return false;
  text = LTrimView(text.substr(word.size()));
  return true;
}

// Where the top-level "=" of a default value is, npos when none.
size_t DefaultAt(std::string_view param) {
  bool inString = false;
  for (size_t i = 0; i < param.size(); ++i) {
    if (param[i] == '"') inString = !inString;
    if (param[i] == '=' && !inString) return i;
  }
  return std::string_view::npos;
}

}  // namespace

bool IsVariableName(std::string_view name) {
  if (name.empty()) return false;
  const unsigned char c = static_cast<unsigned char>(name[0]);
  // Setting bit 0x20 folds capitals onto small letters; "_" (0x5F) becomes 0x7F, past "z", and is
  // refused.
  return ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') || c >= 0x80;
}

void AppendPassedVariables56(std::string& out, std::string_view header, int16_t nameStart,
                             int slots, int recorded) {
  // nameStart counts from 1; one past the end leaves an empty text and so only fillers.
  std::string_view text =
      header.substr(std::min<size_t>(std::max<int>(nameStart, 1) - 1, header.size()));
  int pairs = 0;
  for (std::string_view param : Parameters(text)) {
    if (pairs == slots || pairs == recorded) break;  // the module's header has slots pairs
    param = TrimView(param.substr(0, DefaultAt(param)));
    bool optional = false;
    // Repeats until a pass takes nothing, so the modifiers may come in either order.
    for (bool more = true; more;) {
      more = false;
      if (TakeWord(param, "Optional")) optional = more = true;
      if (TakeWord(param, "ByVal") || TakeWord(param, "ByRef")) more = true;
    }
    if (param.empty() || TakeWord(param, "ParamArray")) continue;
    std::string_view name = param, type;
    const size_t as = FindNoCase(param, " As ");
    if (as != std::string_view::npos) {
      name = TrimView(param.substr(0, as));
      type = TrimView(param.substr(as + 4));
    }
    if (!IsVariableName(name) || name.find('(') != std::string_view::npos) continue;  // an array
    const bool isVariant = type.empty() || EqualsNoCase(type, "Variant");
    if (!isVariant && std::none_of(kRecordedTypes.begin(), kRecordedTypes.end(),
                                   [&](std::string_view t) { return EqualsNoCase(type, t); }))
      continue;  // an object, a user-defined type, an enumeration
    out += ", \"";
    out += name;
    out += "=\", ";
    // IsMissing works only for a Variant; an omitted Optional of another type simply holds its
    // default.
    if (optional && isVariant) {
      out += "IIf(IsMissing(";
      out += name;
      out += "), \"(Missing)\", ";
      out += name;
      out += ')';
    } else {
      out += name;
    }
    ++pairs;
  }
  // Fillers are lettered by slot position: with 3 slots and 1 pair, they use indexes 1 and 2.
  for (; pairs < slots; ++pairs) {
    out += ", \"QRX";
    out += SlotLetters(pairs);
    out += "=\", \"\"";
  }
}

}  // namespace lumetra
