// Moving and renaming copies: numbered names, overwriting, the copy across file
// systems, refusals, and long runs.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "duplicates/duplicate_actions.h"
#include "duplicates/duplicate_list.h"
#include "duplicates/file_move.h"
#include "platform/vb_error.h"
#include "tests/duplicates/dups_tree.h"

namespace fs = std::filesystem;

namespace lumetra {
namespace {

using test::At;
using test::MakeFile;
using test::ReadBytes;

// Builds small trees of same-name files with fixed contents and times, runs the move and rename
// actions on them, and reads the disk back. Most tests go through a DuplicateList: the search
// fills it, marking picks the items, and Subject tells the action whether to take the marked or
// the unmarked ones, so marks must be set before the action runs. The copy across file systems is
// tested one level lower, on MoveFileSafely with plain paths. Results are checked in the files, in
// the returned ActionOutcome and in what the recording host was told. Inode, like MTime, gives 0
// when stat fails.
ino_t Inode(const fs::path& p) {
  struct stat st;
  return stat(p.c_str(), &st) == 0 ? st.st_ino : 0;
}

// Gives 0 when stat fails, so a missing file fails the comparison with At() and does not stop the
// test.
time_t MTime(const fs::path& p) {
  struct stat st;
  return stat(p.c_str(), &st) == 0 ? st.st_mtime : 0;
}

TEST(DupsMove, NumberedNamesOrOverwriteAndTheListFollows) {
  for (bool overwrite : {false, true}) {
    SCOPED_TRACE(overwrite ? "overwrite" : "numbered");
    test::TempDir t;
    MakeFile(t / "src1/THREED.VBX", "old", At(9, 0));
    MakeFile(t / "src2/THREED.VBX", "new", At(10, 0));
    MakeFile(t / "target/THREED.VBX", "in target", At(8, 0, 1));
    MakeFile(t / "target/THREED.VB1", "in target 1", At(8, 0, 1));
    DuplicateList list = test::Search(t.path());  // the target's copy comes first (oldest)
    ASSERT_EQ(list.Count(), 3u);                  // THREED.VB1 has another extension
    list.MarkDuplicates();                        // the two older ones: the target's and src1's
    test::RecordingHost host;
    MoveRequest request{t / "target", overwrite, false};
    const ActionOutcome out = MoveDuplicates(list, Subject::Marked, request, host);
    ASSERT_FALSE(out.Failed()) << out.errorText;
    EXPECT_EQ(out.done, 1u);  // the copy already in the target stays where it is
    EXPECT_FALSE(fs::exists(t / "src1/THREED.VBX"));
    if (overwrite) {
      EXPECT_EQ(ReadBytes(t / "target/THREED.VBX"), "old");
      EXPECT_EQ(list.Item(1).Path(), t / "target/THREED.VBX");
    } else {
      EXPECT_EQ(ReadBytes(t / "target/THREED.VBX"), "in target");
      EXPECT_EQ(ReadBytes(t / "target/THREED.VB1"), "in target 1");
      EXPECT_EQ(ReadBytes(t / "target/THREED.VB2"), "old");
      // The list names the file where it now is, under its numbered name.
      EXPECT_EQ(list.Item(1).Path(), t / "target/THREED.VB2");
      EXPECT_EQ(list.Displayed(1).rfind("THREED.VB2", 0), 0u);
    }
    EXPECT_EQ(ReadBytes(t / "src2/THREED.VBX"), "new");
  }
}

TEST(DupsMove, CopiesOfOneNameMovedTogetherNeverReplaceEachOther) {
  test::TempDir t;
  MakeFile(t / "a/X.VBX", "a", At(9, 0));
  MakeFile(t / "b/X.VBX", "b", At(10, 0));
  MakeFile(t / "c/X.VBX", "c", At(11, 0));
  fs::create_directory(t / "target");
  DuplicateList list = test::Search(t.path());
  // Marks a and b but not c, the newest. Item 1 (b) is moved first and takes X.VBX; item 0 (a)
  // then finds that name used by this run and becomes X.VB1.
  list.MarkDuplicates();
  test::RecordingHost host;
  // Even with overwriting on, a name this run placed is not replaced.
  const ActionOutcome out =
      MoveDuplicates(list, Subject::Marked, MoveRequest{t / "target", true, false}, host);
  ASSERT_FALSE(out.Failed());
  EXPECT_EQ(ReadBytes(t / "target/X.VBX"), "b");  // from the last item to the first
  EXPECT_EQ(ReadBytes(t / "target/X.VB1"), "a");
}

TEST(DupsMove, DryRunChangesNothingAndNamesWhatItWouldDo) {
  test::TempDir t;
  MakeFile(t / "a/X.VBX", "a", At(9, 0));
  MakeFile(t / "b/X.VBX", "b", At(10, 0));
  MakeFile(t / "target/X.VBX", "t", At(8, 0, 1));
  DuplicateList list = test::Search(t.path());
  const auto before = test::Snapshot(t.path());
  test::RecordingHost host;
  const ActionOutcome out =
      MoveDuplicates(list, Subject::Unmarked, MoveRequest{t / "target", false, true}, host);
  EXPECT_EQ(test::Snapshot(t.path()), before);
  // Nothing is marked, so all three items are the subject. The target's own copy is already in
  // place and gives no change, which leaves two.
  ASSERT_EQ(out.changes.size(), 2u);
  EXPECT_EQ(out.changes[0].to, t / "target/X.VB1");
  // A dry run puts no X.VB1 on the disk, so this name shows that names given out earlier in the
  // run count as taken too.
  EXPECT_EQ(out.changes[1].to, t / "target/X.VB2");
}

TEST(DupsMove, CopyAcrossFileSystemsVerifiesThenDeletes) {
  test::TempDir t;
  MakeFile(t / "a/X.VBX", std::string(200000, 'x'), At(9, 0));
  fs::create_directory(t / "b");
  MoveFileSafely(t / "a/X.VBX", t / "b/X.VBX", false, MoveMethod::Copy);
  EXPECT_FALSE(fs::exists(t / "a/X.VBX"));
  EXPECT_EQ(ReadBytes(t / "b/X.VBX"), std::string(200000, 'x'));
  EXPECT_EQ(MTime(t / "b/X.VBX"), At(9, 0));  // "Mark Latest" still sees its real age
  // No work file is left beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(t / "b"), fs::directory_iterator()), 1);

  // Without overwriting, an existing target stops the move before anything is copied.
  MakeFile(t / "a/Y.VBX", "y", At(9, 0));
  MakeFile(t / "b/Y.VBX", "keep", At(9, 0));
  try {
    MoveFileSafely(t / "a/Y.VBX", t / "b/Y.VBX", false, MoveMethod::Copy);
    ADD_FAILURE() << "no error";
  } catch (const VBError& e) {
    EXPECT_EQ(e.Number(), vberr::kFileAlreadyExists);
  }
  EXPECT_EQ(ReadBytes(t / "b/Y.VBX"), "keep");
  EXPECT_EQ(ReadBytes(t / "a/Y.VBX"), "y");

  // A target that cannot be written: the source stays.
  if (geteuid() != 0) {
    fs::create_directory(t / "ro");
    fs::permissions(t / "ro", fs::perms::owner_read | fs::perms::owner_exec);
    try {
      MoveFileSafely(t / "a/Y.VBX", t / "ro/Y.VBX", false, MoveMethod::Copy);
      ADD_FAILURE() << "no error";
    } catch (const VBError& e) {
      EXPECT_EQ(std::string(e.what()), "Permission denied: " + (t / "ro/Y.VBX").string());
    }
    fs::permissions(t / "ro", fs::perms::owner_all);
    EXPECT_EQ(ReadBytes(t / "a/Y.VBX"), "y");
  }
  // A directory that is not there is named, not the file that is.
  try {
    MoveFileSafely(t / "a/Y.VBX", t / "nodir/Y.VBX", false);
    ADD_FAILURE() << "no error";
  } catch (const VBError& e) {
    EXPECT_EQ(std::string(e.what()), "Path not found: " + (t / "nodir").string());
  }
  EXPECT_EQ(ReadBytes(t / "a/Y.VBX"), "y");

  // A real second file system when this machine has one in /dev/shm.
  std::error_code ec;
  struct stat a, b;
  if (stat("/dev/shm", &b) == 0 && stat(t.path().c_str(), &a) == 0 && a.st_dev != b.st_dev &&
      access("/dev/shm", W_OK) == 0) {
    const fs::path other = fs::path("/dev/shm") / ("lumetra-dups-" + std::to_string(getpid()));
    fs::create_directory(other);
    MoveFileSafely(t / "a/Y.VBX", other / "Y.VBX", false);
    EXPECT_EQ(ReadBytes(other / "Y.VBX"), "y");
    EXPECT_FALSE(fs::exists(t / "a/Y.VBX"));
    fs::remove_all(other, ec);
  }
}

TEST(DupsRename, RefusalsAndExtensionOnlyOfTheName) {
  struct Case {
    const char* typed;
    // An empty message means that the extension is accepted. "vbx" against "VBX" is refused, so
    // the comparison ignores case.
    const char* message;
  } cases[] = {{"", "No New Extention Entered."},
               {"vbx", "Source And Target File Extensions May Not Be The Same."},
               {"../x", "A File Extension May Not Contain \"/\"."},
               {"VBK", ""}};
  for (const Case& c : cases)
    EXPECT_EQ(CheckNewExtension(RenameRequest{c.typed, "VBX"}), c.message) << c.typed;

  // Only what follows the last "." is replaced, so A.B.VBX keeps its "A.B"; a name without a "."
  // gets the extension added.
  EXPECT_EQ(ReplaceExtension("THREED.VBX", "VBK"), "THREED.VBK");
  EXPECT_EQ(ReplaceExtension("A.B.VBX", "VBK"), "A.B.VBK");
  EXPECT_EQ(ReplaceExtension("NOEXT", "VBK"), "NOEXT.VBK");

  // A directory whose name holds a "." keeps it.
  test::TempDir t;
  MakeFile(t / "v1.0/GRID.VBX", "a", At(9, 0));
  MakeFile(t / "old.dir/GRID.VBX", "b", At(10, 0));
  // The list can be const because a rename does not write the new names back into it. A move does:
  // see the check of Item(1) after MoveDuplicates.
  const DuplicateList list = test::Search(t.path());
  test::RecordingHost host;
  const ActionOutcome out =
      RenameDuplicates(list, Subject::Unmarked, RenameRequest{"VBK", "VBX"}, host);
  ASSERT_FALSE(out.Failed());
  EXPECT_EQ(out.done, 2u);
  EXPECT_TRUE(fs::exists(t / "v1.0/GRID.VBK"));
  EXPECT_TRUE(fs::exists(t / "old.dir/GRID.VBK"));
}

TEST(DupsRename, ExistingTargetReplacedOnlyWithOverwriteInOneStep) {
  for (bool overwrite : {false, true}) {
    SCOPED_TRACE(overwrite ? "overwrite" : "no overwrite");
    test::TempDir t;
    MakeFile(t / "a/X.VBX", "a", At(9, 0));
    MakeFile(t / "a/X.VBK", "old backup", At(8, 0));
    MakeFile(t / "b/X.VBX", "b", At(10, 0));
    DuplicateList list = test::Search(t.path());
    list.MarkDuplicates();  // a/X.VBX
    // Taken before the action: a rename keeps the inode number, while a copy would be a new file
    // with its own.
    const ino_t source = Inode(t / "a/X.VBX");
    test::RecordingHost host;
    const ActionOutcome out =
        RenameDuplicates(list, Subject::Marked, RenameRequest{"VBK", "VBX", overwrite}, host);
    if (overwrite) {
      ASSERT_FALSE(out.Failed());
      // The target is the renamed file itself: replaced by a rename, not deleted first.
      EXPECT_EQ(Inode(t / "a/X.VBK"), source);
      EXPECT_EQ(ReadBytes(t / "a/X.VBK"), "a");
    } else {
      // The refusal comes back in the outcome, not as an exception, and both files keep their
      // contents.
      EXPECT_EQ(out.errorNumber, vberr::kFileAlreadyExists);
      EXPECT_EQ(ReadBytes(t / "a/X.VBK"), "old backup");
      EXPECT_EQ(ReadBytes(t / "a/X.VBX"), "a");
    }
  }
}

TEST(DupsActions, SubjectChecks) {
  test::TempDir t;
  MakeFile(t / "a/X.VBX", "a", At(9, 0));
  MakeFile(t / "b/X.VBX", "b", At(10, 0));
  DuplicateList list = test::Search(t.path());
  test::RecordingHost host;
  // With no marks, Marked has nothing to work on and is refused outright, while Unmarked means
  // every file and is therefore asked about first.
  EXPECT_FALSE(ConfirmSubject(list, Subject::Marked, host));
  EXPECT_EQ(host.messages.back().text, "No Marked Files.");
  host.answers = {MsgAnswer::No};
  EXPECT_FALSE(ConfirmSubject(list, Subject::Unmarked, host));
  EXPECT_EQ(host.messages.back().text, "All Files Are Unmarked. Proceed?");
  list.SetMarked(0, true);
  list.SetMarked(1, true);
  EXPECT_FALSE(ConfirmSubject(list, Subject::Unmarked, host));
  EXPECT_EQ(host.messages.back().text, "No Unmarked Files.");
  EXPECT_TRUE(ConfirmSubject(list, Subject::Marked, host));
}

TEST(DupsActions, LongRunsMoveAndRenameEveryItemWithProgressToTheEnd) {
  // More items than a 16-bit "item x 100" holds.
  test::TempDir t;
  // 200 names in two directories make 400 items, and 400 x 100 = 40,000 is above 32,767, the
  // largest signed 16-bit value.
  constexpr int kNames = 200;
  for (const char* dir : {"a", "b"})
    for (int i = 0; i < kNames; ++i)
      MakeFile(t / dir / ("F" + std::to_string(i) + ".VBX"), dir, At(dir[0] == 'a' ? 9 : 10, 0));
  fs::create_directory(t / "target");
  DuplicateList list = test::Search(t.path());
  ASSERT_EQ(list.Count(), 2u * kNames);
  // Marks the 200 copies in a, which are an hour older than those in b.
  list.MarkDuplicates();
  test::RecordingHost host;
  const ActionOutcome moved =
      MoveDuplicates(list, Subject::Marked, MoveRequest{t / "target", false, false}, host);
  ASSERT_FALSE(moved.Failed());
  EXPECT_EQ(moved.done, static_cast<size_t>(kNames));
  ASSERT_FALSE(host.progress.empty());
  EXPECT_EQ(host.progress.back(), 100);
  // Equal neighbours pass, so a percentage may be reported twice but may not go back.
  EXPECT_TRUE(std::is_sorted(host.progress.begin(), host.progress.end()));

  test::RecordingHost renameHost;
  // The marks are still in place after the move, so Unmarked is the 200 copies in b. The moved
  // files keep their VBX names, as the last check shows.
  const ActionOutcome renamed =
      RenameDuplicates(list, Subject::Unmarked, RenameRequest{"VBK", "VBX"}, renameHost);
  ASSERT_FALSE(renamed.Failed());
  EXPECT_EQ(renamed.done, static_cast<size_t>(kNames));
  EXPECT_EQ(renameHost.progress.back(), 100);
  EXPECT_TRUE(fs::exists(t / "b/F199.VBK"));
  EXPECT_TRUE(fs::exists(t / "target/F199.VBX"));
}

// The number takes the place of the last character, and 10 makes the extension longer: VB10. If
// that character is a digit, counting goes on from it, so VB4 with 1 gives VB5.
TEST(DupsActions, NumberedNames) {
  EXPECT_EQ(NumberedName("THREED.VBX", 1), "THREED.VB1");
  EXPECT_EQ(NumberedName("THREED.VBX", 2), "THREED.VB2");
  EXPECT_EQ(NumberedName("THREED.VBX", 10), "THREED.VB10");
  EXPECT_EQ(NumberedName("THREED.VB4", 1), "THREED.VB5");
}

}  // namespace
}  // namespace lumetra
