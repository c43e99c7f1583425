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

int RunExport(const CliArgs& args) {
  std::string project, to;
  bool haveFormat = false;
  ExportFormat format = ExportFormat::Chrome;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--format" || a == "--to") {
      if (i + 1 >= args.size()) return UsageError(a + " needs a value");
      const std::string& v = args[++i];
      if (a == "--to") {
        if (v.empty()) return UsageError("--to needs a file name");
        to = v;
      } else if (!ParseExportFormat(v, format)) {
        return UsageError("--format takes chrome, speedscope or folded, not " + v);
      } else {
        haveFormat = true;
      }
    } else if (a.rfind("--", 0) == 0 || !project.empty()) {
      return UsageError("unexpected argument " + a);
    } else {
      project = a;
    }
  }
  if (project.empty() || !haveFormat) return UsageError();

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
