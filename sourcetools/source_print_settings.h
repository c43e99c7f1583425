// The source printer's choices, kept in section "Source Code" of the project's
// LUMTR96.INI: read when its window opens, written when it closes.
#pragma once

#include <array>
#include <filesystem>
#include <string>

#include "platform/text_device.h"
#include "sourcetools/source_listing.h"

namespace lumetra {

struct SourcePrintSettings {
  int fileType = 0;                          // "FileTypes" and "File Types"
  std::string diskFile;                      // "Disk Report File Name"
  std::string destination = "Printer";       // "Screen", "Disk" or "Printer"
  std::string previousParameters = "00000";  // "Previous Report Parameters"
  ListingOptions options;
  bool selectAll = true;  // "File Select"
  ListingFonts fonts;     // "SourceCodeFont..." 0..3
  // "Disk File Encoding": the disk listing in UTF-8 (LF line ends) or, for files
  // taken to Windows, Windows-1252 (CR LF). Written only once it is set.
  OutputEncoding diskEncoding = OutputEncoding::Utf8;
};

// Defaults for missing keys: fonts in the trace grid's font name and size, bold.
SourcePrintSettings ReadSourcePrintSettings(const std::filesystem::path& projectIni,
                                            const std::string& gridFontName, double gridFontSize);
// Writes every key; "Previous Report Parameters" gets the option digits of
// settings.options. False when the file could not be written.
bool WriteSourcePrintSettings(const std::filesystem::path& projectIni,
                              const SourcePrintSettings& settings);

// The text a font list shows: name, size "#0.00", and "Normal", "Bold ",
// "Italic" or "Bold Italic".
std::array<std::string, 3> FontDescription(const TextFont& font);

}  // namespace lumetra
