#include "model/source_lines.h"

#include <array>
#include <cstring>

#include "platform/vb_value.h"

namespace lumetra {

namespace {

// Tested in this order against the start of the line, exact case; the first match
// decides. Property procedures and Declare statements are not procedures here.
constexpr std::array<std::string_view, 16> kProcedurePrefixes = {
    "Sub ",
    "Public Sub ",
    "Private Sub ",
    "Static Sub ",
    "Static Public Sub ",
    "Static Private Sub ",
    "Public Static Sub ",
    "Private Static Sub ",
    "Function ",
    "Static Function ",
    "Public Function ",
    "Private Function ",
    "Public Static Function ",
    "Private Static Function ",
    "Static Public Function ",
    "Static Private Function ",
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view CutAtApostrophe(std::string_view text) {
  // String literals are not looked at: an apostrophe inside quotes also cuts.
  return text.substr(0, text.find('\''));
}

// While the line starts with a tab, drop the tab and the blanks after it.
std::string_view DropLeadingTabs(std::string_view text) {
  while (!text.empty() && text.front() == '\t') text = LTrimView(text.substr(1));
  return text;
}

}  // namespace

std::string StripVB4Stuff(std::string& filename, bool& isVB4) {
  isVB4 = false;
  size_t equals = filename.find('=');
  if (equals != std::string::npos) {
    filename.erase(0, equals + 1);
    isVB4 = true;
  }
  size_t semicolon = filename.find(';');
  if (semicolon != std::string::npos) {
    filename.erase(0, semicolon + 1);
    isVB4 = true;
  }
  return Trim(filename);
}

bool IsProcedureStart(std::string_view codeLine, int16_t& nameStart) {
  nameStart = 0;
  // Every prefix starts with S, P or F; most lines are ruled out here.
  if (codeLine.empty() || (codeLine[0] != 'S' && codeLine[0] != 'P' && codeLine[0] != 'F'))
    return false;
  for (std::string_view prefix : kProcedurePrefixes) {
    if (LineBegins(codeLine, prefix)) {
      nameStart = static_cast<int16_t>(prefix.size() + 1);
      return true;
    }
  }
  return false;
}

bool IsSourceEntry(std::string_view projectLine) {
  return EndsWith(projectLine, ".BAS") || EndsWith(projectLine, ".FRM");
}

std::string_view LeadingLineNumber(std::string_view line) {
  if (!HasLineNumber(line)) return {};
  size_t end = 0;
  while (end < line.size() && IsDigit(line[end])) ++end;
  return line.substr(0, end);
}

std::string_view RemoveLineNumberView(std::string_view line) {
  size_t digits = LeadingLineNumber(line).size();
  if (digits == 0) return line;
  // The number and the one character after it (normally the separating blank).
  size_t cut = digits < line.size() ? digits + 1 : digits;
  return line.substr(cut);
}

std::string RemoveLineNumber(std::string_view line) {
  return std::string(RemoveLineNumberView(line));
}

std::string_view ErrorCodeReductionView(std::string_view line) {
  std::string_view text = CutAtApostrophe(TrimView(line));
  text = LTrimView(RemoveLineNumberView(text));
  return DropLeadingTabs(text);
}

std::string_view TraceReductionView(std::string_view line) {
  return TrimView(DropLeadingTabs(RemoveLineNumberView(line)));
}

std::string_view NumberingReductionView(std::string_view line) {
  return TrimView(DropLeadingTabs(CutAtApostrophe(TrimView(line))));
}

std::string TraceRemovalReduction(std::string_view line) {
  return RemoveLineNumber(UCase(LTrimView(line)));
}

bool LineContains(std::string_view line, std::string_view what) {
  // Keyed on the first character of what that is not a blank: blanks are the
  // commonest bytes of a source line, so a search keyed on the blank of " Sub "
  // would stop and compare at every word.
  const size_t key = what.find_first_not_of(' ');
  if (key == std::string_view::npos) return line.find(what) != std::string_view::npos;
  if (what.size() > line.size()) return false;
  // Candidates start at 0 .. last; the key character then sits key further on.
  const size_t last = line.size() - what.size();
  const char* const data = line.data();
  for (size_t start = 0; start <= last;) {
    const void* hit = std::memchr(data + start + key, what[key], last - start + 1);
    if (!hit) return false;
    start = static_cast<size_t>(static_cast<const char*>(hit) - data) - key;
    if (line.compare(start, what.size(), what) == 0) return true;
    ++start;
  }
  return false;
}

bool IsContinued(std::string_view line) {
  // The last character that is neither blank nor tab, found by hand: asked of every
  // line, and find_last_not_of(" \t") costs a library search per character.
  size_t end = line.size();
  while (end > 0 && (line[end - 1] == ' ' || line[end - 1] == '\t')) --end;
  if (end < 2) return false;
  return line[end - 1] == '_' && line[end - 2] == ' ';
}

}  // namespace lumetra
