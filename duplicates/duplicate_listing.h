// The duplicate files listing, on the printer or in a text file: pages of at most
// 61 lines, each starting with a five-line header (a rule of "=", the project's
// path centred with the page number at the right, the title, the date and time,
// a rule), then the items exactly as the list shows them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/output_encoding.h"
#include "platform/vb_format.h"

namespace lumetra {

class DuplicateList;
class EngineHost;
class TextDevice;

inline constexpr const char* kListingTitle = "Duplicate Files Listing";

// The print window's settings, section "Print Duplicates" of the settings file.
struct PrintDuplicatesSettings {
  std::string diskFileName;
  int16_t markedFiles = 1;  // check-box values: 0 cleared, 1 ticked
  int16_t unmarkedFiles = 1;
  int16_t reportDestination = -1;  // value of option "&Printer": 0 selects "&Disk File"
};
PrintDuplicatesSettings ReadPrintDuplicatesSettings(const std::filesystem::path& ini);
void WritePrintDuplicatesSettings(const std::filesystem::path& ini,
                                  const PrintDuplicatesSettings& settings);

struct ListingChoice {
  bool marked = true;    // list the marked copies
  bool unmarked = true;  // list the unmarked copies
};

// How many items the choice lists.
size_t ItemsToList(const DuplicateList& list, ListingChoice choice);

// The listing's lines, pages separated by an entry "\f". headerPath is the path
// centred in the header (the current project file).
std::vector<std::string> ListingLines(const DuplicateList& list, ListingChoice choice,
                                      const std::string& headerPath, const DateTime& now);

// Prints the listing on a device (a new page for each "\f"); returns the lines
// printed. The job is ended by the caller.
size_t PrintListing(const DuplicateList& list, ListingChoice choice, const std::string& headerPath,
                    const DateTime& now, TextDevice& device);

// Writes the listing into a text file, replacing an old file in one step: UTF-8
// with LF line ends, a page ending with a form-feed line; or, for Windows,
// Windows-1252 with CR LF, a page ending with a line holding a single line feed.
// Returns the lines written, header lines included. Nothing to list leaves the
// file alone. Throws VBError when it cannot be written.
size_t WriteListingFile(const DuplicateList& list, ListingChoice choice,
                        const std::string& headerPath, const DateTime& now,
                        const std::filesystem::path& file,
                        OutputEncoding encoding = OutputEncoding::Utf8);

// The print button's checks and the disk file's messages: "To Print The Report To A
// Disk File, You Must Enter A Disk File Name." (returns false), "No Files To Print."
// or "Printed n Lines To PATH.". directory + fileName is the file.
bool ListToDiskFile(const DuplicateList& list, ListingChoice choice, const std::string& headerPath,
                    const std::filesystem::path& directory, const std::string& fileName,
                    EngineHost& host, OutputEncoding encoding = OutputEncoding::Utf8);

// The characters the file-name box refuses: "\", "?", "*", "," and "/".
bool RefusedInFileName(char c);

}  // namespace lumetra
