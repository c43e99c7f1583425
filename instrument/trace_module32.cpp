/*
 * Derives from the project's kind which master RegenerateTraceModule reads and whether slots are
 * generated.
 */
#include "instrument/trace_module32.h"

#include "instrument/trace_module.h"

namespace lumetra {

std::filesystem::path TraceModuleMaster(const std::filesystem::path& programDirectory,
                                        const ProjectKind& kind) {
  return programDirectory / TraceModuleMasterName(kind);
}

// VB5/6 passes variables whatever vb4Entries says; the flag decides only for other versions.
bool PassesVariables(const ProjectKind& kind) { return kind.IsVB56() || !kind.vb4Entries; }

}  // namespace lumetra
