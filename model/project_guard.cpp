/*
 * Turns the state of a project on disk into one refusal text, where an empty string means go on.
 * The constructor of ProjectOperation runs the stages in a fixed order: project file, load,
 * directory locks, sources, rewrite check, master. Each stage runs only while refusal_ is still
 * empty, so the first reason found is the one shown. The free functions give the same texts
 * without locking or showing anything. Leftover work files are removed only once the locks are
 * held.
 */
#include "model/project_guard.h"

#include <sys/stat.h>

#include <cerrno>

#include "model/engine_host.h"
#include "model/session.h"
#include "model/source_holders.h"
#include "model/vb_dialect.h"
#include "platform/vb_error.h"
#include "platform/vb_value.h"

namespace lumetra {

namespace fs = std::filesystem;

namespace {

enum class Kind { Missing, Regular, Other };

// Following links, as the rewrite does.
Kind KindOf(const fs::path& file) {
  struct stat st;
  // Any failure of stat counts as Missing, so a link whose target is gone or a path that may not
  // be searched is reported as not found.
  if (::stat(file.c_str(), &st) != 0) return Kind::Missing;
  return S_ISREG(st.st_mode) ? Kind::Regular : Kind::Other;
}

bool IsProjectFileName(const fs::path& file) {
  // extension() keeps the dot, and a file named just ".MAK" has no extension, so it is refused.
  const std::string ext = file.extension().string();
  return EqualsNoCase(ext, ".MAK") || EqualsNoCase(ext, ".VBP");
}

// An entry left out here by the filter or by skip is neither checked nor has its directory locked
// by the constructor.
std::vector<SourceEntry> EntriesToOpen(const LoadedProject& project, const ProjectNeeds& needs) {
  std::vector<SourceEntry> entries;
  for (const SourceEntry& entry : project.Taken(needs.filter))
    if (!needs.skip || !needs.skip(entry)) entries.push_back(entry);
  return entries;
}

std::string SourcesRefusal(const std::vector<SourceEntry>& entries) {
  // Every missing file is named, so that one run tells all that must be found.
  std::vector<std::string> missing;
  std::string notRegular;
  for (const SourceEntry& entry : entries) {
    switch (KindOf(entry.path)) {
      case Kind::Missing:
        missing.push_back(entry.name);
        break;
      case Kind::Other:
        // Reading a FIFO or a device would wait, or read, for ever.
        if (missing.empty() && notRegular.empty())
          notRegular = "Project File " + entry.name + " Is Not A Regular File.";
        break;
      case Kind::Regular:
        break;
    }
  }
  if (!notRegular.empty()) return notRegular;
  return missing.empty() ? std::string() : MissingFilesMessage(missing);
}

std::string MasterRefusal(const Session& session, const ProjectKind& kind) {
  // A 32-bit project's module is made from the 32-bit master.
  const std::string master = TraceModuleMasterName(kind);
  // A directory or device with the master's name is refused like a missing master.
  if (KindOf(session.programDirectory / master) == Kind::Regular) return {};
  return master + " Must Be In " + session.programDirectory.string();
}

}  // namespace

// The name is tested before the disk, so a wrong extension is reported even when the file does not
// exist.
std::string ProjectFileRefusal(const Session& session) {
  const fs::path& project = session.ProjectFile;
  if (project.empty()) return "No Project Selected.";
  if (!IsProjectFileName(project)) return project.string() + " Is Not A Visual Basic Project File.";
  if (KindOf(project) != Kind::Regular) return "Cannot Find " + project.string() + ".";
  return {};
}

std::string SourceFilesRefusal(const std::vector<SourceEntry>& entries) {
  return SourcesRefusal(entries);
}

std::string NotRegularSourceRefusal(const std::vector<SourceEntry>& entries) {
  for (const SourceEntry& entry : entries)
    if (KindOf(entry.path) == Kind::Other)
      return "Project File " + entry.name + " Is Not A Regular File.";
  return {};
}

ProjectOperation::ProjectOperation(const Session& session, EngineHost& host,
                                   const ProjectNeeds& needs)
    : host_(host) {
  refusal_ = ProjectFileRefusal(session);
  std::vector<SourceEntry> entries;
  if (refusal_.empty()) {
    // Only a VBError becomes a refusal; any other exception leaves the constructor.
    try {
      project_ = LoadProject(session.ProjectFile);
      entries = EntriesToOpen(project_, needs);
    } catch (const VBError& e) {
      refusal_ = e.what();
    }
  }
  if (refusal_.empty()) {
    // Locked before the checks, so that what they find stays so while the operation runs.
    std::vector<fs::path> dirs = {session.ProjectFile.parent_path()};
    // A listed file may be a link, so the directory locked is the one its target is in, not the
    // link's.
    for (const SourceEntry& entry : entries) dirs.push_back(RealTarget(entry.path).parent_path());
    dirs.insert(dirs.end(), needs.moreDirectories.begin(), needs.moreDirectories.end());
    if (!locks_.TryLock(dirs)) refusal_ = kAnotherOperationRunning;
  }
  if (refusal_.empty() && needs.checkSources) refusal_ = SourcesRefusal(entries);
  // Needs both flags: with checkSources false this is skipped even though rewritesSources defaults
  // to true.
  if (refusal_.empty() && needs.checkSources && needs.rewritesSources)
    refusal_ = SourceRewriteRefusal(entries);
  if (refusal_.empty() && needs.master) refusal_ = MasterRefusal(session, project_.kind);
  if (!refusal_.empty()) {
    // Released before the message, so the directories are not held while it is shown.
    locks_.Release();
    host_.user.Message(refusal_, MsgButtons::OK, MsgIcon::Exclamation, SoundType::Warning);
    return;
  }
  for (const fs::path& dir : locks_.Held()) RemoveLeftoverWorkFiles(dir);
}

// A failure here also makes Refused() true from then on, though the operation had started.
bool ProjectOperation::AlsoLock(const fs::path& dir) {
  // With 2 directories held, asking for one of them leaves the count at 2 and clears nothing; a
  // new one makes it 3 and is cleared.
  const size_t held = locks_.Held().size();
  if (!locks_.TryLock({dir})) {
    refusal_ = kAnotherOperationRunning;
    host_.user.Message(refusal_, MsgButtons::OK, MsgIcon::Exclamation, SoundType::Warning);
    return false;
  }
  // A directory held already was cleared when it was locked (a restore asks for
  // the directory of every file it writes, mostly one).
  if (locks_.Held().size() > held) RemoveLeftoverWorkFiles(dir);
  return true;
}

}  // namespace lumetra
