// What every operation that changes a project's files does before its first write:
// the checks that refuse it, naming the file that is wrong, then the locks of
// platform/safe_rewrite.h on every directory it writes in, and the removal of the work
// files a killed run left there. Nothing is written when it refuses.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "model/loaded_project.h"
#include "model/project_file.h"
#include "model/project_rewrite.h"
#include "platform/safe_rewrite.h"

namespace lumetra {

class EngineHost;
struct Session;

struct ProjectNeeds {
  ProjectNeeds() = default;
  explicit ProjectNeeds(EntryFilter entries) : filter(entries) {}

  EntryFilter filter;           // the entries the operation opens
  EntrySkip skip;               // entries it leaves unopened (files it excepts)
  bool checkSources = true;     // false: the operation brings the sources (restore)
  bool master = false;          // it copies the master LUMTR96.BAS (trace add, module update)
  bool rewritesSources = true;  // each writable source is rewritten in place: its directory
                                // must take a work file and no other program may hold it
  std::vector<std::filesystem::path> moreDirectories;  // besides the project's and its sources'
};

// The first reason these sources cannot be read, "" when there is none: every
// missing one named ("Cannot Find Project File NAME."), else "Project File NAME Is
// Not A Regular File." for a directory, FIFO or device (reading it would wait, or
// read, for ever).
std::string SourceFilesRefusal(const std::vector<SourceEntry>& entries);
// Only the second: for the commands that only read the sources (cross reference,
// listing, format --check), which report a missing file as they come to it.
std::string NotRegularSourceRefusal(const std::vector<SourceEntry>& entries);
// The first three: no project, not a .MAK or .VBP, the project file not there.
std::string ProjectFileRefusal(const Session& session);

// The reasons an operation with these needs must not start, checked in this order:
//   "No Project Selected."
//   "FILE Is Not A Visual Basic Project File."  (not .MAK or .VBP, in any case)
//   "Cannot Find FILE."                         (the project file)
//   "Cannot Find Project File NAME."            (a listed source)
//   "Project File NAME Is Not A Regular File."  (a directory, FIFO or device)
//   "LUMTR96.BAS Must Be In DIR"                (the master)
// and what model/source_holders.h finds of the sources it rewrites.
//
// Held for an operation's whole run. When the checks refuse or another operation holds
// one of the directories, the reason is shown through the host and Refused() is true.
// The project it read for the checks is the one the operation works on (Project()).
class ProjectOperation {
 public:
  ProjectOperation(const Session& session, EngineHost& host, const ProjectNeeds& needs);
  bool Refused() const { return !refusal_.empty(); }
  const std::string& Refusal() const { return refusal_; }
  // The project as the checks read it; empty when the project file could not be read.
  const LoadedProject& Project() const { return project_; }
  // Locks one more directory for the rest of the run (one the operation learns of as it
  // goes); false, with the refusal shown, when another operation holds it.
  bool AlsoLock(const std::filesystem::path& dir);

 private:
  EngineHost& host_;
  LoadedProject project_;
  DirectoryLocks locks_;
  std::string refusal_;
};

}  // namespace lumetra
