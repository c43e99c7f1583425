/*
 * Loads the report settings from two INI files and writes them back, the grid font in one and the
 * report choices in the other. ReadINIReportFileData gives each key a default and then replaces
 * unknown report types and destinations, so that later comparisons by name have a known set to
 * deal with. Flag and SizeText turn numbers into the stored text, both for writing and for the
 * font defaults passed to the reader. DiskEncoding and FileNameOfType derive from the stored names
 * what a report run needs.
 */
#include "reports/report_settings.h"

#include "model/preferences.h"
#include "platform/profile.h"
#include "platform/vb_format.h"
#include "platform/vb_value.h"

namespace lumetra {

namespace {

// Any nonzero value becomes -1, so a flag of 1 is written as -1.
std::string Flag(int16_t value) { return value != 0 ? "-1" : "0"; }

std::string SizeText(double points) {
  // "8.25", "10": as VB writes a Single.
  std::string text = Format(points, "0.##");
  // The format leaves a bare point on whole numbers: 10 gives "10.", which becomes "10".
  if (!text.empty() && text.back() == '.') text.pop_back();
  return text;
}

}  // namespace

// Only the exact text "Windows-1252" selects that encoding; any other text counts as UTF-8.
OutputEncoding ReportSettings::DiskEncoding() const {
  return DiskFileEncoding == "Windows-1252" ? OutputEncoding::Windows1252 : OutputEncoding::Utf8;
}

// The result refers to a member of this object, so a caller can assign the name through it as well
// as read it.
std::string& ReportSettings::FileNameOfType() {
  if (ReportType == "TraceReport") return TraceReportFileName;
  if (ReportType == "ProceduresXReference") return ProceduresXReferenceFileName;
  if (ReportType == "Coverage") return CoverageFileName;
  return VariablesXReferenceFileName;
}

ReportSettings ReadINIReportFileData(const std::filesystem::path& curProjIni,
                                     const std::filesystem::path& projectIni,
                                     const Preferences& grid) {
  ReportSettings s;
  auto get = [](const std::filesystem::path& file, const char* key, const std::string& def) {
    return GetPrivateProfileString(kReportsSection, key, def, file, 260);
  };
  s.gridFontName = get(curProjIni, "Report Grid Font Name", grid.GridFontName);
  s.gridFontSize = Val(get(curProjIni, "Report Grid Font Size", SizeText(grid.GridFontSize)));
  s.gridFontBold = ValInt(get(curProjIni, "Report Grid Font Bold", Flag(grid.GridFontBold)));
  s.TraceReportFileName = get(projectIni, "Trace Report File Name", "");
  s.VariablesXReferenceFileName = get(projectIni, "Variables XReference File Name", "");
  s.ProceduresXReferenceFileName = get(projectIni, "Procedures XReference File Name", "");
  s.CoverageFileName = get(projectIni, "Coverage File Name", "");
  s.IncludeResources = ValInt(get(projectIni, "Include Resources", "-1"));
  s.ReportType = get(projectIni, "Report Type", "VariablesXReference");
  s.ReportDestination = get(projectIni, "Report Destination", "Screen");
  s.UnReferencedVariablesOnly = ValInt(get(projectIni, "UnReferenced Variables Only", "0"));
  s.UnReferencedProceduresOnly = ValInt(get(projectIni, "UnReferenced Procedures Only", "0"));
  s.RelativeRecordFileName = get(projectIni, "Relative Record File Name", "VariablesXReference");
  OutputEncoding encoding = OutputEncoding::Utf8;
  ParseOutputEncoding(get(projectIni, "Disk File Encoding", "UTF-8"), encoding);
  // The name is rebuilt from the parsed value, so DiskFileEncoding holds one of the two spellings
  // that DiskEncoding and WriteINIReportFileData compare with.
  s.DiskFileEncoding = encoding == OutputEncoding::Utf8 ? "UTF-8" : "Windows-1252";
  // Values no version of the window writes fall back to the defaults.
  if (s.ReportType != "TraceReport" && s.ReportType != "ProceduresXReference" &&
      s.ReportType != "Coverage")
    s.ReportType = "VariablesXReference";
  if (s.ReportDestination != "Printer" && s.ReportDestination != "Disk")
    s.ReportDestination = "Screen";
  if (s.gridFontSize == 7.5) s.gridFontSize = 8.25;
  // Val gives 0 for text that does not start with a number, so such an entry takes the grid's
  // size.
  if (s.gridFontSize <= 0) s.gridFontSize = grid.GridFontSize;
  return s;
}

void WriteINIReportFileData(const ReportSettings& s, const std::filesystem::path& curProjIni,
                            const std::filesystem::path& projectIni) {
  auto put = [](const std::filesystem::path& file, const char* key, const std::string& value) {
    WritePrivateProfileString(kReportsSection, key, value, file);
  };
  put(curProjIni, "Report Grid Font Name", s.gridFontName);
  put(curProjIni, "Report Grid Font Size", SizeText(s.gridFontSize));
  put(curProjIni, "Report Grid Font Bold", Flag(s.gridFontBold));
  put(projectIni, "Report Destination", s.ReportDestination);
  put(projectIni, "Trace Report File Name", s.TraceReportFileName);
  put(projectIni, "Variables XReference File Name", s.VariablesXReferenceFileName);
  put(projectIni, "Procedures XReference File Name", s.ProceduresXReferenceFileName);
  put(projectIni, "Include Resources", Flag(s.IncludeResources));
  put(projectIni, "Report Type", s.ReportType);
  put(projectIni, "UnReferenced Variables Only", Flag(s.UnReferencedVariablesOnly));
  put(projectIni, "UnReferenced Procedures Only", Flag(s.UnReferencedProceduresOnly));
  put(projectIni, "Relative Record File Name", s.RelativeRecordFileName);
  // A stored key is rewritten even with the default value; without the second test, going back
  // from Windows-1252 to UTF-8 would leave the old entry in force.
  if (s.DiskFileEncoding != "UTF-8" ||
      !GetPrivateProfileString(kReportsSection, "Disk File Encoding", "", projectIni, 260).empty())
    put(projectIni, "Disk File Encoding", s.DiskFileEncoding);
  // In the same way a cleared name overwrites the one stored before, while a project that never
  // had one gains no key.
  if (!s.CoverageFileName.empty() ||
      !GetPrivateProfileString(kReportsSection, "Coverage File Name", "", projectIni, 260).empty())
    put(projectIni, "Coverage File Name", s.CoverageFileName);
}

}  // namespace lumetra
