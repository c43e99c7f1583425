#include "model/column_table.h"

namespace lumetra {

ColumnTable DefaultColumnTable() {
  // The field name "CumlativeTime" and the heading "ToTal" are stored and matched
  // in these forms by existing trace modules and LUMTR96.INI files. Line and Prev
  // are eight digits wide: a trace of a million records or more showed "999..." in
  // five.
  return {
      {"LineNumber", "Line", 8, "", 1, "", 1},
      {"PreviousLine()", "Prev", 8, "", 1, "I", 1},
      {"ElapsedTime", "Time", 6, "", 2, "", 1},
      {"CumlativeTime", "Cum", 6, "", 2, "I", 99},
      {"Percent", "%", 3, "#0", 1, "I", 99},
      {"TotalTime", "ToTal", 7, "", 2, "", 99},
      {"EntryCount()", "Enter", 6, "", 1, "I", 1},
      {"ExitCount()", "Exit", 5, "", 1, "I", 1},
      // The blank keeps the heading one blank in from the grid's edge.
      {"ProcedureName", " Procedure Name", 100, "", 0, "", 1},
  };
}

HeadingsCollection DefaultHeadingsCollection() {
  const ColumnTable table = DefaultColumnTable();
  std::string shown, all;
  for (const ColumnDefinition& column : table) {
    if (!all.empty()) all += ", ";
    all += column.ColumnHeadings;
    if (column.ColumnStatus == 1) {
      if (!shown.empty()) shown += ", ";
      shown += column.ColumnHeadings;
    }
  }
  return {shown, all};
}

std::string FieldExpression(const ColumnDefinition& column) {
  const std::string& name = column.ColumnNames;
  if (name.size() >= 2 && name.compare(name.size() - 2, 2, "()") == 0)
    return name.substr(0, name.size() - 1) + column.ColumnIndexes + ")";
  return name;
}

int ShownColumnCount(const ColumnTable& table) {
  int count = 0;
  for (const ColumnDefinition& column : table)
    if (column.ColumnStatus == 1) ++count;
  return count;
}

}  // namespace lumetra
