// lumetra-cli's subcommands. Each lives in its own cmd_*.cpp and registers itself:
//   static const CliCommand kScan{"scan", "scan PROJECT", "...", RunScan};
#pragma once

#include <string>
#include <vector>

namespace lumetra::cli {

using CliArgs = std::vector<std::string>;  // the arguments after the subcommand name
using CliRun = int (*)(const CliArgs& args);  // exit status: 0 success, 1 failure

struct CliCommand {
  CliCommand(const char* name, const char* usage, const char* summary, CliRun run);
  const char* name;
  const char* usage;
  const char* summary;
  CliRun run;
};

const std::vector<const CliCommand*>& Commands();

// Options shared by all subcommands, set from the command line before run().
struct CliOptions {
  bool ide = false;  // --ide: drive the Visual Basic environment like the desktop program
};
CliOptions& Options();

}  // namespace lumetra::cli
