// lumetra-cli xref PROJECT [--unreferenced] [--vars|--procs] [--format text|csv|jsonl]
//                          [--to FILE] [--width N] [--pdf FILE]
// Creates the project's cross-reference work files (PROCXREF.DAT, VARXREF.DAT) as
// "Create Report" does, then gives the reports: as text, as the disk destination
// writes them, or as rows (one per item and per reference) for a spreadsheet or a
// script.
#include <cstdlib>
#include <memory>
#include <string>

#include "app/cli/cli_host.h"
#include "app/cli/cli_output.h"
#include "app/cli/cli_project.h"
#include "app/cli/command_registry.h"
#include "app/cli/pdf_job.h"
#include "model/error_report.h"
#include "model/project_reading.h"
#include "model/session.h"
#include "platform/text_device.h"
#include "platform/vb_error.h"
#include "reports/report_output.h"
#include "reports/xref_run.h"

namespace lumetra::cli {

namespace {

extern const CliCommand kXref;

struct XrefOptions {
  std::string project;
  bool unreferenced = false;
  bool variables = true, procedures = true;
  std::string format = "text";
  std::string to;
  std::string pdf;  // the printer's pages into this PDF file
  int width = 90;   // a letter page in Courier New 10, as the printer gives it
};

// The options as the command's table declares them: a flag, or an option and its value.
bool ParseOptions(const CliArgs& args, XrefOptions& o) {
  bool onlyVars = false, onlyProcs = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const CliOption* option = kXref.FindOption(a);
    if (!option) {
      if (a.empty() || a[0] == '-' || !o.project.empty()) return false;
      o.project = a;
    } else if (!option->value) {
      if (a == "--unreferenced") o.unreferenced = true;
      if (a == "--vars") onlyVars = true;
      if (a == "--procs") onlyProcs = true;
    } else {
      if (i + 1 >= args.size()) return false;
      const std::string& v = args[++i];
      if (a == "--pdf") o.pdf = v;
      if (a == "--format") o.format = v;
      if (a == "--to") o.to = v;
      if (a == "--width") o.width = std::atoi(v.c_str());
    }
  }
  if (o.project.empty() || (onlyVars && onlyProcs)) return false;
  if (o.format != "text" && o.format != "csv" && o.format != "jsonl") return false;
  if (o.width < 20 || o.width > 1000) return false;
  if (!o.pdf.empty() && (o.format != "text" || !o.to.empty())) return false;
  if (onlyVars) o.procedures = false;
  if (onlyProcs) o.variables = false;
  return true;
}

int RunXref(const CliArgs& args) {
  XrefOptions o;
  if (!ParseOptions(args, o)) {
    return UsageError();
  }
  CliHost host;
  Session session;
  const std::optional<LoadedProject> opened =
      OpenProjectForCli(o.project, session, host, /*scan=*/false);
  if (!opened) return 1;
  TellLeftOutEntries(*opened);
  if (!OutputAllowed(session, o.to) || !OutputAllowed(session, o.pdf)) return 1;
  DirectoryLocks reading;
  if (!LockProjectForReading(*opened, reading)) {
    PrintError(kAnotherOperationRunning);
    return 1;
  }
  if (!OutputAllowed(session, o.to) || !OutputAllowed(session, o.pdf)) return 1;

  XrefRunRequest request;
  request.projectFile = session.ProjectFile;
  request.project = &*opened;
  request.unreferenced = o.unreferenced;
  request.variables = o.variables;
  request.procedures = o.procedures;
  request.format = o.format == "csv"     ? XrefRunFormat::Csv
                   : o.format == "jsonl" ? XrefRunFormat::Jsonl
                                         : XrefRunFormat::Text;
  request.width = o.width;
  // JSON lines are UTF-8 whatever the encoding.
  request.encoding = request.format == XrefRunFormat::Jsonl ? OutputEncoding::Utf8 : OutEncoding();
  std::unique_ptr<TextDevice> printer;
  if (!o.pdf.empty()) {
    request.openOutput = [&](int& width) {
      printer = OpenPdfJob(o.pdf, "Cross Reference Report");
      width = CharactersPerLine(*printer);
      return PrinterOutput(*printer);
    };
  } else if (!o.to.empty()) {
    request.openOutput = [&](int&) { return DiskFileOutput(o.to, request.encoding); };
  }
  try {
    const XrefRunResult result = RunXrefReports(request, host);
    if (result.refused) return 1;
    if (result.noUnreferencedVariables) PrintError("No UnReferenced Variables Found.");
    if (result.noUnreferencedProcedures) PrintError("No UnReferenced Procedures Found.");
  } catch (const VBError& e) {
    ReportError(host.user, e.Number(), "REPORTS.FRM", "CreateReport (", e.what());
    return 1;
  }
  return 0;
}

const CliCommand kXref{
    "xref",
    "PROJECT",
    {{"--unreferenced", nullptr, nullptr, nullptr, "only the names nothing refers to"},
     {"--vars", nullptr, nullptr, nullptr, "the variables only"},
     {"--procs", nullptr, nullptr, nullptr, "the procedures only"},
     {"--format", "F", "text|csv|jsonl", "text", "the output's form"},
     {"--to", "FILE", nullptr, nullptr, "write into FILE instead of stdout"},
     {"--width", "N", nullptr, "90", "characters per line of the text, 20 to 1000"},
     {"--pdf", "FILE", nullptr, nullptr,
      "print into the PDF file FILE (text only, not with --to)"}},
    "cross reference of variables and procedures (PROCXREF.DAT, VARXREF.DAT)",
    RunXref};

}  // namespace

}  // namespace lumetra::cli
