// Exception events (source files and procedures left out of tracing) and the saved
// column arrangements: the rules behind formExceptions and formHeadings.
#pragma once

#include <string>
#include <vector>

#include "model/column_table.h"

namespace lumetra {

class EngineHost;
struct Session;

// The order of the exception window's sorted list: as a Windows list box sorts,
// without regard to case.
bool ListOrderLess(const std::string& a, const std::string& b);
// Inserts entry at its sorted place; returns its index.
size_t InsertSorted(std::vector<std::string>& list, const std::string& entry);

// LoadProcedureNames: list 0 of the exception window. Every source file of the
// project (trace module left out) and every procedure as "FILE Name", except what
// `excepted` (list 1) already holds; sorted with the files before the procedures.
// Progress (lines read against the project's line count plus AddedLineCount) and
// events go through the host.
std::vector<std::string> LoadProcedureNames(const Session& session, EngineHost& host,
                                            const std::vector<std::string>& excepted);

// The captions of the grid's columns (the shown columns' headings) joined by ", ".
std::string CurrentArrangement(const ColumnTable& table);
// The entry the headings window selects at opening: the last one equal to the
// current arrangement, else the first; -1 for an empty collection.
int ArrangementToSelect(const HeadingsCollection& headings, const std::string& current);

// Applies a saved arrangement: the columns it names, in its order, shown (status 1);
// every other column after them, removed from the grid (status 0). No column is
// lost or doubled; a heading that names no column is passed over.
void ApplyArrangement(ColumnTable& table, const std::string& arrangement);

// The Delete button's refusal, or empty when the selected entry may go.
std::string HeadingDeleteProblem(size_t entries, int selected);

}  // namespace lumetra
