// A project as one operation reads it when it starts: the project file, its source
// entries in order, which Visual Basic it is for and that Visual Basic's procedure
// rules. The operation guard (model/project_guard.h) builds it for the operations
// that change a project and hands it to their engines; the commands that only read a
// project load it once for their lock and their run. So a run detects the kind (the
// project file, the sources' first lines, LUMTR96.INI) once instead of at every step.
#pragma once

#include <filesystem>
#include <ranges>
#include <string>
#include <vector>

#include "model/project_file.h"
#include "model/vb_dialect.h"

namespace lumetra {

struct LoadedProject {
  std::filesystem::path file;
  ProjectKind kind;
  ProcedureSyntax syntax;
  // Every source entry the project file lists, the trace and error modules included.
  std::vector<SourceEntry> entries;
  // What its "Type=" line says (ProjectTypeOf): "Exe", "OleDll", ...; empty for none.
  std::string type;

  // An ActiveX DLL or control project (IsComponentType).
  bool IsComponent() const;

  // The entries an operation with this filter takes, in order: a copy, or a view of
  // them for a loop that only reads them (a copy allocates per entry).
  std::vector<SourceEntry> Entries(EntryFilter filter = {}) const;
  auto Taken(EntryFilter filter = {}) const {
    return entries | std::views::filter([filter](const SourceEntry& entry) {
             return EntryFilterTakes(filter, entry.line);
           });
  }
};

// Reads the project file once for its kind, type and entries. Throws VBError 53 when
// the project file is missing.
LoadedProject LoadProject(const std::filesystem::path& projectFile);

}  // namespace lumetra
