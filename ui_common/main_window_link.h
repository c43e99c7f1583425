// What the tool windows reach of the main window: the shared state, its message
// service, the environment link and the grid's follow-ups.
#pragma once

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
};

}  // namespace lumetra
