// The project's trace module LUMTR96.BAS, generated from the master copy in the
// program directory (Update_LUMETRA_BAS in instrument/operations.h).
//
// What the generator finds in the master, in file order:
//   1. the entry procedure's header: the first line that begins with "Sub " or
//      contains " Sub ", ending in ")"; VB3 projects get one label/value parameter
//      pair per passed-variable slot ("QRXA As Variant, QRX0 As Variant", ...);
//   2. the column block: "TraceGridVariable = " / "OutRecord = OutRecord & " lines,
//      replaced by one statement pair per recorded column and the terminator;
//   3. the marker "'--APPEND PASSED VARIABLES TO RECORD" (VB3: the nested block
//      that appends the passed variables follows it);
//   4. the sync-code line, exactly three blanks and "Const ThisProgramsSyncCode = ".
// Every other line is copied unchanged.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "instrument/operations.h"
#include "model/column_table.h"

namespace lumetra {

class EngineHost;
struct LoadedProject;
struct Session;

inline constexpr const char* kTraceModuleName = "LUMTR96.BAS";
inline constexpr const char* kTraceFileName = "LUMTR96.DAT";

// The letters of passed-variable slot k (from 0): "A" to "Z" for the first 26,
// then "AA", "AB", ... "ZZ", "AAA" (bijective base 26), so every slot has its own
// valid identifier "QRX" + letters, distinct from the value names "QRX" + digits.
std::string SlotLetters(int slot);

// What VB accepts of a line Lumetra writes: at most 1023 characters, and a statement
// of at most 25 physical lines (24 continuations, VB4 and later; VB3 has none).
inline constexpr size_t kLongestLine = 1023;
inline constexpr int kMostContinuations = 24;

// The passed-variable slots of a project's trace module and of every call into it:
// MaxPassedVariables (at least 1), but no more than the module's header can hold
// in the lines VB accepts (continuations allows the VB4-and-later form).
int TraceSlots(int maxPassedVariables, bool continuations);

// A statement split after the commas between its arguments and the "&" between the
// parts of a string expression (never inside a string literal) into physical lines of at most
// kLongestLine characters each, every line but the last ending in " _", the continuation lines
// indented by indent. One line when it fits in one.
std::vector<std::string> WrapStatement(std::string_view statement,
                                       std::string_view indent = "    ");

struct TraceModuleOptions {
  bool isVB4 = false;  // no passed variables: no slot parameters, no block
  int slots = 1;       // MaxPassedVariables
  ColumnTable columns;
  std::string syncCode;
  // A 32-bit master: its header is the first line with " Sub " that is not a
  // Declare (a 32-bit API may well be a Sub).
  bool is32Bit = false;
  // VB4 and later: a header longer than a line is continued over several.
  bool continuations = false;
};

// The statement lines of the column block (three-blank indentation), the
// terminator line included.
std::vector<std::string> ColumnBlockLines(const ColumnTable& columns);
// The nested block that appends the passed variables of a VB3 module.
std::vector<std::string> PassedVariableBlockLines(int slots);

// Writes the module generated from master over target (atomically, through the
// work file in target's directory). Throws VBError: 53 for a missing master, 62
// when the master has no procedure header.
void GenerateTraceModule(const std::filesystem::path& master, const std::filesystem::path& target,
                         const TraceModuleOptions& options);

// Update_LUMETRA_BAS's work within an operation that holds the project's locks
// already (trace add): the module generated whether or not the project has one yet.
// A failure is reported as Update_LUMETRA_BAS reports it; false then. A recorded
// trace is removed (its records no longer match the module); removed, when given,
// then receives RemoveRecordedTrace's sentence.
bool RegenerateTraceModule(Session& session, EngineHost& host, const LoadedProject& project,
                           RunEnding ending, std::string* removed = nullptr);

// Deletes the project's trace file, if there is one, and tells the host. Gives the
// sentence that says so ("The Previous Trace LUMTR96.DAT (346 Records) Was
// Removed."), or "" when there was no trace.
std::string RemoveRecordedTrace(const Session& session, EngineHost& host);

}  // namespace lumetra
