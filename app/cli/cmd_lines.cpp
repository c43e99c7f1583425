// lumetra-cli lines add|remove PROJECT: Lumetra's line numbers (from 30001) in
// every procedure of the project, or taken away again.
#include "app/cli/cli_operation.h"
#include "app/cli/command_registry.h"
#include "instrument/operations.h"

namespace lumetra::cli {

namespace {

int RunLines(const CliArgs& args) {
  // The counts of the load scan only drive a progress bar, which a shell has not.
  return RunAddRemove(args, "lines", AddLineNumbers, ReMoveLineNumbers, false);
}

const CliCommand kLines{
    "lines", "add|remove PROJECT", {}, "add or remove line numbers in every procedure", RunLines};

}  // namespace

}  // namespace lumetra::cli
