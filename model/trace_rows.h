// What one trace record shows: the cells of its grid row, the caption's date
// suffix from the header record, and the resource readings of the status bar. Also
// the rules of the resource monitor drawn on the minimised window's icon.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "model/column_table.h"

namespace lumetra {

// Palette indexes (QBColor) the status bar and icon use.
inline constexpr int kLevelGreen = 10;
inline constexpr int kLevelYellow = 14;
inline constexpr int kLevelRed = 12;
inline constexpr int kClearedGrey = 7;

// The status panels as one record gives them. present = false: the record carried
// no resource part (short, damaged or missing); the panels are shown cleared.
struct StatusReadings {
  bool present = false;
  int gdiPercent = 0, userPercent = 0;
  int gdiColour = kClearedGrey, userColour = kClearedGrey;
  std::string forms;   // "Forms: " + count as recorded
  std::string memory;  // "Mem: " + free heap in KB, "###,##0"
  std::string disk;    // drive letter + " " + free bytes, "#,###,###,##0 "
};

struct TraceRow {
  std::vector<std::string> cells;  // one per grid column (shown entries, table order)
  bool hasHeader = false;          // record 1 with the "/*" start time
  std::string dateSuffix;          // " - December 22, 2026 9:05 AM"; empty if none
  StatusReadings status;
};

// Decodes one record (600 bytes, or fewer when the file ends) for the grid whose
// columns are the table's shown entries. A field pair goes to the shown entry whose
// field expression equals its name (no case); else to the first shown entry with
// the same match key ("EntryCount(I)" ~ "EntryCount()") that this record has not
// filled yet; pairs of hidden or unknown columns are skipped. The last column gets
// "." + the procedure part. An empty record gives an empty row.
TraceRow BuildTraceRow(std::string_view record, const ColumnTable& table);

// " - " + date ("MMMM D, YYYY") + " " + time ("H:MM AM/PM") of the header's start
// time; empty when the text is not a date and time.
std::string TraceDateSuffix(std::string_view startDateTime);

// Status bar levels: above 49 green, 21 to 49 yellow, below 21 red.
int ResourceLevelColour(int percent);

// The icon monitor's own levels: below 20 red (white text), below 50 yellow,
// otherwise green (black text).
int IconLevelColour(int percent);
// Free memory as the icon prints it: above 100000 bytes in kilobytes, else bytes.
long long IconMemoryFigure(long long freeBytes);
// The icon's bands: separator thickness s = round(width / 20), band height
// b = (width - 3 s) / 3 (whole pixels).
struct IconBands {
  int separator = 0, band = 0;
};
IconBands IconBandsFor(int innerWidth);

}  // namespace lumetra
