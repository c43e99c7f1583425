// The source listing: page headers, pages of 60 lines, line breaking, which lines
// of which files are listed, page breaks, the printer's fonts, the screen file and
// the printer's settings.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "model/project_scan.h"
#include "model/session.h"
#include "sourcetools/screen_file.h"
#include "sourcetools/source_listing.h"
#include "sourcetools/source_print_settings.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace lumetra {
namespace {

using test::ReadBytes;
using test::RecordingHost;
using test::TempDir;
using test::WriteBytes;

// The header tests compare against this moment's exact texts, "9:05 PM" and "December 22, 2026",
// so it is fixed rather than read from the clock. The hour is on the 24-hour clock: 21:05 is
// printed as 9:05 PM.
DateTime When() {
  DateTime when;
  when.year = 2026;
  when.month = 12;
  when.day = 22;
  when.hour = 21;
  when.minute = 5;
  return when;
}

// Splits at line feeds and drops one carriage return before each, so a file with either line end
// gives the same lines. A final line end adds no empty line, and a last line without one is still
// returned.
std::vector<std::string> SplitLines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::string line;
  std::istringstream in(bytes);
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// The pages of a disk listing: each starts at a line of 80 "=" followed by a time.
std::vector<std::vector<std::string>> Pages(const std::vector<std::string>& lines) {
  std::vector<std::vector<std::string>> pages;
  const std::string rule(80, '=');
  for (size_t i = 0; i < lines.size(); ++i) {
    // Both rules of a header look alike, so a page start also needs the closing rule four lines on
    // and "Page " in the line between. The bound is tested before lines[i + 4] is read. In each
    // page elements 0 to 4 are the header and element 5 is the first listed line, which is what
    // the tests index.
    if (lines[i] == rule && i + 4 < lines.size() && lines[i + 4] == rule &&
        lines[i + 1].find("Page ") != std::string::npos)
      pages.emplace_back();
    // Lines before the first header belong to no page and are dropped.
    if (!pages.empty()) pages.back().push_back(lines[i]);
  }
  return pages;
}

TEST(ListingHeader, FiveLinesEightyWide) {
  ListingHeader h;
  h.time = "9:05 PM";
  h.projectPath = "C:\\VB\\LISTING.MAK";  // 17 characters: column (80 - 17) / 2 = 31.5 -> 32
  h.fileName = "CTRLS.FRM";               // column 40 - 4.5 = 35.5 -> 36
  h.date = "December 22, 2026";
  h.page = 12;
  const auto lines = HeaderLines(h);
  EXPECT_EQ(lines[0], std::string(80, '='));
  // The widths add up as 7 + 24 + 17 + 24 + 7 = 79: the path fills columns 32 to 48 and the page
  // text columns 73 to 79.
  EXPECT_EQ(lines[1], "9:05 PM" + std::string(24, ' ') + "C:\\VB\\LISTING.MAK" +
                          std::string(24, ' ') + "Page 12");
  EXPECT_EQ(lines[1].size(), 79u);  // the page text ends at column 79
  EXPECT_EQ(lines[2], std::string(35, ' ') + "CTRLS.FRM");
  // The date has 17 characters, as many as the path above, so it starts at the same column 32.
  EXPECT_EQ(lines[3], std::string(31, ' ') + "December 22, 2026");
  EXPECT_EQ(lines[4], lines[0]);
  // A path too long to be centred follows the time after one blank.
  h.projectPath = std::string(90, 'p');
  // Centring 90 characters in 80 columns would put the path over the time, so one blank after the
  // 7 characters of the time is the least distance kept.
  EXPECT_EQ(HeaderLines(h)[1].substr(0, 9), "9:05 PM p");
}

// One line to break and the parts it must give. statementColumn counts from 0 and is where the
// statement starts after any number and indentation: 4 for "    x = 1", 10 for "10005     Total".
struct BreakCase {
  const char* name;
  std::string line;
  size_t statementColumn;
  std::vector<std::string> parts;
};

class ListingBreak : public testing::TestWithParam<BreakCase> {};

// The width and the blank-only check hold for every part of every case; the comparison at the end
// then fixes the exact text, so a character lost or doubled at a break fails. Blanks at the end of
// a part are not kept.
TEST_P(ListingBreak, PartsAtMostEightyWideNothingLost) {
  const BreakCase& c = GetParam();
  std::vector<std::string> texts;
  for (const ListingPart& part : BreakListingLine(c.line, c.statementColumn, 80)) {
    EXPECT_LE(part.text.size(), 80u);
    EXPECT_NE(part.text.find_first_not_of(' '), std::string::npos) << "a part of blanks only";
    texts.push_back(part.text);
  }
  EXPECT_EQ(texts, c.parts);
}

const std::string kLong100(100, 'A');
const std::string kWords =
    "Total = FirstValue + SecondValue + ThirdValue + FourthValue + FifthValue + SixthValue";

// In NumberedAndIndented the first part is 71 wide, because FifthValue would end at column 82. In
// DeepIndentationCut an indentation of 75 is cut to 60, which leaves room on each continuation for
// the "_" and 19 characters: the 30 b's go as 19 + 11. The function at the end names each test
// after its case; such names must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, ListingBreak,
    testing::Values(
        BreakCase{"ShortLineWhole", "    x = 1   ", 4, {"    x = 1"}},
        // A 100-character line without blanks: 80 characters and a continuation.
        BreakCase{"HundredWithoutBlanks",
                  kLong100,
                  0,
                  {std::string(80, 'A'), "_" + std::string(20, 'A')}},
        // The "_" stands under the statement's first character, after the number
        // and the indentation; the break falls at the last blank that fits.
        BreakCase{"NumberedAndIndented",
                  "10005     " + kWords,
                  10,
                  {"10005     Total = FirstValue + SecondValue + ThirdValue + FourthValue +",
                   "          _FifthValue + SixthValue"}},
        // The number and the indentation never stand alone on a part, and no part
        // is made of blanks.
        BreakCase{"IndentedLongWord",
                  "10000" + std::string(10, ' ') + kLong100,
                  15,
                  {"10000" + std::string(10, ' ') + std::string(65, 'A'),
                   std::string(15, ' ') + "_" + std::string(35, 'A')}},
        BreakCase{"DeepIndentationCut",
                  std::string(75, ' ') + "x = " + std::string(30, 'b'),
                  75,
                  {std::string(60, ' ') + "x =", std::string(60, ' ') + "_" + std::string(19, 'b'),
                   std::string(60, ' ') + "_" + std::string(11, 'b')}}),
    [](const testing::TestParamInfo<BreakCase>& info) { return std::string(info.param.name); });

TEST(ListingBreakComment, CommentFromTheFirstApostropheOutsideAString) {
  // The line is 82 characters long, just enough for two parts. The apostrophe at offset 11 is
  // inside the string; the comment starts at the one at offset 15.
  const std::string line =
      "    s = \"it's\" ' a comment that runs on past the edge of the page so it must break";
  const auto parts = BreakListingLine(line, 4, 80);
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_EQ(parts[0].commentAt, line.find("' a"));
  // commentAt is an offset into the part's own text, so 0 makes the whole part comment, its
  // indentation and "_" included.
  EXPECT_EQ(parts[1].commentAt, 0u);  // the rest of a broken comment is comment
  // A part without a comment has npos, not 0, which would mean that all of it is comment.
  EXPECT_EQ(BreakListingLine("    s = \"it's\"", 4, 80)[0].commentAt, std::string::npos);
}

// The listing fixture: a module ending in a Declare without a line end, a form with
// controls and code, a form without code, a module with long lines.
struct ListingProject {
  TempDir temp;
  fs::path dir;
  Session session;
  RecordingHost host;
  ListingProject() {
    dir = test::CopyFixture("listing_edge", temp.path());
    session.SetProject(dir / "LISTING.MAK");
    // The scan reports to a host of its own, so that host.messages holds only what the listing
    // says; tests count those messages.
    RecordingHost scanHost;
    ScanProject(session, scanHost);
  }
  // Lists files to listing.txt in the temporary directory and returns the lines found there. Each
  // call replaces result. The names are in lower case while the headers are expected in upper
  // case.
  std::vector<std::string> Disk(ListingOptions options,
                                std::vector<std::string> files = {"lastdecl.bas", "ctrls.frm",
                                                                  "nocode.frm", "long.bas"}) {
    ListingRequest request;
    request.options = options;
    request.files = std::move(files);
    request.when = When();
    // The name is the same for every call, so a test can put an earlier listing there first and
    // see what becomes of it.
    const fs::path out = temp / "listing.txt";
    auto sink = DiskListingSink(out);
    result = ProduceListing(session, host, request, *sink);
    // The file is read while the sink still exists, so a finished run must have written everything
    // by the time ProduceListing returns. A run that leaves no file gives an empty vector.
    return fs::exists(out) ? SplitLines(ReadBytes(out)) : std::vector<std::string>{};
  }
  ListingResult result;
};

// The two page break options keep their defaults here; a test that wants one sets it on the
// returned value.
ListingOptions Options(bool code, bool controls, bool numbers) {
  ListingOptions o;
  o.printCode = code;
  o.printControls = controls;
  o.lineNumbers = numbers;
  return o;
}

TEST(Listing, EveryLineOfEveryFileNumberedAcrossFiles) {
  ListingProject p;
  const auto lines = p.Disk(Options(true, true, true));
  ASSERT_TRUE(p.result.produced);
  const auto pages = Pages(lines);
  ASSERT_EQ(pages.size(), 4u);  // every file starts a page
  EXPECT_EQ(pages[0][1].substr(0, 7), "9:05 PM");
  EXPECT_NE(pages[0][1].find("Page 1"), std::string::npos);
  EXPECT_NE(pages[0][2].find("LASTDECL.BAS"), std::string::npos);
  EXPECT_NE(pages[0][3].find("December 22, 2026"), std::string::npos);
  // The module's last line, a Declare without a line end, is listed.
  EXPECT_EQ(pages[0].back(), "10002 Declare Function GetTickCount Lib \"User\" () As Long");
  EXPECT_EQ(pages[1][5], "10003 VERSION 2.00");
  // The form's 19 lines take the numbers 10003 to 10021, and the next file goes on with 10022:
  // numbering does not restart with a file or a page.
  EXPECT_EQ(pages[1].back(), "10021 End Sub");
  EXPECT_EQ(pages[2][5], "10022 VERSION 2.00");
  // Only listed lines count, not the header lines: 34 in all for the four files.
  EXPECT_EQ(p.result.lines, 3 + 19 + 4 + 8);
  EXPECT_TRUE(p.host.messages.empty());
}

TEST(Listing, ControlsOnlySkipsModulesAndEndsFormsAtTheirFirstCodeLine) {
  ListingProject p;
  const auto pages = Pages(p.Disk(Options(false, true, false)));
  // Two of the four files are modules; they have no controls and so not even a page with a header.
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_NE(pages[0][2].find("CTRLS.FRM"), std::string::npos);
  EXPECT_EQ(pages[0].back(), "End");  // "Option Explicit" ends the form's listing
  EXPECT_NE(pages[1][2].find("NOCODE.FRM"), std::string::npos);
}

TEST(Listing, CodeOnlyStartsFormsAtTheirFirstCodeLineAndSkipsFormsWithout) {
  ListingProject p;
  const auto pages = Pages(p.Disk(Options(true, false, false)));
  // A file with nothing to list gets no page, so the indexes below count listed files, not
  // requested ones.
  ASSERT_EQ(pages.size(), 3u);  // LASTDECL, CTRLS, LONG; NOCODE has no code
  EXPECT_EQ(pages[1][5], "Option Explicit");
  EXPECT_NE(pages[2][2].find("LONG.BAS"), std::string::npos);
}

TEST(Listing, ControlBreaksKeepTheFormsBeginWithItsVersionLine) {
  ListingProject p;
  ListingOptions o = Options(false, true, false);
  o.controlBreaks = true;
  const auto pages = Pages(p.Disk(o, {"ctrls.frm"}));
  // One page for the form itself and one for each of its two controls. A break at the form's own
  // Begin as well would leave the VERSION line alone on a page.
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_EQ(pages[0][5], "VERSION 2.00");
  EXPECT_EQ(pages[0][6], "Begin Form frmCtrls");
  EXPECT_EQ(pages[1][5], "   Begin CommandButton cmdOK");
  EXPECT_EQ(pages[2][5], "   Begin TextBox txtName");
}

TEST(Listing, ProcedureBreaksStartEachProcedureOnAPage) {
  ListingProject p;
  ListingOptions o = Options(true, false, false);
  o.procedureBreaks = true;
  const auto pages = Pages(p.Disk(o, {"ctrls.frm"}));
  // The first page holds the code before the first procedure; each of the two procedures then
  // starts its own.
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_EQ(pages[1][5], "Sub cmdOK_Click ()");
  EXPECT_EQ(pages[2][5], "Sub Form_Load ()");
}

TEST(Listing, PagesHoldSixtyLinesHeaderIncluded) {
  ListingProject p;
  std::string module;
  for (int i = 0; i < 130; ++i) module += "x = " + std::to_string(i) + "\r\n";
  // The module is rewritten after the scan, and the listing has to show the new text: lines are
  // read from the file when it is listed.
  WriteBytes(p.dir / "LASTDECL.BAS", module);
  const auto pages = Pages(p.Disk(Options(true, true, true), {"lastdecl.bas"}));
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_EQ(pages[0].size(), 60u);
  EXPECT_EQ(pages[1].size(), 60u);
  EXPECT_EQ(pages[2].size(), 5u + 130 - 110);
  EXPECT_EQ(pages[1][5], "10055 x = 55");
}

TEST(Listing, LongLinesBreakUnderTheStatement) {
  ListingProject p;
  const auto pages = Pages(p.Disk(Options(true, false, true), {"long.bas"}));
  ASSERT_EQ(pages.size(), 1u);
  const auto& page = pages[0];
  // "    Text = "AAA..."": broken at the blank after "=", then the word is cut.
  EXPECT_EQ(page[9], "10004     Text =");
  EXPECT_EQ(page[10].substr(0, 11), std::string(10, ' ') + "_");
  for (const std::string& line : page) EXPECT_LE(line.size(), 80u) << line;
}

TEST(Listing, NothingProducedIsReportedAndLeavesAnOldFileAlone) {
  ListingProject p;
  WriteBytes(p.temp / "listing.txt", "an earlier listing\r\n");
  // The form has no code and controls are switched off, so the run has nothing to list.
  const auto lines = p.Disk(Options(true, false, true), {"nocode.frm"});
  EXPECT_FALSE(p.result.produced);
  ASSERT_EQ(p.host.messages.size(), 1u);
  EXPECT_EQ(p.host.messages[0].text, "No Forms Or Modules Selected.");
  // A sink that opened its file for writing at the start of the run would have emptied the earlier
  // listing before it was known that nothing would replace it.
  EXPECT_EQ(lines, std::vector<std::string>{"an earlier listing"});
}

// Many files are read a few ahead of the run on a thread of their own: the numbers still run
// on across every file in order, and a file that cannot be read in the middle ends
// the run with its error and leaves an earlier listing as it was.
TEST(Listing, ManyFilesInOrderAndAMissingOneEndsTheRun) {
  TempDir temp;
  std::string mak;
  std::vector<std::string> names;
  // Each file has three lines, so file i must hold the numbers from 10000 + 3 * i: M120.BAS, with
  // i = 20, has 10060 to 10062. A file delivered out of turn would show as a wrong procedure name
  // at its number.
  for (int i = 0; i < 40; ++i) {
    const std::string name = "M" + std::to_string(100 + i) + ".BAS";
    mak += name + "\r\n";
    names.push_back(name);
    WriteBytes(temp / name, "Sub P" + std::to_string(i) + " ()\r\n   x = " + std::to_string(i) +
                                "\r\nEnd Sub\r\n");
  }
  WriteBytes(temp / "MANY.MAK", mak);
  Session session;
  session.SetProject(temp / "MANY.MAK");
  RecordingHost scanHost;
  ASSERT_TRUE(ScanProject(session, scanHost));

  ListingRequest request;
  request.options = Options(true, false, true);
  request.files = names;
  request.when = When();
  // The listing lies beside the temporary directory, not in it, so the test removes it itself at
  // the end.
  const fs::path out = temp.path().parent_path() / (temp.path().filename().string() + "-list.txt");
  RecordingHost host;
  auto sink = DiskListingSink(out);
  ASSERT_TRUE(ProduceListing(session, host, request, *sink).completed);
  const auto lines = SplitLines(ReadBytes(out));
  std::vector<std::string> numbered;
  // Keeps the numbered lines and drops the headers, whose lines start with "=", a blank or the 9
  // of the time. The size is checked first because the blank is looked for at offset 5.
  for (const std::string& line : lines)
    if (line.size() > 5 && line[0] == '1' && line[5] == ' ') numbered.push_back(line);
  ASSERT_EQ(numbered.size(), 120u);
  for (int i = 0; i < 40; ++i) {
    EXPECT_EQ(numbered[3 * i],
              std::to_string(10000 + 3 * i) + " Sub P" + std::to_string(i) + " ()");
    EXPECT_EQ(numbered[3 * i + 1].substr(0, 5), std::to_string(10001 + 3 * i));
  }

  const std::string before = ReadBytes(out);
  // This is the 21st of the 40 files, so the run has twenty good files before the error. The
  // project is not scanned again and still names the file.
  fs::remove(temp / "M120.BAS");
  RecordingHost failing;
  auto again = DiskListingSink(out);
  EXPECT_FALSE(ProduceListing(session, failing, request, *again).completed);
  ASSERT_FALSE(failing.messages.empty());
  EXPECT_NE(failing.messages[0].text.find("53"), std::string::npos) << failing.messages[0].text;
  // The lines of those twenty files must not have reached the earlier listing, not even in part.
  EXPECT_EQ(ReadBytes(out), before);
  fs::remove(out);
}

// A disk listing through either of the run's paths: pages of each file rendered
// whole, or laid out line by line by the run; pageLines small enough for the
// fixtures' files to fill pages.
class EitherPathSink : public ListingSink {
 public:
  // Owns a real disk sink and passes all output on to it. Only the page length and the choice of
  // path are its own, so a difference between two listings comes from how the run laid them out,
  // not from how they were written.
  EitherPathSink(const fs::path& file, OutputEncoding encoding, bool rendered, int pageLines)
      : disk_(DiskListingSink(file, encoding)), rendered_(rendered), pageLines_(pageLines) {}
  void StartRun(const ProcedureSyntax& syntax) override { disk_->StartRun(syntax); }
  size_t Width() const override { return disk_->Width(); }
  int PageLines() const override { return pageLines_; }
  void Header(const ListingHeader& header) override { disk_->Header(header); }
  void Part(const ListingPart& part) override { disk_->Part(part); }
  // The run's choice between the two paths: with true it may hand over finished text through
  // RenderedLines, with false it goes through Header and Part.
  bool TakesRenderedLines() const override { return rendered_; }
  void RenderedLines(std::string_view lines) override { disk_->RenderedLines(lines); }
  void Finish(bool produced) override { disk_->Finish(produced); }

 private:
  std::unique_ptr<ListingSink> disk_;
  bool rendered_;
  int pageLines_;
};

// The rendered pages and the line-by-line run follow one set of page rules: for
// every option set, fixture and page length the two listings are the same bytes.
TEST(Listing, RenderedPagesEqualTheLineByLineRun) {
  TempDir temp;
  std::vector<Session> projects(3);
  projects[0].SetProject(test::CopyFixture("listing_edge", temp / "a") / "LISTING.MAK");
  projects[1].SetProject(test::CopyFixture("vb4_basic", temp / "b") / "INVENT.VBP");
  projects[2].SetProject(test::CopyFixture("vb6", temp / "c") / "Shop.vbp");
  int compared = 0;
  for (Session& session : projects) {
    RecordingHost scanHost;
    ASSERT_TRUE(ScanProject(session, scanHost)) << session.ProjectFile;
    ListingRequest request;
    request.files = ListingFileNames(session.ProjectFile, 0);
    request.when = When();
    // Each of the five bits is one option, which makes 32 sets: 13 = 1 + 4 + 8 is code, line
    // numbers and procedure breaks.
    for (int bits = 0; bits < 32; ++bits) {
      ListingOptions& o = request.options;
      o.printCode = bits & 1;
      o.printControls = bits & 2;
      o.lineNumbers = bits & 4;
      o.procedureBreaks = bits & 8;
      o.controlBreaks = bits & 16;
      // The full page, then pages with room for one and for four listed lines, so that even short
      // files fill pages and page ends meet the breaks the options ask for.
      for (int pageLines : {kPageLines, kHeaderLines + 1, kHeaderLines + 4}) {
        for (OutputEncoding encoding : {OutputEncoding::Utf8, OutputEncoding::Windows1252}) {
          std::string bytes[2];
          for (int rendered = 0; rendered < 2; ++rendered) {
            const fs::path out = temp / ("out" + std::to_string(rendered) + ".txt");
            // A run that lists nothing leaves an existing file alone, so the file of the round
            // before would otherwise be taken for this run's output.
            fs::remove(out);
            EitherPathSink sink(out, encoding, rendered == 1, pageLines);
            RecordingHost host;
            ProduceListing(session, host, request, sink);
            if (fs::exists(out)) bytes[rendered] = ReadBytes(out);
          }
          ASSERT_EQ(bytes[0], bytes[1])
              << session.ProjectFile << " options " << bits << " page lines " << pageLines;
          // Two empty results are equal too but prove nothing, so only listings with content
          // count. Of the 3 * 32 * 3 * 2 = 576 comparisons more than 100 must have some.
          if (!bytes[0].empty()) ++compared;
        }
      }
    }
  }
  EXPECT_GT(compared, 100);  // most option sets list something
}

// Asks for the end of the run from the first time it is asked, so the run stops at its earliest
// check.
class CancellingHost : public RecordingHost {
 public:
  bool CancelRequested() override { return true; }
};

TEST(Listing, CancelEndsTheRunAfterTheCurrentLine) {
  ListingProject p;
  CancellingHost host;
  ListingRequest request;
  request.options = Options(true, true, true);
  request.files = {"ctrls.frm", "long.bas"};
  const fs::path out = p.temp / "cancelled.txt";
  auto sink = DiskListingSink(out);
  const ListingResult result = ProduceListing(p.session, host, request, *sink);
  EXPECT_TRUE(result.cancelled);
  EXPECT_EQ(result.lines, 1);
  // Five header lines and the one listed line: what was written before the cancel stays in the
  // file.
  EXPECT_EQ(SplitLines(ReadBytes(out)).size(), 6u);
}

TEST(ListingPrinter, FontsPerKindAndANewSheetForEveryPageAfterTheFirst) {
  ListingProject p;
  ListingFonts fonts;
  // Each font is named after its index, so a piece's font name tells which kind it was printed as:
  // 0 header, 1 procedure line, 2 code, 3 comment.
  for (int k = 0; k < 4; ++k) fonts.kinds[k].name = "Font" + std::to_string(k);
  RecordingTextDevice device;
  auto sink = PrinterListingSink(device, fonts);
  ListingRequest request;
  // Line numbers are off, so the texts compared below start with the source line itself.
  request.options = Options(true, true, false);
  request.files = {"lastdecl.bas", "ctrls.frm"};
  request.when = When();
  ASSERT_TRUE(ProduceListing(p.session, p.host, request, *sink).produced);
  EXPECT_TRUE(device.Ended());
  const auto& lines = device.Lines();
  ASSERT_GE(lines.size(), 10u);
  EXPECT_EQ(lines[0].pieces[0].font.name, "Font0");  // header
  EXPECT_EQ(lines[5].pieces[0].font.name, "Font3");  // a whole-line comment
  EXPECT_EQ(lines[6].pieces[0].font.name, "Font2");  // code
  EXPECT_EQ(lines[7].page, 1);
  EXPECT_EQ(lines[8].page, 2);  // the form's header begins a new sheet
  // Without these flags the loop would pass unnoticed if neither line were printed at all.
  bool sawProcedure = false, sawComment = false;
  for (const auto& line : lines) {
    if (line.Text() == "Sub cmdOK_Click ()") {
      EXPECT_EQ(line.pieces[0].font.name, "Font1");
      sawProcedure = true;
    }
    if (line.Text().find("\"Don't\"") != std::string::npos) {
      // The apostrophe in the string is not the comment's.
      ASSERT_EQ(line.pieces.size(), 2u);
      // The blank before the apostrophe belongs to the code piece; the comment piece starts at the
      // apostrophe.
      EXPECT_EQ(line.pieces[0].text, "    txtName.Text = \"Don't\" ");
      EXPECT_EQ(line.pieces[1].font.name, "Font3");
      sawComment = true;
    }
  }
  EXPECT_TRUE(sawProcedure);
  EXPECT_TRUE(sawComment);
}

TEST(ListingScreen, FixedRecordsWithHeaderRecords) {
  ListingProject p;
  const fs::path screen = p.temp / "SCREEN.TXT";
  auto sink = ScreenListingSink(screen);
  ListingRequest request;
  request.options = Options(true, true, true);
  request.files = {"lastdecl.bas", "long.bas"};
  request.when = When();
  ASSERT_TRUE(ProduceListing(p.session, p.host, request, *sink).produced);
  // Records all have one length, so a file that ends in the middle of one was not written whole.
  EXPECT_EQ(fs::file_size(screen) % kScreenRecordLength, 0u);
  ScreenFileReader reader(screen);
  // Five header records for each of the two files, plus 3 and 8 listed lines.
  ASSERT_EQ(reader.RowCount(), 5 + 3 + 5 + 8);
  // A header record is "\=", the digit of its header line and the bare content. It holds no
  // padding, since the width is known only when DecodeScreenRecord lays it out.
  EXPECT_EQ(reader.Record(0), "\\=0");
  EXPECT_EQ(reader.Record(1),
            "\\=1"
            "9:05 PM," +
                p.session.ProjectFile.string() + ",Page 1");
  EXPECT_EQ(reader.Record(2), "\\=2LASTDECL.BAS");
  EXPECT_EQ(reader.Record(5), "10000 ' declarations only; the last line is a Declare");
  // Row 99 is past the 21 rows of this file; reading there gives an empty record instead of an
  // error.
  EXPECT_EQ(reader.Record(99), "");

  const ScreenRow rule = DecodeScreenRecord(reader.Record(0), 20);
  EXPECT_EQ(rule.kind, ScreenRowKind::Header);
  EXPECT_EQ(rule.text, std::string(20, '='));
  // The path has a comma of its own, so the time ends at the first comma and the page text starts
  // after the last. In 30 columns the 10-character path starts at column 10 and the page text ends
  // at column 29, one short of the edge as on disk.
  EXPECT_EQ(DecodeScreenRecord("\\=1"
                               "9:05 PM,C:\\A,B.MAK,Page 3",
                               30)
                .text,
            "9:05 PM  C:\\A,B.MAK    Page 3 ");
  // Half a column rounds up as in the disk header: (20 - 7) / 2 = 6.5 gives column 7, after six
  // blanks.
  EXPECT_EQ(DecodeScreenRecord("\\=2ABC.BAS", 20).text, "      ABC.BAS");
  // A leading line number or indentation does not change the kind. The End and Exit lines of a
  // procedure count as procedure lines, but End alone is not enough: End Select is code.
  struct Kind {
    const char* record;
    ScreenRowKind kind;
  } kinds[] = {{"10000 ' note", ScreenRowKind::Comment},
               {"' note", ScreenRowKind::Comment},
               {"10001 Sub Main ()", ScreenRowKind::ProcedureName},
               {"Private Function F ()", ScreenRowKind::ProcedureName},
               {"10002 End Sub", ScreenRowKind::ProcedureName},
               {"    Exit Function", ScreenRowKind::ProcedureName},
               {"10003     x = 1", ScreenRowKind::Code},
               {"End Select", ScreenRowKind::Code}};
  for (const Kind& k : kinds) EXPECT_EQ(DecodeScreenRecord(k.record, 80).kind, k.kind) << k.record;
}

TEST(ListingSettings, StoredAndReadBack) {
  TempDir temp;
  const fs::path ini = temp / "LUMTR96.INI";
  // The settings file does not exist yet, so this reads the defaults; the font name and size
  // passed in are the ones used where none is stored.
  SourcePrintSettings s = ReadSourcePrintSettings(ini, "Courier New", 8.25);
  EXPECT_EQ(s.destination, "Printer");
  EXPECT_TRUE(s.options.printCode && s.options.printControls && s.options.lineNumbers);
  EXPECT_FALSE(s.options.procedureBreaks || s.options.controlBreaks);
  EXPECT_EQ(s.fonts.kinds[3].name, "Courier New");
  EXPECT_DOUBLE_EQ(s.fonts.kinds[3].points, 8.25);
  EXPECT_TRUE(s.fonts.kinds[3].bold);

  // The values set from here on differ from the defaults just checked, so a setting that was not
  // stored would come back as its default and fail.
  s.fileType = 2;
  s.destination = "Screen";
  s.diskFile = "/tmp/x.txt";
  s.options.lineNumbers = false;
  s.options.controlBreaks = true;
  s.fonts.kinds[1] = TextFont{"DejaVu Sans Mono", 11, false, true};
  ASSERT_TRUE(WriteSourcePrintSettings(ini, s));
  const SourcePrintSettings back = ReadSourcePrintSettings(ini, "Courier New", 8.25);
  EXPECT_EQ(back.fileType, 2);
  EXPECT_EQ(back.destination, "Screen");
  EXPECT_EQ(back.diskFile, "/tmp/x.txt");
  EXPECT_FALSE(back.options.lineNumbers);
  EXPECT_TRUE(back.options.controlBreaks);
  EXPECT_EQ(back.fonts.kinds[1], s.fonts.kinds[1]);
  EXPECT_EQ(back.previousParameters, "11100");
  const std::string text = ReadBytes(ini);
  // The file type is stored under two spellings of its key, with and without the blank, and both
  // must carry the same value.
  EXPECT_NE(text.find("FileTypes=2"), std::string::npos);
  EXPECT_NE(text.find("File Types=2"), std::string::npos);
  EXPECT_NE(text.find("Controls Page Break=0"), std::string::npos);
  // Sizes are shown with two decimals, 11 as "11.00". The last two members of TextFont are bold
  // and italic, so false, true gives "Italic", and with neither set the style reads "Normal".
  EXPECT_EQ(FontDescription(back.fonts.kinds[1]),
            (std::array<std::string, 3>{"DejaVu Sans Mono", "11.00", "Italic"}));
  EXPECT_EQ(FontDescription(TextFont{"X", 8.25, true, true})[2], "Bold Italic");
  EXPECT_EQ(FontDescription(TextFont{"X", 8.25, false, false})[2], "Normal");
}

}  // namespace
}  // namespace lumetra
