// Trace code in the project's procedures (AddtraceCode and RemoveTraceCode in
// instrument/operations.h): the calls of the trace module's VBProcedureTrace that
// are put at the start of every procedure and before every way out of it.
//
//   entry line:   VBProcedureTrace 1, <label>
//   exit line:    VBProcedureTrace 2, <label>
//   inline exit:  ... VBProcedureTrace 2, <label>: Exit Sub
//
// The label is "Name(FILE.FRM)" in quotes; a VB3 project's label carries one
// "NAME=", value pair per passed-variable slot, fillers for the unused slots.
// Inserted lines start in the first column; removal drops them and cuts the
// inline calls out again, giving back every byte of the original lines.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace lumetra {

// The procedure's name: the header from nameStart (1-based) up to its first "(",
// blank-trimmed; the whole rest when it has none.
std::string ProcedureNameOf(std::string_view header, int16_t nameStart);

// '"' + name + "(" + fileName + ")" + '"'.
std::string ProcedureLabel(std::string_view header, int16_t nameStart, std::string_view fileName);

// The pairs that follow the label in a VB3 trace call: each recorded parameter as
// ', "NAME=", NAME', then fillers ', "QRXB=", ""' up to slots pairs. Parameters of
// the types a trace record can show (Integer, Single, Double, String, Currency,
// Long, Variant, or untyped) are recorded; arrays, forms, controls and other
// types are not.
std::string PassedVariableList(std::string_view header, int16_t nameStart, std::string_view label,
                               int slots);

// Puts "VBProcedureTrace 2, " + label + ": " in front of the first "Exit Sub" (or
// else "Exit Function") of the line that is code: not inside a string literal and
// not in the comment after an apostrophe. False when there is none.
bool InsertInlineExit(std::string& line, std::string_view label);

// Cuts an inline exit call out of the line again (also the "Lumetra 2," calls of
// earlier versions). False when the line has none.
bool RemoveInlineExit(std::string& line);

// Whether a line is a whole trace line, judged by its trace-removal reduction
// (TraceRemovalReduction: the call name at its start, any case), and whether it
// is an entry line.
bool IsTraceLine(std::string_view line, bool& isEntry);

}  // namespace lumetra
