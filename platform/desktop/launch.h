// Starting another program (the Visual Basic environment under wine) from an
// argument vector: no shell ever sees the arguments, so a path cannot change what
// runs.
#pragma once

#include <string>
#include <vector>

namespace lumetra {

// Starts argv[0] (looked up on PATH) with argv, detached: in its own session and
// not our child, so it outlives us and leaves no zombie. Returns 0 when the
// program started, else the errno of the failed start (ENOENT: not on PATH).
int LaunchDetached(const std::vector<std::string>& argv);

}  // namespace lumetra
