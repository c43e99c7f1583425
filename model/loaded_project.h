// A project as one operation reads it when it starts: the project file, its source
// entries in order, which Visual Basic it is for and that Visual Basic's procedure
// rules. The operation guard (model/project_guard.h) and the readers' lock
// (model/project_reading.h) build it once and hand it to the engines, so that one
// run reads the project file, the sources' first lines and LUMTR96.INI once.
#pragma once

#include <filesystem>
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

  // The entries an operation with this filter takes, in order.
  std::vector<SourceEntry> Entries(EntryFilter filter = {}) const;
};

// Reads the project file once. Throws VBError 53 when it is missing.
LoadedProject LoadProject(const std::filesystem::path& projectFile);

}  // namespace lumetra
