// The trace module of a 32-bit project (Visual Basic 4 32-bit, 5 and 6): the
// project's LUMTR96.BAS is generated, under the same contract, from the master
// LUMTR32.BAS in the program directory, whose Private Declares name the 32-bit
// libraries (winmm, kernel32, user32). Its records have the layout of the
// 16-bit module's, so every reader of LUMTR96.DAT takes them as they are.
#pragma once

#include <filesystem>

#include "model/vb_dialect.h"

namespace lumetra {

inline constexpr const char* kTraceModule32Master = "LUMTR32.BAS";

// The master the project's LUMTR96.BAS is generated from.
std::filesystem::path TraceModuleMaster(const std::filesystem::path& programDirectory,
                                        const ProjectKind& kind);

// Whether the trace calls carry the procedure's parameters: VB5/6 projects, and
// VB3 projects as told by the project file's form (kind.vb4Entries false); a VB4
// project's calls carry the label only.
bool PassesVariables(const ProjectKind& kind);

}  // namespace lumetra
