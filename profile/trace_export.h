// The trace written for today's viewers, in one pass:
//   Chrome     Trace Event JSON ({"traceEvents":[...],"displayTimeUnit":"ms"}) for
//              Perfetto and chrome://tracing: a "B" event at each entry and an "E"
//              at each exit on one thread (never "X" events, which the viewers
//              draw wrongly beside B/E), ts in microseconds, the procedure's file
//              as "cat", its passed variables as "args", the project's name as
//              the process name, and "C" counter events for the free GDI and
//              USER resources and free memory when the records hold them;
//   Speedscope the file format's evented profile: frames shared, "O" and "C"
//              events at never decreasing "at", in milliseconds;
//   Folded     one line per distinct stack, root to leaf joined by ";", a blank
//              and its self time in milliseconds (flame-graph tools read it).
// Calls without an exit record are closed as the call analysis closes them; the
// Chrome form marks them in the "E" event's args.
#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>

#include "profile/trace_calls.h"

namespace lumetra {

class OperationProgress;

enum class ExportFormat { Chrome, Speedscope, Folded };
// "chrome", "speedscope", "folded"; false for anything else.
bool ParseExportFormat(std::string_view text, ExportFormat& format);
const char* ExportFormatName(ExportFormat format);
// The usual file name ending of each form: ".json", ".speedscope.json", ".folded".
const char* ExportFileSuffix(ExportFormat format);

// Writes the export of traceFile to out; processName names the run (the project).
// Throws TraceAnalysisError / TraceAnalysisCancelled as WalkTraceCalls does;
// out then holds a partial export, so callers write to a work file.
CallWalk ExportTrace(const std::filesystem::path& traceFile, ExportFormat format,
                     const std::string& processName, std::ostream& out,
                     OperationProgress* progress = nullptr);

}  // namespace lumetra
