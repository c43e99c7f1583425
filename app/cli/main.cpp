// lumetra-cli: the engines' operations from a shell. Exit status 0 on success, 1 when
// an operation failed or a question went unanswered, 2 for a usage error.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <string_view>

#include "app/cli/command_registry.h"

#ifndef LUMETRA_VERSION
#define LUMETRA_VERSION "0"
#endif

namespace lumetra::cli {

namespace {
// The list is built on first use, because CliCommand objects in other source files register during
// static initialization, whose order across files is not fixed. A plain global could still be
// unconstructed at that point.
std::vector<const CliCommand*>& Registry() {
  static std::vector<const CliCommand*> commands;
  return commands;
}


constexpr const char* kGlobalOptions =
    "options (before or after the command):\n"
    "  --ide        end a run in the Visual Basic environment before source files change\n"
    "               and reopen the project there afterwards, as the desktop program does\n"
    "  --yes, --no  the answer to every question the window would ask (\"Create It?\");\n"
    "               without either a question is refused and the command fails\n"
    "  -h, --help   this text; COMMAND --help: the usage of one command\n"
    "  --version    the program's version\n";

constexpr const char* kTrailer =
    "exit status:\n"
    "  0  success\n"
    "  1  the operation failed or a question went unanswered (the message is on stderr)\n"
    "  2  usage error (unknown command or option)\n"
    "\n"
    "environment:\n"
    "  LUMETRA_HOME     the program directory (LUMTR96.BAS, LUMTR96.HLP, CURPROJ.INI)\n"
    "  LUMETRA_PRINTER  pdf:FILE prints into a PDF file instead of the default printer\n"
    "  DISPLAY          the X display on which --ide reaches the Visual Basic environment\n";

void Usage(std::FILE* to) {
  std::fprintf(to, "usage: lumetra-cli [--ide] [--yes|--no] COMMAND ARGS...\n\ncommands:\n");
  // A copy is sorted, since registration order depends on how the program was put together and the
  // registry itself is handed out as const.
  std::vector<const CliCommand*> sorted = Commands();
  std::sort(sorted.begin(), sorted.end(),
            [](const CliCommand* a, const CliCommand* b) { return std::strcmp(a->name, b->name) < 0; });
  const auto line = [to](const char* usage, const char* summary) {
    // A usage longer than 44 characters gets a line of its own, with the summary below it in the
    // same column as the others.
    if (std::strlen(usage) <= 44)
      std::fprintf(to, "  %-44s %s\n", usage, summary);
    else
      std::fprintf(to, "  %s\n  %-44s %s\n", usage, "", summary);
  };
  for (const CliCommand* c : sorted) line(c->usage, c->summary);
  line("help [COMMAND]", "this text, or the usage of one command");
  std::fprintf(to, "\n%s\n%s", kGlobalOptions, kTrailer);
}

void CommandUsage(const CliCommand& c) {
  std::printf("usage: lumetra-cli [--ide] [--yes|--no] %s\n\n%s\n\n%s\n%s", c.usage, c.summary,
              kGlobalOptions, kTrailer);
}

const CliCommand* FindCommand(std::string_view name) {
  for (const CliCommand* c : Commands())
    if (name == c->name) return c;
  return nullptr;
}

// A usage line that ends its options with "..." takes more than it names: the
// command checks them itself.
bool NamesEveryOption(const CliCommand& c) { return std::string_view(c.usage).find("...") == std::string_view::npos; }

// The options a command takes are the "--name" words of its usage line.
std::set<std::string> CommandOptions(const CliCommand& c) {
  std::set<std::string> options;
  const std::string usage = c.usage;
  // Each name runs over letters, digits and hyphens, so a bracket, "|" or "=" ends it:
  // "[--yes|--no]" yields "--yes" and "--no".
  for (size_t at = usage.find("--"); at != std::string::npos; at = usage.find("--", at + 2)) {
    size_t end = at + 2;
    while (end < usage.size() && (std::isalnum(static_cast<unsigned char>(usage[end])) ||
                                  usage[end] == '-'))
      ++end;
    options.insert(usage.substr(at, end - at));
  }
  return options;
}

// A lone "-" and a negative number such as "-5" count as ordinary arguments.
bool LooksLikeOption(const std::string& arg) {
  return arg.size() > 1 && arg[0] == '-' && !std::isdigit(static_cast<unsigned char>(arg[1]));
}

int UnknownOption(const std::string& arg) {
  std::fprintf(stderr, "lumetra-cli: unknown option '%s'\n", arg.c_str());
  std::fprintf(stderr, "Try 'lumetra-cli --help'.\n");
  return kUsageError;
}

}  // namespace

int UsageError(const std::string& text) {
  std::fputs(text.c_str(), stderr);
  if (text.empty() || text.back() != '\n') std::fputc('\n', stderr);
  return kUsageError;
}

// The registry keeps the address of this object, so a command must live as long as the program, as
// a namespace-level static does. The strings are kept as pointers too.
CliCommand::CliCommand(const char* n, const char* u, const char* s, CliRun r)
    : name(n), usage(u), summary(s), run(r) {
  Registry().push_back(this);
}

const std::vector<const CliCommand*>& Commands() { return Registry(); }

CliOptions& Options() {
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
  // The global options are tested before the command name and its arguments, which is why they
  // work on either side of the command. After "--" everything goes to the command untouched and
  // unchecked.
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (endOfOptions) {
      args.push_back(arg);
    } else if (arg == "--") {
      endOfOptions = true;
    } else if (arg == "--ide") {
      options.ide = true;
    } else if (arg == "--yes" || arg == "--no") {
      const auto answer = arg == "--yes" ? CliOptions::Answer::Yes : CliOptions::Answer::No;
      // Repeating the same answer is accepted; only a contradiction is refused.
      if (options.answer != CliOptions::Answer::None && options.answer != answer) {
        std::fprintf(stderr, "lumetra-cli: --yes and --no exclude each other\n");
        return 2;
      }
      options.answer = answer;
    } else if (arg == "--help" || arg == "-h") {
      // Help is only noted here, so the rest of the line is still checked: "--help" followed by an
      // unknown command ends with 2.
      help = true;
    } else if (arg == "--version" && commandName.empty()) {
      std::printf("lumetra-cli %s\n", LUMETRA_VERSION);
      return 0;
    } else if (commandName.empty() && LooksLikeOption(arg)) {
      return UnknownOption(arg);
    } else if (commandName.empty()) {
      commandName = arg;
      // "help" is not in the registry, so command stays null. The words after it are gathered in
      // args without the option check below.
      if (commandName == "help") continue;
      command = FindCommand(arg);
      if (!command) {
        std::fprintf(stderr, "lumetra-cli: unknown command '%s'\n", arg.c_str());
        std::fprintf(stderr, "Try 'lumetra-cli --help'.\n");
        return 2;
      }
    } else {
      // The whole argument must equal a name from the usage line. Those names all begin with "--",
      // so a single-dash option passes only when the usage contains "...".
      if (command && LooksLikeOption(arg) && NamesEveryOption(*command) &&
          !CommandOptions(*command).count(arg))
        return UnknownOption(arg);
      args.push_back(arg);
    }
  }

  if (commandName == "help") {
    if (args.empty()) {
      Usage(stdout);
      return 0;
    }
    // Only the first word after "help" is looked up; from here on "help NAME" behaves like "NAME
    // --help".
    command = FindCommand(args[0]);
    if (!command) {
      std::fprintf(stderr, "lumetra-cli: unknown command '%s'\n", args[0].c_str());
      return 2;
    }
    help = true;
  }
  // Help comes before the test for a missing command, so "--help" alone succeeds and prints to
  // stdout, while an empty command line prints the same text to stderr and ends with 2.
  if (help) {
    if (command)
      CommandUsage(*command);
    else
      Usage(stdout);
    return 0;
  }
  if (!command) {
    Usage(stderr);
    return 2;
  }
  if (options.ide) {
    const char* display = std::getenv("DISPLAY");
    // An empty DISPLAY counts as unset. This only warns; the command runs all the same.
    if (!display || !*display)
      std::fprintf(stderr,
                   "lumetra-cli: warning: no X display (DISPLAY is not set): the Visual Basic "
                   "environment cannot be reached; going on without it\n");
  }
  int status = 1;
  try {
    // The options are complete by now, and the command reads them through Options(). An exception
    // derived from std::exception becomes a message on stderr and status 1.
    status = command->run(args);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  // An unanswered question stopped the operation, whatever it reported.
  if (status == 0 && options.questionsRefused > 0) status = 1;
  return status;
}
