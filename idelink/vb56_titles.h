// The main window titles of the Visual Basic 5 and 6 environments:
//   "NAME - Microsoft Visual Basic [design]"   (also [run] and [break])
// where NAME is the project's name (the "Name" key of its .VBP), and, while a
// window inside the environment is maximised, " - [Form1 (Code)]" after it.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "idelink/ide_link.h"

namespace lumetra {

// The state such a title tells; None when the title is not of that form. With
// ignoreCase false the state word must be written in lower case.
IdeState StateOfVB56Title(std::string_view title, bool ignoreCase = true);

// Whether title is the design-time title of the project named projectName
// (without regard to case, as Windows compares titles).
bool IsVB56DesignTitleOf(std::string_view title, std::string_view projectName);

// The project's name as the environment shows it: the "Name" key of the .VBP
// without its quotes; the file name without extension when it has none.
std::string VB56ProjectName(const std::filesystem::path& projectFile);

}  // namespace lumetra
