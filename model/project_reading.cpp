#include "model/project_reading.h"

#include <vector>

#include "model/project_file.h"
#include "model/session.h"
#include "platform/vb_error.h"

namespace lumetra {

bool LockProjectForReading(const Session& session, DirectoryLocks& locks) {
  std::vector<std::filesystem::path> dirs = {session.ProjectFile.parent_path()};
  try {
    EntryFilter all;
    all.skipTraceModule = false;
    for (const SourceEntry& entry : ReadSourceEntries(session.ProjectFile, all))
      dirs.push_back(RealTarget(entry.path).parent_path());
  } catch (const VBError&) {
    // No project file: its directory alone is locked; the reader reports the rest.
  }
  return locks.TryLock(dirs, LockMode::Shared);
}

}  // namespace lumetra
