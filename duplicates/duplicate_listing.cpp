/*
 * Lays the listing out in numbered pages and sends it to a list of strings, a printing device or a
 * text file. ForEachLine alone decides where pages break and what the header holds; its callers
 * supply a sink for the lines and a function for the page numbers, so the three outputs share one
 * page structure. ListToDiskFile stands in front of the file output: it checks the name, has the
 * file written and tells the user the result.
 */
#include "duplicates/duplicate_listing.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <functional>

#include "duplicates/duplicate_list.h"
#include "model/engine_host.h"
#include "platform/profile.h"
#include "platform/safe_rewrite.h"
#include "platform/text_device.h"
#include "platform/vb_error.h"
#include "platform/vb_value.h"

namespace fs = std::filesystem;

namespace lumetra {

namespace {

constexpr const char* kSection = "Print Duplicates";
constexpr size_t kWidth = 80;
constexpr int kLinesBeforeNewPage = 60;  // a page is full when more have been written
constexpr const char* kPageBreak = "\f";

int16_t IntValue(const std::string& text) { return static_cast<int16_t>(std::lround(Val(text))); }

// Rounds halves to the even neighbour, as Visual Basic's CInt does.
long RoundHalfEven(double value) { return static_cast<long>(std::nearbyint(value)); }

std::string Centred(const std::string& text) {
  // The title has 23 characters, so (80 - 23) / 2 puts 28 blanks before it. A text of 80 or more
  // gets none and is not cut.
  const size_t blanks = text.size() < kWidth ? (kWidth - text.size()) / 2 : 0;
  return std::string(blanks, ' ') + text;
}

// The second header line: the path centred in 80 blanks, the page number ending
// at column 79 (over the path's end when the path is long).
std::string PathAndPageLine(const std::string& path, int page) {
  std::string line(kWidth, ' ');
  long start = 1;
  // start is a column counted from 1. A path of 40 characters gives 20, so 19 blanks precede it;
  // one of 75 gives 2.5, which rounds to 2.
  if (path.size() < kWidth) start = RoundHalfEven((kWidth - path.size()) / 2.0);
  // A path of 79 characters gives 0.5, rounded to 0, which would make the offset below wrap
  // around.
  if (start < 1) start = 1;
  const size_t from = static_cast<size_t>(start - 1);
  // Only what fits from this column on is copied, so the line stays 80 wide and a long path loses
  // its end.
  line.replace(from, std::min(path.size(), kWidth - from), path, 0, kWidth - from);
  const std::string pageText = "Page " + std::to_string(page);
  // Written after the path so that the number wins where they overlap. "Page 1" takes columns 74
  // to 79, and column 80 is left as it was.
  if (pageText.size() <= 79) line.replace(79 - pageText.size(), pageText.size(), pageText);
  return line;
}

using LineSink = std::function<void(const std::string&)>;

// Sends every line of the listing to sink ("\f" before each new page); page
// numbers come from pageNumber, called after each page break.
size_t ForEachLine(const DuplicateList& list, ListingChoice choice, const std::string& headerPath,
                   const DateTime& now, const LineSink& sink,
                   const std::function<int(int counted)>& pageNumber) {
  // written counts header and item lines but no page breaks, which go straight to the sink.
  // lineCounter is the number of lines on the current page.
  size_t written = 0;
  int lineCounter = 0, pages = 0, page = 0;
  // Formatted once, so every page carries the same time.
  const std::string dateText = FormatDate(now, "General Date");
  auto write = [&](const std::string& line) {
    sink(line);
    ++written;
  };
  for (size_t i = 0; i < list.Count(); ++i) {
    const bool marked = list.Marked(i);
    if (!((marked && choice.marked) || (!marked && choice.unmarked))) continue;
    // The header sets the counter to 5 and 56 items bring it to 61; the 57th item finds 61 > 60
    // and starts a new page.
    if (lineCounter > kLinesBeforeNewPage) {
      sink(kPageBreak);
      page = pageNumber(++pages);
      lineCounter = 0;
    } else if (pages == 0) {
      // The first page needs no break and is numbered 1 without asking pageNumber.
      pages = page = 1;
    }
    // The header is written only when an item is about to follow, so a choice that matches nothing
    // yields no lines, and no page is left with a header alone.
    if (lineCounter == 0) {
      write(std::string(kWidth, '='));
      write(PathAndPageLine(headerPath, page));
      write(Centred(kListingTitle));
      write(Centred(dateText));
      write(std::string(kWidth, '='));
      lineCounter = 5;
    }
    write(list.Displayed(i));
    ++lineCounter;
  }
  return written;
}

}  // namespace

// A missing entry takes the same default that the struct gives its field.
PrintDuplicatesSettings ReadPrintDuplicatesSettings(const fs::path& ini) {
  PrintDuplicatesSettings s;
  const ProfileFile file(ini);
  s.diskFileName = file.Get(kSection, "Disk File Name").value_or("");
  s.markedFiles = IntValue(file.Get(kSection, "Marked Files").value_or("1"));
  s.unmarkedFiles = IntValue(file.Get(kSection, "UnMarked Files").value_or("1"));
  s.reportDestination = IntValue(file.Get(kSection, "Report Destination").value_or("-1"));
  return s;
}

void WritePrintDuplicatesSettings(const fs::path& ini, const PrintDuplicatesSettings& s) {
  ProfileFile file(ini);
  file.Set(kSection, "Disk File Name", s.diskFileName);
  file.Set(kSection, "Marked Files", std::to_string(s.markedFiles));
  file.Set(kSection, "UnMarked Files", std::to_string(s.unmarkedFiles));
  file.Set(kSection, "Report Destination", std::to_string(s.reportDestination));
  file.Save();
}

// Applies the same test as ForEachLine, so 0 here means the listing would have no lines at all.
size_t ItemsToList(const DuplicateList& list, ListingChoice choice) {
  size_t n = 0;
  for (size_t i = 0; i < list.Count(); ++i)
    if (list.Marked(i) ? choice.marked : choice.unmarked) ++n;
  return n;
}

std::vector<std::string> ListingLines(const DuplicateList& list, ListingChoice choice,
                                      const std::string& headerPath, const DateTime& now) {
  std::vector<std::string> lines;
  ForEachLine(
      list, choice, headerPath, now, [&](const std::string& line) { lines.push_back(line); },
      [](int counted) { return counted; });
  return lines;
}

size_t PrintListing(const DuplicateList& list, ListingChoice choice, const std::string& headerPath,
                    const DateTime& now, TextDevice& device) {
  // Courier New, at the largest size up to 10 points at which a full page (61
  // lines) fits the sheet and the widest item fits across it, 6 points at least.
  size_t widest = kWidth;
  // Only the items to be printed are measured. The width starts at 80 because the header rules
  // need that much.
  for (size_t i = 0; i < list.Count(); ++i)
    if (list.Marked(i) ? choice.marked : choice.unmarked)
      widest = std::max(widest, list.Displayed(i).size());
  // Tries nine sizes, 10 down to 6 in halves, skipping one when SetFont returns a text. If none
  // passes both tests the loop runs out, and printing goes ahead with the font the device then
  // holds.
  for (double points = 10; points >= 6; points -= 0.5) {
    if (!device.SetFont(TextFont{"Courier New", points}).empty()) continue;
    // Courier New gives every character the same width, so a row of zeros measures any line of
    // that length.
    if (LinesPerPage(device) >= kLinesBeforeNewPage + 1 &&
        device.TextWidth(std::string(widest, '0')) <= device.InnerWidth())
      break;
  }
  return ForEachLine(
      list, choice, headerPath, now,
      [&](const std::string& line) {
        // The break reaches the sink as an ordinary string and has to be caught here, or it would
        // be printed as a line.
        if (line == kPageBreak)
          device.NewPage();
        else
          device.PrintLine(line);
      },
      [&](int) { return device.Page(); });
}

size_t WriteListingFile(const DuplicateList& list, ListingChoice choice,
                        const std::string& headerPath, const DateTime& now, const fs::path& file,
                        OutputEncoding encoding) {
  // Tested before the rewriter exists, so an old file is not touched when there is nothing to
  // list.
  if (ItemsToList(list, choice) == 0) return 0;
  const bool windows = encoding == OutputEncoding::Windows1252;
  try {
    SafeRewriter out(file, OutputLineEnd(encoding));
    const size_t written = ForEachLine(
        list, choice, headerPath, now,
        [&](const std::string& line) {
          // A page ends with a line holding one line feed, which printers and
          // viewers on Windows take as a page break; with LF line ends that line
          // would be an empty one, so there a form feed ends the page.
          if (line == kPageBreak)
            out.WriteLine(windows ? "\n" : "\f");
          else
            out.WriteLine(EncodeOutputText(line, encoding));
        },
        [](int counted) { return counted; });
    // Reached only when every line was written; an exception on the way leaves the block before
    // the commit.
    out.Commit();
    return written;
  } catch (const VBError& e) {
    // Each failure names the file.
    if (std::string(e.what()).find(file.string()) != std::string::npos) throw;
    // The number is kept, so a caller can still tell failures apart by it.
    throw VBError(e.Number(), std::string(e.what()) + ": " + file.string());
  }
}

// Returns true whenever the name is accepted, even if no item matched and no file was written. A
// failed write is not turned into a message here: its VBError passes on to the caller.
bool ListToDiskFile(const DuplicateList& list, ListingChoice choice, const std::string& headerPath,
                    const fs::path& directory, const std::string& fileName, EngineHost& host,
                    OutputEncoding encoding) {
  if (fileName.empty()) {
    host.user.Message("To Print The Report To A Disk File, You Must Enter A Disk File Name.",
                      MsgButtons::OK, MsgIcon::Exclamation, SoundType::Warning);
    return false;
  }
  for (char c : fileName) {
    // The NUL test is separate because RefusedInFileName does not cover it; a NUL would end the
    // path early in system calls. Refusing "/" keeps the file inside the given directory.
    if (RefusedInFileName(c) || c == '\0') {
      host.user.Message("A Disk File Name May Not Contain \\ ? * , Or /.", MsgButtons::OK,
                        MsgIcon::Exclamation, SoundType::Warning);
      return false;
    }
  }
  std::string path = directory.string();
  if (path.empty() || path.back() != '/') path += '/';
  path += fileName;
  const size_t lines = WriteListingFile(list, choice, headerPath, DateTime::Now(), path, encoding);
  // One listed item already makes six lines with its header, so 0 can only mean that nothing
  // matched.
  if (lines == 0)
    host.user.Message("No Files To Print.", MsgButtons::OK, MsgIcon::None, SoundType::Warning);
  else
    host.user.Message("Printed " + std::to_string(lines) + " Lines To " + path + ".",
                      MsgButtons::OK, MsgIcon::None, SoundType::Question);
  return true;
}

bool RefusedInFileName(char c) { return c == '\\' || c == '?' || c == '*' || c == ',' || c == '/'; }

}  // namespace lumetra
