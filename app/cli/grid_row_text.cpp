/*
 * Lays out the cells of a trace grid row as a line of text, and sends the column headings through
 * the same function so that they line up with the rows.
 */
#include "app/cli/grid_row_text.h"

namespace lumetra::cli {

namespace {

// Widths are stored in widths of the digit "0", one character in a fixed-pitch font.
std::string Fit(const std::string& text, const ColumnDefinition& column, bool last) {
  if (last) return text;
  const size_t width = column.ColumnWidths > 0 ? static_cast<size_t>(column.ColumnWidths) : 1;
  // A longer cell is cut first, so the subtraction below cannot wrap around.
  const std::string cell = text.size() > width ? text.substr(0, width) : text;
  const size_t pad = width - cell.size();
  switch (column.ColumnAlignments) {
    case 2:
      return std::string(pad, ' ') + cell;
    case 1:
      // An odd remainder puts the extra blank on the right: 5 characters in width 8 get one before
      // and two after.
      return std::string(pad / 2, ' ') + cell + std::string(pad - pad / 2, ' ');
    default:
      return cell + std::string(pad, ' ');
  }
}

}  // namespace

std::string GridRowText(const std::vector<std::string>& cells, const ColumnTable& table) {
  std::vector<const ColumnDefinition*> shown;
  for (const ColumnDefinition& c : table)
    if (c.ColumnStatus == 1) shown.push_back(&c);
  std::string line;
  for (size_t i = 0; i < shown.size(); ++i) {
    if (i > 0) line += ' ';
    // Cells are matched by position among the shown columns; a missing one becomes blanks.
    line += Fit(i < cells.size() ? cells[i] : std::string(), *shown[i], i + 1 == shown.size());
  }
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

std::string GridHeadingText(const ColumnTable& table) {
  std::vector<std::string> headings;
  for (const ColumnDefinition& c : table)
    if (c.ColumnStatus == 1) headings.push_back(c.ColumnHeadings);
  return GridRowText(headings, table);
}

}  // namespace lumetra::cli
