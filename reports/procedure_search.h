// Procedure search: the search window's list of the project's procedures, its two
// settings, the search text it leaves, and whether a trace row is a hit. The rows
// are read one at a time with positioned reads, never the whole trace at once.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "model/column_table.h"

namespace lumetra {

class EngineHost;
struct Session;
struct TraceRow;

struct SearchOptions {
  std::string SearchText;  // in capitals when MatchCase is off (SearchTextFor)
  // The same text in the other code page (typed in UTF-8, the trace holding
  // Windows-1252), also a hit; "" when there is none.
  std::string OtherSearchText;
  bool MatchCase = false;
  bool MatchWholeWord = false;
};

// The list of the drop-down: for each form and module of the project file (lines
// ending in ".BAS" or ".FRM" as written, the trace module left out), one entry per
// procedure header: the file name as listed, a blank and the procedure's name (up
// to a blank or its "("): "FORM1.FRM Command1_Click". Files that are missing or
// not saved as text are passed over. Progress against the project's line totals.
std::vector<std::string> LoadSearchProcedures(const Session& session, EngineHost& host);

// "Procedure Search" of the project's LUMTR96.INI: "Match Case", "Match Whole
// Word" ("-1" / "0") into and out of the session's MatchCase and MatchWholeWord.
void ReadSearchSettings(Session& session);
void SaveSearchSettings(Session& session);

// The text to look for, from the search window's text box: a list entry
// ("FORM1.FRM Form_Load") becomes the label its rows carry ("Form_Load(FORM1.FRM)"),
// any other text stays as typed; in capitals when case is ignored.
// In a VB5/6 project (vb56) the entry's file may be any of its kinds of source in
// any case of extension ("clsItem.cls Name[Let]" -> "Name[Let](clsItem.cls)").
std::string SearchTextFor(std::string_view typed, bool matchCase, bool vb56 = false);

// Whether the text of a row's last grid column (the procedure) is a hit: it holds
// SearchText, or with MatchWholeWord holds it as a whole word (not inside a longer
// name: "LOAD" is no hit in "Form_Load"). Without MatchCase the cell is compared
// in capitals. An empty SearchText is never a hit. OtherSearchText, when given,
// is looked for the same way.
bool IsSearchHit(std::string_view procedureCell, const SearchOptions& options);

// The text of the row's last grid column ("" when the row has no columns).
std::string ProcedureCell(const TraceRow& row);

// The hits among rows first.. (from 0) of the trace, in order: onHit(row, decoded
// row) for each, until it returns false. Returns the number of hits passed on.
// A missing trace file has no rows.
long long SearchTraceRows(const std::filesystem::path& traceFile, const ColumnTable& columns,
                          const SearchOptions& options, EngineHost& host, long long first,
                          const std::function<bool(long long, const TraceRow&)>& onHit);

}  // namespace lumetra
