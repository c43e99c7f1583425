// Where Lumetra's own files are: the program directory (the master trace module
// LUMTR96.BAS and the help file LUMTR96.HLP) and the directory that keeps
// CURPROJ.INI and SCREEN.TXT.
#pragma once

#include <filesystem>

namespace lumetra {

struct Session;

// $LUMETRA_HOME when set; else the executable's directory when it holds
// LUMTR96.BAS (the build tree); else <executable's directory>/../share/lumetra.
std::filesystem::path FindProgramDirectory();

// The program directory when we may write there; else $XDG_CONFIG_HOME/lumetra
// (~/.config/lumetra), created when missing.
std::filesystem::path FindConfigDirectory(const std::filesystem::path& programDirectory);

// Sets session.programDirectory and session.configDirectory.
void FindProgramDirectories(Session& session);

}  // namespace lumetra
