// The listing on the printer and in a text file, its settings, and the JSON form.
#include <gtest/gtest.h>

#include "duplicates/duplicate_list.h"
#include "duplicates/duplicate_listing.h"
#include "duplicates/duplicates_json.h"
#include "platform/json_text.h"
#include "platform/profile.h"
#include "platform/text_device.h"
#include "tests/duplicates/dups_tree.h"

namespace fs = std::filesystem;

namespace lumetra {
namespace {

using test::At;
using test::MakeFile;

// n names, each in directories a and b: 2n items, the b copies newer.
DuplicateList Pairs(const test::TempDir& t, int n) {
  // Numbers from 1000 up have the same length, so text order is number order: name i gives item 2i
  // from a and item 2i + 1 from b.
  for (int i = 0; i < n; ++i) {
    const std::string name = "F" + std::to_string(1000 + i) + ".VBX";
    MakeFile(t / "a" / name, "a", At(9, 0));
    MakeFile(t / "b" / name, "bb", At(10, 0));
  }
  return test::Search(t.path());
}

// A fixed time, so that the date line of the heading can be compared as text.
const DateTime kNow{2026, 12, 22, 9, 5, 0};

TEST(DupsListing, HeaderAndPagesOfSixtyOneLines) {
  test::TempDir t;
  DuplicateList list = Pairs(t, 30);  // 60 items: 56 on page 1, 4 on page 2
  const auto lines = ListingLines(list, ListingChoice{}, "C:\\VB\\ORDERS.MAK", kNow);
  ASSERT_EQ(lines.size(), 5u + 56 + 1 + 5 + 4);
  EXPECT_EQ(lines[0], std::string(80, '='));
  std::string second(80, ' ');
  second.replace(31, 16, "C:\\VB\\ORDERS.MAK");  // (80 - 16) / 2 = 32: from column 32
  second.replace(73, 6, "Page 1");               // ending at column 79
  EXPECT_EQ(lines[1], second);
  EXPECT_EQ(lines[2], std::string(28, ' ') + "Duplicate Files Listing");
  EXPECT_EQ(lines[3], std::string(29, ' ') + "12/22/2026 9:05:00 AM");
  EXPECT_EQ(lines[5], list.Displayed(0));
  EXPECT_EQ(lines[61], "\f");
  EXPECT_NE(lines[63].find("Page 2"), std::string::npos);
  EXPECT_EQ(lines.back(), list.Displayed(59));

  // A path longer than the line is cut, and the page number still stands at the end.
  const auto longLines = ListingLines(list, ListingChoice{}, std::string(100, 'p'), kNow);
  EXPECT_EQ(longLines[1], std::string(73, 'p') + "Page 1p");
}

TEST(DupsListing, ChoiceOfMarkedAndUnmarked) {
  test::TempDir t;
  DuplicateList list = Pairs(t, 3);
  list.MarkLatest();
  // The first flag takes marked items, the second unmarked ones. MarkLatest marked the newer
  // copies, which are those in b.
  const auto marked = ListingLines(list, ListingChoice{true, false}, "", kNow);
  ASSERT_EQ(marked.size(), 5u + 3);
  for (size_t i = 5; i < marked.size(); ++i) EXPECT_NE(marked[i].find("/b/"), std::string::npos);
  EXPECT_EQ(ItemsToList(list, ListingChoice{false, true}), 3u);
  EXPECT_EQ(ItemsToList(list, ListingChoice{false, false}), 0u);
}

TEST(DupsListing, PrinterPagesComeFromTheDevice) {
  test::TempDir t;
  DuplicateList list = Pairs(t, 30);
  RecordingTextDevice device;
  const size_t printed = PrintListing(list, ListingChoice{}, "P.MAK", kNow, device);
  // One less than the 71 lines of the text form, because here the page break is not a printed
  // line: 5 + 56 + 5 + 4 = 70.
  EXPECT_EQ(printed, 70u);
  EXPECT_EQ(device.Font().name, "Courier New");
  EXPECT_LT(device.Font().points, 10);  // 61 lines of 10 points do not fit the sheet
  EXPECT_EQ(device.Page(), 2);
  EXPECT_EQ(device.Lines().back().page, 2);
}

TEST(DupsListing, DiskFileMessagesAndNothingToList) {
  test::TempDir t;
  DuplicateList list = Pairs(t, 2);
  test::RecordingHost host;
  EXPECT_FALSE(ListToDiskFile(list, ListingChoice{}, "", t.path(), "", host));
  EXPECT_EQ(host.messages.back().text,
            "To Print The Report To A Disk File, You Must Enter A Disk File Name.");
  EXPECT_FALSE(ListToDiskFile(list, ListingChoice{}, "", t.path(), "../up.txt", host));
  EXPECT_FALSE(fs::exists(t.path().parent_path() / "up.txt"));

  // Both boxes cleared: nothing listed, and an old listing of that name stays.
  test::WriteBytes(t / "DUPS.TXT", "last week's listing");
  EXPECT_TRUE(ListToDiskFile(list, ListingChoice{false, false}, "", t.path(), "DUPS.TXT", host));
  EXPECT_EQ(host.messages.back().text, "No Files To Print.");
  EXPECT_EQ(test::ReadBytes(t / "DUPS.TXT"), "last week's listing");

  EXPECT_TRUE(ListToDiskFile(list, ListingChoice{}, "", t.path(), "DUPS.TXT", host));
  EXPECT_EQ(host.messages.back().text, "Printed 9 Lines To " + (t / "DUPS.TXT").string() + ".");
  const std::string text = test::ReadBytes(t / "DUPS.TXT");
  EXPECT_EQ(text.substr(0, 81), std::string(80, '=') + "\n");
  EXPECT_NE(text.find(list.Displayed(3) + "\n"), std::string::npos);
  EXPECT_EQ(text.find('\r'), std::string::npos);
  EXPECT_TRUE(ListToDiskFile(list, ListingChoice{}, "", t.path(), "DUPS.TXT", host,
                             OutputEncoding::Windows1252));
  const std::string windows = test::ReadBytes(t / "DUPS.TXT");
  EXPECT_EQ(windows.substr(0, 82), std::string(80, '=') + "\r\n");
  EXPECT_NE(windows.find(list.Displayed(3) + "\r\n"), std::string::npos);
}

// For Windows a line holding one line feed ends a page; with LF lines a form feed.
TEST(DupsListing, PageBreakInTheFileIsALineFeedLineOrAFormFeed) {
  test::TempDir t;
  DuplicateList list = Pairs(t, 29);  // 58 items: two pages
  WriteListingFile(list, ListingChoice{}, "", kNow, t / "L.TXT", OutputEncoding::Windows1252);
  const std::string text = test::ReadBytes(t / "L.TXT");
  EXPECT_NE(text.find(list.Displayed(55) + "\r\n\n\r\n" + std::string(80, '=')), std::string::npos);
  WriteListingFile(list, ListingChoice{}, "", kNow, t / "L.TXT");
  const std::string utf8 = test::ReadBytes(t / "L.TXT");
  EXPECT_NE(utf8.find(list.Displayed(55) + "\n\f\n" + std::string(80, '=')), std::string::npos);
}

TEST(DupsListing, SettingsDefaultsAndRoundTrip) {
  test::TempDir t;
  const PrintDuplicatesSettings defaults = ReadPrintDuplicatesSettings(t / "LUMTR96.INI");
  EXPECT_EQ(defaults.diskFileName, "");
  EXPECT_EQ(defaults.markedFiles, 1);
  EXPECT_EQ(defaults.unmarkedFiles, 1);
  EXPECT_EQ(defaults.reportDestination, -1);
  WritePrintDuplicatesSettings(t / "LUMTR96.INI", {"DUPS.TXT", 0, 1, 0});
  EXPECT_EQ(GetPrivateProfileString("Print Duplicates", "Marked Files", "", t / "LUMTR96.INI"),
            "0");
  const PrintDuplicatesSettings back = ReadPrintDuplicatesSettings(t / "LUMTR96.INI");
  EXPECT_EQ(back.diskFileName, "DUPS.TXT");
  EXPECT_EQ(back.markedFiles, 0);
  EXPECT_EQ(back.reportDestination, 0);
}

TEST(DupsListing, RefusedFileNameCharacters) {
  for (char c : std::string("\\?*,/")) EXPECT_TRUE(RefusedInFileName(c)) << c;
  for (char c : std::string("a.-_ ")) EXPECT_FALSE(RefusedInFileName(c)) << c;
}

TEST(DupsJson, GroupsCopiesAndText) {
  test::TempDir t;
  MakeFile(t / "a/X.VBX", "a", At(9, 0));
  MakeFile(t / "b/x.vbx", "bb", At(10, 0));
  DuplicateList list = test::Search(t.path());
  list.MarkLatest();
  const std::string json = DuplicatesJson(list, t.path().string(), "VBX", 0);
  EXPECT_NE(json.find("\"filesFound\": 2"), std::string::npos);
  EXPECT_NE(json.find("{\"name\": \"X.VBX\", \"copies\": [\n    {\"path\": " +
                      JsonString((t / "a/X.VBX").string(), JsonBytes::FileName) + ", \"size\": 1"),
            std::string::npos);
  EXPECT_NE(json.find("\"marked\": false}, \n    {\"path\": " +
                      JsonString((t / "b/x.vbx").string(), JsonBytes::FileName)),
            std::string::npos);
  EXPECT_NE(json.find("\"marked\": true}]}"), std::string::npos);

  EXPECT_EQ(JsonString("a\"b\\c\n"), "\"a\\\"b\\\\c\\u000a\"");
  EXPECT_EQ(JsonString("caf\xC3\xA9", JsonBytes::FileName), "\"caf\xC3\xA9\"");  // UTF-8 passes
  EXPECT_EQ(JsonString("caf\xE9", JsonBytes::FileName), "\"caf\xC3\xA9\"");  // a Windows-1252 byte
}

}  // namespace
}  // namespace lumetra
