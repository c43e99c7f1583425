// Opening a project from the command line the way the desktop program opens it:
// program and config directories, preferences, project settings, project-load scan.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "model/loaded_project.h"
#include "model/project_scan.h"

namespace lumetra {
class DirectoryLocks;
struct Session;
}  // namespace lumetra

namespace lumetra::cli {

class CliHost;

// Loads the preferences (no screen), makes projectPath (its real path) the current
// project, loads its LUMTR96.INI (defaults and a new sync code when there is none),
// tells VB3 from VB4 and, when scan is set, runs the project-load scan (as deep as
// depth). Errors go through host.user.Message. Returns the project as it read it,
// for the command to go on with; nothing when the project could not be opened or
// scanned ("Cannot Find " + path + "." for a missing project file).
std::optional<LoadedProject> OpenProjectForCli(const std::string& projectPath, Session& session,
                                               CliHost& host, bool scan = true,
                                               ScanDepth depth = ScanDepth::Whole);

// False, with the refusal printed, when an output the user named (--to, --pdf)
// is a file of the project (model/output_target.h); true for "" (no output).
bool OutputAllowed(const Session& session, const std::string& output);

// Tells on stderr what the project file lists that the command passes over, how
// many, why and how to include them (LeftOutEntriesNote); nothing when none.
void TellLeftOutEntries(const Session& session);
void TellLeftOutEntries(const LoadedProject& project);
// The same for a command that takes entries of its own: its note, made by note
// (empty for none; a project file it cannot read says nothing here).
void TellLeftOutEntries(const std::function<std::string()>& note);

// Shared locks on the project's directories for a command that reads the whole
// project (model/project_reading.h); false, with the refusal printed, while an
// operation that changes the project runs.
bool LockProjectToRead(const LoadedProject& project, DirectoryLocks& locks);

// True when the project's trace file is there; else says so on stderr, naming it
// ("No Trace File. Run The Selected Application To Create A Trace File.").
bool TraceFileThere(const Session& session);

// Saves CURPROJ.INI and the project's LUMTR96.INI, as the desktop program does on exit.
void SaveCliSettings(Session& session);

}  // namespace lumetra::cli
