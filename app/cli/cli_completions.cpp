// The bash, zsh and fish completions of lumetra-cli, made from the command table:
// the commands, their options, the values an option takes and, for the operands,
// project files (*.mak, *.vbp in any case), directories or trace files.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "app/cli/cli_grammar.h"
#include "app/cli/command_registry.h"

namespace lumetra::cli {

namespace {

// What a word on the command line is completed with.
enum class Kind { Nothing, Words, Project, Directory, Trace, File };
// One completion, independent of the shell; BashAction, ZshAction and FishCompletion each
// translate it into their own script language. The default kind offers nothing, which is also the
// result for a placeholder nobody recognises.
struct Completion {
  Kind kind = Kind::Nothing;
  std::string words;  // for Kind::Words: blank-separated
};

// Empty parts are dropped, so doubled or trailing separators do no harm: "a  b" split at blanks
// gives "a" and "b", and an empty text gives an empty list.
std::vector<std::string> Split(std::string_view text, char by) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find(by, start);
    if (end == std::string_view::npos) end = text.size();
    if (end > start) parts.emplace_back(text.substr(start, end - start));
    // When no separator was left, end is the text's size and start now exceeds it, which is what
    // ends the loop.
    start = end + 1;
  }
  return parts;
}

// Turns "self|total" into "self total", the blank-separated form that the words of a Completion
// have in all three scripts.
std::string Blanked(std::string_view choices) {
  std::string out(choices);
  for (char& c : out)
    if (c == '|') c = ' ';
  return out;
}

// Tells literal words such as "status" or "add|remove" from placeholders: one capital, digit or
// dot is enough to make the token a placeholder.
bool IsLowerWords(std::string_view token) {
  for (char c : token)
    if (!(c == '|' || c == '-' || (c >= 'a' && c <= 'z'))) return false;
  return !token.empty();
}

// Takes its own copy because the repeat dots are cut off it; the caller still sees them on its
// token and uses them to set lastRepeats.
Completion ForPlaceholder(std::string word) {
  while (!word.empty() && word.back() == '.') word.pop_back();  // FILE...
  if (word == "PROJECT") return {Kind::Project, {}};
  if (word == "DIR" || word == "TARGET") return {Kind::Directory, {}};
  // The size test asks for at least one character before the ending, so "TRACE.DAT" is a trace
  // file and a bare ".DAT" is not.
  if (word.size() > 4 && word.compare(word.size() - 4, 4, ".DAT") == 0) return {Kind::Trace, {}};
  if (word == "FILE") return {Kind::File, {}};
  return {};
}

// A fixed list of choices wins over the placeholder's name. An option without a value passes an
// empty word on and so ends up as Kind::Nothing, which lets callers ask for any option.
Completion ForValue(const CliOption& o) {
  if (o.choices) return {Kind::Words, Blanked(o.choices)};
  return ForPlaceholder(o.value ? o.value : "");
}

// The completion of each operand position; the last applies to every later one
// when it repeats ("FILE..."). Alternatives ("status | run PROJECT") complete
// their first words together and the rest from the longest.
struct Operands {
  // Index 0 is the first word after the command that is neither an option nor an option's value.
  std::vector<Completion> positions;
  bool lastRepeats = false;
};

// Works in two passes: split the text into alternatives, then merge them position by position.
// "status | run PROJECT" becomes {status} and {run, PROJECT}, which gives the words "status run"
// at position 0 and a project at position 1.
Operands AnalyseOperands(std::string_view text) {
  Operands result;
  std::vector<std::vector<std::string>> alternatives;
  std::vector<std::string> current;
  for (const std::string& token : Split(text, ' ')) {
    // Only a bar standing alone between blanks separates alternatives; "add|remove" arrives as one
    // token and stays a single position with two words.
    if (token == "|") {
      alternatives.push_back(current);
      current.clear();
    } else {
      std::string bare;
      // Brackets go, so "[PROJECT]" completes like "PROJECT"; that the operand is optional is not
      // recorded.
      for (char c : token)
        if (c != '[' && c != ']') bare += c;
      if (!bare.empty()) current.push_back(bare);
    }
  }
  // No bar follows the last alternative, so it is stored here. For an empty text this stores an
  // empty alternative, which yields no positions.
  alternatives.push_back(current);
  for (const auto& alternative : alternatives) {
    for (size_t i = 0; i < alternative.size(); ++i) {
      const std::string& token = alternative[i];
      Completion c =
          IsLowerWords(token) ? Completion{Kind::Words, Blanked(token)} : ForPlaceholder(token);
      // The first alternative to reach a position decides its kind. Later ones add to it only if
      // both sides are literal words; otherwise the earlier completion stands.
      if (i >= result.positions.size()) {
        result.positions.push_back(c);
      } else if (c.kind == Kind::Words && result.positions[i].kind == Kind::Words) {
        result.positions[i].words += " " + c.words;
      }
      if (i + 1 == alternative.size() && token.size() > 3 &&
          token.compare(token.size() - 3, 3, "...") == 0)
        result.lastRepeats = true;
    }
  }
  return result;
}

// --- bash ----------------------------------------------------------------------

std::string BashAction(const Completion& c) {
  switch (c.kind) {
    case Kind::Words:
      // The text is pasted into the generated function, so it relies on that function's local
      // variable cur, as _lumetra_cli_files does.
      return "COMPREPLY=($(compgen -W \"" + c.words + "\" -- \"$cur\"))";
    case Kind::Project:
      return "_lumetra_cli_files project";
    case Kind::Directory:
      return "_lumetra_cli_files dir";
    case Kind::Trace:
      return "_lumetra_cli_files trace";
    case Kind::File:
      return "_lumetra_cli_files any";
    case Kind::Nothing:
      break;
  }
  // The shell's do-nothing command. The option arms append "; return" to the action, and an empty
  // action there would be a syntax error in the script.
  return ":";
}

std::string OptionNames(const std::vector<CliOption>& options) {
  std::string out;
  for (const CliOption& o : options) out += (out.empty() ? "" : " ") + std::string(o.name);
  return out;
}

}  // namespace

// The case arms for the options of every command that take a value (--encoding E):
// skipping the value while looking for the command, and completing its choices.
std::string GlobalValueSkips() {
  // These arms must stand before the script's "-*" arm, since the first match wins. The extra i++
  // steps over the value, which would otherwise be taken for the command.
  std::string out;
  for (const CliOption& o : GlobalOptions())
    if (o.value) out += "      " + std::string(o.name) + ") ((i++)) ;;\n";
  return out;
}
std::string GlobalValueChoices() {
  std::string out;
  for (const CliOption& o : GlobalOptions()) {
    // An option whose value is free text gets no arm here, so the script goes on with its later
    // steps for it.
    if (!o.value || !o.choices) continue;
    std::string words = o.choices;
    std::replace(words.begin(), words.end(), '|', ' ');
    out += "    " + std::string(o.name) + ") COMPREPLY=($(compgen -W \"" + words +
           "\" -- \"$cur\")); return ;;\n";
  }
  return out;
}

// The script works in a fixed order: find the command, complete a global option's value, offer
// command names if there is no command yet, then handle the command's own options, and last count
// the operands before the cursor to choose the operand's completion. Each earlier step returns
// once it has answered.
std::string BashCompletion() {
  std::string commands;
  for (const CliCommand* c : Commands()) commands += std::string(c->name) + " ";
  commands += "help";
  // In the file helper, IFS is a newline so that names with blanks stay whole. Directories are
  // listed first so that the user can descend into them; "any" replaces that list because compgen
  // -f already includes directories. The pattern after -X starts with "!" and so removes the names
  // that do not match.
  std::string out =
      "# bash completion for lumetra-cli, made from its command table\n"
      "_lumetra_cli_files() {\n"
      "  local IFS=$'\\n'\n"
      "  compopt -o filenames 2>/dev/null\n"
      "  COMPREPLY=($(compgen -d -- \"$cur\"))\n"
      "  case $1 in\n"
      "    any) COMPREPLY=($(compgen -f -- \"$cur\")) ;;\n"
      "    project) COMPREPLY+=($(compgen -f -X '!*.[mM][aA][kK]' -- \"$cur\")\n"
      "                         $(compgen -f -X '!*.[vV][bB][pP]' -- \"$cur\")) ;;\n"
      "    trace) COMPREPLY+=($(compgen -f -X '!*.[dD][aA][tT]' -- \"$cur\")) ;;\n"
      "  esac\n"
      "}\n"
      "\n"
      "_lumetra_cli() {\n"
      "  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}\n"
      "  local global=\"" +
      OptionNames(GlobalOptions()) +
      "\"\n"
      "  local cmd='' i word valued='' skip=0 pos=0\n"
      "  COMPREPLY=()\n"
      "  for ((i = 1; i < COMP_CWORD; i++)); do\n"
      "    case ${COMP_WORDS[i]} in\n" +
      GlobalValueSkips() +
      "      -*) ;;\n"
      "      *) cmd=${COMP_WORDS[i]}; break ;;\n"
      "    esac\n"
      "  done\n"
      "  case $prev in\n" +
      GlobalValueChoices() +
      "  esac\n"
      "  if [[ -z $cmd ]]; then\n"
      "    if [[ $cur == -* ]]; then COMPREPLY=($(compgen -W \"$global\" -- \"$cur\"))\n"
      "    else COMPREPLY=($(compgen -W \"" +
      commands +
      "\" -- \"$cur\")); fi\n"
      "    return\n"
      "  fi\n"
      "  case $cmd in\n";
  // First pass over the commands: each arm records the options that take a value, completes such a
  // value if the previous word is one of them, and offers option names for a word starting with a
  // hyphen. Anything else falls out of the case to the operand count.
  for (const CliCommand* c : Commands()) {
    out += "    " + std::string(c->name) + ")\n";
    std::string valued;
    for (const CliOption& o : c->options) {
      if (!o.value) continue;
      valued += (valued.empty() ? "" : " ") + std::string(o.name);
    }
    // Set even when empty, because the operand count below reads it to know which options are
    // followed by a value to skip.
    out += "      valued=\"" + valued + "\"\n";
    if (!valued.empty()) {
      out += "      case $prev in\n";
      // The return keeps an option's value from being completed as an operand too; with the ":"
      // action the reply simply stays empty.
      for (const CliOption& o : c->options)
        if (o.value)
          out +=
              "        " + std::string(o.name) + ") " + BashAction(ForValue(o)) + "; return ;;\n";
      out += "      esac\n";
    }
    out +=
        "      if [[ $cur == -* ]]; then\n"
        "        COMPREPLY=($(compgen -W \"" +
        OptionNames(c->options) + (c->options.empty() ? "" : " ") +
        "$global\" -- \"$cur\"))\n"
        "        return\n"
        "      fi\n"
        "      ;;\n";
  }
  // The search loop left i at the command, so the i++ in the new loop's start steps past it. With
  // --sort in valued, the words "--sort self A" set skip, clear it, then raise pos to 1. The
  // blanks around $valued and $word make the match whole-word, so "--to" is not found inside
  // "--top".
  out += "    help) COMPREPLY=($(compgen -W \"" + commands +
         "\" -- \"$cur\")); return ;;\n"
         "    *) return ;;\n"
         "  esac\n"
         "  # The operand's position: the words after the command that are neither\n"
         "  # options nor an option's value.\n"
         "  for ((i++; i < COMP_CWORD; i++)); do\n"
         "    word=${COMP_WORDS[i]}\n"
         "    if ((skip)); then skip=0\n"
         "    elif [[ $word == -* ]]; then [[ \" $valued \" == *\" $word \"* ]] && skip=1\n"
         "    else ((pos++)); fi\n"
         "  done\n"
         "  case $cmd in\n";
  // Second pass, run by the script once pos is known: one inner arm for each operand position. A
  // command without operands gets no arm and thus no suggestions.
  for (const CliCommand* c : Commands()) {
    const Operands operands = AnalyseOperands(c->operands);
    if (operands.positions.empty()) continue;
    out += "    " + std::string(c->name) + ")\n      case $pos in\n";
    for (size_t i = 0; i < operands.positions.size(); ++i) {
      const bool last = i + 1 == operands.positions.size();
      // A repeating last operand also matches every later position: "FILE..." alone gives the arm
      // "0|*". It has to be the last arm, as "*" would hide those after it.
      out += "        " + std::to_string(i) + (last && operands.lastRepeats ? "|*" : "") + ") " +
             BashAction(operands.positions[i]) + " ;;\n";
    }
    out += "      esac ;;\n";
  }
  out +=
      "  esac\n"
      "}\n"
      "complete -F _lumetra_cli lumetra-cli\n";
  return out;
}

// --- zsh -----------------------------------------------------------------------

namespace {

// A text inside single quotes of an _arguments item: quotes, brackets and colons escaped.
std::string ZshText(std::string_view text) {
  // A single quote cannot be escaped inside single quotes, so it closes the string, adds an
  // escaped quote and opens it again: "it's" becomes "it'\''s". Unescaped brackets or colons would
  // end a field of the item early.
  std::string out;
  for (char c : text) {
    if (c == '\'')
      out += "'\\''";
    else if (c == '[' || c == ']' || c == ':' || c == '\\')
      out += std::string("\\") + c;
    else
      out += c;
  }
  return out;
}

std::string ZshAction(const Completion& c) {
  switch (c.kind) {
    case Kind::Words:
      return "(" + c.words + ")";
    case Kind::Project:
      // Double quotes are used since the whole item is inside single quotes. "(#i)" ignores case
      // and "(-.)" keeps regular files, links to them included.
      return "_files -g \"*.(#i)(mak|vbp)(-.)\"";
    case Kind::Directory:
      return "_files -/";
    case Kind::Trace:
      return "_files -g \"*.(#i)dat(-.)\"";
    case Kind::File:
      return "_files";
    case Kind::Nothing:
      break;
  }
  // A lone blank as the action tells _arguments that a value is expected but has no matches to
  // offer.
  return " ";
}

// Each item begins with a backslash and newline, continuing the _arguments line the caller has
// started; an empty list leaves that line as it is. An option "--sort S" with choices becomes
// '--sort[help]:S:(self total)'.
std::string ZshOptionSpecs(const std::vector<CliOption>& options) {
  std::string out;
  for (const CliOption& o : options) {
    out += " \\\n      '" + std::string(o.name) + "[" + ZshText(o.help) + "]";
    if (o.value) out += ":" + ZshText(o.value) + ":" + ZshAction(ForValue(o));
    out += "'";
  }
  return out;
}

// Inside fish's single quotes only the quote and the backslash need a backslash, unlike the
// closing and reopening ZshText has to do.
std::string FishText(std::string_view text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\'' || c == '\\') out += '\\';
    out += c;
  }
  return out + "'";
}

}  // namespace

// Completion has two levels. The outer _arguments handles global options and the command name;
// "*::argument" then narrows words to what starts at the command, so that $words[1] is its name
// and the inner operand numbers count from the word after it.
std::string ZshCompletion() {
  std::string out =
      "#compdef lumetra-cli\n"
      "# zsh completion for lumetra-cli, made from its command table\n"
      "_lumetra_cli() {\n"
      "  local -a commands\n"
      "  commands=(\n";
  for (const CliCommand* c : Commands())
    out += "    '" + std::string(c->name) + ":" + ZshText(c->summary) + "'\n";
  out += "    'help:the commands, or every option of one command'\n  )\n";
  out +=
      "  local curcontext=$curcontext state line\n"
      "  _arguments -C" +
      ZshOptionSpecs(GlobalOptions()) +
      " \\\n      '1:command:->command' '*::argument:->argument'\n"
      "  case $state in\n"
      "    command) _describe -t commands command commands ;;\n"
      "    argument)\n"
      "      case $words[1] in\n";
  for (const CliCommand* c : Commands()) {
    out +=
        "        " + std::string(c->name) + ")\n          _arguments" + ZshOptionSpecs(c->options);
    const Operands operands = AnalyseOperands(c->operands);
    for (size_t i = 0; i < operands.positions.size(); ++i) {
      // Positions count from 1 in _arguments, hence i + 1. A repeating last operand takes "*"
      // instead of a number, so "FILE..." alone becomes '*:operand:_files'.
      const bool repeats = operands.lastRepeats && i + 1 == operands.positions.size();
      out += " \\\n      '" + (repeats ? std::string("*") : std::to_string(i + 1)) +
             ":operand:" + ZshAction(operands.positions[i]) + "'";
    }
    out += " ;;\n";
  }
  out +=
      "        help) _describe -t commands command commands ;;\n"
      "      esac ;;\n"
      "  esac\n"
      "}\n"
      "_lumetra_cli \"$@\"\n";
  return out;
}

// --- fish ----------------------------------------------------------------------

std::string FishCompletion() {
  // Starts with a blank so that it can follow the "set -l" line directly; the help entry at the
  // end cuts that blank off again.
  std::string names;
  for (const CliCommand* c : Commands()) names += std::string(" ") + c->name;
  names += " help";
  // The "-f" turns plain file completion off for the whole program, so entries that want files
  // must ask for them with -F. The helper prints directories with a slash to let the user descend,
  // and matches the project endings in any case.
  std::string out =
      "# fish completion for lumetra-cli, made from its command table\n"
      "complete -c lumetra-cli -f\n"
      "function __lumetra_cli_projects\n"
      "    for f in (commandline -ct)*\n"
      "        if test -d $f\n"
      "            echo $f/\n"
      "        else if string match -qi -r '\\.(mak|vbp)$' -- $f\n"
      "            echo $f\n"
      "        end\n"
      "    end\n"
      "end\n"
      "set -l lumetra_cli_commands" +
      names + "\n";
  // fish wants long names without hyphens, so two characters are skipped; every option name in the
  // table must therefore start with "--".
  for (const CliOption& o : GlobalOptions())
    out +=
        "complete -c lumetra-cli -l " + std::string(o.name + 2) + " -d " + FishText(o.help) + "\n";
  // The condition offers command names only until one has been typed. Its double quotes expand the
  // list while the script loads, so a local variable is enough.
  for (const CliCommand* c : Commands())
    out +=
        "complete -c lumetra-cli -n \"not __fish_seen_subcommand_from $lumetra_cli_commands\" -a " +
        std::string(c->name) + " -d " + FishText(c->summary) + "\n";
  out +=
      "complete -c lumetra-cli -n \"not __fish_seen_subcommand_from $lumetra_cli_commands\" -a "
      "help "
      "-d 'the commands, or every option of one command'\n";
  for (const CliCommand* c : Commands()) {
    const std::string when = "-n \"__fish_seen_subcommand_from " + std::string(c->name) + "\"";
    for (const CliOption& o : c->options) {
      out += "complete -c lumetra-cli " + when + " -l " + std::string(o.name + 2);
      const Completion value = ForValue(o);
      const bool files = value.kind == Kind::File || value.kind == Kind::Trace;
      // Both forms demand a value: "-r -F" allows file names for it, while "-x" shuts them out and
      // leaves just what the -a below adds.
      if (o.value) out += files ? " -r -F" : " -x";
      if (value.kind == Kind::Words) out += " -a " + FishText(value.words);
      if (value.kind == Kind::Directory) out += " -a '(__fish_complete_directories)'";
      out += " -d " + FishText(o.help) + "\n";
    }
    const Operands operands = AnalyseOperands(c->operands);
    // fish gets no position numbers here: the candidates of all operands are offered together
    // wherever the cursor is, so lastRepeats plays no part.
    for (const Completion& p : operands.positions) {
      if (p.kind == Kind::Words)
        out += "complete -c lumetra-cli " + when + " -a " + FishText(p.words) + "\n";
      if (p.kind == Kind::Project)
        out += "complete -c lumetra-cli " + when + " -a '(__lumetra_cli_projects)'\n";
      if (p.kind == Kind::Directory)
        out += "complete -c lumetra-cli " + when + " -a '(__fish_complete_directories)'\n";
      if (p.kind == Kind::File || p.kind == Kind::Trace)
        out += "complete -c lumetra-cli " + when + " -F\n";
    }
  }
  out += "complete -c lumetra-cli -n \"__fish_seen_subcommand_from help\" -a " +
         FishText(names.substr(1)) + "\n";
  return out;
}

}  // namespace lumetra::cli
