// lumetra-cli scan PROJECT: the project-load scan and its counts.
#include <cstdio>

#include "app/cli/cli_host.h"
#include "app/cli/cli_output.h"
#include "app/cli/cli_project.h"
#include "app/cli/command_registry.h"
#include "model/project_file.h"
#include "model/session.h"

namespace lumetra::cli {

namespace {

int RunScan(const CliArgs& args) {
  if (args.size() != 1) {
    return UsageError();
  }
  CliHost host;
  Session session;
  // A reading command: the warnings go to stderr, nothing into the project directory.
  session.rememberScanWarnings = false;
  if (!OpenProjectForCli(args[0], session, host)) return 1;

  const ScanResults& scan = session.scan;
  Outf("Project: %s\n", ProjectKindExplained(session.projectKind).c_str());
  Outf("Procedures: %d\n", scan.ProcedureCount);
  Outf("MaxPassedVariables: %d\n", scan.MaxPassedVariables);
  // What the scan passed over, and how to have it taken.
  if (const std::string note = LeftOutEntriesNote(session.ProjectFile); !note.empty())
    Outf("%s\n", note.c_str());
  for (size_t i = 0; i < scan.FileNames.size(); ++i)
    Outf("%s: procedure lines %d, leading lines %d\n", scan.FileNames[i].c_str(),
         scan.ProcedureLines[i], scan.LeadingLines[i]);
  return 0;
}

const CliCommand kScan{
    "scan", "PROJECT", {}, "scan a project: procedures, widest header, lines per file", RunScan};

}  // namespace

}  // namespace lumetra::cli
