// The cross reference as rows for spreadsheets and scripts: one row per declared
// item and one per reference to it, with the item's reference count on each.
//   name, kind (constant, variable, procedure), scope (global, form, module,
//   procedure), file, procedure, line (the physical line of the file, from 1),
//   role (declared, referenced), references
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "reports/xref_tables.h"

namespace lumetra {

// The texts view the tables (and literals): a row is valid while the tables are
// and, given to a callback, only during the call.
struct XrefRow {
  std::string_view name, kind, scope, file, procedure;
  int32_t line = 0;
  std::string_view role;
  size_t references = 0;
  // Who uses an item nothing refers to ("interface", "implements", "events"), empty
  // for most; JSON lines carry it as "use" when it is not empty.
  std::string_view use;
};

struct XrefRowFilter {
  bool variables = true;
  bool procedures = true;
  // Only items without references that nothing outside the code uses (declared rows
  // only).
  bool unreferencedOnly = false;
};

// Rows in report order: declarations (global, form and module level, procedure
// level, each sorted), then procedures. Returns the number of items given.
size_t ForEachXrefRow(const XrefTables& tables, const XrefRowFilter& filter,
                      const std::function<void(const XrefRow&)>& fn);

// The same rows for the items from..to-1 only, counting the items of the tables the
// filter selects in report order (whether or not the filter gives them); returns
// the number of items given.
size_t ForEachXrefRowBetween(const XrefTables& tables, const XrefRowFilter& filter, size_t from,
                             size_t to, const std::function<void(const XrefRow&)>& fn);
// Where to cut the items into about `parts` runs of similar numbers of rows, for
// ForEachXrefRowBetween: ascending, from 0 to the number of items.
std::vector<size_t> XrefRowCuts(const XrefTables& tables, const XrefRowFilter& filter,
                                size_t parts);

std::string XrefCsvHeader();
std::string XrefCsvLine(const XrefRow& row);                  // RFC 4180 quoting where needed
void AppendXrefCsvLine(std::string& to, const XrefRow& row);  // the same, appended
std::string XrefJsonLine(const XrefRow& row);                 // one JSON object

}  // namespace lumetra
