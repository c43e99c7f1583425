/*
 * Builds the path of the master module that fits a project's kind, and tells from that kind
 * whether trace calls pass parameters.
 */
#include "instrument/trace_module32.h"

#include "instrument/trace_module.h"

namespace lumetra {

std::filesystem::path TraceModuleMaster(const std::filesystem::path& programDirectory,
                                        const ProjectKind& kind) {
  return programDirectory / TraceModuleMasterName(kind);
}

bool PassesVariables(const ProjectKind& kind, bool isVB4Project) {
  return kind.IsVB56() || !isVB4Project;
}

}  // namespace lumetra
