// An export written to a file through a work file in the file's directory, renamed
// over the file only when the export is complete: a failed or cancelled export
// leaves any earlier file as it was.
#pragma once

#include <filesystem>
#include <string>

#include "platform/output_encoding.h"
#include "profile/trace_export.h"

namespace lumetra {

// Throws TraceAnalysisError (also for a target that cannot be written, or that is
// the trace file itself) and TraceAnalysisCancelled. The folded stacks are written
// in encoding; the JSON forms are UTF-8 whatever it is.
CallWalk ExportTraceToFile(const std::filesystem::path& traceFile, ExportFormat format,
                           const std::string& processName, const std::filesystem::path& target,
                           OperationProgress* progress = nullptr,
                           OutputEncoding encoding = OutputEncoding::Utf8);

}  // namespace lumetra
