// lumetra-cli report trace PROJECT [--resources] [--to FILE | --pdf FILE]
// The trace report as "Print To Disk" writes it: 80 characters wide, or 132 with
// the resource columns; to standard output without --to. --pdf prints it as the
// printer does, into a PDF file.
#include <cstdio>
#include <memory>
#include <string>

#include "app/cli/cli_host.h"
#include "app/cli/cli_output.h"
#include "app/cli/cli_project.h"
#include "app/cli/command_registry.h"
#include "app/cli/pdf_job.h"
#include "model/error_report.h"
#include "model/session.h"
#include "model/trace_record.h"
#include "platform/file_system.h"
#include "platform/text_device.h"
#include "platform/vb_error.h"
#include "reports/report_output.h"
#include "reports/trace_report.h"

namespace lumetra::cli {

namespace {

int RunReport(const CliArgs& args) {
  if (args.empty() || args[0] != "trace") {
    return UsageError();
  }
  std::string project, to, pdf;
  bool resources = false;
  // Starts at 1, behind the word "trace". A --to or --pdf that comes last has no value to take,
  // fails its own test and, beginning with "-", ends in the usage error; so does a second project
  // name.
  for (size_t i = 1; i < args.size(); ++i) {
    if (args[i] == "--resources") {
      resources = true;
    } else if (args[i] == "--to" && i + 1 < args.size()) {
      to = args[++i];
    } else if (args[i] == "--pdf" && i + 1 < args.size()) {
      pdf = args[++i];
    } else if (!args[i].empty() && args[i][0] != '-' && project.empty()) {
      project = args[i];
    } else {
      return UsageError();
    }
  }
  if (project.empty() || (!to.empty() && !pdf.empty())) {
    return UsageError();
  }
  CliHost host;
  Session session;
  if (!OpenProjectForCli(project, session, host, /*scan=*/false)) return 1;
  // Asked before either output is opened, so a refused target is not touched. At least one of the
  // two names is empty here, as --to and --pdf exclude each other.
  if (!OutputAllowed(session, to) || !OutputAllowed(session, pdf)) return 1;
  const long long length = FileLength(session.traceFile);
  // A file shorter than one record, an empty one included, has no row to print and counts as no
  // trace.
  if (length < static_cast<long long>(TraceRecordLength)) {
    PrintError(session.traceFile.string() +
               ": No Trace File. Run The Current Project To Create A Trace File.");
    return 1;
  }
  try {
    TraceReportRequest request;
    request.traceFile = session.traceFile;
    // Whole-number division leaves an incomplete record at the end out of the count: two records
    // and a few bytes more give 2 rows. The test above makes this at least 1.
    request.rowCount = length / static_cast<long long>(TraceRecordLength);
    request.columns = session.columns;
    request.gridCaptions = GridCaptionsFor(session.columns);
    request.includeResources = resources;
    // True for standard output as well; only --pdf takes the printer's form.
    request.toDisk = pdf.empty();
    request.projectPath = session.ProjectFile.string();
    // Declared before the output because the PDF output is built on this device: locals are
    // destroyed in reverse order, so the output goes first while its device still exists.
    std::unique_ptr<TextDevice> printer;
    std::unique_ptr<ReportOutput> output;
    if (!pdf.empty()) {
      printer = OpenPdfJob(pdf, "Trace Report");
      // The width is measured on the opened PDF device, so it can be set only in this branch and
      // must be there before PrintTraceReport gets the request.
      request.printerWidth = CharactersPerLine(*printer);
      output = PrinterOutput(*printer);
    } else {
      output = to.empty() ? StreamOutput(stdout, OutEncoding()) : DiskFileOutput(to, OutEncoding());
    }
    PrintTraceReport(request, *output, nullptr);
  } catch (const VBError& e) {
    // A VBError raised while the output is being opened lands here too and is reported under the
    // same procedure name as one from the printing.
    ReportError(host.user, e.Number(), "REPORTS.FRM", "PrintTraceReport (", e.what());
    return 1;
  }
  return 0;
}

const CliCommand kReport{
    "report",
    "trace PROJECT",
    {{"--resources", nullptr, nullptr, nullptr, "with the resources column"},
     {"--to", "FILE", nullptr, nullptr, "write into FILE instead of stdout"},
     {"--pdf", "FILE", nullptr, nullptr, "print into the PDF file FILE (not with --to)"}},
    "the trace report, as printing it to disk writes it",
    RunReport};

}  // namespace

}  // namespace lumetra::cli
