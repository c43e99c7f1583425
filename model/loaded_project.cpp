#include "model/loaded_project.h"

#include <algorithm>

#include "platform/file_system.h"
#include "platform/vb_error.h"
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
  if (!FileExists(projectFile)) throw VBErrorOn(vberr::kFileNotFound, projectFile.string());
  // One read of the project file serves the kind, the entries and the type.
  const std::vector<std::string> lines = ReadProjectFileLines(projectFile);
  project.kind = DetectProjectKind(projectFile, lines);
  project.syntax = SyntaxFor(project.kind);
  project.type = ProjectTypeOf(lines);
  EntryFilter all;
  all.skipTraceModule = false;
  project.entries = ReadSourceEntries(projectFile, project.kind, lines, all);
  // The form of the last entry an operation takes by default, as ProjectIsVB4 says.
  const auto last = std::find_if(project.entries.rbegin(), project.entries.rend(),
                                 [](const SourceEntry& e) { return EntryFilterTakes({}, e.line); });
  project.kind.vb4Entries = last != project.entries.rend()
                                ? last->isVB4
                                : ProjectIsVB4(projectFile, std::vector<SourceEntry>());
  return project;
}

bool LoadedProject::IsComponent() const { return IsComponentType(type); }

}  // namespace lumetra
