// Backup and restore of the current project: the project file with every source it
// lists, and/or every file of the project's directory, copied flat into a
// backup directory and back again. Each copy is written to a temporary name in the
// target directory and renamed over the target when complete, so an interrupted
// run never leaves a half-written file in place of a good one.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "model/project_file.h"
#include "model/tool_operation.h"

namespace lumetra {

class EngineHost;
struct ProjectKind;
struct Session;

enum class BackupMode { Backup, Restore };

// The mode CurrentOperation asks for (Restore, else Backup), and the mode's name,
// "Backup" / "Restore", which the window's button shows.
BackupMode BackupModeFromOperation(ToolOperation currentOperation);
ToolOperation OperationOfBackupMode(BackupMode mode);
const char* BackupModeName(BackupMode mode);

// The two choices of the backup window, kept in the project's LUMTR96.INI
// ("User Preferences", "Backup Project" / "Backup Directory"; check-box values 0/1).
struct BackupChoices {
  int16_t project = 1;  // a project file's own files are what a backup is usually for
  int16_t directory = 0;
};
BackupChoices ReadBackupChoices(const std::filesystem::path& projectIni);
void WriteBackupChoices(const std::filesystem::path& projectIni, const BackupChoices& choices);

// The path the window offers: the project's directory + "/Backup".
std::string DefaultBackupPath(const std::filesystem::path& projectDirectory);

enum class BackupOutcome {
  Done,      // the copies ran; the final message was shown
  Rejected,  // input refused or the directory not there (message shown, nothing copied)
  Failed,    // stopped at a file (message shown; earlier copies stay)
};

struct BackupRequest {
  BackupMode mode = BackupMode::Backup;
  BackupChoices choices;
  std::string directoryText;  // as typed in the path box
};

// Checks the input, then runs the backup or the restore. Messages, the
// create-directory question and the per-file progress text ("Backing Up " + name,
// "Restoring " + name) go through the host (Status for the progress text).
BackupOutcome RunBackupOrRestore(const Session& session, EngineHost& host,
                                 const BackupRequest& request);

// Whether a backup copies the file a project-file line lists: every source the
// project's kind reads, any line ending in FRM or BAS in any case (a lower-case VB3
// entry, a form not saved as text), and in a VB4, VB5 or VB6 project a class module
// ("Class=Name; X.CLS" or a bare "X.CLS"), its resource file ("ResFile32="X.RES"",
// "ResFile=") and its designers ("Designer=X.DSR"). A restore takes the same
// entries of the backup's project file. Beside each form, user control, property
// page or user document the file of its binary properties (X.FRX, .CTX, .PGX, .DOX),
// and beside each designer its .DSX and .DCA, are copied too when they are there.
bool BackupTakesEntry(const ProjectKind& kind, std::string_view projectLine);

// The entries of the project file a backup leaves out, counted with BackupTakesEntry.
UntakenEntries BackupLeavesOut(const std::filesystem::path& projectFile, const ProjectKind& kind);

// The note the backup window and command show (LeftOutEntriesNote's text for
// BackupLeavesOut); empty when a backup takes every entry. Throws VBError 53 when the
// project file is missing.
std::string BackupLeftOutNote(const std::filesystem::path& projectFile);

// StripDirectory: the bare file name after the last "\" (or "/", or "X:").
std::string StripDirectory(const std::string& fileName);

}  // namespace lumetra
