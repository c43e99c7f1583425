// lumetra-cli errors add|remove PROJECT: an error trap in every procedure
// without one and the module LUMERR96.BAS, or all of it taken away again.
#include <cstdio>
#include <string>

#include "app/cli/cli_host.h"
#include "app/cli/cli_project.h"
#include "app/cli/command_registry.h"
#include "core/session.h"
#include "instrument/operations.h"

namespace lumetra::cli {

namespace {

int RunErrors(const CliArgs& args) {
  if (args.size() != 2 || (args[0] != "add" && args[0] != "remove")) {
    std::fprintf(stderr, "usage: lumetra-cli errors add|remove PROJECT\n");
    return 1;
  }
  CliHost host;
  Session session;
  // The counts of the load scan only drive a progress bar, which a shell has not.
  if (!OpenProjectForCli(args[1], session, host, false)) return 1;
  session.CurrentOperation = "ErrorCode";
  OperationResult result =
      args[0] == "add" ? AddErrorCode(session, host) : ReMoveErrorCode(session, host);
  if (!result.completed) return 1;  // the error was reported through the host
  PrintText(stdout, result.message);
  SaveCliSettings(session);
  return 0;
}

const CliCommand kErrors{"errors", "errors add|remove PROJECT", "add or remove error-handling code",
                         RunErrors};

}  // namespace

}  // namespace lumetra::cli
