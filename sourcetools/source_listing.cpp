#include "sourcetools/source_listing.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <unordered_map>

#include "model/engine_host.h"
#include "model/error_report.h"
#include "model/output_target.h"
#include "model/project_file.h"
#include "model/project_guard.h"
#include "model/session.h"
#include "model/source_lines.h"
#include "platform/file_system.h"
#include "platform/line_file.h"
#include "platform/parallel.h"
#include "platform/vb_error.h"
#include "platform/vb_value.h"
#include "sourcetools/source_text.h"

namespace lumetra {

namespace {
constexpr const char* kModule = "SOURCE.FRM";
constexpr const char* kLineNumberSeparator = " ";  // as line numbering writes it

// Text placed from a 1-based column into line; text that cannot start there (the
// line is longer already) follows what is there after one blank.
void PlaceAt(std::string& line, long column, std::string_view text) {
  size_t at = column < 1 ? 0 : static_cast<size_t>(column - 1);
  if (!line.empty() && at <= line.size()) at = line.size() + 1;
  line.resize(at, ' ');
  line.append(text);
}

long Centred(long width, size_t length) {
  return std::lround((static_cast<double>(width) - static_cast<double>(length)) / 2.0);
}
}  // namespace

std::string OptionDigits(const ListingOptions& o) {
  std::string digits;
  digits += o.printCode ? '1' : '0';
  digits += o.procedureBreaks ? '0' : '1';
  digits += o.printControls ? '1' : '0';
  digits += o.controlBreaks ? '0' : '1';
  digits += o.lineNumbers ? '1' : '0';
  return digits;
}

std::string HeaderPageLine(const ListingHeader& h) {
  std::string second = h.time;
  const std::string page = "Page " + IntText(h.page);
  PlaceAt(second, Centred(kListingWidth, h.projectPath.size()), h.projectPath);
  PlaceAt(second, kListingWidth - static_cast<long>(page.size()), page);
  return second;
}

std::array<std::string, kHeaderLines> HeaderLines(const ListingHeader& h) {
  std::array<std::string, kHeaderLines> lines;
  lines[0].assign(kListingWidth, '=');
  lines[4] = lines[0];
  lines[1] = HeaderPageLine(h);
  PlaceAt(lines[2], std::lround(40.0 - static_cast<double>(h.fileName.size()) / 2.0), h.fileName);
  PlaceAt(lines[3], Centred(kListingWidth, h.date.size()), h.date);
  return lines;
}

std::vector<ListingPart> BreakListingLine(std::string_view line, size_t statementColumn,
                                          size_t width) {
  std::string src(RTrimView(line));
  // A statement too far right for its continuation lines to hold text: the
  // blanks before it are cut so that it starts 20 columns before the width.
  const size_t room = width > 40 ? width - 20 : width / 2;
  if (statementColumn > room && statementColumn <= src.size()) {
    size_t blanks = 0;
    while (blanks < statementColumn && src[statementColumn - 1 - blanks] == ' ') ++blanks;
    const size_t cut = std::min(blanks, statementColumn - room);
    src.erase(statementColumn - cut, cut);
    statementColumn -= cut;
  }
  if (statementColumn > src.size()) statementColumn = src.size();
  const size_t comment = [&] {
    const size_t at = CommentStart(std::string_view(src).substr(statementColumn));
    return at == std::string::npos ? at : at + statementColumn;
  }();

  std::vector<ListingPart> parts;
  size_t offset = 0;  // where the rest of src begins
  size_t prefixLength = 0;
  const std::string prefix = std::string(statementColumn, ' ') + "_";
  for (;;) {
    const size_t restLength = src.size() - offset;
    ListingPart part;
    const std::string_view shownPrefix =
        prefixLength == 0 ? std::string_view() : std::string_view(prefix);
    if (prefixLength + restLength <= width) {
      part.text.assign(shownPrefix);
      part.text.append(src, offset, std::string::npos);
      if (comment != std::string::npos)
        part.commentAt = comment < offset ? 0 : prefixLength + (comment - offset);
      parts.push_back(std::move(part));
      return parts;
    }
    // The break: the last blank at or before the width that leaves statement text
    // in this part; none (one long word): cut at the width.
    const size_t firstText = prefixLength == 0 ? statementColumn + 1 : 1;  // in src terms
    size_t cut = offset + (width - prefixLength);  // src index where this part would end
    size_t at = cut;
    const size_t lowest = offset + firstText;
    while (at > lowest && src[at] != ' ') --at;
    bool atBlank = at > lowest && src[at] == ' ';
    if (!atBlank) at = cut;
    part.text.assign(shownPrefix);
    part.text.append(src, offset, at - offset);
    while (!part.text.empty() && part.text.back() == ' ') part.text.pop_back();
    if (comment != std::string::npos) {
      if (comment < offset)
        part.commentAt = 0;
      else if (comment < at)
        part.commentAt = prefixLength + (comment - offset);
    }
    parts.push_back(std::move(part));
    offset = atBlank ? at + 1 : at;
    prefixLength = prefix.size();
  }
}

std::string_view ListingStatement(std::string_view line) {
  std::string_view text = LTrimView(line);
  if (HasLineNumber(text)) {
    const size_t blank = text.find(' ');
    text = blank == std::string_view::npos ? std::string_view() : text.substr(blank + 1);
  }
  const size_t first = text.find_first_not_of(" \t");
  return first == std::string_view::npos ? std::string_view() : text.substr(first);
}

namespace {
// A first code line's statement; procedure tells whether it is a procedure start.
bool IsFirstCodeStatement(std::string_view s, bool& procedure, const ProcedureSyntax& syntax) {
  procedure = false;
  // Every prefix starts with one of these letters; most lines fail here.
  if (s.empty() || (s[0] != 'S' && s[0] != 'P' && s[0] != 'F' && s[0] != 'O' && s[0] != 'D'))
    return false;
  int16_t nameStart = 0;
  procedure = syntax.IsStart(s, nameStart);
  if (procedure) return true;
  if (s[0] != 'O' && s[0] != 'D') return false;
  static constexpr std::string_view kStarts[] = {"Option ", "DefInt ", "DefSng ",
                                                 "DefLng ", "DefStr ", "DefDbl ",
                                                 "DefCur ", "DefVar ", "Declare "};
  for (std::string_view start : kStarts)
    if (LineBegins(s, start)) return true;
  return false;
}

// The listing's line number as "00000" text, counted up in place (a number per
// line is formatted often enough for a division per digit to show).
class LineNumberText {
 public:
  explicit LineNumberText(long long start) {
    const std::string text = std::to_string(start);
    digits_ = std::string(text.size() < 5 ? 5 - text.size() : 0, '0') + text;
  }
  const std::string& Next() {
    size_t i = digits_.size();
    while (i > 0 && digits_[i - 1] == '9') digits_[--i] = '0';
    if (i == 0)
      digits_.insert(digits_.begin(), '1');
    else
      ++digits_[i - 1];
    return digits_;
  }

 private:
  std::string digits_;
};
}  // namespace

bool IsFirstCodeLine(std::string_view line, const ProcedureSyntax& syntax) {
  bool procedure = false;
  return IsFirstCodeStatement(ListingStatement(line), procedure, syntax);
}

bool IsProcedureEndOrExit(std::string_view statement, const ProcedureSyntax& syntax) {
  const size_t length = AcceptedPrefixLength(
      statement, [&](std::string_view s) { return syntax.BeginsEnd(s) || syntax.BeginsExit(s); });
  return length > 0 &&
         (length == statement.size() || statement[length] == ' ' || statement[length] == '\'');
}

std::vector<SourceEntry> ListingEntries(const std::filesystem::path& projectFile) {
  EntryFilter filter;
  filter.skipTraceModule = false;
  return ReadSourceEntries(projectFile, filter);
}

std::string ListingTargetRefusal(const Session& session, const std::filesystem::path& target) {
  return ListingTargetRefusal(session, target, ListingEntries(session.ProjectFile));
}

std::string ListingTargetRefusal(const Session& session, const std::filesystem::path& target,
                                 const std::vector<SourceEntry>& entries) {
  return ProjectOutputRefusal(session, target, entries);
}

std::vector<std::string> ListingFileNames(const std::filesystem::path& projectFile, int fileType) {
  return ListingFileNames(ListingEntries(projectFile), fileType);
}

std::vector<std::string> ListingFileNames(const std::vector<SourceEntry>& entries, int fileType) {
  std::vector<std::string> names;
  for (const SourceEntry& entry : entries) {
    const std::string name = LCase(entry.name);
    const bool bas = EndsWith(name, ".bas");
    if (fileType == 0 || (fileType == 1 && bas) || (fileType == 2 && !bas)) names.push_back(name);
  }
  return names;
}

namespace {

// The scan's count of the lines of a file that a listing with these options
// shows, by the file's name; -1 for a file the scan does not know.
class ScanCounts {
 public:
  ScanCounts(const ScanResults& scan, const ListingOptions& options)
      : scan_(scan), options_(options) {
    for (size_t i = 0; i < scan.FileNames.size(); ++i) first_.emplace(UCase(scan.FileNames[i]), i);
  }
  long long Of(std::string_view name) const {
    const auto found = first_.find(UCase(name));
    if (found == first_.end()) return -1;
    long long lines = 0;
    if (options_.printCode) lines += scan_.ProcedureLines[found->second];
    if (options_.printControls) lines += scan_.LeadingLines[found->second];
    return lines;
  }

 private:
  const ScanResults& scan_;
  const ListingOptions& options_;
  std::unordered_map<std::string, size_t> first_;  // the first file of each name
};

long long ExpectedTotal(const ScanCounts& counts, const ListingRequest& request) {
  long long total = 0;
  for (const std::string& name : request.files) total += std::max(0LL, counts.Of(name));
  return total;
}

// The page rules of a listing, kept in one place for the run and for the rendering
// of whole files: every file starts on a new page, a page holds
// pageLines lines with its header, and a page break starts a new page unless the
// page holds nothing but its header.
class PageRules {
 public:
  explicit PageRules(int pageLines) : pageLines_(pageLines) {}
  void StartFile() { used_ = 0; }
  void BreakPage() {
    if (used_ > kHeaderLines) used_ = 0;
  }
  // Counts one line; true when a new page (its header) comes before it.
  bool Row() {
    const bool fresh = used_ == 0 || used_ >= pageLines_;
    if (fresh) used_ = kHeaderLines;
    ++used_;
    return fresh;
  }
  // The current page takes nothing more.
  void FillPage() { used_ = pageLines_; }

 private:
  int pageLines_;
  int used_ = 0;  // lines on the current page, header included; 0 = none started
};

// The page counting of a run.
class Pager {
 public:
  Pager(ListingSink& sink, ListingHeader header)
      : sink_(sink), header_(std::move(header)), rules_(sink.PageLines()) {}
  void StartFile(const std::string& name) {
    header_.fileName = UCase(name);
    rules_.StartFile();
  }
  void BreakPage() { rules_.BreakPage(); }
  void Emit(const ListingPart& part) {
    if (rules_.Row()) Header();
    sink_.Part(part);
  }
  // A page of the current file as rendered bytes: its header, then the bytes.
  void EmitPage(std::string_view lines) {
    Header();
    sink_.RenderedLines(lines);
    rules_.FillPage();
  }
  int Pages() const { return pages_; }

 private:
  void Header() {
    header_.page = ++pages_;
    sink_.Header(header_);
  }
  ListingSink& sink_;
  ListingHeader header_;
  PageRules rules_;
  int pages_ = 0;
};

// Which lines of a file are listed: all of them, those from its first code line
// (a form's code only), or those before it (a form's control properties only).
enum class FilePart { All, CodeOnly, ControlsOnly };

}  // namespace

namespace {

// A file to list and which of its lines.
struct ListingJob {
  const SourceEntry* entry = nullptr;
  FilePart part = FilePart::All;
};

// How the reader thread renders a file's pages for a sink that TakesRenderedLines
// (render false: it does not, and the run breaks and pages line by line).
struct RenderRules {
  bool render = false;
  size_t width = kListingWidth;
  int pageLines = kPageLines;
};

// A listed line of a file as the file alone decides it: its text (trailing blanks
// removed) and what the run does before it and with it. Numbers, pages and the
// breaking at the width are the run's.
struct ListedLine {
  size_t at = 0;  // in ListedFile::text
  size_t length = 0;
  size_t indent = 0;  // blanks before the statement
  bool procedure = false;
  bool procedureRow = false;
  bool breakBefore = false;  // a page break before it (never on a file's first line)
  size_t renderedEnd = 0;    // where its parts end in ListedFile::bytes
};

struct ListedFile {
  bool binary = false;  // a form not saved as text: passed over
  std::string text;
  std::vector<ListedLine> lines;
  // The file's listing as the disk file holds it, when rendered: its lines
  // ended by CR LF, numbered from firstNumber, and where each page of the file
  // starts (its header, but for the page line, is the run's).
  bool rendered = false;
  long long firstNumber = -1;
  std::string bytes;
  std::vector<size_t> pageAt;
};

// The text of a listed line before breaking: its number and a blank (a blank line
// keeps its number alone), then the line. Gives the column of its statement.
size_t ListingText(std::string& text, std::string_view numberText, const ListedFile& file,
                   const ListedLine& listed) {
  text.assign(numberText);
  if (!numberText.empty() && listed.length > 0) text += kLineNumberSeparator;
  text.append(file.text, listed.at, listed.length);
  return numberText.size() + (numberText.empty() ? 0 : 1) + listed.indent;
}

// The rendering of a listed file: the lines numbered (when asked) from
// firstNumber, broken at the width, and the file's own page starts: a new page
// for the file, after a full page, and at a page break unless the page holds
// nothing but its header.
void RenderFile(const ListingOptions& o, const RenderRules& rules, long long firstNumber,
                ListedFile& file) {
  LineNumberText number(firstNumber - 1);
  std::string text;
  PageRules pages(rules.pageLines);
  pages.StartFile();
  const auto row = [&](std::string_view part) {
    if (pages.Row()) file.pageAt.push_back(file.bytes.size());
    file.bytes.append(part);
    file.bytes.append("\r\n", 2);
  };
  for (ListedLine& listed : file.lines) {
    if (listed.breakBefore) pages.BreakPage();
    const size_t statementColumn = ListingText(
        text, o.lineNumbers ? std::string_view(number.Next()) : std::string_view(), file, listed);
    if (text.size() <= rules.width) {
      row(text);
    } else {
      for (const ListingPart& piece : BreakListingLine(text, statementColumn, rules.width))
        row(piece.text);
    }
    listed.renderedEnd = file.bytes.size();
  }
  file.firstNumber = firstNumber;
  file.rendered = true;
}

// Renders file from firstNumber when the run takes rendered pages; a file that
// cannot be rendered (out of memory) is listed line by line.
void TryRender(const ListingOptions& o, const RenderRules& rules, long long firstNumber,
               ListedFile& file) {
  if (!rules.render || file.binary || file.lines.empty()) return;
  try {
    RenderFile(o, rules, firstNumber, file);
  } catch (...) {
    file.rendered = false;
  }
}

// The lines of one file that the listing shows, by the file's own rules: the first
// code line, the control-properties end, the page breaks before procedures and
// controls, the procedure rows.
void ListFile(const ListingJob& job, const ListingOptions& o, const ProcedureSyntax& syntax,
              ListedFile& out) {
  LineReader reader(job.entry->path);
  if (reader.IsBinaryForm()) {
    out.binary = true;
    return;
  }
  const FilePart part = job.part;
  std::string_view line;
  bool started = false;  // a line of this file was listed
  bool listing = part != FilePart::CodeOnly;
  bool seenBegin = false;
  while (reader.NextView(line)) {
    const std::string_view trimmed = LTrimView(line);
    const std::string_view statement = ListingStatement(trimmed);
    bool procedure = false;
    const bool codeLine = IsFirstCodeStatement(statement, procedure, syntax);
    if (part == FilePart::CodeOnly && !listing) {
      if (!codeLine) continue;
      listing = true;
    }
    if (part == FilePart::ControlsOnly && codeLine) break;
    ListedLine listed;
    if (!started) {
      started = true;
    } else if (o.procedureBreaks && o.printCode && procedure) {
      listed.breakBefore = true;
    } else if (o.controlBreaks && o.printControls && LineBegins(statement, "Begin ") && seenBegin) {
      listed.breakBefore = true;
    }
    // The form's own "Begin" stays on the page of the VERSION line above it.
    if (LineBegins(statement, "Begin ")) seenBegin = true;

    listed.procedure = procedure;
    listed.procedureRow = procedure || IsProcedureEndOrExit(statement, syntax);
    listed.indent = line.size() - trimmed.size();
    const std::string_view kept = RTrimView(trimmed);
    listed.at = out.text.size();
    listed.length = kept.empty() ? 0 : listed.indent + kept.size();
    out.text.append(line.data(), listed.length);
    out.lines.push_back(listed);
  }
}

// Lists job i into file, whose buffers a listed file before it left behind (freeing
// them costs more than reusing them). Without line numbers a file's rendering
// depends on the file alone, so it is done here too; numbered, it waits for the
// run, which knows the number of the file's first line.
void ListJob(const std::vector<ListingJob>& jobs, size_t i, const ListingOptions& o,
             const ProcedureSyntax& syntax, const RenderRules& rules, ListedFile& file) {
  file.binary = false;
  file.text.clear();
  file.lines.clear();
  file.rendered = false;
  file.firstNumber = -1;
  file.bytes.clear();
  file.pageAt.clear();
  ListFile(jobs[i], o, syntax, file);
  if (!o.lineNumbers) TryRender(o, rules, 10000, file);
}

}  // namespace

ListingResult ProduceListing(const Session& session, EngineHost& host,
                             const ListingRequest& request, ListingSink& sink) {
  ListingResult result;
  const ListingOptions& o = request.options;
  ListingHeader header;
  header.time = FormatDate(request.when, "H:MM AM/PM");
  header.date = FormatDate(request.when, "MMMM D, YYYY");
  header.projectPath = session.ProjectFile.string();
  Pager pager(sink, header);
  const ScanCounts counts(session.scan, o);
  LineNumberText number(9999);
  ListingPart single;
  const bool wantsComments = sink.WantsComments();
  const bool rendered = sink.TakesRenderedLines() && !wantsComments;
  try {
    std::optional<LoadedProject> loaded;
    if (!request.project) loaded = LoadProject(session.ProjectFile);
    const LoadedProject& project = request.project ? *request.project : *loaded;
    const std::vector<SourceEntry>& entries = project.entries;
    // The first entry of each name, names compared without case.
    std::unordered_map<std::string, const SourceEntry*> byName;
    for (const SourceEntry& e : entries) byName.emplace(UCase(e.name), &e);
    // A listed FIFO or device is refused before the output starts.
    std::vector<SourceEntry> listed;
    for (const std::string& name : request.files)
      if (const auto found = byName.find(UCase(name)); found != byName.end())
        listed.push_back(*found->second);
    if (const std::string refusal = NotRegularSourceRefusal(listed); !refusal.empty()) {
      host.user.Message(refusal, MsgButtons::OK, MsgIcon::Exclamation, SoundType::Warning);
      return result;
    }
    const ProcedureSyntax& syntax = project.syntax;
    sink.StartRun(syntax);
    const size_t width = sink.Width();  // known once the run has started
    std::vector<ListingJob> jobs;
    for (const std::string& name : request.files) {
      const auto found = byName.find(UCase(name));
      if (found == byName.end()) continue;  // no longer in the project
      const SourceEntry* entry = found->second;
      const bool isModule = EndsWith(UCase(entry->name), ".BAS");
      if (isModule && !o.printCode) continue;
      const FilePart part = isModule || (o.printCode && o.printControls) ? FilePart::All
                            : o.printCode                                ? FilePart::CodeOnly
                                                                         : FilePart::ControlsOnly;
      jobs.push_back({entry, part});
    }
    // Without the load scan's line counts (the command line scans nothing) the run
    // counts each file listed by its size against the files' sizes.
    long long total = ExpectedTotal(counts, request);
    const bool bySize = total == 0;
    std::vector<long long> sizes;
    if (bySize) {
      for (const ListingJob& job : jobs)
        sizes.push_back(std::max(0LL, FileLength(job.entry->path)));
      for (const long long size : sizes) total += size;
    }
    LineProgress progress(host.run, total);
    const auto countLine = [&] {
      if (!bySize) progress.Count();
    };
    RenderRules rules;
    rules.render = rendered;
    rules.width = width;
    rules.pageLines = sink.PageLines();
    // Files are read and classified on one thread a few files ahead of the run,
    // which takes them in order; an error reading a file comes out at its turn.
    // One thread: more cost more in wake-ups than they save on a project of a few
    // hundred files, and the run's own writing keeps another core busy.
    OrderedPipeline<ListedFile> lister(
        [&](size_t i, ListedFile& file) {
          ListJob(jobs, i, o, syntax, rules, file);
          return true;
        },
        jobs.size(), 1, 4);
    for (size_t j = 0; j < jobs.size() && !result.cancelled; ++j) {
      if (bySize && j > 0) progress.Add(sizes[j - 1]);
      ListedFile* file = lister.Next();
      if (file->binary) continue;
      if (o.lineNumbers) TryRender(o, rules, 10000 + result.lines, *file);
      if (file->rendered) {
        // The worker's rendering holds: its pages go out whole, the headers
        // numbered here. A cancel ends the file after the current line.
        size_t end = file->bytes.size();
        for (const ListedLine& listed : file->lines) {
          if (o.lineNumbers) number.Next();
          ++result.lines;
          countLine();
          if (host.run.CancelRequested()) {
            result.cancelled = true;
            end = listed.renderedEnd;
            break;
          }
        }
        if (!file->lines.empty()) pager.StartFile(jobs[j].entry->name);
        for (size_t page = 0; page < file->pageAt.size() && file->pageAt[page] < end; ++page) {
          const size_t to =
              page + 1 < file->pageAt.size() ? std::min(file->pageAt[page + 1], end) : end;
          pager.EmitPage(
              std::string_view(file->bytes).substr(file->pageAt[page], to - file->pageAt[page]));
        }
        host.run.LetEventsRun();
        continue;
      }
      bool first = true;
      for (const ListedLine& listed : file->lines) {
        if (first) {
          pager.StartFile(jobs[j].entry->name);
          first = false;
        } else if (listed.breakBefore) {
          pager.BreakPage();
        }
        std::string& text = single.text;
        const size_t statementColumn =
            ListingText(text, o.lineNumbers ? std::string_view(number.Next()) : std::string_view(),
                        *file, listed);
        if (text.size() <= width) {
          // Most lines fit: one part, no breaking.
          single.commentAt = std::string::npos;
          if (wantsComments) {
            const size_t from = std::min(statementColumn, text.size());
            const size_t comment = CommentStart(std::string_view(text).substr(from));
            if (comment != std::string::npos) single.commentAt = comment + from;
          }
          single.procedure = listed.procedure;
          single.procedureRow = listed.procedureRow;
          pager.Emit(single);
        } else {
          bool firstPart = true;
          for (ListingPart& piece : BreakListingLine(text, statementColumn, width)) {
            piece.procedure = listed.procedure;
            piece.procedureRow = firstPart && listed.procedureRow;
            firstPart = false;
            pager.Emit(piece);
          }
        }
        ++result.lines;
        countLine();
        if (host.run.CancelRequested()) {
          result.cancelled = true;
          break;
        }
      }
      host.run.LetEventsRun();
    }
    if (bySize && !result.cancelled && !jobs.empty()) progress.Add(sizes.back());
    result.pages = pager.Pages();
    result.produced = result.pages > 0;
    sink.Finish(result.produced);
    result.completed = true;
  } catch (const VBError& e) {
    ReportError(host.user, e.Number(), kModule, "PrintReport (", e.what());
    return result;
  }
  if (!result.produced)
    host.user.Message(kNoFilesMessage, MsgButtons::OK, MsgIcon::None, SoundType::Warning);
  return result;
}

}  // namespace lumetra
