// lumetra-cli compare OLD.DAT NEW.DAT [--threshold PERCENT] [--format text|csv]: two
// trace files side by side, per procedure. Exit status 0 whatever the verdicts; 1
// only for bad input.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "app/cli/command_registry.h"
#include "platform/file_system.h"
#include "platform/vb_value.h"
#include "profile/run_compare.h"

namespace lumetra::cli {

namespace {

int Fail(const std::string& text) {
  std::fprintf(stderr, "%s\n", text.c_str());
  return 1;
}

// A plain non-negative decimal number ("10", "2.5"), nothing else.
bool ParsePercent(const std::string& text, double& value) {
  if (text.empty() || text.find_first_not_of("0123456789.") != std::string::npos) return false;
  char* end = nullptr;
  value = std::strtod(text.c_str(), &end);
  return end && *end == '\0' && std::isfinite(value);
}

int RunCompare(const CliArgs& args) {
  std::vector<std::string> files;
  double threshold = 10;
  CompareFormat format = CompareFormat::Text;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--threshold" || a == "--format") {
      if (i + 1 >= args.size()) return UsageError(a + " needs a value");
      const std::string& v = args[++i];
      if (a == "--threshold" && !ParsePercent(v, threshold))
        return UsageError("--threshold takes a percentage of 0 or more, not " + v);
      if (a == "--format" && !ParseCompareFormat(v, format))
        return UsageError("--format takes text or csv, not " + v);
    } else if (a.rfind("--", 0) == 0) {
      return UsageError("unexpected argument " + a);
    } else {
      files.push_back(a);
    }
  }
  if (files.size() != 2) return UsageError();
  for (const std::string& file : files)
    if (!FileExists(file)) return Fail("Cannot Find " + file + ".");
  try {
    const TraceProfile oldRun = ProfileTrace(files[0]);
    const TraceProfile newRun = ProfileTrace(files[1]);
    WriteComparison(std::cout, CompareRuns(oldRun, newRun, threshold), format, files[0], files[1]);
    std::cout.flush();
    return std::cout ? 0 : Fail("Cannot write the comparison.");
  } catch (const TraceAnalysisError& e) {
    return Fail(e.what());
  }
}

const CliCommand kCompare{
    "compare", "OLD.DAT NEW.DAT",
    {{"--threshold", "PERCENT", nullptr, "10",
      "a procedure is slower or faster when its time changed by more than this"},
     {"--format", "F", "text|csv", "text", "the output's form"}},
    "two runs per procedure: slower, faster, new, gone", RunCompare};

}  // namespace

}  // namespace lumetra::cli
