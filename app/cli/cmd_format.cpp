// lumetra-cli format PROJECT [--margin N] [--step N] [--check] [--diff] [FILE...]:
// the source code formatter on the project's forms and modules (or the FILEs
// named), with the keyword lists of the project's LUMTR96.INI or the defaults.
// --check changes nothing and fails when a file would change; --diff prints what
// would change as a unified diff and changes nothing.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/cli/cli_host.h"
#include "app/cli/cli_output.h"
#include "app/cli/cli_project.h"
#include "app/cli/command_registry.h"
#include "app/cli/source_diff.h"
#include "model/loaded_project.h"
#include "model/project_file.h"
#include "model/project_guard.h"
#include "model/session.h"
#include "platform/cp1252.h"
#include "platform/safe_rewrite.h"
#include "platform/vb_error.h"
#include "platform/vb_value.h"
#include "sourcetools/reformat.h"

namespace lumetra::cli {

namespace {

// The file's path below the project directory, where the patch is applied, with
// "/" separators.
std::string ProjectRelativePath(const std::filesystem::path& file,
                                const std::filesystem::path& projectDirectory) {
  std::error_code ec;
  const std::filesystem::path from = std::filesystem::weakly_canonical(projectDirectory, ec);
  const std::filesystem::path to = std::filesystem::weakly_canonical(file, ec);
  std::filesystem::path relative = to.lexically_relative(from);
  if (relative.empty()) relative = file.filename();
  return relative.generic_string();
}

bool SpacingOption(const std::string& text, const char* what, int& value) {
  std::string message;
  bool digits = !text.empty();
  for (char c : text) digits = digits && c >= '0' && c <= '9';
  if (!digits || !SpacingValue(text, value, message)) {
    PrintError(std::string(what) + ": " +
               (digits ? message : std::string("a whole number of blanks is expected")));
    return false;
  }
  return true;
}

int RunFormat(const CliArgs& args) {
  std::vector<std::string> positional;
  bool check = false, diff = false;
  int margin = 0, step = 3;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--check") {
      check = true;
    } else if (arg == "--diff") {
      diff = true;
    } else if (arg == "--margin" || arg == "--step") {
      if (i + 1 >= args.size()) {
        return UsageError(arg + " needs a value");
      }
      if (!SpacingOption(args[++i], arg.c_str(), arg == "--margin" ? margin : step))
        return kUsageError;
    } else if (arg.rfind("--", 0) == 0) {
      return UsageError("unknown option " + arg);
    } else {
      positional.push_back(arg);
    }
  }
  if (positional.empty()) return UsageError();
  CliHost host;
  Session session;
  // The project, read once for the lock, the files offered and the check.
  const std::optional<LoadedProject> opened =
      OpenProjectForCli(positional[0], session, host, false);
  if (!opened) return 1;
  const LoadedProject& project = *opened;
  DirectoryLocks reading;  // a check or a diff reads the project; a format locks it itself
  if ((check || diff) && !LockProjectToRead(project, reading)) return 1;
  TellLeftOutEntries(project);

  ReformatRequest request;
  request.margin = margin;
  request.step = step;
  request.keywords = ReadReformatSettings(session.ProjectIni()).keywords;
  const std::vector<std::string> offered = ReformatFileNames(project);
  if (positional.size() == 1) {
    request.files = offered;
  } else {
    for (size_t i = 1; i < positional.size(); ++i) {
      // Named in either code page: the project file lists it in Windows-1252.
      const std::string other = InOtherCodePage(positional[i]);
      std::string found;
      for (const std::string& name : offered)
        if (EqualsNoCase(name, positional[i]) || (!other.empty() && EqualsNoCase(name, other)))
          found = name;
      if (found.empty()) {
        PrintError(positional[i] +
                   ": not a form or module of the project that can be formatted "
                   "(read-only files and Lumetra's own modules are not)");
        return 1;
      }
      request.files.push_back(found);
    }
  }

  if (check || diff) {
    int changed = 0;
    int checked = 0;
    try {
      const ProcedureSyntax& syntax = project.syntax;
      EntryFilter filter;
      filter.skipErrorModule = true;
      std::vector<SourceEntry> wanted;
      for (const SourceEntry& entry : project.Taken(filter))
        for (const std::string& name : request.files)
          if (EqualsNoCase(name, entry.name)) {
            wanted.push_back(entry);
            break;
          }
      if (const std::string refusal = NotRegularSourceRefusal(wanted); !refusal.empty()) {
        std::fprintf(stderr, "%s\n", refusal.c_str());
        return 1;
      }
      for (const SourceEntry& entry : wanted) {
        std::vector<std::string> before, after, lineEnds;
        if (!FormatFileInMemory(entry.path, request.keywords, margin, step, before, after, syntax,
                                &lineEnds))
          continue;
        ++checked;
        if (before == after) continue;
        ++changed;
        if (diff)
          OutRaw(SourceDiff(ProjectRelativePath(entry.path, session.projectDirectory), before,
                            after, lineEnds));
        else
          Outf("%s would be formatted\n", entry.name.c_str());
      }
    } catch (const VBError& e) {
      PrintError("Error " + std::to_string(e.Number()) + ": " + e.what());
      return 1;
    }
    // A check of nothing is no pass.
    if (checked == 0) {
      PrintError("No Forms Or Modules Checked.");  // what was left out is told above
      return 1;
    }
    return check && changed > 0 ? 1 : 0;
  }

  const ReformatResult result = ReformatSourceCode(session, host, request);
  if (!result.completed) return 1;
  Outf("Formatted %d files, %d changed.\n", result.filesFormatted, result.filesChanged);
  return 0;
}

const CliCommand kFormat{
    "format",
    "PROJECT [FILE...]",
    {{"--margin", "N", nullptr, "0", "blanks before every line of a procedure"},
     {"--step", "N", nullptr, "3", "blanks per level of indentation"},
     {"--check", nullptr, nullptr, nullptr,
      "change nothing; exit status 1 when a file would change"},
     {"--diff", nullptr, nullptr, nullptr, "change nothing; print the changes as a diff"}},
    "re-indent the project's forms and modules (or the FILEs named)",
    RunFormat};

}  // namespace

}  // namespace lumetra::cli
