// The cross-reference scanner: reads every form and module of a project and
// builds the tables of declarations and procedures with the places that refer to
// them, in three phases ("Scanning", "Building Search Tables", "Parsing").
#pragma once

#include <cstdint>
#include <filesystem>

#include "reports/xref_tables.h"

namespace lumetra {

class EngineHost;
struct LoadedProject;
class ReportGauges;

struct XrefScanRequest {
  std::filesystem::path projectFile;
  // The project as the caller loaded it (LoadProject of projectFile); null: the
  // scan loads it.
  const LoadedProject* project = nullptr;
  // Progress denominator of both reading passes: the project's procedure and
  // leading lines as the project-load scan counted them (0: no progress shown).
  int64_t progressLines = 0;
  // Linear first-match searches instead of the hash indexes (for the tests that
  // show both give the same tables).
  bool linearLookup = false;
  // Files parsed at once in the third phase (the command-line program uses
  // several; the windows one, so that Cancel is polled after every word). The
  // tables are the same for any number.
  unsigned threads = 1;
};

// false when the user cancelled (host.run.CancelRequested()); the tables then hold
// what was built so far. Throws VBError for a missing project or source file.
bool ScanXref(const XrefScanRequest& request, EngineHost& host, ReportGauges* gauges,
              XrefTables& tables);

// "FORM1.FRM" -> "Form1.frm", as the status caption names a file.
std::string CapitalisedFileName(std::string_view name);

}  // namespace lumetra
