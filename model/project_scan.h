// The project-load scan: counts of procedures and lines per file, the widest
// procedure header, and the once-per-file warnings.
#pragma once

#include <string>

#include "model/scan_results.h"

namespace lumetra {

class EngineHost;
struct LoadedProject;
struct Session;

// How much of the scan a run needs: all of it, or the checks, the warnings and the
// widest procedure header (MaxPassedVariables) alone, for a run that regenerates
// the trace module and uses nothing else; the line and procedure counts are then
// left short.
enum class ScanDepth { Whole, WidestHeader };

// Scans session.ProjectFile into session.scan, warning through the host (warnings
// remembered in the project's LUMTR96.INI). Ends a run in the environment first.
// Returns false when a listed file is missing ("Cannot Find Project File " + name
// + "." was shown); the counts then stay as far as they got.
bool ScanProject(Session& session, EngineHost& host, ScanDepth depth = ScanDepth::Whole);
// The same for a project the caller has loaded (LoadProject) and not changed since.
bool ScanProject(Session& session, EngineHost& host, const LoadedProject& project,
                 ScanDepth depth = ScanDepth::Whole);
// The same with the files read on `workers` threads (0: each read on the calling
// thread as its turn comes); the results, messages and progress do not depend on it.
bool ScanProject(Session& session, EngineHost& host, const LoadedProject& project, ScanDepth depth,
                 unsigned workers);

// The warning for a source file whose first procedure comes before any "Option
// Explicit" line (fileName as the project file lists it).
std::string OptionExplicitWarning(const std::string& fileName);

}  // namespace lumetra
