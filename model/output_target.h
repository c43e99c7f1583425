// The one check every output a user names goes through (the command line's --to,
// --pdf and --list, the windows' disk-file fields): a report, listing or export
// must never replace a file of the project it is made from. Asked before anything
// is written.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "model/project_file.h"

namespace lumetra {

struct Session;

// "" when output may be written; otherwise
// "NAME Is A File Of The Project; The Report Would Replace It." for the project
// file, a listed source (entries: the project's, read once by the caller), the
// trace file, LUMTR96.INI, or a module the program manages (LUMTR96.BAS,
// LUMERR96.BAS) — the same file under any name, links followed.
std::string ProjectOutputRefusal(const Session& session, const std::filesystem::path& output,
                                 const std::vector<SourceEntry>& entries);
// The same, reading the project's entries itself.
std::string ProjectOutputRefusal(const Session& session, const std::filesystem::path& output);

}  // namespace lumetra
