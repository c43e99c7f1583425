// The body of the code manager's add|remove subcommands (trace, lines, errors).
#pragma once

#include "app/cli/command_registry.h"

namespace lumetra {
class EngineHost;
struct Session;
struct OperationResult;
}  // namespace lumetra

namespace lumetra::cli {

using CliOperation = OperationResult (*)(Session& session, EngineHost& host);

// Runs "<name> add|remove PROJECT": opens the project (with the project-load scan
// when scan is set), runs add or remove, prints its result message (and, on
// stderr, the read-only files it skipped) and saves the settings. A usage line for
// anything else; 1 when the project did not open or the engine stopped (the engine
// reported why).
int RunAddRemove(const CliArgs& args, const char* name, CliOperation add, CliOperation remove,
                 bool scan);

}  // namespace lumetra::cli
