// The output phase of the cross reference: the procedures report (PROCXREF.DAT)
// and the variables report (VARXREF.DAT), each first its unreferenced items, then
// the full cross reference, written in pages of 5 heading lines and up to 54
// report lines, with a new page on every change of title.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "platform/vb_format.h"
#include "reports/xref_tables.h"

namespace lumetra {

class EngineHost;
class ReportGauges;

struct XrefOutputRequest {
  std::filesystem::path workDirectory;  // the project directory
  std::string projectPath;              // shown in every page heading
  DateTime now;                         // the time and date of the headings
  // The procedures report written on a thread of its own beside the variables
  // report (the command-line program); the windows write one after the other so
  // that Cancel is polled after every procedure.
  bool sideBySide = false;
  // Given every record as it goes into a work file, on the thread writing that
  // report: which report (true for the procedures), the section flag and the line
  // as the record holds it (cut to kReportLineRoom).
  std::function<void(bool procedures, char flag, std::string_view line)> echo;
};

// false when the user cancelled (after the current procedure of the procedures
// report); the work file keeps what was written. Throws VBError on a write failure.
bool WriteXrefReports(const XrefTables& tables, const XrefOutputRequest& request, EngineHost& host,
                      ReportGauges* gauges);

// The referring file as a reference line shows it: the name and ":" padded to 14
// characters, and a blank after a name too long for them.
std::string ReferringFileField(const std::string& file);

}  // namespace lumetra
