// The modal tool windows the main window opens, by name. A window that opens another
// (the code manager offering a backup) asks the main window through its link.
#pragma once

namespace lumetra {

// The main window opens them through a table in this order (form_lumetra_services.cpp).
enum class ToolWindow {
  CodeManager,
  WatchVariables,
  Exceptions,
  Headings,
  Backup,
  ExportTrace,
  Duplicates,
  ProcedureSearch,
  ProceduresByTime,
  Reports,
  SourcePrinter,
  Reformat,
};

}  // namespace lumetra
