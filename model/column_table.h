// The column table: what the trace module records and what the trace grid shows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace lumetra {

struct ColumnDefinition {
  std::string ColumnNames;       // record field, e.g. "LineNumber", "EntryCount()"
  std::string ColumnHeadings;    // grid heading
  int16_t ColumnWidths = 0;      // in widths of the digit "0" in the grid font
  std::string ColumnFormats;     // display format; empty = as recorded
  int16_t ColumnAlignments = 0;  // 0 left, 1 centred, 2 right
  std::string ColumnIndexes;     // index expression for array fields, e.g. "I"
  int16_t ColumnStatus = 0;      // 1 shown, 99 recorded but hidden, 0 removed

  bool operator==(const ColumnDefinition&) const = default;
};

using ColumnTable = std::vector<ColumnDefinition>;
// Saved column arrangements: each entry the headings joined by ", ".
using HeadingsCollection = std::vector<std::string>;

// InitializeGridDefaultOptions: the nine default columns and the two default
// arrangements.
ColumnTable DefaultColumnTable();
HeadingsCollection DefaultHeadingsCollection();

// The field expression of a column: "EntryCount()" with index "I" -> "EntryCount(I)";
// any name not ending in "()" is its own expression.
std::string FieldExpression(const ColumnDefinition& column);

// Number of entries with status 1.
int ShownColumnCount(const ColumnTable& table);

}  // namespace lumetra
