// Classifiers and reductions of project-file and source lines shared by every
// operation that reads or rewrites a project.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace lumetra {

// Reduces a project-file line to a file name. The VB4 forms "Form=NAME.FRM" and
// "Module=Name; NAME.BAS" yield the name after "=" and after ";", and set isVB4;
// a VB3 line is returned blank-trimmed and clears isVB4. The argument becomes the
// text after those cuts (before trimming).
std::string StripVB4Stuff(std::string& filename, bool& isVB4);

// Procedure header recognition, the 16 prefixes in their order, exact case. Returns
// true and the 1-based position after the prefix in nameStart, else false and 0.
bool IsProcedureStart(std::string_view codeLine, int16_t& nameStart);

// A source entry: the line's last four characters are ".BAS" or ".FRM", exact case.
bool IsSourceEntry(std::string_view projectLine);

// Leading line number: a line starting with a digit 1..9 carries one; it is the run
// of digits from the start. Removing it removes the digits and the one character
// that follows them.
// (Inline: asked of nearly every line a rewriter reads.)
inline bool HasLineNumber(std::string_view line) {
  return !line.empty() && line.front() >= '1' && line.front() <= '9';
}
std::string_view LeadingLineNumber(std::string_view line);  // "" when none
std::string RemoveLineNumber(std::string_view line);
std::string_view RemoveLineNumberView(std::string_view line);  // a view into line

// The reductions for keyword tests. Three only cut, so they are views into line:
// the rewriters ask them of every line, which they would otherwise copy.
std::string TraceRemovalReduction(std::string_view line);
std::string_view ErrorCodeReductionView(std::string_view line);
std::string_view TraceReductionView(std::string_view line);
std::string_view NumberingReductionView(std::string_view line);

// Whether line holds what, exact case, for keyword tests such as " Sub ".
bool LineContains(std::string_view line, std::string_view what);

// StartsWith for the per-line keyword tests, exact case. Most lines differ from a
// keyword in their first character, which is compared before anything else.
inline bool LineBegins(std::string_view line, std::string_view prefix) {
  return prefix.empty() ||
         (!line.empty() && line[0] == prefix[0] && line.substr(0, prefix.size()) == prefix);
}

// A line ending in " _" continues on the next line (VB4 and later).
bool IsContinued(std::string_view line);

}  // namespace lumetra
