// The source code printer's listing: the chosen forms and modules, their code, the
// control properties at the top of a form file, or both, optionally numbered from
// 10000, in pages of 60 lines that each begin with a five-line header. The same run
// feeds the printer, a text file on disk and the screen file SCREEN.TXT.
#pragma once

#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "model/loaded_project.h"
#include "model/project_file.h"
#include "model/vb_dialect.h"
#include "platform/output_encoding.h"
#include "platform/text_device.h"
#include "platform/vb_format.h"

namespace lumetra {

class EngineHost;
struct Session;

struct ListingOptions {
  bool printCode = true;         // "Pr&ocedure Code"
  bool printControls = true;     // "Co&ntrol Properties"
  bool lineNumbers = true;       // " Line Numbers"
  bool procedureBreaks = false;  // page break before each procedure ("Procedure")
  bool controlBreaks = false;    // page break before each control ("Control")
};

// The five option digits: code ticked, procedure break "Form", controls ticked,
// control break "Form", line numbers ticked ("1" or "0" each).
std::string OptionDigits(const ListingOptions& options);

constexpr int kListingWidth = 80;  // printer and disk lines
constexpr int kPageLines = 60;     // lines per page, header included
constexpr int kHeaderLines = 5;

// What the page header shows.
struct ListingHeader {
  std::string time;  // "H:MM AM/PM"
  std::string projectPath;
  std::string fileName;  // upper case
  std::string date;      // "MMMM D, YYYY"
  int page = 1;
};
// The five header lines of a printed or disk page, kListingWidth wide.
std::array<std::string, kHeaderLines> HeaderLines(const ListingHeader& header);
// The second of them alone (time, project, page): the one that changes from page
// to page of a file.
std::string HeaderPageLine(const ListingHeader& header);

// A printed piece of a listing line: the line, or one part of a line broken at
// the width. From commentAt on (npos: nowhere) it is comment text.
struct ListingPart {
  std::string text;
  size_t commentAt = std::string::npos;
  bool procedure = false;  // the line is a procedure header
  // The first part of a procedure header, end or exit line, by the project's
  // procedure syntax (the screen view shows these as procedure-name rows).
  bool procedureRow = false;
};
// Breaks a listing line (trailing blanks removed) into parts of at most width
// characters, never inside a word unless the word alone is wider, never leaving a
// part of blanks only; a continuation part is "_" under the statement's first
// character (statementColumn, 0-based) followed by the rest.
std::vector<ListingPart> BreakListingLine(std::string_view line, size_t statementColumn,
                                          size_t width);

// The statement of a line for the listing's tests: leading blanks, a line number
// (a run of digits starting 1..9 and the blank after it) and leading tabs and
// blanks removed.
std::string_view ListingStatement(std::string_view line);
// A first code line: "Option ", "DefInt " ... "DefVar ", "Declare " or a procedure
// start by the project's procedure syntax.
bool IsFirstCodeLine(std::string_view line, const ProcedureSyntax& syntax = {});
// A procedure end or exit line's statement: "End Sub", "Exit Function" and the
// like by the project's syntax, alone or before a blank or a comment.
bool IsProcedureEndOrExit(std::string_view statement, const ProcedureSyntax& syntax);

// Where a listing goes.
class ListingSink {
 public:
  virtual ~ListingSink() = default;
  // Before the first line: the procedure syntax of the listed project.
  virtual void StartRun(const ProcedureSyntax& syntax) {}
  virtual size_t Width() const = 0;
  // Lines per page, header included: kPageLines, or fewer when a printer page
  // holds fewer in the chosen fonts.
  virtual int PageLines() const { return kPageLines; }
  // Whether parts must tell where their comment starts (the printer's fonts).
  virtual bool WantsComments() const { return false; }
  virtual void Header(const ListingHeader& header) = 0;
  virtual void Part(const ListingPart& part) = 0;
  // Whether the sink takes the pages of a file whole (the header through Header,
  // the rest through RenderedLines) as the disk file holds them: each part's text
  // followed by CR LF.
  virtual bool TakesRenderedLines() const { return false; }
  virtual void RenderedLines(std::string_view lines) {}
  // After the last line; produced = at least one page. Throws VBError when the
  // output cannot be completed.
  virtual void Finish(bool produced) = 0;
};

// A text file in encoding (UTF-8 with LF line ends, or Windows-1252 with CR LF),
// written to a work file beside it and renamed over it when complete; nothing
// produced leaves an existing file alone.
std::unique_ptr<ListingSink> DiskListingSink(const std::filesystem::path& file,
                                             OutputEncoding encoding = OutputEncoding::Utf8);

// The printer: header lines in the headings font, a procedure header in the
// procedure-name font, code in the code font, comments (from the apostrophe on, and
// the rest of a broken line) in the comments font. Every page after the first
// starts a new sheet. Finish ends the job (or aborts it when nothing was printed).
struct ListingFonts {
  std::array<TextFont, 4> kinds;  // 0 headings, 1 procedure names, 2 code, 3 comments
};
std::unique_ptr<ListingSink> PrinterListingSink(TextDevice& device, const ListingFonts& fonts);

// The screen file (see screen_file.h).
std::unique_ptr<ListingSink> ScreenListingSink(const std::filesystem::path& file);

struct ListingRequest {
  ListingOptions options;
  std::vector<std::string> files;  // names as the file list shows them, in list order
  // The project as the caller loaded it (its entries, the trace module included, and
  // its procedure rules); null: the run loads it.
  const LoadedProject* project = nullptr;
  DateTime when = DateTime::Now();
};

struct ListingResult {
  bool completed = false;  // false: an error ended it (reported through the host)
  bool produced = false;   // at least one page
  bool cancelled = false;
  int pages = 0;
  long long lines = 0;  // source lines listed
};

// The listing run shared by the printer, the disk file and the screen file. Files
// are opened relative to the project's directory; forms not saved as text are
// passed over. Procedure headers, ends and exits are those of the project's Visual
// Basic (its detected kind, or the one its LUMTR96.INI sets). Progress against the scan's counts of
// the chosen files; a cancel request (host.run.CancelRequested) ends the run after the current
// line. When nothing was produced the host is told "No Forms Or Modules Selected.". The files are
// read and sorted into listed lines on worker threads a few files ahead; the host and the sink are
// called on the calling thread only, in file order.
ListingResult ProduceListing(const Session& session, EngineHost& host,
                             const ListingRequest& request, ListingSink& sink);

// The messages of the run.
inline constexpr const char* kNothingToListMessage =
    "You Must Select 'Procedure Code', 'Control Properties' Or Both.";
inline constexpr const char* kNoFilesMessage = "No Forms Or Modules Selected.";

// A disk listing must not replace the project file or one of its sources (a name
// typed by mistake): the message refusing such a target, "" for any other file.
std::string ListingTargetRefusal(const Session& session, const std::filesystem::path& target);
// The same with the project's source entries read already (as for ListingRequest).
std::string ListingTargetRefusal(const Session& session, const std::filesystem::path& target,
                                 const std::vector<SourceEntry>& entries);

// The file list of the window for a file type (0 "*.bas, *.frm", 1 "*.bas", 2
// "*.frm"): the project's entries in project-file order, in lower case.
std::vector<std::string> ListingFileNames(const std::filesystem::path& projectFile, int fileType);
// The same from the project's source entries read already.
std::vector<std::string> ListingFileNames(const std::vector<SourceEntry>& entries, int fileType);

// The project's source entries as the listing takes them (the trace module
// included).
std::vector<SourceEntry> ListingEntries(const std::filesystem::path& projectFile);

}  // namespace lumetra
