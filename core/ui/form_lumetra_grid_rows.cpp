#include "core/ui/form_lumetra_grid_rows.h"

#include "core/session.h"
#include "instrument/trace_record.h"
#include "platform/record_file.h"
#include "platform/vb_error.h"

namespace lumetra {

namespace {
// Windows-1252 code points of 0x80..0x9F (0 = undefined, shown as is).
constexpr char16_t kHigh[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
}  // namespace

QString FromWindows1252(const std::string& bytes) {
  QString text;
  text.reserve(static_cast<qsizetype>(bytes.size()));
  for (unsigned char c : bytes) {
    char16_t u = c;
    if (c >= 0x80 && c < 0xA0 && kHigh[c - 0x80] != 0) u = kHigh[c - 0x80];
    text.append(QChar(u));
  }
  return text;
}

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
