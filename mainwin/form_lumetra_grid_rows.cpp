#include "mainwin/form_lumetra_grid_rows.h"

#include "model/session.h"
#include "model/trace_record.h"
#include "platform/gui/text_1252.h"
#include "platform/record_file.h"
#include "platform/vb_error.h"

namespace lumetra {

TraceRow GridRows::Read(long long row) {
  std::string record;
  if (!session_.traceFile.empty()) {
    try {
      // Opened for each read: the traced program may replace the file at any time.
      RecordFile file(session_.traceFile, TraceRecordLength);
      record = file.Read(row + 1);
      ++reads_;
    } catch (const VBError&) {
      // A missing or unreadable trace gives an empty row.
    }
  }
  return BuildTraceRow(record, session_.columns);
}

void GridRows::RowLoaded(long long row, QStringList& cells) {
  const TraceRow decoded = Read(row);
  cells.clear();
  for (const std::string& cell : decoded.cells) cells.append(FromWindows1252(cell));
}

}  // namespace lumetra
