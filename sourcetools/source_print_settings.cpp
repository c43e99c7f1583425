/*
 * Converts between a SourcePrintSettings and one section of the project's ini file. Reading gives
 * a fallback for a missing key and then corrects several values outside their accepted range.
 * Writing loads the file again, replaces this section's keys and saves, so both functions must
 * agree on key names and on the inverted page break flags. Flags are stored as -1 and 0, and a
 * nonzero number reads as true.
 */
#include "sourcetools/source_print_settings.h"

#include "platform/profile.h"
#include "platform/vb_format.h"
#include "platform/vb_value.h"

namespace lumetra {

namespace {
constexpr const char* kSection = "Source Code";

// Trims the fallback as well as the stored text, so the comparisons with "Screen" and "Disk" see
// no outer blanks.
std::string Get(const ProfileFile& ini, const std::string& key, const std::string& fallback) {
  return Trim(ini.Get(kSection, key).value_or(fallback));
}
bool Flag(const ProfileFile& ini, const std::string& key, const char* fallback) {
  return ValInt(Get(ini, key, fallback)) != 0;
}
const char* FlagText(bool on) { return on ? "-1" : "0"; }
}  // namespace

SourcePrintSettings ReadSourcePrintSettings(const std::filesystem::path& projectIni,
                                            const std::string& gridFontName, double gridFontSize) {
  const ProfileFile ini(projectIni);
  SourcePrintSettings s;
  s.fileType = ValInt(Get(ini, "FileTypes", "0"));
  // The first value is only the fallback here: 1 under "FileTypes" and 2 under "File Types" give
  // 2, while 1 under "FileTypes" alone stays 1.
  s.fileType = ValInt(Get(ini, "File Types", IntText(s.fileType)));  // the second one wins
  if (s.fileType < 0 || s.fileType > 2) s.fileType = 0;
  s.diskFile = Get(ini, "Disk Report File Name", "");
  ParseOutputEncoding(Get(ini, "Disk File Encoding", "UTF-8"), s.diskEncoding);
  s.destination = Get(ini, "Report Destination", "Printer");
  if (s.destination != "Screen" && s.destination != "Disk") s.destination = "Printer";
  s.previousParameters = Get(ini, "Previous Report Parameters", "00000");
  s.options.lineNumbers = Flag(ini, "Line Numbers", "-1");
  s.options.printCode = Flag(ini, "Print Code", "-1");
  s.options.printControls = Flag(ini, "Print Controls", "-1");
  // The page break keys hold the opposite of the options: a stored or missing -1 gives false.
  // WriteSourcePrintSettings inverts them again, so both sides must change together.
  s.options.procedureBreaks = !Flag(ini, "Procedure Page Break", "-1");
  s.options.controlBreaks = !Flag(ini, "Controls Page Break", "-1");
  s.selectAll = Flag(ini, "File Select", "-1");
  for (int k = 0; k < 4; ++k) {
    TextFont& font = s.fonts.kinds[k];
    const std::string n = IntText(k);
    font.name = Get(ini, "SourceCodeFontName" + n, gridFontName);
    // value_or replaces only an absent value, so a name that is present but blank is caught here.
    if (font.name.empty()) font.name = gridFontName;
    font.points = Val(Get(ini, "SourceCodeFontSize" + n, Format(gridFontSize, "0.00")));
    // A size of zero or below becomes the grid's size, or 10 when that is not positive either.
    if (font.points <= 0) font.points = gridFontSize > 0 ? gridFontSize : 10;
    font.bold = Flag(ini, "SourceCodeFontBold" + n, "-1");
    font.italic = Flag(ini, "SourceCodeFontItalic" + n, "0");
  }
  return s;
}

bool WriteSourcePrintSettings(const std::filesystem::path& projectIni,
                              const SourcePrintSettings& s) {
  ProfileFile ini(projectIni);
  const std::string type = IntText(s.fileType);
  ini.Set(kSection, "FileTypes", type);
  ini.Set(kSection, "File Types", type);
  ini.Set(kSection, "Disk Report File Name", s.diskFile);
  // UTF-8 is written only over an entry that already has text; without one, reading falls back to
  // UTF-8 anyway.
  if (s.diskEncoding != OutputEncoding::Utf8 || !Get(ini, "Disk File Encoding", "").empty())
    ini.Set(kSection, "Disk File Encoding",
            s.diskEncoding == OutputEncoding::Utf8 ? "UTF-8" : "Windows-1252");
  ini.Set(kSection, "Report Destination", s.destination);
  ini.Set(kSection, "Previous Report Parameters", OptionDigits(s.options));
  ini.Set(kSection, "Line Numbers", FlagText(s.options.lineNumbers));
  ini.Set(kSection, "Print Code", FlagText(s.options.printCode));
  ini.Set(kSection, "Print Controls", FlagText(s.options.printControls));
  ini.Set(kSection, "Procedure Page Break", FlagText(!s.options.procedureBreaks));
  ini.Set(kSection, "Controls Page Break", FlagText(!s.options.controlBreaks));
  ini.Set(kSection, "File Select", FlagText(s.selectAll));
  for (int k = 0; k < 4; ++k) {
    const TextFont& font = s.fonts.kinds[k];
    const std::string n = IntText(k);
    ini.Set(kSection, "SourceCodeFontName" + n, font.name);
    ini.Set(kSection, "SourceCodeFontSize" + n, Format(font.points, "#0.00"));
    ini.Set(kSection, "SourceCodeFontBold" + n, FlagText(font.bold));
    ini.Set(kSection, "SourceCodeFontItalic" + n, FlagText(font.italic));
  }
  return ini.Save();
}

std::array<std::string, 3> FontDescription(const TextFont& font) {
  std::string style;
  if (!font.bold && !font.italic) style = "Normal";
  // The trailing blank separates the two words when Italic is appended.
  if (font.bold) style = "Bold ";
  if (font.italic) style += "Italic";
  return {font.name, Format(font.points, "#0.00"), style};
}

}  // namespace lumetra
