// What the project-load scan found; every progress bar uses the counts as its total.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace lumetra {

// The counts are 32-bit: a large project has more than 32767 procedures, and a
// count cut to 16 bits made the messages wrong ("... 40001 Of 32767 Procedures.").
struct ScanResults {
  int16_t MaxPassedVariables = 1;  // 1 + the most commas in any procedure header line
  int32_t ProcedureCount = 0;
  // One entry per source file, in project order (trace and error modules excluded).
  std::vector<std::string> FileNames;   // as listed in the project file
  std::vector<int32_t> ProcedureLines;  // header to end line, inclusive
  std::vector<int32_t> LeadingLines;    // before the first procedure / Option Explicit
  int32_t TotalProcedureLines = 0;
  int32_t TotalLeadingLines = 0;
};

}  // namespace lumetra
