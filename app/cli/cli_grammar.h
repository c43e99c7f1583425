// The texts made from the command table: usage lines and help for the terminal,
// the command list of the README, the commands of the man page, and the shell
// completions. `lumetra-cli --dump-grammar WHAT` prints the ones the build and
// the tests use.
#pragma once

#include <string>
#include <string_view>

namespace lumetra::cli {

struct CliCommand;
struct CliOption;

// "profile PROJECT [--sort S] [--format F] [--top N]"
std::string UsageLine(const CliCommand& command);
// "a|b|c" as "a, b or c".
std::string ChoiceList(std::string_view choices);
// "--sort S" or "--check"
std::string OptionSynopsis(const CliOption& option);
// The option's help with its values and default: "the order (S: self, total or name; default self)"
std::string OptionHelp(const CliOption& option);

std::string OverviewHelp();                          // lumetra-cli --help
std::string CommandHelp(const CliCommand& command);  // COMMAND --help

// The README's command list (the lines between its markers), the man page's
// COMMANDS and OPTIONS sections, and the three completion scripts.
std::string ReadmeCommands();
std::string ManCommands();
std::string BashCompletion();
std::string ZshCompletion();
std::string FishCompletion();

// Prints what --dump-grammar WHAT names (readme, man, bash, zsh, fish, commands);
// false for another WHAT.
bool DumpGrammar(const std::string& what);

}  // namespace lumetra::cli
