#pragma once

namespace lumetra {

// What the command running in the main window is doing, and so what the tool window
// it opens is asked to do (the code manager's kind of code, the backup window's
// direction).
enum class ToolOperation {
  None,
  TraceCode,
  LineNumbers,
  ErrorCode,
  WatchVariables,
  Backup,
  Restore,
  Reports,
  Exceptions,
  ChangeHeading,
  ResetToDefaultHeading,
  ProcedureSearch,
  Exit,
};

}  // namespace lumetra
