/*
 * Lists a VB project's global variables and edits the table of columns that show them in the trace
 * grid. The window reads a column with FieldsOfColumn, gates its button with ReadyToRecord, checks
 * the entry with CheckColumnEntry and hands the same ColumnFields to DoColumnOperation. That call
 * changes session.columns, has the trace module regenerated and records the new heading
 * arrangement. Table order and grid order differ, because only entries with status 1 take a grid
 * position, and the code relies on the procedure column being last in the table.
 */
#include "instrument/watch_variables.h"

#include <algorithm>

#include "instrument/operations.h"
#include "model/engine_host.h"
#include "model/session.h"
#include "model/source_lines.h"
#include "model/vb_dialect.h"
#include "platform/dos_path.h"
#include "platform/file_system.h"
#include "platform/line_file.h"
#include "platform/vb_value.h"

namespace fs = std::filesystem;

namespace lumetra {

namespace {

constexpr const char* kProcedureColumn = "ProcedureName";

// The table index where grid position p (0-based) lies: the p-th shown entry.
// Past the last shown entry: before the last entry (the procedure column).
size_t TableIndexOfGridPosition(const ColumnTable& table, int position) {
  // With statuses 1, 0, 1, 1 the grid position 1 is table index 2: the hidden entry at index 1 is
  // passed over without being counted.
  int shown = 0;
  for (size_t i = 0; i < table.size(); ++i) {
    if (table[i].ColumnStatus != 1) continue;
    if (shown == position) return i;
    ++shown;
  }
  // An empty table gives 0, so the subtraction cannot wrap round in size_t. Otherwise the last
  // index makes an insert land just before the procedure column.
  return table.empty() ? 0 : table.size() - 1;
}

ColumnDefinition EntryFromFields(const ColumnFields& fields) {
  ColumnDefinition entry;
  entry.ColumnNames = fields.variable;
  entry.ColumnHeadings = fields.heading;
  entry.ColumnWidths = ValInt(fields.width);
  entry.ColumnFormats = fields.format;
  entry.ColumnAlignments = fields.alignment;
  entry.ColumnStatus = ValInt(fields.status);
  entry.ColumnIndexes = fields.index;
  return entry;
}

}  // namespace

namespace {

// A VB5/6 module declares its globals "Public NAME As ...": the Public lines that
// declare no variable are left out.
bool DeclaresPublicVariable(std::string_view code) {
  if (!StartsWith(code, "Public ")) return false;
  // Seven characters are "Public ", so "Public Const MAX = 5" leaves "Const MAX = 5" and is turned
  // down, while "Public Total As Long" passes.
  const std::string_view rest = LTrimView(code.substr(7));
  for (std::string_view word : {"Const ", "Sub ", "Function ", "Property ", "Declare ", "Enum ",
                                "Type ", "Event ", "Static ", "Friend "})
    if (StartsWith(rest, word)) return false;
  return true;
}

}  // namespace

std::vector<std::string> LoadGlobalVariablesList(const fs::path& projectFile) {
  std::vector<std::string> names;
  const fs::path projectDir = projectFile.parent_path();
  const bool vb56 = DetectProjectKind(projectFile).IsVB56();
  LineReader project(projectFile);
  std::string entry;
  while (project.Next(entry)) {
    if (FindNoCase(entry, "LUMTR96.BAS") != std::string::npos) continue;
    const std::string trimmed = RTrim(entry);
    // For an entry shorter than four characters size() - 4 would wrap round and substr would
    // throw, so the length is tested first.
    if (trimmed.size() < 4 || UCase(trimmed.substr(trimmed.size() - 4)) != ".BAS") continue;
    std::string rest = trimmed;
    bool isVB4 = false;
    const fs::path module = ResolveDosPath(StripVB4Stuff(rest, isVB4), projectDir);
    // The load scan has already warned about a missing module.
    if (!FileExists(module)) continue;
    LineReader reader(module);
    std::string line;
    while (reader.Next(line)) {
      const std::string code = Trim(line);
      const bool global = StartsWith(code, "Global ") && !StartsWith(code, "Global Const ");
      if (!global && !(vb56 && DeclaresPublicVariable(code))) continue;
      std::string name = code.substr(7);  // "Global " and "Public " alike
      // "Global Grid(1 To 5) As Integer" is cut at the first space to "Grid(1" and then at the
      // bracket to "Grid()", the form IsArrayVariable looks for. Without a space, find gives npos
      // and the whole rest is kept.
      name = name.substr(0, name.find(' '));
      const size_t paren = name.find('(');
      if (paren != std::string::npos) name = name.substr(0, paren + 1) + ")";
      if (!name.empty()) names.push_back(name);
    }
  }
  return names;
}

std::vector<std::string> ModifiableColumnNames(const ColumnTable& table) {
  std::vector<std::string> names;
  for (const ColumnDefinition& column : table)
    if (column.ColumnNames != kProcedureColumn) names.push_back(column.ColumnNames);
  return names;
}

bool IsArrayVariable(const std::string& variable) {
  return variable.find("()") != std::string::npos;
}

std::optional<ColumnFields> FieldsOfColumn(const ColumnTable& table, const std::string& name) {
  for (const ColumnDefinition& column : table) {
    if (!EqualsNoCase(column.ColumnNames, name)) continue;
    ColumnFields fields;
    fields.variable = column.ColumnNames;
    fields.heading = Trim(column.ColumnHeadings);
    fields.width = IntText(column.ColumnWidths);
    fields.format = column.ColumnFormats;
    fields.status = IntText(column.ColumnStatus);
    fields.index = column.ColumnIndexes;
    fields.alignment = column.ColumnAlignments;
    // Shown entries are counted up to the first one whose heading matches, so with statuses 1, 0,
    // 1 the third entry gets "2". With no match the position stays empty, and ReadyToRecord then
    // refuses the entry until one is typed.
    int position = 0;
    for (const ColumnDefinition& shown : table) {
      if (shown.ColumnStatus != 1) continue;
      ++position;
      if (Trim(shown.ColumnHeadings) == fields.heading) {
        fields.position = IntText(position);
        break;
      }
    }
    return fields;
  }
  return std::nullopt;
}

// The format may stay blank. This only tests that fields are filled; their values are judged by
// CheckColumnEntry and DoColumnOperation.
bool ReadyToRecord(const ColumnFields& fields) {
  if (fields.variable.empty() || fields.position.empty() || fields.heading.empty() ||
      fields.width.empty() || fields.status.empty())
    return false;
  return !IsArrayVariable(fields.variable) || !fields.index.empty();
}

bool StatusTextAllowed(const std::string& text) {
  return text.empty() || text == "0" || text == "1";
}

std::optional<ColumnProblem> CheckColumnEntry(const ColumnFields& fields,
                                              const std::vector<std::string>& listEntries) {
  // The index is tested first, so an array that lacks its index and is also not in the list is
  // reported for the index.
  if (IsArrayVariable(fields.variable) && fields.index.empty())
    return ColumnProblem{
        "The Selected Global Variable Is Part Of An Array And "
        "Requires An Array Index. The Index May Be Either "
        "A Numerical Literal Or A Variable Which Is Global In Scope.",
        FieldFocus::Index};
  const bool listed =
      std::any_of(listEntries.begin(), listEntries.end(),
                  [&](const std::string& e) { return EqualsNoCase(e, fields.variable); });
  if (!listed)
    return ColumnProblem{"Global Variable '" + fields.variable + "' Not In Project.",
                         FieldFocus::Variable};
  return std::nullopt;
}

std::string ArrangementOfColumns(const ColumnTable& table) {
  std::string joined;
  for (const ColumnDefinition& column : table) {
    if (column.ColumnStatus == 0) continue;
    if (!joined.empty()) joined += ", ";
    joined += column.ColumnHeadings;
  }
  return joined;
}

std::optional<ColumnProblem> DoColumnOperation(Session& session, EngineHost& host,
                                               ColumnOperation operation,
                                               const ColumnFields& fields) {
  ColumnTable& table = session.columns;
  const bool add = operation == kAddColumn;
  const int target = ValInt(fields.position) - 1;
  const int gridColumns = ShownColumnCount(table);
  // With 5 shown columns an add may take 0 to 4, where 4 is the procedure column's place and
  // pushes it to the right. A modify may take 0 to 3. The message adds 1 again, so the user reads
  // 1 To 5 or 1 To 4.
  const int highest = gridColumns - (add ? 1 : 2);

  std::optional<ColumnProblem> problem;
  if (target < 0 || target > highest) {
    std::string text = std::string("For ") + (add ? "An Add" : "A Modify") +
                       " Operation, The Allowable " + "Column Number Range Is 1 To " +
                       IntText(highest + 1) + ".";
    if (!add) text += "  The Procedure Name Column May Not Be Modified.";
    host.run.LetEventsRun();
    problem = ColumnProblem{text, FieldFocus::Position};
  }
  // A heading in use is told even when the position is out of range too; the focus
  // stays where the range check put it.
  for (const ColumnDefinition& column : table) {
    // A column may keep its own heading in a modify, so a match counts only when it belongs to
    // another variable.
    if (EqualsNoCase(Trim(column.ColumnHeadings), Trim(fields.heading)) &&
        !EqualsNoCase(column.ColumnNames, fields.variable)) {
      const std::string text =
          "Heading '" + fields.heading + "' Already In Use For " + column.ColumnNames + ".";
      if (problem)
        problem->text = text;
      else
        problem = ColumnProblem{text, FieldFocus::None};
      break;
    }
  }
  if (problem) {
    host.user.Message(problem->text, MsgButtons::OK, MsgIcon::Exclamation, SoundType::Warning);
    return problem;
  }

  const ColumnDefinition entry = EntryFromFields(fields);
  if (add) {
    table.insert(table.begin() + TableIndexOfGridPosition(table, target), entry);
  } else {
    // The procedure column (last) is never a candidate.
    for (size_t i = 0; i + 1 < table.size(); ++i) {
      if (!EqualsNoCase(table[i].ColumnNames, fields.variable)) continue;
      // The old entry goes before the target index is worked out, so positions are counted in the
      // shortened table. Moving A to position 3 in A, B, C, procedure leaves B, C, procedure; grid
      // position 2 is then index 2, and A lands between C and the procedure column.
      table.erase(table.begin() + i);
      table.insert(table.begin() + TableIndexOfGridPosition(table, target), entry);
      break;
    }
  }
  Update_LUMETRA_BAS(session, host, RunEnding::BeforeOnly);

  const std::string arrangement = ArrangementOfColumns(table);
  if (std::find(session.headings.begin(), session.headings.end(), arrangement) ==
      session.headings.end())
    session.headings.push_back(arrangement);
  host.mainWindow.ColumnsChanged();
  return std::nullopt;
}

}  // namespace lumetra
