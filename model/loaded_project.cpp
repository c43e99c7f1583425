#include "model/loaded_project.h"

#include "platform/vb_text.h"

namespace lumetra {

std::vector<SourceEntry> LoadedProject::Entries(EntryFilter filter) const {
  std::vector<SourceEntry> taken;
  taken.reserve(entries.size());
  for (const SourceEntry& entry : entries)
    if (EntryFilterTakes(filter, entry.line)) taken.push_back(entry);
  return taken;
}

LoadedProject LoadProject(const std::filesystem::path& projectFile) {
  LoadedProject project;
  project.file = projectFile;
  project.kind = DetectProjectKind(projectFile);
  project.syntax = SyntaxFor(project.kind);
  EntryFilter all;
  all.skipTraceModule = false;
  project.entries = ReadSourceEntries(projectFile, project.kind, all);
  project.kind.vb4Entries = ProjectIsVB4(projectFile, project.Entries());
  return project;
}

}  // namespace lumetra
