// The Reports window's settings, section "Reports Setup": the report grid's font in
// CURPROJ.INI, the report choices and disk file names in the project's LUMTR96.INI.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/output_encoding.h"

namespace lumetra {

struct Preferences;

inline constexpr const char* kReportsSection = "Reports Setup";

struct ReportSettings {
  // CURPROJ.INI; the defaults are the trace grid's font.
  std::string gridFontName;
  double gridFontSize = 8.25;
  int16_t gridFontBold = 0;
  // LUMTR96.INI.
  std::string TraceReportFileName, VariablesXReferenceFileName, ProceduresXReferenceFileName;
  std::string CoverageFileName;
  int16_t IncludeResources = -1;
  std::string ReportType = "VariablesXReference";  // TraceReport, ProceduresXReference, Coverage
  std::string ReportDestination = "Screen";        // Printer, Disk
  int16_t UnReferencedVariablesOnly = 0;
  int16_t UnReferencedProceduresOnly = 0;
  std::string RelativeRecordFileName = "VariablesXReference";
  // "Disk File Encoding": the files "Print To Disk" writes, "UTF-8" (LF line ends)
  // or "Windows-1252" (CR LF, for files taken to Windows). Written only once it
  // is set, so a project's LUMTR96.INI gains no key the user never chose.
  std::string DiskFileEncoding = "UTF-8";
  OutputEncoding DiskEncoding() const;

  // The disk file of the current report type ("" when none).
  std::string& FileNameOfType();
};

// ReadINIReportFileData: the keys in table order; a font size of 7.5 reads 8.25.
ReportSettings ReadINIReportFileData(const std::filesystem::path& curProjIni,
                                     const std::filesystem::path& projectIni,
                                     const Preferences& gridPreferences);
// WriteINIReportFileData: the font to CURPROJ.INI, then the project's keys in the
// order "Report Destination", the three file names, "Include Resources", "Report
// Type", the two "UnReferenced ... Only" flags, "Relative Record File Name" and
// "Coverage File Name".
void WriteINIReportFileData(const ReportSettings& settings, const std::filesystem::path& curProjIni,
                            const std::filesystem::path& projectIni);

}  // namespace lumetra
