// The project-load scan: counts of procedures and lines per file, the widest
// procedure header, and the once-per-file warnings.
#pragma once

#include <string>

#include "model/scan_results.h"

namespace lumetra {

class EngineHost;
struct Session;

// Scans session.ProjectFile into session.scan, warning through the host (warnings
// remembered in the project's LUMTR96.INI). Ends a run in the environment first.
// Returns false when a listed file is missing ("Cannot Find Project File " + name
// + "." was shown); the counts then stay as far as they got.
bool ScanProject(Session& session, EngineHost& host);

// The warning for a source file whose first procedure comes before any "Option
// Explicit" line (fileName as the project file lists it).
std::string OptionExplicitWarning(const std::string& fileName);

}  // namespace lumetra
