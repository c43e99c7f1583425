// The search, the order of copies, the record columns and the marking rules.
#include <gtest/gtest.h>
#include <unistd.h>

#include "duplicates/duplicate_list.h"
#include "duplicates/duplicate_search.h"
#include "platform/vb_error.h"
#include "tests/duplicates/dups_tree.h"

namespace fs = std::filesystem;

namespace lumetra {
namespace {

using test::At;
using test::MakeFile;
using test::Slash;

std::vector<std::string> Paths(const DuplicateList& list) {
  std::vector<std::string> paths;
  for (size_t i = 0; i < list.Count(); ++i) paths.push_back(list.Item(i).Path().string());
  return paths;
}

TEST(DupsSearch, SameNamesInAnyCaseAreGroupedAndOrderedByRealTime) {
  test::TempDir t;
  const fs::path d = t.path();
  MakeFile(d / "a/THREED.VBX", "1", At(13, 0));        // one in the afternoon
  MakeFile(d / "b/threed.vbx", "22", At(11, 0));       // eleven in the morning
  MakeFile(d / "b/c/Threed.Vbx", "333", At(9, 0, 1));  // days earlier
  MakeFile(d / "a/GRID.VBX", "g", At(8, 0));
  MakeFile(d / "x/grid.VBX", "gg", At(8, 0));
  MakeFile(d / "x/ALONE.VBX", "only one", At(8, 0));
  MakeFile(d / "x/THREED.DLL", "other extension", At(8, 0));
  // Long names: equal in their first twelve characters, still different names.
  MakeFile(d / "p/longfilename1.vbx", "l", At(8, 0));
  MakeFile(d / "q/longfilename2.vbx", "l", At(8, 0));

  const DuplicateList list = test::Search(d);
  EXPECT_EQ(list.FilesFound(), 8u);
  EXPECT_EQ(Paths(list), (std::vector<std::string>{
                             (d / "a/GRID.VBX").string(), (d / "x/grid.VBX").string(),
                             (d / "b/c/Threed.Vbx").string(), (d / "b/threed.vbx").string(),
                             (d / "a/THREED.VBX").string()}));
  EXPECT_EQ(list.TotalSize(), 1u + 2 + 3 + 1 + 2);
  // The record shows the afternoon time as given, yet the copy sorts last.
  EXPECT_EQ(list.Displayed(4), "THREED.VBX   03/05/2024 01:00p         1 " + Slash(d / "a"));
  EXPECT_EQ(list.Displayed(3), "threed.vbx   03/05/2024 11:00a         2 " + Slash(d / "b"));
  DuplicateList marked = test::Search(d);
  marked.MarkLatest();  // the afternoon copy is the newest
  EXPECT_TRUE(marked.Marked(4));
  EXPECT_FALSE(marked.Marked(3));
}

TEST(DupsSearch, MarkingRulesOnGroupsOfTwoAndThree) {
  test::TempDir t;
  const fs::path d = t.path();
  MakeFile(d / "1/A.VBX", "aa", At(9, 0));
  MakeFile(d / "2/A.VBX", "aaaa", At(10, 0));
  MakeFile(d / "1/B.VBX", "b", At(9, 0));
  MakeFile(d / "2/B.VBX", "bb", At(10, 0));
  MakeFile(d / "3/B.VBX", "bbb", At(11, 0));
  DuplicateList list = test::Search(d);
  ASSERT_EQ(list.Count(), 5u);

  list.MarkLatest();
  EXPECT_EQ(list.MarkedCount(), 2u);
  EXPECT_TRUE(list.Marked(1) && list.Marked(4));
  EXPECT_EQ(list.MarkedSize(), 4u + 3u);
  EXPECT_EQ(list.FormatCaption(list.MarkedSize()),
            "Files: 5 - Duplicates: 5 - Space: 12 - Marked: 7");

  list.MarkDuplicates();  // all copies but the last of each name, in sort order
  EXPECT_EQ(list.MarkedCount(), 3u);
  EXPECT_TRUE(list.Marked(0) && list.Marked(2) && list.Marked(3));
  EXPECT_FALSE(list.Marked(4));

  list.Toggle(4);
  list.Toggle(4);  // twice: unmarked again
  EXPECT_FALSE(list.Marked(4));
  EXPECT_EQ(list.MarkedCount(), 3u);
  list.ClearMarks();
  EXPECT_EQ(list.MarkedCount(), 0u);
}

TEST(DupsSearch, RecordColumnsAndTheirWideForms) {
  FoundFile f;
  f.name = f.groupName = "THREED.VBX";
  f.directory = "/w/sys/";
  f.size = 1234567;
  f.modifiedNs = static_cast<int64_t>(test::At(23, 59, 9)) * 1000000000;
  const RecordLayout plain;
  const std::string record = FileRecord(f, plain);
  EXPECT_EQ(record, "THREED.VBX   2024/03/09 11:59p 1,234,567 /w/sys/");
  EXPECT_EQ(record.find("/w/sys/"), 41u);  // column 42
  EXPECT_EQ(Reformat(record, plain), "THREED.VBX   03/09/2024 11:59p 1,234,567 /w/sys/");

  // A longer name or a size of 10 MB widens its column for the whole list.
  f.name = "a-very-long-control-name.vbx";
  f.size = 123456789;
  const RecordLayout wide = LayoutFor({f});
  EXPECT_EQ(FileRecord(f, wide),
            "a-very-long-control-name.vbx 2024/03/09 11:59p 123,456,789 /w/sys/");
}

TEST(DupsSearch, LinksAreNotFollowedAndUnreadableDirectoriesAreSkipped) {
  test::TempDir t;
  const fs::path d = t.path();
  MakeFile(d / "a/X.VBX", "1", At(9, 0));
  MakeFile(d / "b/X.VBX", "2", At(9, 0));
  fs::create_directory_symlink(d, d / "a/loop");         // would loop for ever
  fs::create_directory_symlink(d / "b", d / "b-again");  // would list b twice
  fs::create_symlink(d / "a/X.VBX", d / "linked.vbx");   // a link is no copy
  MakeFile(d / "locked/X.VBX", "3", At(9, 0));
  fs::permissions(d / "locked", fs::perms::none);

  test::RecordingHost host;
  const SearchResult found = SearchFiles(d, "vbx", host);
  fs::permissions(d / "locked", fs::perms::owner_all);
  const bool root = geteuid() == 0;  // root reads every directory
  EXPECT_EQ(found.files.size(), root ? 3u : 2u);
  EXPECT_EQ(found.directoriesSkipped, root ? 0u : 1u);

  // The starting directory itself must be there.
  EXPECT_THROW(SearchFiles(d / "missing", "VBX", host), VBError);
  try {
    SearchFiles(d / "missing", "VBX", host);
  } catch (const VBError& e) {
    EXPECT_EQ(e.Number(), vberr::kPathNotFound);
  }
}

TEST(DupsSearch, ExtensionMatching) {
  struct Case {
    const char* name;
    const char* ext;
    bool match;
  } cases[] = {
      {"THREED.VBX", "vbx", true}, {"threed.vbx", "VBX", true}, {"threed.vbx.bak", "VBX", false},
      {"vbx", "VBX", false},       {"A.VB1", "VB?", true},      {"A.VBX", "V*", true},
      {"README", "", true},        {"A.TXT", "", false},        {"A.XVBX", "VBX", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MatchesExtension(c.name, c.ext), c.match) << c.name << " / " << c.ext;
}

// Cancels once a number of files has been seen.
class CancellingHost : public test::RecordingHost {
 public:
  bool CancelRequested() override { return ++checks > 2; }
  int checks = 0;
};

TEST(DupsSearch, CancelGivesNothing) {
  test::TempDir t;
  for (int i = 0; i < 20; ++i) MakeFile(t / ("d" + std::to_string(i)) / "A.VBX", "a", At(9, 0));
  CancellingHost host;
  const SearchResult found = SearchFiles(t.path(), "VBX", host);
  EXPECT_TRUE(found.cancelled);
  EXPECT_TRUE(found.files.empty());
}

TEST(DupsSearch, ManyFilesNoFixedLimit) {
  // More than a 16-bit count holds, in one directory per name pair.
  test::TempDir t;
  constexpr int kNames = 17000;  // 34,000 files
  for (const char* dir : {"a", "b"}) {
    fs::create_directory(t / dir);
    for (int i = 0; i < kNames; ++i)
      test::WriteBytes(t / dir / ("F" + std::to_string(i) + ".VBX"), "");
  }
  const DuplicateList list = test::Search(t.path());
  EXPECT_EQ(list.FilesFound(), 2u * kNames);
  EXPECT_EQ(list.Count(), 2u * kNames);
  EXPECT_EQ(list.FormatCaption(0).rfind("Files: 34000 - Duplicates: 34000", 0), 0u);
}

}  // namespace
}  // namespace lumetra
