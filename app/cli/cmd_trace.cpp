// lumetra-cli trace add|remove PROJECT: trace code in every procedure of the
// project, with the trace module LUMTR96.BAS, or taken out again.
// lumetra-cli module update PROJECT: regenerates the project's trace module from
// the master and the project's column table.
#include <cstdio>
#include <string>

#include "app/cli/cli_host.h"
#include "app/cli/cli_operation.h"
#include "app/cli/cli_project.h"
#include "app/cli/command_registry.h"
#include "instrument/operations.h"
#include "instrument/trace_module.h"
#include "model/session.h"
#include "platform/file_system.h"

namespace lumetra::cli {

namespace {

int RunTrace(const CliArgs& args) {
  // The scan gives the passed-variable slots and the procedure count.
  return RunAddRemove(args, "trace", AddtraceCode, RemoveTraceCode, true);
}

int RunModule(const CliArgs& args) {
  if (args.size() != 2 || args[0] != "update") {
    return UsageError();
  }
  CliHost host;
  Session session;
  // The module takes nothing from the scan but the widest procedure header.
  if (!OpenProjectForCli(args[1], session, host, true, ScanDepth::WidestHeader)) return 1;
  const std::filesystem::path module = session.projectDirectory / kTraceModuleName;
  if (!FileExists(module)) {
    PrintError("No " + std::string(kTraceModuleName) + " In " + session.projectDirectory.string() +
               ": Add Trace Code First.");
    return 1;
  }
  if (!Update_LUMETRA_BAS(session, host)) return 1;  // saves the settings itself
  PrintText(stdout, std::string(kTraceModuleName) + " Updated.");
  return 0;
}

const CliCommand kTrace{
    "trace", "add|remove PROJECT", {}, "add or remove trace code in every procedure", RunTrace};
const CliCommand kModule{
    "module", "update PROJECT", {}, "regenerate the project's trace module LUMTR96.BAS", RunModule};

}  // namespace

}  // namespace lumetra::cli
