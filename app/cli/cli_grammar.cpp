/*
 * Renders the command table as text for the terminal, the README and the man page, and hands out
 * the shell scripts through DumpGrammar. OptionSynopsis, OptionHelp and UsageLine produce the
 * plain wording; Wrap and Row lay it out in columns, while the Roff functions mark up the same
 * table for the man page. In an option, a null value, choices or byDefault means that it has none,
 * whereas a command's operands must point to a string, empty if there are none. Nothing is kept
 * between calls: strings are built and returned, and only DumpGrammar prints.
 */
#include "app/cli/cli_grammar.h"

#include <cctype>
#include <cstdio>
#include <string_view>

#include "app/cli/command_registry.h"

namespace lumetra::cli {

namespace {

constexpr const char* kProgram = "lumetra-cli";
// Written by hand, not derived from GlobalOptions(), so a changed global option has to be changed
// here too.
constexpr const char* kGlobalSynopsis = "[--ide] [--yes|--no] [--quiet]";

// Closes both OverviewHelp and CommandHelp; status 1 is the value Fail() returns.
constexpr const char* kTrailer =
    "exit status:\n"
    "  0  success\n"
    "  1  the operation failed or a question went unanswered (the message is on stderr)\n"
    "  2  usage error (unknown command or option, an option without its value or with a\n"
    "     value it does not take)\n"
    "\n"
    "environment:\n"
    "  LUMETRA_HOME     the program directory (LUMTR96.BAS, LUMTR96.HLP, CURPROJ.INI)\n"
    "  LUMETRA_PRINTER  pdf:FILE prints into a PDF file instead of the default printer\n"
    "  DISPLAY          the X display on which --ide reaches the Visual Basic environment\n";

}  // namespace

std::string ChoiceList(std::string_view choices) {
  std::string out;
  size_t start = 0;
  while (true) {
    const size_t bar = choices.find('|', start);
    const std::string_view word =
        choices.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start);
    // The separator depends on whether the current word is the last: "self|total|name" adds ",
    // total" while a bar still follows, then " or name". A single choice comes back unchanged.
    if (!out.empty()) out += bar == std::string_view::npos ? " or " : ", ";
    out += word;
    if (bar == std::string_view::npos) break;
    start = bar + 1;
  }
  return out;
}

namespace {

// The end of the word at at: the next blank outside brackets, so that "[--to FILE]"
// stays on one line.
size_t WordEnd(const std::string& text, size_t at) {
  // Blanks count as word ends only at depth 0, so "[--to FILE] X" gives 11, the blank after the
  // bracket. Testing for <= 0 keeps a stray closing bracket from gluing the rest together.
  int depth = 0;
  for (; at < text.size(); ++at) {
    if (text[at] == '[') ++depth;
    if (text[at] == ']') --depth;
    if (text[at] == ' ' && depth <= 0) break;
  }
  return at;
}

// Text wrapped to width columns; lines after the first start with indent blanks.
std::string Wrap(const std::string& text, size_t indent, size_t width, size_t firstColumn) {
  // firstColumn is where the caller's line already stands, so the first word is placed without a
  // blank before it.
  std::string out;
  size_t column = firstColumn;
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = WordEnd(text, at);
    const std::string word = text.substr(at, end - at);
    // The first two tests prevent a break before the first word and right after an indent, so an
    // overlong word sticks out instead of leaving an empty line. The 1 is the joining blank: at
    // column 70 with width 79, a word of 8 fits and one of 9 wraps.
    if (column > firstColumn && column > indent && column + 1 + word.size() > width) {
      out += '\n' + std::string(indent, ' ');
      column = indent;
    } else if (!out.empty()) {
      out += ' ';
      ++column;
    }
    out += word;
    column += word.size();
    at = end + 1;
  }
  return out;
}

// Two columns: the left part padded to width, the right part wrapped under itself.
std::string Row(const std::string& left, const std::string& right, size_t width) {
  std::string line = "  " + left;
  // The right part starts at column width + 3 either way. With width 22, a 30-character left part
  // stands alone and its help begins on the next line at column 25.
  if (left.size() > width) {
    line += '\n' + std::string(width + 3, ' ');
  } else {
    // Here the line is at most width + 2 long, so the unsigned subtraction cannot wrap and at
    // least one blank separates the columns.
    line += std::string(width + 3 - line.size(), ' ');
  }
  return line + Wrap(right, width + 3, 79, width + 3) + '\n';
}

std::string OptionRows(const std::vector<CliOption>& options) {
  size_t width = 0;
  for (const CliOption& o : options) width = std::max(width, OptionSynopsis(o).size());
  // The cap keeps one long synopsis from pushing every help text to the right; Row moves the help
  // of the longer ones to a line of their own.
  width = std::min<size_t>(width, 22);
  std::string out;
  for (const CliOption& o : options) out += Row(OptionSynopsis(o), OptionHelp(o), width);
  return out;
}

// Text for roff: backslashes and hyphens escaped, no control character at a line start.
std::string Roff(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\\')
      out += "\\e";
    else if (c == '-')
      out += "\\-";
    else
      out += c;
  }
  // The zero-width "\&" keeps roff from reading the line as a request. Only the start of the text
  // is checked, so text passed in should not contain line breaks.
  if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out.insert(0, "\\&");
  return out;
}

// True for "TRACE.DAT", false for "..." because at least one capital is required. The casts
// matter: a negative char is not a valid argument for islower or isupper.
bool IsUpperWord(std::string_view word) {
  bool letter = false;
  for (char c : word) {
    if (std::islower(static_cast<unsigned char>(c))) return false;
    letter = letter || std::isupper(static_cast<unsigned char>(c));
  }
  return letter;
}

// Operand words in roff fonts: placeholders italic, literal words bold, brackets,
// bars and dots roman.
std::string RoffOperands(std::string_view operands) {
  std::string out;
  size_t at = 0;
  while (at < operands.size()) {
    const char c = operands[at];
    if (c == '[' || c == ']' || c == '|' || c == ' ' || c == '.') {
      out += c == '.' ? "\\&." : std::string(1, c);
      ++at;
      continue;
    }
    size_t end = at;
    // A single dot belongs to the word, but two in a row end it, so "TRACE.DAT" stays whole while
    // "FILE..." gives an italic FILE and three roman dots. The first character is never a
    // delimiter here, so the outer loop always advances.
    while (end < operands.size() &&
           std::string_view("[]| ").find(operands[end]) == std::string_view::npos &&
           !(operands[end] == '.' && end + 1 < operands.size() && operands[end + 1] == '.'))
      ++end;
    const std::string_view word = operands.substr(at, end - at);
    out += (IsUpperWord(word) ? "\\fI" : "\\fB") + Roff(word) + "\\fR";
    at = end;
  }
  return out;
}

std::string RoffOption(const CliOption& o) {
  std::string out = "\\fB" + Roff(o.name) + "\\fR";
  if (o.value) out += " \\fI" + Roff(o.value) + "\\fR";
  return out;
}

// The roff counterpart of UsageLine, with the same order and the same brackets around options that
// are not required; keep the two in step.
std::string RoffUsage(const CliCommand& c) {
  std::string out = "\\fB" + Roff(c.name) + "\\fR";
  if (*c.operands) out += " " + RoffOperands(c.operands);
  for (const CliOption& o : c.options)
    out += o.required ? " " + RoffOption(o) : " [" + RoffOption(o) + "]";
  return out;
}

}  // namespace

std::string OptionSynopsis(const CliOption& o) {
  return o.value ? std::string(o.name) + " " + o.value : std::string(o.name);
}

std::string OptionHelp(const CliOption& o) {
  std::string text = o.help;
  std::string values;
  // An option with choices must have a value as well, since its name introduces the list.
  if (o.choices) values = std::string(o.value) + ": " + ChoiceList(o.choices);
  // Parts are joined by semicolons only when something precedes them: a default alone gives
  // "(default self)", choices with required give "(S: a or b; required)".
  if (o.byDefault)
    values += (values.empty() ? "default " : "; default ") + std::string(o.byDefault);
  if (o.required) values += values.empty() ? "required" : "; required";
  if (!values.empty()) text += " (" + values + ")";
  return text;
}

std::string UsageLine(const CliCommand& c) {
  std::string line = c.name;
  if (*c.operands) line += std::string(" ") + c.operands;
  for (const CliOption& o : c.options)
    line += o.required ? " " + OptionSynopsis(o) : " [" + OptionSynopsis(o) + "]";
  return line;
}

std::string OverviewHelp() {
  std::string out =
      std::string("usage: ") + kProgram + " " + kGlobalSynopsis + " COMMAND ARGS...\n\ncommands:\n";
  const auto line = [&out](const std::string& usage, const std::string& summary) {
    out += "  " + Wrap(usage, 6, 79, 2) + "\n      " + Wrap(summary, 6, 79, 6) + "\n";
  };
  for (const CliCommand* c : Commands()) line(UsageLine(*c), c->summary);
  // help is added by hand, as in ManCommands and the completion scripts.
  line("help [COMMAND]", "this text, or every option of one command");
  out += "\noptions of every command (before or after its name):\n" + OptionRows(GlobalOptions());
  return out + "\n" + kTrailer;
}

std::string CommandHelp(const CliCommand& c) {
  std::string out = std::string("usage: ") + kProgram + " " + kGlobalSynopsis + " " +
                    Wrap(UsageLine(c), 8, 79, 34) + "\n\n" + c.summary + "\n";
  if (!c.options.empty()) out += "\noptions:\n" + OptionRows(c.options);
  out += "\noptions of every command:\n" + OptionRows(GlobalOptions());
  return out + "\n" + kTrailer;
}

std::string ReadmeCommands() {
  std::string out = "```\n";
  // The 12 is the length of "lumetra-cli " already on the line, so it has to follow kProgram.
  for (const CliCommand* c : Commands())
    out += std::string(kProgram) + " " + Wrap(UsageLine(*c), 16, 96, 12) + "\n        " +
           c->summary + "\n";
  return out + "```\n";
}

std::string ManCommands() {
  std::string out = ".SH COMMANDS\n";
  for (const CliCommand* c : Commands()) {
    // The full stop is added here, so summaries and option helps in the table should not end in
    // one.
    out += ".TP\n" + RoffUsage(*c) + "\n" + Roff(c->summary) + ".\n";
    if (c->options.empty()) continue;
    // .RS and .RE indent the options beneath their command; a command without options skips the
    // pair.
    out += ".RS\n";
    for (const CliOption& o : c->options)
      out += ".TP\n" + RoffOption(o) + "\n" + Roff(OptionHelp(o)) + ".\n";
    out += ".RE\n";
  }
  out += ".TP\n\\fBhelp\\fR [\\fICOMMAND\\fR]\nthe commands, or every option of one command.\n";
  return out;
}

bool DumpGrammar(const std::string& what) {
  std::string text;
  if (what == "readme") {
    text = ReadmeCommands();
  } else if (what == "man") {
    text = ManCommands();
  } else if (what == "bash") {
    text = BashCompletion();
  } else if (what == "zsh") {
    text = ZshCompletion();
  } else if (what == "fish") {
    text = FishCompletion();
  } else if (what == "commands") {
    // One line per command: its name, then every option it takes.
    for (const CliCommand* c : Commands()) {
      text += c->name;
      for (const CliOption& o : c->options) text += std::string(" ") + o.name;
      text += '\n';
    }
  } else {
    // An unknown name returns before anything is printed, which leaves the error message to the
    // caller.
    return false;
  }
  std::fwrite(text.data(), 1, text.size(), stdout);
  return true;
}

}  // namespace lumetra::cli
