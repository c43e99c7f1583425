// Watch variables: global variables of the traced program recorded in every trace
// record and shown in a grid column of their own. The rules behind formColumns:
// the global-variable list, the entry fields, and adding or modifying a column.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "model/column_table.h"

namespace lumetra {

class EngineHost;
struct Session;

// "Global " declarations (not "Global Const ") of the project's modules, in project
// order; an array is listed as its name + "()". The trace module is left out.
std::vector<std::string> LoadGlobalVariablesList(const std::filesystem::path& projectFile);

// The columns a modify may choose: every column name but "ProcedureName".
std::vector<std::string> ModifiableColumnNames(const ColumnTable& table);

// The window's entry fields: the combo text and txtColumnData(1..6) as typed.
struct ColumnFields {
  std::string variable;   // cboGlobalVariables
  std::string position;   // 1 "Pos.", counted from 1
  std::string heading;    // 2
  std::string width;      // 3
  std::string format;     // 4
  std::string status;     // 5 (1 active, 0 inactive)
  std::string index;      // 6 array index
  int16_t alignment = 0;  // optDataAlignment: 0 left, 1 centre, 2 right
};

bool IsArrayVariable(const std::string& variable);  // ends in "()"

// DisplaySelectedRecord: the fields of the column with that name (any case);
// position = the 1-based grid position of its heading, empty when not shown.
std::optional<ColumnFields> FieldsOfColumn(const ColumnTable& table, const std::string& name);

// VerifyOKToRecord: variable, position, heading, width and status filled, and the
// index too for an array.
bool ReadyToRecord(const ColumnFields& fields);

// Field 5 holds nothing but "0" or "1" (or nothing while being retyped).
bool StatusTextAllowed(const std::string& text);

enum class FieldFocus { None, Variable, Position, Index };
struct ColumnProblem {
  std::string text;
  FieldFocus focus = FieldFocus::None;
};

// The checks of "&Add It" / "&Modify It" before the change: an array needs an index,
// the variable must be one of the combo's entries.
std::optional<ColumnProblem> CheckColumnEntry(const ColumnFields& fields,
                                              const std::vector<std::string>& listEntries);

enum ColumnOperation : int16_t { kAddColumn = 0, kModifyColumn = 1 };

// DoColumnOperation: range and heading checks, then the column is put at its grid
// position (hidden columns are no grid positions), the trace module regenerated
// (Update_LUMETRA_BAS) and the new arrangement appended to the headings collection
// once. A problem is shown through the host (warning sound) and returned; nothing
// changes then.
std::optional<ColumnProblem> DoColumnOperation(Session& session, EngineHost& host,
                                               ColumnOperation operation,
                                               const ColumnFields& fields);

// The headings of every column not removed (status not 0), joined by ", ".
std::string ArrangementOfColumns(const ColumnTable& table);

}  // namespace lumetra
