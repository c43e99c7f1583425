/*
 * Gathers the directories of a project file and its sources and asks for them all in one shared
 * TryLock, from either a session or a loaded project.
 */
#include "model/project_reading.h"

#include <vector>

#include "model/loaded_project.h"
#include "model/project_file.h"
#include "model/session.h"
#include "platform/vb_error.h"

namespace lumetra {

namespace {

bool LockForReading(const std::filesystem::path& projectFile,
                    const std::vector<SourceEntry>& entries, DirectoryLocks& locks) {
  std::vector<std::filesystem::path> dirs = {projectFile.parent_path()};
  // Links are followed, so the lock falls on the same directory that ProjectOperation locks.
  for (const SourceEntry& entry : entries) dirs.push_back(RealTarget(entry.path).parent_path());
  return locks.TryLock(dirs, LockMode::Shared);
}

}  // namespace

bool LockProjectForReading(const Session& session, DirectoryLocks& locks) {
  std::vector<SourceEntry> entries;
  try {
    // Unfiltered, so the trace and error modules' directories count too.
    entries = LoadProject(session.ProjectFile).entries;
  } catch (const VBError&) {
    // No project file: its directory alone is locked; the reader reports the rest.
  }
  return LockForReading(session.ProjectFile, entries, locks);
}

// Reads nothing again: the entries locked are those the command works on.
bool LockProjectForReading(const LoadedProject& project, DirectoryLocks& locks) {
  return LockForReading(project.file, project.entries, locks);
}

}  // namespace lumetra
