// Two runs side by side: per procedure the calls, self and total time of each, the
// differences and a verdict. A procedure is "slower" or "faster" when its total
// time changed by more than the threshold (a percentage of the old total), "new"
// or "gone" when only one run has it, "same" otherwise.
#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "profile/call_profile.h"

namespace lumetra {

enum class Verdict { Same, Slower, Faster, New, Gone };
const char* VerdictText(Verdict verdict);

struct ProcedureComparison {
  std::string label, name, file;
  bool inOld = false, inNew = false;
  long long oldCalls = 0, newCalls = 0;
  long long oldSelf = 0, newSelf = 0;
  long long oldTotal = 0, newTotal = 0;
  Verdict verdict = Verdict::Same;
  // Change of the total time in percent of the old; meaningless (0) when the old
  // total is 0.
  double TotalChangePercent() const;
};

struct RunComparison {
  long long oldRunMs = 0, newRunMs = 0;
  double thresholdPercent = 10;
  // Largest change of total time first, ties by label.
  std::vector<ProcedureComparison> procedures;
};

RunComparison CompareRuns(const TraceProfile& oldRun, const TraceProfile& newRun,
                          double thresholdPercent);

enum class CompareFormat { Text, Csv };
bool ParseCompareFormat(std::string_view text, CompareFormat& format);
void WriteComparison(std::ostream& out, const RunComparison& comparison, CompareFormat format,
                     const std::string& oldName, const std::string& newName);

}  // namespace lumetra
