// lumetra-cli export PROJECT --format chrome|speedscope|folded [--to FILE]: the
// project's trace for a trace viewer (Perfetto, chrome://tracing), speedscope or
// flame-graph tools; on standard output, or into FILE (replaced only when the
// export is complete).
#include <cstdio>
#include <iostream>
#include <string>

#include "app/cli/cli_host.h"
#include "app/cli/cli_output.h"
#include "app/cli/cli_project.h"
#include "app/cli/command_registry.h"
#include "model/session.h"
#include "platform/file_system.h"
#include "profile/export_file.h"

namespace lumetra::cli {

namespace {

extern const CliCommand kExport;

int RunExport(const CliArgs& args) {
  const ParsedArgs parsed = ParseArgs(kExport, args);
  ExportFormat format = ExportFormat::Chrome;
  if (parsed.operands.size() != 1 || !ParseExportFormat(parsed.Value(kExport, "--format"), format))
    return UsageError();
  const std::string& project = parsed.operands[0];
  const std::string to = parsed.Value(kExport, "--to");
  if (parsed.Has("--to") && to.empty()) return UsageError("--to needs a file name");

  CliHost host;
  Session session;
  if (!OpenProjectForCli(project, session, host, /*scan=*/false)) return 1;
  if (!OutputAllowed(session, to)) return 1;
  if (!TraceFileThere(session)) return 1;
  const std::string name = session.ProjectFile.stem().string();
  try {
    if (to.empty()) {
      // The JSON forms are UTF-8 whatever the encoding; folded stacks are text.
      std::ostream& out = format == ExportFormat::Folded ? OutStream() : std::cout;
      ExportTrace(session.traceFile, format, name, out);
      out.flush();
      return out ? 0 : Fail("Cannot write the export.");
    }
    const CallWalk walk =
        ExportTraceToFile(session.traceFile, format, name, to, nullptr, OutEncoding());
    Outf("%s: %lld records, %lld calls\n", to.c_str(), walk.records, walk.calls);
    return 0;
  } catch (const TraceAnalysisError& e) {
    return Fail(e.what());
  }
}

const CliCommand kExport{
    "export",
    "PROJECT",
    {{"--format", "F", "chrome|speedscope|folded", nullptr,
      "a trace viewer's JSON, speedscope's JSON or folded stacks for flame graphs", true},
     {"--to", "FILE", nullptr, nullptr, "write into FILE instead of stdout"}},
    "the trace for trace viewers, speedscope or flame graphs",
    RunExport};

}  // namespace

}  // namespace lumetra::cli
