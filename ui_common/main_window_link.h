// What the tool windows reach of the main window: the shared state, its message
// service, the environment link, the grid's follow-ups and the other tool windows.
#pragma once

#include "ui_common/tool_window.h"

class QWidget;

namespace lumetra {

struct Session;
class MessageService;
class IdeLink;

class MainWindowLink {
 public:
  virtual ~MainWindowLink() = default;
  virtual Session& session() = 0;
  virtual MessageService& messages() = 0;
  virtual IdeLink& ide() = 0;
  virtual QWidget* window() = 0;  // parent of the modal tool windows

  // The trace file was deleted or replaced: row count from the file, panels cleared.
  virtual void ClearTraceIndicators() = 0;
  // The column table changed: rebuild the grid columns (InitializeColumnProperties).
  virtual void InitializeColumnProperties() = 0;
  // Re-read the trace file's length and show its rows again.
  virtual void RefreshTrace() = 0;
  // Opens another tool window modally over the current one; returns when it closes.
  virtual void OpenTool(ToolWindow tool) = 0;
};

}  // namespace lumetra
