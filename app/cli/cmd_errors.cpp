// lumetra-cli errors add|remove PROJECT: an error trap in every procedure
// without one and the module LUMERR96.BAS, or all of it taken away again.
#include "app/cli/cli_operation.h"
#include "app/cli/command_registry.h"
#include "instrument/operations.h"

namespace lumetra::cli {

namespace {

int RunErrors(const CliArgs& args) {
  // The counts of the load scan only drive a progress bar, which a shell has not.
  return RunAddRemove(args, "errors", AddErrorCode, ReMoveErrorCode, false);
}

const CliCommand kErrors{
    "errors", "add|remove PROJECT", {}, "add or remove error-handling code", RunErrors};

}  // namespace

}  // namespace lumetra::cli
