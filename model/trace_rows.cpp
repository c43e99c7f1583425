/*
 * Turns one trace record into what the main window shows: grid cells, date suffix and status
 * readings, along with the colour and size rules for the levels. BuildTraceRow numbers the shown
 * columns, parses the record, places each field pair through ColumnForField and then reads the
 * resource part. Grid column numbers count shown entries alone, so they differ from table indexes
 * as soon as an entry is hidden.
 */
#include "model/trace_rows.h"

#include <cmath>

#include "model/trace_record.h"
#include "platform/vb_format.h"
#include "platform/vb_value.h"

namespace lumetra {

namespace {

StatusReadings ReadStatus(const TraceRecordView& view) {
  StatusReadings status;
  // A record without its terminator, or one cut inside the resource part, has no
  // readings; showing 0 % in red for it would report a crisis that never happened.
  if (!view.terminated || view.gdi.empty() || view.user.empty()) return status;
  status.present = true;
  status.gdiPercent = ValInt(view.gdi);
  status.userPercent = ValInt(view.user);
  status.gdiColour = ResourceLevelColour(status.gdiPercent);
  status.userColour = ResourceLevelColour(status.userPercent);
  // The division drops the remainder: 2048000 bytes give 2000 and 1023 bytes give 0.
  const long long heapKb = static_cast<long long>(Val(view.heap)) / 1024;
  status.memory = "Mem: " + Format(static_cast<double>(heapKb), "###,##0");
  if (!view.disk.empty()) {
    const std::string_view disk = view.disk;
    status.disk =
        std::string(1, disk[0]) + " " + Format(std::floor(Val(disk.substr(1))), "#,###,###,##0 ");
  }
  status.forms = "Forms: " + view.forms;
  return status;
}

// The grid column of the shown entry a field pair belongs to, or -1.
int ColumnForField(const std::string& fieldName, const ColumnTable& table,
                   const std::vector<int>& gridColumnOf, const std::vector<bool>& filled) {
  const std::string_view key = FieldMatchKey(fieldName);
  // Best first: the same expression not yet filled by this record, the same key
  // not yet filled, then the first with the same expression or key.
  int exprUnfilled = -1, keyUnfilled = -1, exprFirst = -1, keyFirst = -1;
  for (size_t i = 0; i < table.size(); ++i) {
    // Hidden entries have grid column -1, so they must be skipped before the number indexes
    // filled.
    if (table[i].ColumnStatus != 1) continue;
    const int gridColumn = gridColumnOf[i];
    const bool free = !filled[gridColumn];
    if (EqualsNoCase(FieldExpression(table[i]), fieldName)) {
      if (exprFirst < 0) exprFirst = gridColumn;
      if (free && exprUnfilled < 0) exprUnfilled = gridColumn;
    }
    if (EqualsNoCase(FieldMatchKey(table[i].ColumnNames), key)) {
      if (keyFirst < 0) keyFirst = gridColumn;
      if (free && keyUnfilled < 0) keyUnfilled = gridColumn;
    }
  }
  // With two columns of the same expression, the first pair of that name fills the first and the
  // second pair the other. A third finds neither free and overwrites the first.
  for (int candidate : {exprUnfilled, keyUnfilled, exprFirst, keyFirst})
    if (candidate >= 0) return candidate;
  return -1;
}

}  // namespace

TraceRow BuildTraceRow(std::string_view record, const ColumnTable& table) {
  TraceRow row;
  std::vector<int> gridColumnOf(table.size(), -1);
  int shown = 0;
  // Statuses 1, 0, 1 give the grid columns 0, -1, 1 and shown = 2.
  for (size_t i = 0; i < table.size(); ++i)
    if (table[i].ColumnStatus == 1) gridColumnOf[i] = shown++;
  // Sized before the blank test, so a blank record still has one empty cell for each shown column.
  row.cells.assign(shown, std::string());
  if (RTrim(record).empty()) return row;

  const TraceRecordView view = ParseTraceRecord(record);
  if (view.hasHeader) {
    row.hasHeader = true;
    row.dateSuffix = TraceDateSuffix(view.startDateTime);
  }
  std::vector<bool> filled(shown, false);
  for (const TraceField& field : view.fields) {
    const int column = ColumnForField(field.name, table, gridColumnOf, filled);
    if (column < 0) continue;
    // Finds the table entry back from its grid column to get the format. The loop ends because the
    // column was taken from gridColumnOf.
    size_t entry = 0;
    while (gridColumnOf[entry] != column) ++entry;
    const std::string& format = table[entry].ColumnFormats;
    row.cells[column] = format.empty() ? field.value : FormatText(field.value, format);
    filled[column] = true;
  }
  row.status = ReadStatus(view);
  // Done after the pairs, so the procedure part replaces a value that a pair put in the last
  // column.
  if (shown > 0 && view.terminated) row.cells[shown - 1] = "." + view.procedurePart;
  return row;
}

std::string TraceDateSuffix(std::string_view startDateTime) {
  DateTime when;
  if (!ParseDateTimeText(Trim(startDateTime), when)) return {};
  return " - " + FormatDate(when, "MMMM D, YYYY") + " " + FormatDate(when, "H:MM AM/PM");
}

int ResourceLevelColour(int percent) {
  if (percent > 49) return kLevelGreen;
  if (percent > 20) return kLevelYellow;
  return kLevelRed;
}

// Differs from ResourceLevelColour at exactly 20 percent, which is yellow here and red there.
int IconLevelColour(int percent) {
  if (percent < 20) return kLevelRed;
  if (percent < 50) return kLevelYellow;
  return kLevelGreen;
}

long long IconMemoryFigure(long long freeBytes) {
  // 100000 is returned as it is, while 102400 becomes 100.
  return freeBytes > 100000 ? freeBytes / 1024 : freeBytes;
}

IconBands IconBandsFor(int innerWidth) {
  IconBands bands;
  // In the default rounding mode a half goes to the even number. Width 32 gives a separator of 2
  // and a band of 8; width 50 gives 2.5, so 2, and a band of 14.
  bands.separator = static_cast<int>(std::nearbyint(innerWidth / 20.0));
  bands.band = (innerWidth - 3 * bands.separator) / 3;
  return bands;
}

}  // namespace lumetra
