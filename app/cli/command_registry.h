// lumetra-cli's subcommands. Each lives in its own cmd_*.cpp and registers itself
// with its grammar: the operands and every option it takes, declared once.
//   static const CliCommand kProfile{"profile", "PROJECT",
//       {{"--sort", "S", "self|total|calls|avg|name", "self", "the order of the procedures"},
//        {"--top", "N", nullptr, nullptr, "only the first N procedures"}},
//       "calls, total and self time per procedure of the trace", RunProfile};
// From that table come the usage line, COMMAND --help, the command list of
// --help and the README, the man page and the shell completions. main() refuses
// an option the table does not give the command, an option without its value and
// a value outside the option's choices (exit status 2) before the command runs;
// the command then reads its arguments itself. --ide, --yes, --no and --help/-h
// are taken out of the arguments wherever they stand.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace lumetra::cli {

using CliArgs = std::vector<std::string>;     // the arguments after the subcommand name
using CliRun = int (*)(const CliArgs& args);  // exit status: 0 success, 1 failure, 2 usage

// One option of a command.
struct CliOption {
  const char* name;                 // "--sort"
  const char* value = nullptr;      // the name of its value ("N", "FILE"); nullptr: a flag
  const char* choices = nullptr;    // the values it takes, "text|csv"; nullptr: any value
  const char* byDefault = nullptr;  // the value when the option is not given, if it has one
  const char* help = "";            // one line, lower case, no final full stop
  bool required = false;            // the command does nothing without it
};

// The value names the completions know: FILE, DIR and TARGET complete file or
// directory names; a value with choices completes those. In operands PROJECT
// completes project files (*.mak, *.vbp), DIR directories, a name ending .DAT
// trace files, and a first word of lower-case choices ("add|remove") completes
// those words.
struct CliCommand {
  CliCommand(const char* name, const char* operands, std::vector<CliOption> options,
             const char* summary, CliRun run);
  const char* name;
  const char* operands;  // "PROJECT", "add|remove PROJECT", "PROJECT [FILE...]"
  std::vector<CliOption> options;
  const char* summary;  // one line, lower case, no final full stop
  CliRun run;

  const CliOption* FindOption(const std::string& name) const;
};

// A command's arguments read by its table: the operands in order and each option
// given (a flag with an empty value; for an option given twice, the last value).
// main() has already refused what the table does not allow.
struct ParsedArgs {
  std::vector<std::string> operands;
  std::map<std::string, std::string> options;
  bool Has(const std::string& name) const { return options.count(name) > 0; }
  // The option's value, else its declared default, else fallback.
  std::string Value(const CliCommand& command, const std::string& name,
                    const std::string& fallback = "") const;
};
ParsedArgs ParseArgs(const CliCommand& command, const CliArgs& args);

// Every registered command, sorted by name.
std::vector<const CliCommand*> Commands();
const CliCommand* FindCommand(const std::string& name);

// The options every command takes, before or after the command's name.
const std::vector<CliOption>& GlobalOptions();

// Exit status of a command line that does not say what to do (wrong arguments).
constexpr int kUsageError = 2;
// Writes text (a usage line or what was wrong with the arguments) to stderr, with
// the running command's usage line and a pointer to its --help when text does
// not already hold a usage line, and gives kUsageError.
int UsageError(const std::string& text);
int UsageError();  // "wrong arguments", then the usage line

// Options shared by all subcommands, set from the command line before run().
struct CliOptions {
  const CliCommand* command = nullptr;  // the command that runs
  bool ide = false;  // --ide: drive the Visual Basic environment like the desktop program
  // --yes / --no: the answer to every question the window would ask. Without one a
  // question is refused (the operation goes no further) and the run ends with 1.
  enum class Answer { None, Yes, No } answer = Answer::None;
  int questionsRefused = 0;
};
CliOptions& Options();

}  // namespace lumetra::cli
