// Why a source that an operation would rewrite cannot be rewritten now, found
// before the first write: its directory does not let us create the work file the
// rewrite needs, or another program holds a lock on it (the Linux form of a file
// open elsewhere).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "model/project_file.h"

namespace lumetra {

// The program holding a lock on file: "NAME (Process PID)", "Another Program" when
// the holder cannot be told, "" when no other process holds a lock on it. Looks at
// fcntl and OFD record locks and at flock locks.
std::string LockHolder(const std::filesystem::path& file);

// The first reason, "" when there is none:
//   "Cannot Rewrite Project File NAME: Its Directory DIR Does Not Let Lumetra Create Files."
//   "Project File NAME Is Locked By HOLDER; Close It There First."
// Read-only sources are left out: the operations skip them.
std::string SourceRewriteRefusal(const std::vector<SourceEntry>& entries);

}  // namespace lumetra
