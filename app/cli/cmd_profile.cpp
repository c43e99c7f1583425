// lumetra-cli profile PROJECT [--sort self|total|calls|avg|name] [--format text|csv|json]
// [--top N]: per procedure of the project's trace the calls, total time (callees
// included), self time, average per call and share of the run.
#include <charconv>
#include <cstdio>
#include <iostream>
#include <string>

#include "app/cli/cli_host.h"
#include "app/cli/cli_output.h"
#include "app/cli/cli_project.h"
#include "app/cli/command_registry.h"
#include "model/session.h"
#include "model/trace_rows.h"
#include "platform/file_system.h"
#include "profile/call_profile.h"

namespace lumetra::cli {

namespace {

// Declared ahead because the two need each other: RunProfile parses its arguments by this
// command's option table, and the definition below names RunProfile. A const object needs the
// extern to be declared without its initializer.
extern const CliCommand kProfile;

int RunProfile(const CliArgs& args) {
  const ParsedArgs parsed = ParseArgs(kProfile, args);
  ProfileSort sort = ProfileSort::Self;
  ProfileFormat format = ProfileFormat::Text;
  if (parsed.operands.size() != 1 ||
      !ParseProfileSort(parsed.Value(kProfile, "--sort", "self"), sort) ||
      !ParseProfileFormat(parsed.Value(kProfile, "--format", "text"), format))
    return UsageError();
  const std::string& project = parsed.operands[0];
  // Stays -1 without --top, which the cut below takes as no limit.
  long long top = -1;
  if (parsed.Has("--top")) {
    const std::string v = parsed.Value(kProfile, "--top");
    const auto r = std::from_chars(v.data(), v.data() + v.size(), top);
    // from_chars stops at the first character that is no digit, so "10x" converts to 10 but leaves
    // r.ptr at the "x" and is refused. An empty value or one too large for long long sets r.ec;
    // "0" and "-3" convert and fail the test against 1.
    if (r.ec != std::errc() || r.ptr != v.data() + v.size() || top < 1)
      return UsageError("--top takes a whole number of 1 or more, not " + v);
  }

  CliHost host;
  Session session;
  if (!OpenProjectForCli(project, session, host, /*scan=*/false)) return 1;
  if (!TraceFileThere(session)) return 1;
  try {
    const TraceProfile profile = ProfileTrace(session.traceFile);
    std::vector<const ProcedureProfile*> rows = SortedProcedures(profile, sort);
    // Cuts after sorting, so the first N of the chosen order remain. The size test keeps resize
    // from growing the list, which would append null pointers: with 12 procedures --top 5 leaves
    // 5, with 3 it changes nothing.
    if (top > 0 && static_cast<size_t>(top) < rows.size()) rows.resize(top);
    const std::string title =
        "Profile of " + session.ProjectFile.string() + TraceDateSuffix(profile.walk.startDateTime);
    // JSON is UTF-8 whatever the encoding of the text formats.
    std::ostream& out = format == ProfileFormat::Json ? std::cout : OutStream();
    WriteProfile(out, profile, rows, format, title);
    // Flushed before the stream is tested, since an error in buffered output, such as a full disk,
    // may show only then.
    out.flush();
    return out ? 0 : Fail("Cannot write the profile.");
  } catch (const TraceAnalysisError& e) {
    return Fail(e.what());
  }
}

const CliCommand kProfile{
    "profile",
    "PROJECT",
    {{"--sort", "S", "self|total|calls|avg|name", "self", "the order of the procedures"},
     {"--format", "F", "text|csv|json", "text", "the output's form"},
     {"--top", "N", nullptr, nullptr, "only the first N procedures"}},
    "calls, total and self time per procedure of the trace",
    RunProfile};

}  // namespace

}  // namespace lumetra::cli
