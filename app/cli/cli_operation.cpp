#include "app/cli/cli_operation.h"

#include <cstdio>
#include <string>

#include "app/cli/cli_host.h"
#include "app/cli/cli_project.h"
#include "instrument/operations.h"
#include "model/session.h"

namespace lumetra::cli {

int RunAddRemove(const CliArgs& args, const char* name, CliOperation add, CliOperation remove,
                 bool scan) {
  if (args.size() != 2 || (args[0] != "add" && args[0] != "remove")) {
    return UsageError();
  }
  CliHost host;
  Session session;
  if (!OpenProjectForCli(args[1], session, host, scan)) return 1;
  const OperationResult result = (args[0] == "add" ? add : remove)(session, host);
  if (!result.completed) return 1;  // the error was reported through the host
  PrintText(stdout, result.message);
  // The message counts them; a shell user wants their names.
  for (const std::string& file : result.readOnlySkipped)
    PrintError("Skipped Read-Only File " + file + ".");
  SaveCliSettings(session);
  return 0;
}

}  // namespace lumetra::cli
