// The trace grid's row source: each row the grid paints is read from the trace
// file with one positioned read and decoded against the column table.
#pragma once

#include <QStringList>

#include "model/trace_rows.h"
#include "platform/gui/virtual_grid.h"

namespace lumetra {

struct Session;

class GridRows : public RowSource {
 public:
  explicit GridRows(const Session& session) : session_(session) {}

  // Record row + 1 of the session's trace file, decoded; an empty row when the
  // file is missing or ends before it.
  TraceRow Read(long long row);
  void RowLoaded(long long row, QStringList& cells) override;

  // Records read so far (the grid must read only the rows it shows).
  long long ReadCount() const { return reads_; }

 private:
  const Session& session_;
  long long reads_ = 0;
};

}  // namespace lumetra
