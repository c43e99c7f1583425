// What the main window redoes after an operation changed what it shows: the trace
// file was deleted (grid row count 0, resource panels cleared) or the column table
// was saved (the grid's columns are built again).
#pragma once

namespace lumetra {

class MainWindowFollowUps {
 public:
  virtual ~MainWindowFollowUps() = default;
  virtual void TraceFileCleared() = 0;
  virtual void ColumnsChanged() = 0;
};

// For a runner without a main window: nothing to redo.
class NoMainWindow : public MainWindowFollowUps {
 public:
  void TraceFileCleared() override {}
  void ColumnsChanged() override {}
};

}  // namespace lumetra
