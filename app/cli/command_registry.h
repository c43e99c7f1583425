// lumetra-cli's subcommands. Each lives in its own cmd_*.cpp and registers itself:
//   static const CliCommand kScan{"scan", "scan PROJECT", "...", RunScan};
// The usage line is what --help shows. An option ("--name") it does not name is
// refused before the command runs (exit status 2), unless the line ends its
// options with "..." (the command then checks them itself). --ide, --yes, --no
// and --help/-h are taken out of the arguments wherever they stand.
#pragma once

#include <string>
#include <vector>

namespace lumetra::cli {

using CliArgs = std::vector<std::string>;  // the arguments after the subcommand name
using CliRun = int (*)(const CliArgs& args);  // exit status: 0 success, 1 failure, 2 usage

// Exit status of a command line that does not say what to do (wrong arguments).
constexpr int kUsageError = 2;
// Writes text (a usage line or what was wrong with the arguments) to stderr and
// gives kUsageError.
int UsageError(const std::string& text);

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
  // --yes / --no: the answer to every question the window would ask. Without one a
  // question is refused (the operation goes no further) and the run ends with 1.
  enum class Answer { None, Yes, No } answer = Answer::None;
  int questionsRefused = 0;
};
CliOptions& Options();

}  // namespace lumetra::cli
