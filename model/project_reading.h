// A command that reads a whole project (the cross reference, the source listing)
// holds shared locks on the project's directory and its sources' for its run: an
// operation that changes the project (which locks them exclusively) cannot run
// meanwhile, so what is read is one state of the project, never half of a
// rewrite. Readers do not keep each other out.
#pragma once

#include "platform/safe_rewrite.h"

namespace lumetra {

struct LoadedProject;
struct Session;

// False, holding nothing, when an operation that changes the project holds one of
// the directories (kAnotherOperationRunning is then the message to show).
bool LockProjectForReading(const Session& session, DirectoryLocks& locks);
// The same for the project the command has loaded.
bool LockProjectForReading(const LoadedProject& project, DirectoryLocks& locks);

}  // namespace lumetra
