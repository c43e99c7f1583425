// lumetra-cli lines add|remove PROJECT: Lumetra's line numbers (from 30001) in
// every procedure of the project, or taken away again.
#include <cstdio>
#include <string>

#include "app/cli/cli_host.h"
#include "app/cli/cli_project.h"
#include "app/cli/command_registry.h"
#include "core/session.h"
#include "instrument/operations.h"

namespace lumetra::cli {

namespace {

int RunLines(const CliArgs& args) {
  if (args.size() != 2 || (args[0] != "add" && args[0] != "remove")) {
    std::fprintf(stderr, "usage: lumetra-cli lines add|remove PROJECT\n");
    return 1;
  }
  CliHost host;
  Session session;
  // The counts of the load scan only drive a progress bar, which a shell has not.
  if (!OpenProjectForCli(args[1], session, host, false)) return 1;
  session.CurrentOperation = "LineNumbers";
  OperationResult result =
      args[0] == "add" ? AddLineNumbers(session, host) : ReMoveLineNumbers(session, host);
  if (!result.completed) return 1;  // the error was reported through the host
  PrintText(stdout, result.message);
  SaveCliSettings(session);
  return 0;
}

const CliCommand kLines{"lines", "lines add|remove PROJECT",
                        "add or remove line numbers in every procedure", RunLines};

}  // namespace

}  // namespace lumetra::cli
