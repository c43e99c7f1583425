// lumetra-cli print-source PROJECT --to FILE [--code] [--controls] [--line-numbers]
//   [--break form|procedure|control] [--pdf]
// The source code printer's listing of every form and module of the project: as
// the disk listing (a text file), or with --pdf the printer's pages in a PDF file,
// in the fonts of the project's source printer settings. Without --code and
// --controls both are listed.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/cli/cli_host.h"
#include "app/cli/cli_output.h"
#include "app/cli/cli_project.h"
#include "app/cli/command_registry.h"
#include "app/cli/pdf_job.h"
#include "model/loaded_project.h"
#include "model/project_reading.h"
#include "model/session.h"
#include "platform/safe_rewrite.h"
#include "platform/vb_error.h"
#include "sourcetools/source_listing.h"
#include "sourcetools/source_print_settings.h"

namespace lumetra::cli {

namespace {

int RunPrintSource(const CliArgs& args) {
  std::vector<std::string> positional;
  std::string to, pageBreak = "form";
  bool code = false, controls = false, numbers = false, pdf = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--code") {
      code = true;
    } else if (arg == "--controls") {
      controls = true;
    } else if (arg == "--line-numbers") {
      numbers = true;
    } else if (arg == "--pdf") {
      pdf = true;
    } else if (arg == "--to" || arg == "--break") {
      if (i + 1 >= args.size()) {
        return UsageError(arg + " needs a value");
      }
      (arg == "--to" ? to : pageBreak) = args[++i];
    } else if (arg.rfind("--", 0) == 0) {
      return UsageError("unknown option " + arg);
    } else {
      positional.push_back(arg);
    }
  }
  if (positional.size() != 1 || to.empty()) return UsageError();
  if (pageBreak != "form" && pageBreak != "procedure" && pageBreak != "control")
    return UsageError("--break takes form, procedure or control");
  if (!code && !controls) code = controls = true;
  // A relative FILE means the shell's directory; "-" is standard output.
  const std::filesystem::path target =
      IsStandardOutputName(to) ? std::filesystem::path(to) : std::filesystem::absolute(to);
  if (!IsStandardOutputName(target) && !std::filesystem::is_directory(target.parent_path())) {
    PrintError(to + ": the directory does not exist");
    return 1;
  }

  CliHost host;
  Session session;
  // The project, read once for the lock, the refusal, the file list and the run.
  const std::optional<LoadedProject> opened =
      OpenProjectForCli(positional[0], session, host, false);
  if (!opened) return 1;
  const LoadedProject& project = *opened;
  TellLeftOutEntries(project);
  DirectoryLocks reading;
  if (!LockProjectForReading(project, reading)) {
    PrintError(kAnotherOperationRunning);
    return 1;
  }
  const SourcePrintSettings settings = ReadSourcePrintSettings(
      session.ProjectIni(), session.prefs.GridFontName, session.prefs.GridFontSize);

  if (const std::string refusal = ListingTargetRefusal(session, target, project.entries);
      !refusal.empty()) {
    PrintError(refusal);
    return 1;
  }
  ListingRequest request;
  request.options.printCode = code;
  request.options.printControls = controls;
  request.options.lineNumbers = numbers;
  request.options.procedureBreaks = pageBreak == "procedure";
  request.options.controlBreaks = pageBreak == "control";
  request.files = ListingFileNames(project.entries, 0);
  request.project = &project;

  try {
    ListingResult result;
    if (pdf) {
      std::unique_ptr<TextDevice> device = OpenPdfJob(target.string(), "Lumetra 96 - Source Code");
      std::unique_ptr<ListingSink> sink = PrinterListingSink(*device, settings.fonts);
      result = ProduceListing(session, host, request, *sink);
    } else {
      std::unique_ptr<ListingSink> sink = DiskListingSink(target, OutEncoding());
      result = ProduceListing(session, host, request, *sink);
    }
    if (!result.completed || !result.produced) return 1;
    Outf("Listed %lld lines on %d pages.\n", result.lines, result.pages);
  } catch (const VBError& e) {
    // The file as given comes first; the writer's own naming of it is taken out.
    const std::string text =
        "Error " + std::to_string(e.Number()) + ": " + WithoutFileNamed(e.what(), target.string());
    PrintError(text.find(target.string()) != std::string::npos ? text : to + ": " + text);
    return 1;
  }
  return 0;
}

const CliCommand kPrintSource{
    "print-source",
    "PROJECT",
    {{"--to", "FILE", nullptr, nullptr, "the file the listing goes into", true},
     {"--code", nullptr, nullptr, nullptr, "the code (without --controls: the code only)"},
     {"--controls", nullptr, nullptr, nullptr, "the forms' controls and their properties"},
     {"--line-numbers", nullptr, nullptr, nullptr, "number the lines"},
     {"--break", "B", "form|procedure|control", "form", "where a new page starts"},
     {"--pdf", nullptr, nullptr, nullptr, "PDF pages instead of text"}},
    "list the project's source code into a text file (or a PDF)",
    RunPrintSource};

}  // namespace

}  // namespace lumetra::cli
