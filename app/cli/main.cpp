// lumetra-cli: the engines' operations from a shell. Exit status 0 on success, 1 when
// an operation failed or a question went unanswered, 2 for a usage error.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/cli/cli_grammar.h"
#include "app/cli/cli_output.h"
#include "app/cli/command_registry.h"
#include "platform/interrupt.h"

#ifndef LUMETRA_VERSION
// Stands in when the build defines no version, so that --version still has something to print.
#define LUMETRA_VERSION "0"
#endif

namespace lumetra::cli {

namespace {
// Commands register from constructors of static objects in several source files, whose order
// between files is unspecified. A function-local static is built at the first call, so the list
// exists whichever constructor runs first.
std::vector<const CliCommand*>& Registry() {
  static std::vector<const CliCommand*> commands;
  return commands;
}

bool LooksLikeOption(const std::string& arg) {
  // A lone "-" and a negative number such as "-5" count as operands. The cast is needed because
  // isdigit is undefined for negative char values.
  return arg.size() > 1 && arg[0] == '-' && !std::isdigit(static_cast<unsigned char>(arg[1]));
}

// "lumetra-cli: " or "lumetra-cli: COMMAND: ", the start of every error line.
std::string Prefix() {
  // The command is null until main() has recognised its name, so earlier errors carry the
  // program's name alone.
  const CliCommand* command = Options().command;
  return command ? std::string("lumetra-cli: ") + command->name + ": " : "lumetra-cli: ";
}

std::string TryHelp() {
  const CliCommand* command = Options().command;
  return command ? std::string("Try 'lumetra-cli ") + command->name + " --help'."
                 : "Try 'lumetra-cli --help'.";
}

int UnknownOption(const std::string& arg) {
  std::fprintf(stderr, "%sunknown option '%s'\n%s\n", Prefix().c_str(), arg.c_str(),
               TryHelp().c_str());
  return kUsageError;
}

// "a|b|c" holds value.
bool IsChoice(const char* choices, const std::string& value) {
  // Bars around both sides make only whole words match: in "|text|csv|" the value "text" is found
  // and "tex" is not. A value holding a bar is refused first, or "text|csv" would pass as one
  // choice.
  const std::string list = std::string("|") + choices + "|";
  return value.find('|') == std::string::npos && list.find("|" + value + "|") != std::string::npos;
}

}  // namespace

int UsageError(const std::string& text) {
  std::string out = text;
  if (!out.empty() && out.back() == '\n') out.pop_back();
  // Text that starts with a usage line is printed without the prefix; a usage line further down
  // only keeps a second one from being added.
  if (out.rfind("usage:", 0) != 0) out = Prefix() + out;
  const CliCommand* command = Options().command;
  if (command && out.find("usage:") == std::string::npos)
    out += "\nusage: lumetra-cli " + UsageLine(*command) + "\n" + TryHelp();
  std::fprintf(stderr, "%s\n", out.c_str());
  return kUsageError;
}

int UsageError() { return UsageError("wrong arguments"); }

CliCommand::CliCommand(const char* n, const char* operandText, std::vector<CliOption> optionList,
                       const char* s, CliRun r)
    : name(n), operands(operandText), options(std::move(optionList)), summary(s), run(r) {
  // The registry keeps this object's address, not a copy, so a command has to be an object that
  // lives until the program ends, as the static ones do.
  Registry().push_back(this);
}

const CliOption* CliCommand::FindOption(const std::string& option) const {
  for (const CliOption& o : options)
    if (option == o.name) return &o;
  return nullptr;
}

ParsedArgs ParseArgs(const CliCommand& command, const CliArgs& args) {
  ParsedArgs parsed;
  for (size_t i = 0; i < args.size(); ++i) {
    const CliOption* option = command.FindOption(args[i]);
    if (!option) {
      parsed.operands.push_back(args[i]);
    } else if (!option->value) {
      // Indexing alone creates the entry with an empty string, which is enough for Has() to find
      // the flag.
      parsed.options[args[i]];
    } else if (i + 1 < args.size()) {
      // Assignment replaces an earlier value, so the last one given counts. An option at the very
      // end without its value matches no branch and is left out; main() refuses that case
      // beforehand.
      parsed.options[args[i]] = args[i + 1];
      ++i;
    }
  }
  return parsed;
}

std::string ParsedArgs::Value(const CliCommand& command, const std::string& name,
                              const std::string& fallback) const {
  // A value that was given wins even when it is empty; the default and the fallback apply only to
  // an option that is absent.
  if (const auto found = options.find(name); found != options.end()) return found->second;
  const CliOption* option = command.FindOption(name);
  return option && option->byDefault ? option->byDefault : fallback;
}

std::vector<const CliCommand*> Commands() {
  // Sorts a copy, so the registry itself stays in registration order.
  std::vector<const CliCommand*> sorted = Registry();
  std::sort(sorted.begin(), sorted.end(), [](const CliCommand* a, const CliCommand* b) {
    return std::strcmp(a->name, b->name) < 0;
  });
  return sorted;
}

const CliCommand* FindCommand(const std::string& name) {
  for (const CliCommand* c : Registry())
    if (name == c->name) return c;
  return nullptr;
}

const std::vector<CliOption>& GlobalOptions() {
  // main() does not read this table: it compares each global option by its literal name, so a new
  // one has to be added in both places.
  static const std::vector<CliOption> options{
      {"--ide", nullptr, nullptr, nullptr,
       "end a run in the Visual Basic environment before source files change and reopen the "
       "project there afterwards, as the desktop program does"},
      {"--yes", nullptr, nullptr, nullptr,
       "answer Yes to every question the window would ask (\"Create It?\")"},
      {"--no", nullptr, nullptr, nullptr,
       "answer No to every question; without --yes or --no a question is refused and the "
       "command fails"},
      {"--quiet", nullptr, nullptr, nullptr,
       "no progress line: on a terminal a command that runs longer than about a second "
       "shows its progress on stderr"},
      {"--encoding", "E", "utf-8|windows-1252", "utf-8",
       "the text written for people (standard output, reports, listings, exports): UTF-8 "
       "with LF line ends, or Windows-1252 with CR LF for files taken to Windows; sources "
       "and project files keep their bytes, JSON is always UTF-8"},
      {"--help", nullptr, nullptr, nullptr,
       "the commands; COMMAND --help: every option of one command (also -h)"},
      {"--version", nullptr, nullptr, nullptr, "the program's version"},
  };
  return options;
}

CliOptions& Options() {
  // One object shared by the whole program: main() fills it while reading the arguments, and the
  // error functions above read its command.
  static CliOptions options;
  return options;
}

}  // namespace lumetra::cli

int main(int argc, char** argv) {
  using namespace lumetra::cli;
  CliOptions& options = Options();
  const CliCommand* command = nullptr;
  std::string commandName;
  bool help = false, endOfOptions = false;
  CliArgs args;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (endOfOptions) {
      // The "--" itself is dropped, and what follows reaches the command without the table checks
      // below, even if it starts with a dash.
      args.push_back(arg);
    } else if (arg == "--") {
      endOfOptions = true;
    } else if (arg == "--ide") {
      options.ide = true;
    } else if (arg == "--quiet") {
      SetQuiet(true);
    } else if (arg == "--yes" || arg == "--no") {
      const auto answer = arg == "--yes" ? CliOptions::Answer::Yes : CliOptions::Answer::No;
      // Repeating the same answer is accepted; only a different one is an error.
      if (options.answer != CliOptions::Answer::None && options.answer != answer)
        return UsageError("--yes and --no exclude each other");
      options.answer = answer;
    } else if (arg == "--encoding" || arg.rfind("--encoding=", 0) == 0) {
      std::string value;
      if (arg == "--encoding") {
        if (i + 1 >= argc) return UsageError("--encoding needs a value (utf-8 or windows-1252)");
        value = argv[++i];
      } else {
        value = arg.substr(std::strlen("--encoding="));
      }
      lumetra::OutputEncoding encoding;
      if (!lumetra::ParseOutputEncoding(value, encoding))
        return UsageError("--encoding takes utf-8 or windows-1252, not '" + value + "'");
      SetOutEncoding(encoding);
    } else if (arg == "--help" || arg == "-h") {
      // Only noted here, because the command's name may still follow: "--help times" and "times
      // --help" both show the help of times.
      help = true;
    } else if (arg == "--version" && commandName.empty()) {
      std::printf("lumetra-cli %s\n", LUMETRA_VERSION);
      return 0;
    } else if (arg == "--dump-grammar" && commandName.empty()) {
      // For the build and the tests: the README's command list, the man page's
      // commands and the shell completions, made from the command table.
      if (i + 1 < argc && DumpGrammar(argv[i + 1])) return 0;
      return UsageError("--dump-grammar takes readme, man, bash, zsh, fish or commands");
    } else if (commandName.empty() && LooksLikeOption(arg)) {
      return UnknownOption(arg);
    } else if (commandName.empty()) {
      commandName = arg;
      // "help" is no registered command, so command stays null and the following words are
      // collected as plain arguments; the first one is looked up after the loop.
      if (commandName == "help") continue;
      command = FindCommand(arg);
      if (!command) {
        std::fprintf(stderr, "lumetra-cli: unknown command '%s'\nTry 'lumetra-cli --help'.\n",
                     arg.c_str());
        return kUsageError;
      }
      // Set as soon as the name is known, so that errors in the remaining arguments name the
      // command and show its usage line.
      options.command = command;
    } else if (command && LooksLikeOption(arg)) {
      const CliOption* option = command->FindOption(arg);
      if (!option) return UnknownOption(arg);
      args.push_back(arg);
      if (!option->value) continue;
      if (i + 1 >= argc) return UsageError(arg + " needs a value (" + option->value + ")");
      // The next argument is taken as the value whatever it looks like, so in "--to --yes" the
      // second word is a file name and not the global answer.
      const std::string value = argv[++i];
      if (option->choices && !IsChoice(option->choices, value))
        return UsageError(arg + " takes " + ChoiceList(option->choices) + ", not '" + value + "'");
      args.push_back(value);
    } else {
      args.push_back(arg);
    }
  }

  if (commandName == "help") {
    if (args.empty()) {
      std::fputs(OverviewHelp().c_str(), stdout);
      return 0;
    }
    command = FindCommand(args[0]);
    if (!command) {
      std::fprintf(stderr, "lumetra-cli: unknown command '%s'\nTry 'lumetra-cli --help'.\n",
                   args[0].c_str());
      return kUsageError;
    }
    help = true;
  }
  if (help) {
    // Help that was asked for goes to stdout with status 0; the same overview for a missing
    // command goes to stderr with status 2.
    std::fputs((command ? CommandHelp(*command) : OverviewHelp()).c_str(), stdout);
    return 0;
  }
  if (!command) {
    std::fputs(OverviewHelp().c_str(), stderr);
    return kUsageError;
  }
  if (options.ide) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display)
      std::fprintf(stderr,
                   "lumetra-cli: %s: warning: no X display (DISPLAY is not set): the Visual "
                   "Basic environment cannot be reached; going on without it\n",
                   command->name);
  }
  int status = 1;
  lumetra::InstallInterruptHandlers();
  try {
    // An interruption has its own handler ahead of the general one, so that it ends with its own
    // exit status and not with 1.
    status = command->run(args);
  } catch (const lumetra::OperationInterrupted& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return lumetra::kInterruptedExitStatus;
  } catch (const std::exception& e) {
    // Finishes standard output before the message is written. Its result is not needed here, since
    // the status is 1 in either case.
    FinishOut();
    std::fprintf(stderr, "lumetra-cli: %s: %s\n", command->name, e.what());
    return 1;
  }
  // FinishOut() runs whatever the status, but a failed write only turns a success into 1; a
  // command's own failure or usage status is kept.
  if (!FinishOut() && status == 0) {
    std::fprintf(stderr, "lumetra-cli: %s: cannot write to standard output\n", command->name);
    status = 1;
  }
  // Ctrl-C or SIGTERM during the last step of the work (the final rename, say)
  // found no file boundary left to stop at: the command ran to its end, and says
  // that it was asked to stop, with the status of a stopped one.
  if (lumetra::InterruptRequested()) {
    std::fprintf(stderr, "%s\n", lumetra::kInterruptedAfterLastFile);
    return lumetra::kInterruptedExitStatus;
  }
  // An unanswered question stopped the operation, whatever it reported.
  if (status == 0 && options.questionsRefused > 0) status = 1;
  return status;
}
