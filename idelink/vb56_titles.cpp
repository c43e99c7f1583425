/*
 * Finds the product text in a window title and takes the word up to the next "]" as the
 * environment's state. The design check relies on that parse, then compares the text before the
 * product with a project name, which VB56ProjectName reads from the project file.
 */
#include "idelink/vb56_titles.h"

#include "platform/line_file.h"
#include "platform/vb_error.h"
#include "platform/vb_value.h"

namespace lumetra {

namespace {

constexpr std::string_view kProduct = " - Microsoft Visual Basic [";

// What follows the state's "]": nothing, or a maximised inner window's " - [...]".
bool IsTitleTail(std::string_view tail) {
  return tail.empty() || (StartsWith(tail, " - [") && EndsWith(tail, "]"));
}

}  // namespace

IdeState StateOfVB56Title(std::string_view title, bool ignoreCase) {
  const size_t at = FindNoCase(title, kProduct);
  if (at == std::string_view::npos || at == 0) return IdeState::None;
  const std::string_view rest = title.substr(at + kProduct.size());
  const size_t close = rest.find(']');
  // "A - Microsoft Visual Basic [run] - [Form1 (Code)]" leaves "run] - [Form1 (Code)]": close is 3
  // and the tail " - [Form1 (Code)]" passes.
  if (close == std::string_view::npos || !IsTitleTail(rest.substr(close + 1)))
    return IdeState::None;
  const std::string_view word = rest.substr(0, close);
  auto is = [&](std::string_view w) { return ignoreCase ? EqualsNoCase(word, w) : word == w; };
  if (is("run")) return IdeState::Run;
  if (is("break")) return IdeState::Break;
  if (is("design")) return IdeState::Design;
  return IdeState::None;
}

bool IsVB56DesignTitleOf(std::string_view title, std::string_view projectName) {
  if (StateOfVB56Title(title) != IdeState::Design) return false;
  // The Design state proves the product text is there, so at cannot be npos.
  const size_t at = FindNoCase(title, kProduct);
  return EqualsNoCase(title.substr(0, at), projectName);
}

std::string VB56ProjectName(const std::filesystem::path& projectFile) {
  try {
    LineReader reader(projectFile);
    std::string line;
    while (reader.Next(line)) {
      // The project's own section ends where the first "[...]" section begins.
      if (StartsWith(LTrimView(line), "[")) break;
      const size_t equals = line.find('=');
      if (equals == std::string::npos || !EqualsNoCase(TrimView(line.substr(0, equals)), "Name"))
        continue;
      std::string name = Trim(line.substr(equals + 1));
      // At least two characters, or a lone quote would count as both ends.
      if (name.size() >= 2 && name.front() == '"' && name.back() == '"')
        name = name.substr(1, name.size() - 2);
      if (!name.empty()) return name;
    }
  } catch (const VBError&) {
  }
  // Also reached when reading the file throws VBError.
  return projectFile.stem().string();
}

}  // namespace lumetra
