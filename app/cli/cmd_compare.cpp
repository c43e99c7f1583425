// lumetra-cli compare OLD.DAT NEW.DAT [--threshold PERCENT] [--format text|csv]
//                     [--fail-above PERCENT]: two trace files side by side, per
// procedure. Exit status 0 whatever the verdicts, 1 for bad input; with --fail-above
// (for CI) also 1 when a procedure's total time grew by more than PERCENT of the old.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "app/cli/cli_host.h"
#include "app/cli/cli_output.h"
#include "app/cli/command_registry.h"
#include "platform/file_system.h"
#include "platform/vb_value.h"
#include "profile/run_compare.h"
#include "profile/text_out.h"

namespace lumetra::cli {

namespace {

// A plain non-negative decimal number ("10", "2.5"), nothing else, with a point
// whatever the locale.
bool ParsePercent(const std::string& text, double& value) {
  if (text.empty() || text.find_first_not_of("0123456789.") != std::string::npos) return false;
  double read = 0;
  const auto r =
      std::from_chars(text.data(), text.data() + text.size(), read, std::chars_format::fixed);
  if (r.ec != std::errc() || r.ptr != text.data() + text.size() || !std::isfinite(read))
    return false;
  value = read;
  return true;
}

int RunCompare(const CliArgs& args) {
  std::vector<std::string> files;
  double threshold = 10;
  double failAbove = -1;  // off
  CompareFormat format = CompareFormat::Text;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--threshold" || a == "--format" || a == "--fail-above") {
      if (i + 1 >= args.size()) return UsageError(a + " needs a value");
      const std::string& v = args[++i];
      if (a == "--threshold" && !ParsePercent(v, threshold))
        return UsageError("--threshold takes a percentage of 0 or more, not " + v);
      if (a == "--fail-above" && !ParsePercent(v, failAbove))
        return UsageError("--fail-above takes a percentage of 0 or more, not " + v);
      if (a == "--format" && !ParseCompareFormat(v, format))
        return UsageError("--format takes text or csv, not " + v);
    } else if (a.rfind("--", 0) == 0) {
      return UsageError("unexpected argument " + a);
    } else {
      files.push_back(a);
    }
  }
  if (files.size() != 2) return UsageError();
  for (std::string& file : files) {
    const std::string named = FindNamedPath(file).string();
    if (!FileExists(named)) return Fail("Cannot Find " + file + ".");
    file = named;
  }
  try {
    const TraceProfile oldRun = ProfileTrace(files[0]);
    const TraceProfile newRun = ProfileTrace(files[1]);
    const RunComparison comparison = CompareRuns(oldRun, newRun, threshold);
    std::ostream& out = OutStream();
    WriteComparison(out, comparison, format, files[0], files[1]);
    out.flush();
    if (!out) return Fail("Cannot write the comparison.");
    if (failAbove < 0) return 0;
    // Only a procedure of both runs with a measured old time has a change in percent.
    int slower = 0;
    for (const ProcedureComparison& p : comparison.procedures) {
      if (!p.inOld || !p.inNew || p.oldTotal <= 0 || p.TotalChangePercent() <= failAbove) continue;
      ++slower;
      Err("lumetra-cli: compare: " + p.label + " got slower by " +
          FixedText(p.TotalChangePercent(), 1) + "% (" + std::to_string(p.oldTotal) + " ms -> " +
          std::to_string(p.newTotal) + " ms), more than " + FixedText(failAbove, 1) + "%\n");
    }
    return slower > 0 ? 1 : 0;
  } catch (const TraceAnalysisError& e) {
    return Fail(e.what());
  }
}

const CliCommand kCompare{
    "compare",
    "OLD.DAT NEW.DAT",
    {{"--threshold", "PERCENT", nullptr, "10",
      "a procedure is slower or faster when its time changed by more than this"},
     {"--format", "F", "text|csv", "text", "the output's form"},
     {"--fail-above", "PERCENT", nullptr, nullptr,
      "exit status 1 when a procedure's total time grew by more than this (for CI)"}},
    "two runs per procedure: slower, faster, new, gone",
    RunCompare};

}  // namespace

}  // namespace lumetra::cli
