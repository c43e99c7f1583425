// Backup and restore: what lands where, the messages, the refusals, and that a copy
// that fails never replaces a good file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>

#include "model/session.h"
#include "platform/safe_rewrite.h"
#include "sourcetools/backup.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace lumetra {
namespace {

using test::ReadBytes;
using test::RecordingHost;
using test::TempDir;
using test::WriteBytes;

// PROJ/SHOP.MAK lists a form of its own directory, a module in a sibling directory
// in lower case, and (as project files may) an empty line.
struct ShopProject {
  TempDir temp;
  // Built from temp, so temp has to stay declared above it: members are initialized in the order
  // of their declaration.
  fs::path dir = temp / "PROJ";
  Session session;

  ShopProject() {
    WriteBytes(dir / "SHOP.MAK", "MAIN.FRM\r\n..\\COMMON\\shared.bas\r\n\r\nTitle=\"SHOP\"\r\n");
    WriteBytes(dir / "MAIN.FRM", "Sub Form_Load ()\r\nEnd Sub\r\n");
    WriteBytes(temp / "COMMON" / "shared.bas", "Global Count As Integer\r\n");
    WriteBytes(dir / "NOTES.TXT", "not listed\r\n");
    fs::create_directories(dir / "SUBDIR");
    session.SetProject(dir / "SHOP.MAK");
  }

  // project and directory are the two check boxes as 0 or 1; Request(mode, 1, 0, path) asks for
  // the project's files alone. The path is passed on as typed, with or without a trailing slash.
  BackupRequest Request(BackupMode mode, int project, int directory, std::string path) {
    BackupRequest r;
    r.mode = mode;
    r.choices.project = static_cast<int16_t>(project);
    r.choices.directory = static_cast<int16_t>(directory);
    r.directoryText = std::move(path);
    return r;
  }
};

TEST(Backup, ProjectGoesFlatIntoNewDirectoryAfterYes) {
  ShopProject p;
  RecordingHost host;  // answers Yes
  const std::string target = (p.temp / "SAVE").string();
  EXPECT_EQ(RunBackupOrRestore(p.session, host, p.Request(BackupMode::Backup, 1, 0, target)),
            BackupOutcome::Done);

  ASSERT_EQ(host.messages.size(), 2u);
  EXPECT_EQ(host.messages[0].text, "Directory " + target + " Does Not Exist. Create It?");
  EXPECT_EQ(host.messages[0].buttons, MsgButtons::YesNo);
  EXPECT_EQ(host.messages[1].text,
            "Backed Up 3 Files From " + p.dir.string() + " To " + target + "/.");
  EXPECT_EQ(ReadBytes(p.temp / "SAVE" / "SHOP.MAK"), ReadBytes(p.dir / "SHOP.MAK"));
  EXPECT_EQ(ReadBytes(p.temp / "SAVE" / "MAIN.FRM"), ReadBytes(p.dir / "MAIN.FRM"));
  EXPECT_EQ(ReadBytes(p.temp / "SAVE" / "shared.bas"), ReadBytes(p.temp / "COMMON" / "shared.bas"));
  EXPECT_FALSE(fs::exists(p.temp / "SAVE" / "NOTES.TXT"));
  EXPECT_EQ(host.statuses.front(), "Backuping Up MAIN.FRM");
}

TEST(Backup, NoToCreateCopiesNothing) {
  ShopProject p;
  RecordingHost host;
  host.answers = {MsgAnswer::No};
  EXPECT_EQ(RunBackupOrRestore(p.session, host,
                               p.Request(BackupMode::Backup, 1, 1, (p.temp / "SAVE").string())),
            BackupOutcome::Rejected);
  EXPECT_FALSE(fs::exists(p.temp / "SAVE"));
  // The refused question is the only message; no summary or error follows a No.
  EXPECT_EQ(host.messages.size(), 1u);
}

TEST(Backup, BothChoicesCountEveryCopyAndSkipSubdirectories) {
  ShopProject p;
  RecordingHost host;
  fs::create_directories(p.temp / "SAVE");
  // SAVE exists already, so no question is asked and the summary is the only message. The path
  // ends in a slash here, which must be accepted as well.
  EXPECT_EQ(RunBackupOrRestore(p.session, host,
                               p.Request(BackupMode::Backup, 1, 1, (p.temp / "SAVE/").string())),
            BackupOutcome::Done);
  // Directory: MAIN.FRM, NOTES.TXT, SHOP.MAK; project: SHOP.MAK, MAIN.FRM, shared.bas.
  ASSERT_EQ(host.messages.size(), 1u);
  // rfind with position 0 tests the start of the text. The count is 3 + 3 = 6 copies, not 4
  // different files, because SHOP.MAK and MAIN.FRM are copied once for each choice.
  EXPECT_EQ(host.messages[0].text.rfind("Backed Up 6 Files From ", 0), 0u);
  EXPECT_TRUE(fs::exists(p.temp / "SAVE" / "NOTES.TXT"));
  EXPECT_FALSE(fs::exists(p.temp / "SAVE" / "SUBDIR"));
}

TEST(Backup, RestorePutsEachFileBackWhereTheProjectNamesIt) {
  ShopProject p;
  RecordingHost host;
  const fs::path save = p.temp / "SAVE";
  fs::create_directories(save);
  ASSERT_EQ(RunBackupOrRestore(p.session, host, p.Request(BackupMode::Backup, 1, 0, save.string())),
            BackupOutcome::Done);
  const std::string form = ReadBytes(p.dir / "MAIN.FRM");
  const std::string module = ReadBytes(p.temp / "COMMON" / "shared.bas");
  WriteBytes(p.dir / "MAIN.FRM", "damaged");
  fs::remove(p.temp / "COMMON" / "shared.bas");

  host.messages.clear();
  EXPECT_EQ(
      RunBackupOrRestore(p.session, host, p.Request(BackupMode::Restore, 1, 0, save.string())),
      BackupOutcome::Done);
  EXPECT_EQ(ReadBytes(p.dir / "MAIN.FRM"), form);
  EXPECT_EQ(ReadBytes(p.temp / "COMMON" / "shared.bas"), module);
  EXPECT_FALSE(fs::exists(p.dir / "shared.bas"));
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].text,
            "Restored 3 Files From " + save.string() + "/*.* To " + p.dir.string() + ".");
}

TEST(Backup, RefusalsCopyNothing) {
  struct Case {
    const char* name;
    BackupMode mode;
    int project, directory;
    const char* path;  // relative to the temp dir; "" = empty path box
    std::string message;
  };
  ShopProject p;
  const std::string missing = (p.temp / "NOWHERE").string();
  const Case cases[] = {
      {"no choice", BackupMode::Backup, 0, 0, "SAVE", "Select Directory, Project, Or Both."},
      {"empty backup path", BackupMode::Backup, 1, 0, "",
       "Enter Directory Path To Which To Backup."},
      {"empty restore path", BackupMode::Restore, 0, 1, "",
       "Enter Directory Path From Which To Restore."},
      {"restore from nowhere", BackupMode::Restore, 1, 0, "NOWHERE",
       "Cannot Find Directory " + missing + "."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingHost host;
    const std::string path = *c.path ? (p.temp / c.path).string() : "";
    EXPECT_EQ(RunBackupOrRestore(p.session, host, p.Request(c.mode, c.project, c.directory, path)),
              BackupOutcome::Rejected);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text, c.message);
    EXPECT_EQ(host.messages[0].sound, SoundType::Warning);
  }
  EXPECT_FALSE(fs::exists(p.temp / "SAVE"));
}

TEST(Backup, RestoreRefusesAFileMissingFromTheBackupBeforeAnyCopy) {
  ShopProject p;
  RecordingHost host;
  const fs::path save = p.temp / "SAVE";
  WriteBytes(save / "SHOP.MAK", ReadBytes(p.dir / "SHOP.MAK"));
  WriteBytes(save / "MAIN.FRM", "from backup");
  const std::string form = ReadBytes(p.dir / "MAIN.FRM");
  EXPECT_EQ(
      RunBackupOrRestore(p.session, host, p.Request(BackupMode::Restore, 1, 0, save.string())),
      BackupOutcome::Rejected);
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].text, "Cannot Find " + save.string() + "/shared.bas.");
  EXPECT_EQ(ReadBytes(p.dir / "MAIN.FRM"), form);  // nothing half-done
}

TEST(Backup, AFailedCopyLeavesTheOldTargetWhole) {
  ShopProject p;
  RecordingHost host;
  const fs::path save = p.temp / "SAVE";
  WriteBytes(save / "MAIN.FRM", "the good backup");
  // A listed name that cannot be read as a file.
  fs::remove(p.dir / "MAIN.FRM");
  // A directory under the form's name exists, so a check for mere existence would let it pass.
  fs::create_directories(p.dir / "MAIN.FRM");
  EXPECT_EQ(RunBackupOrRestore(p.session, host, p.Request(BackupMode::Backup, 1, 0, save.string())),
            BackupOutcome::Rejected);
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].text, "Project File MAIN.FRM Is Not A Regular File.");
  EXPECT_EQ(ReadBytes(save / "MAIN.FRM"), "the good backup");
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(save)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  // SHOP.MAK is absent too: the run is refused before any of the project's files is copied.
  EXPECT_EQ(names, (std::vector<std::string>{"MAIN.FRM"}));  // no stray work file
}

// The outcome here is Failed and not Rejected, because the obstacle is met while copying and not
// in the checks before it.
TEST(Backup, DirectoryFilesAreShownOnceCopied) {
  // A directory in the way of one file stops the run there; the path box shows
  // only files that were copied.
  struct Case {
    BackupMode mode;
    const char* blocked;  // made a directory on the receiving side
    const char* shown;
  };
  const Case cases[] = {
      {BackupMode::Backup, "NOTES.TXT", "Backing Up "},
      {BackupMode::Restore, "OLD.TXT", "Restoring "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.blocked);
    ShopProject p;
    RecordingHost host;
    const fs::path save = p.temp / "SAVE";
    WriteBytes(save / "OLD.TXT", "kept\r\n");
    WriteBytes(save / "OTHER.TXT", "kept\r\n");
    // The receiving side changes with the mode: SAVE for a backup, the project directory for a
    // restore. The directory in the way must be there, under the name of a file that the other
    // side holds.
    const fs::path to = c.mode == BackupMode::Backup ? save : p.dir;
    fs::create_directories(to / c.blocked);
    EXPECT_EQ(RunBackupOrRestore(p.session, host, p.Request(c.mode, 0, 1, save.string())),
              BackupOutcome::Failed);
    // Passes with no status at all, as when the blocked file is the first one tried.
    for (const std::string& status : host.statuses) {
      ASSERT_EQ(status.rfind(c.shown, 0), 0u) << status;
      // What follows the prefix is the file name: "Restoring OTHER.TXT" gives "OTHER.TXT", which
      // must by now be a regular file on the receiving side.
      const std::string name = status.substr(std::string(c.shown).size());
      EXPECT_NE(name, c.blocked);
      EXPECT_TRUE(fs::is_regular_file(to / name)) << name;
    }
  }
}

TEST(Backup, ChoicesAreKeptInTheProjectSettings) {
  TempDir temp;
  const fs::path ini = temp / "LUMTR96.INI";
  // The settings file does not exist yet, so these are the defaults: project on, directory off.
  BackupChoices first = ReadBackupChoices(ini);
  EXPECT_EQ(first.project, 1);
  EXPECT_EQ(first.directory, 0);
  // Both values are the opposite of the defaults, so reading them back cannot succeed by falling
  // back on those.
  WriteBackupChoices(ini, BackupChoices{0, 1});
  BackupChoices again = ReadBackupChoices(ini);
  EXPECT_EQ(again.project, 0);
  EXPECT_EQ(again.directory, 1);
  EXPECT_NE(ReadBytes(ini).find("[User Preferences]\r\nBackup Project=0\r\nBackup Directory=1"),
            std::string::npos);
}

TEST(Backup, VB4ProjectNamesComeFromBehindTheKeys) {
  TempDir temp;
  const fs::path project = test::CopyFixture("vb4_basic", temp.path()) / "INVENT.VBP";
  Session session;
  session.SetProject(project);
  RecordingHost host;
  // Only the path is set. Mode and choices stay at the defaults of BackupRequest, which have to
  // amount to a backup for the files to arrive.
  BackupRequest request;
  request.directoryText = (temp / "SAVE").string();
  ASSERT_EQ(RunBackupOrRestore(session, host, request), BackupOutcome::Done);
  for (const char* name : {"INVENT.VBP", "FORM1.FRM", "UTILS.BAS", "GLOBALS.BAS"})
    EXPECT_TRUE(fs::exists(temp / "SAVE" / name)) << name;
}

// A backup takes every kind of source its project can have, whatever the other
// operations pass over (lower-case entries, forms not saved as text), and its note,
// on the command line as in the window, names only what it leaves: a VB4 class
// module goes and comes back, a VB3 project has no classes and keeps its .CLS behind.
TEST(Backup, TakesEverySourceAndSaysOnlyWhatItLeavesOut) {
  const std::string classNote =
      "1 Project Entry Left Out: 1 Class Module (Taken In A Visual Basic 5/6 Project: Set "
      "Version=5 In The [Visual Basic Project] Section Of LUMTR96.INI To Read The Project So).";
  const struct {
    const char* project;
    bool classTaken;
    std::string note;
  } cases[] = {{"SKIPPED.VBP", true, ""}, {"SKIPPED.MAK", false, classNote}};
  const std::string cli = std::string(LUMETRA_BIN_DIR) + "/lumetra-cli";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.project);
    TempDir temp;
    const fs::path dir = test::CopyFixture("skipped_entries", temp.path());
    const fs::path save = temp / "SAVE";
    fs::create_directories(save);
    EXPECT_EQ(BackupLeftOutNote(dir / c.project), c.note);
    const fs::path said = temp / "said.txt";
    ASSERT_EQ(std::system((cli + " backup '" + (dir / c.project).string() + "' '" + save.string() +
                           "' --project 2>'" + said.string() + "' >/dev/null")
                              .c_str()),
              0);
    EXPECT_EQ(ReadBytes(said), c.note.empty() ? "" : c.note + "\n");
    for (const char* name : {"main.frm", "util.bas", "BINARY.FRM"})
      EXPECT_EQ(ReadBytes(save / name), ReadBytes(dir / name)) << name;
    EXPECT_EQ(fs::exists(save / "THING.CLS"), c.classTaken);
    if (!c.classTaken) continue;

    const std::string classText = ReadBytes(dir / "THING.CLS");
    WriteBytes(dir / "THING.CLS", "damaged");
    Session session;
    session.SetProject(dir / c.project);
    RecordingHost host;
    BackupRequest request;
    request.mode = BackupMode::Restore;
    request.directoryText = save.string();
    ASSERT_EQ(RunBackupOrRestore(session, host, request), BackupOutcome::Done);
    EXPECT_EQ(ReadBytes(dir / "THING.CLS"), classText);
    // A backup's class entry that leads out of the project is refused like any other.
    WriteBytes(temp / "OUTSIDE" / "THING.CLS", "not the project's\r\n");
    WriteBytes(save / c.project, "Form=main.frm\r\nClass=Thing; ..\\OUTSIDE\\THING.CLS\r\n");
    host.messages.clear();
    EXPECT_EQ(RunBackupOrRestore(session, host, request), BackupOutcome::Rejected);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text,
              "..\\OUTSIDE\\THING.CLS Is Outside The Project Directory; Nothing Was Restored.");
    EXPECT_EQ(ReadBytes(temp / "OUTSIDE" / "THING.CLS"), "not the project's\r\n");
  }
}

// A form's pictures are in the .FRX beside it: the file goes with the form, when it
// is there, and comes back to where the form is listed, in the project directory or
// not.
TEST(Backup, AFormsBinaryFileGoesAndComesBackWithIt) {
  ShopProject p;
  WriteBytes(p.dir / "SHOP.MAK", "MAIN.FRM\r\n..\\COMMON\\pic.frm\r\nPLAIN.FRM\r\n");
  WriteBytes(p.dir / "MAIN.FRX", std::string("lt\0\x01\xff picture", 13));
  WriteBytes(p.dir / "PLAIN.FRM", "Sub Form_Load ()\r\nEnd Sub\r\n");
  WriteBytes(p.temp / "COMMON" / "pic.frm", "Sub Form_Load ()\r\nEnd Sub\r\n");
  WriteBytes(p.temp / "COMMON" / "PIC.FRX", "another picture");
  const fs::path save = p.temp / "SAVE";
  fs::create_directories(save);
  RecordingHost host;
  ASSERT_EQ(RunBackupOrRestore(p.session, host, p.Request(BackupMode::Backup, 1, 0, save.string())),
            BackupOutcome::Done);
  EXPECT_EQ(host.messages.back().text,
            "Backed Up 6 Files From " + p.dir.string() + " To " + save.string() + "/.");
  EXPECT_EQ(ReadBytes(save / "MAIN.FRX"), ReadBytes(p.dir / "MAIN.FRX"));
  EXPECT_EQ(ReadBytes(save / "PIC.FRX"), "another picture");
  EXPECT_FALSE(fs::exists(save / "PLAIN.FRX"));

  const std::string picture = ReadBytes(p.dir / "MAIN.FRX");
  WriteBytes(p.dir / "MAIN.FRX", "damaged");
  fs::remove(p.temp / "COMMON" / "PIC.FRX");
  host.messages.clear();
  ASSERT_EQ(
      RunBackupOrRestore(p.session, host, p.Request(BackupMode::Restore, 1, 0, save.string())),
      BackupOutcome::Done);
  EXPECT_EQ(host.messages.back().text.rfind("Restored 6 Files ", 0), 0u);
  EXPECT_EQ(ReadBytes(p.dir / "MAIN.FRX"), picture);
  EXPECT_EQ(ReadBytes(p.temp / "COMMON" / "pic.frx"), "another picture");
  EXPECT_FALSE(fs::exists(p.dir / "PLAIN.FRX"));
}

TEST(Backup, CommandLineBacksUpAndRestores) {
  ShopProject p;
  const std::string cli = std::string(LUMETRA_BIN_DIR) + "/lumetra-cli";
  const std::string save = (p.temp / "SAVE").string();
  const std::string project = (p.dir / "SHOP.MAK").string();
  // The directory is missing: "Create It?" is answered on the command line.
  EXPECT_EQ(
      std::system(
          (cli + " backup '" + project + "' '" + save + "' --project --yes >/dev/null").c_str()),
      0);
  EXPECT_TRUE(fs::exists(p.temp / "SAVE" / "shared.bas"));
  fs::remove(p.dir / "MAIN.FRM");
  EXPECT_EQ(
      std::system((cli + " restore '" + project + "' '" + save + "' --project >/dev/null").c_str()),
      0);
  EXPECT_TRUE(fs::exists(p.dir / "MAIN.FRM"));
  EXPECT_NE(std::system(
                (cli + " restore '" + project + "' '" + save + "X' --project 2>/dev/null").c_str()),
            0);
}

TEST(Backup, RefusedForANonProjectOrWhileAnotherOperationRuns) {
  ShopProject p;
  const fs::path save = p.temp / "SAVE";
  fs::create_directories(save);
  {
    RecordingHost host;
    Session notAProject = p.session;
    notAProject.SetProject(p.dir / "NOTES.TXT");
    EXPECT_EQ(
        RunBackupOrRestore(notAProject, host, p.Request(BackupMode::Backup, 1, 1, save.string())),
        BackupOutcome::Rejected);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text,
              (p.dir / "NOTES.TXT").string() + " Is Not A Visual Basic Project File.");
  }
  for (const fs::path& busy : {p.dir, save}) {
    SCOPED_TRACE(busy);
    DirectoryLocks other;
    ASSERT_TRUE(other.TryLock({busy}));
    for (BackupMode mode : {BackupMode::Backup, BackupMode::Restore}) {
      RecordingHost host;
      EXPECT_EQ(RunBackupOrRestore(p.session, host, p.Request(mode, 1, 1, save.string())),
                BackupOutcome::Rejected);
      ASSERT_EQ(host.messages.size(), 1u);
      EXPECT_EQ(host.messages[0].text, kAnotherOperationRunning);
    }
  }
  EXPECT_TRUE(fs::is_empty(save));
}

TEST(Backup, WorkFilesOfAKilledRunAreNeverCopied) {
  ShopProject p;
  const fs::path save = p.temp / "SAVE";
  WriteBytes(p.dir / "TempFile.Ab12Cd.$$$", "half a file");
  WriteBytes(save / "TempFile.$$$", "half a file");
  RecordingHost host;
  ASSERT_EQ(RunBackupOrRestore(p.session, host, p.Request(BackupMode::Backup, 0, 1, save.string())),
            BackupOutcome::Done);
  EXPECT_FALSE(fs::exists(save / "TempFile.Ab12Cd.$$$"));
  EXPECT_FALSE(fs::exists(p.dir / "TempFile.Ab12Cd.$$$")) << "removed by the next operation";
  EXPECT_FALSE(fs::exists(save / "TempFile.$$$")) << "nor left in the backup directory";
  WriteBytes(save / "TempFile.Zz99Yy.$$$", "half a file");
  ASSERT_EQ(
      RunBackupOrRestore(p.session, host, p.Request(BackupMode::Restore, 0, 1, save.string())),
      BackupOutcome::Done);
  EXPECT_FALSE(fs::exists(p.dir / "TempFile.Zz99Yy.$$$"));
}

// The names of every file under dir with its content, to show a run wrote nothing.
std::map<std::string, std::string> Contents(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    if (e.is_regular_file()) files[e.path().lexically_relative(dir).string()] = ReadBytes(e.path());
  return files;
}

std::string Dos(const fs::path& native) {
  std::string text = native.string();
  std::replace(text.begin(), text.end(), '/', '\\');
  return text;
}

// A backup's project file is outside input: an entry that leads out of the project
// directory (and is no file the current project lists) stops the restore before it
// writes anything, in or out of the project.
TEST(Backup, RestoreRefusesAnEntryOutsideTheProjectBeforeAnyWrite) {
  ShopProject p;
  const fs::path wine = p.temp / "WINE";  // no drive links: Z: is the root
  fs::create_directories(wine);
  const char* oldPrefix = std::getenv("WINEPREFIX");
  const std::string kept = oldPrefix ? oldPrefix : "";
  setenv("WINEPREFIX", wine.c_str(), 1);
  const fs::path outside = p.temp / "OUTSIDE" / "X.BAS";
  const std::string entries[] = {
      "..\\OUTSIDE\\X.BAS",  "SUBDIR\\..\\..\\OUTSIDE\\X.BAS",
      Dos(outside),           // absolute, on the project's drive
      "Z:" + Dos(outside),    // absolute, with a drive
      "..\\PROJ2\\MAIN.FRM",  // a sibling whose name starts like the project directory's
  };
  WriteBytes(p.temp / "PROJ2" / "MAIN.FRM", "a sibling project\r\n");
  for (const std::string& entry : entries) {
    SCOPED_TRACE(entry);
    WriteBytes(outside, "not the project's\r\n");
    const fs::path save = p.temp / "SAVE";
    fs::remove_all(save);
    WriteBytes(save / "SHOP.MAK", "MAIN.FRM\r\n" + entry + "\r\n");
    WriteBytes(save / "MAIN.FRM", "from the backup\r\n");
    WriteBytes(save / "X.BAS", "from the backup\r\n");
    WriteBytes(save / "NOTES.TXT", "from the backup\r\n");
    const auto before = Contents(p.temp.path());
    RecordingHost host;
    EXPECT_EQ(
        RunBackupOrRestore(p.session, host, p.Request(BackupMode::Restore, 1, 1, save.string())),
        BackupOutcome::Rejected);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text,
              entry + " Is Outside The Project Directory; Nothing Was Restored.");
    EXPECT_EQ(Contents(p.temp.path()), before);
  }
  if (oldPrefix)
    setenv("WINEPREFIX", kept.c_str(), 1);
  else
    unsetenv("WINEPREFIX");
}

// A backup is flat: two files of one name from different directories would end in
// one file, so the backup refuses before it writes, naming both.
TEST(Backup, BackupRefusesTwoFilesOfOneNameFromDifferentDirectories) {
  struct Case {
    const char* name;
    const char* listing;  // SHOP.MAK
    int directory;        // the directory choice as well as the project one
    std::string message;
  } cases[] = {
      {"two listed", "MAIN.FRM\r\nUTIL.BAS\r\n..\\LIB\\util.bas\r\n", 0,
       "UTIL.BAS And ..\\LIB\\util.bas Have One File Name; Nothing Was Backed Up."},
      {"an unlisted file of the directory and a listed one elsewhere",
       "MAIN.FRM\r\n..\\LIB\\util.bas\r\n", 1,
       "UTIL.BAS And ..\\LIB\\util.bas Have One File Name; Nothing Was Backed Up."},
      {"an unlisted file of the directory and a listed form's binary file",
       "MAIN.FRM\r\n..\\LIB\\util.frm\r\n", 1,
       "UTIL.FRX And ..\\LIB\\util.frx Have One File Name; Nothing Was Backed Up."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShopProject p;
    WriteBytes(p.dir / "SHOP.MAK", c.listing);
    WriteBytes(p.dir / "UTIL.BAS", "Sub Here ()\r\nEnd Sub\r\n");
    WriteBytes(p.temp / "LIB" / "util.bas", "Sub There ()\r\nEnd Sub\r\n");
    WriteBytes(p.dir / "UTIL.FRX", "a picture here");
    WriteBytes(p.temp / "LIB" / "util.frm", "Sub Form_Load ()\r\nEnd Sub\r\n");
    WriteBytes(p.temp / "LIB" / "util.frx", "a picture there");
    const fs::path save = p.temp / "SAVE";
    fs::create_directories(save);
    RecordingHost host;
    EXPECT_EQ(RunBackupOrRestore(p.session, host,
                                 p.Request(BackupMode::Backup, 1, c.directory, save.string())),
              BackupOutcome::Rejected);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text, c.message);
    EXPECT_TRUE(fs::is_empty(save));
  }
}

// A backup made before the refusal holds one file for two listed ones: restoring
// it would put one module over both.
TEST(Backup, RestoreRefusesOneBackupFileForTwoListedOnes) {
  ShopProject p;
  const std::string listing = "MAIN.FRM\r\nUTIL.BAS\r\n..\\LIB\\UTIL.BAS\r\n";
  WriteBytes(p.dir / "SHOP.MAK", listing);
  WriteBytes(p.dir / "UTIL.BAS", "Sub Here ()\r\nEnd Sub\r\n");
  WriteBytes(p.temp / "LIB" / "UTIL.BAS", "Sub There ()\r\nEnd Sub\r\n");
  const fs::path save = p.temp / "SAVE";
  WriteBytes(save / "SHOP.MAK", listing);
  WriteBytes(save / "MAIN.FRM", "from the backup\r\n");
  WriteBytes(save / "UTIL.BAS", "from the backup\r\n");
  const auto before = Contents(p.temp.path());
  RecordingHost host;
  EXPECT_EQ(
      RunBackupOrRestore(p.session, host, p.Request(BackupMode::Restore, 1, 0, save.string())),
      BackupOutcome::Rejected);
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].text,
            "UTIL.BAS And ..\\LIB\\UTIL.BAS Have One File Name; Nothing Was Restored.");
  EXPECT_EQ(Contents(p.temp.path()), before);
}

// Checks at each file a restore copies that the project file lists the trace
// module whenever a source calls it, and lists it only when it is there.
class ListingHost : public RecordingHost {
 public:
  explicit ListingHost(fs::path dir) : dir_(std::move(dir)) {}
  // Runs in the middle of the restore and looks at the files on disk as they are at that moment,
  // which is what a run stopped there would leave behind. The base class still records the text.
  void Status(const std::string& text) override {
    RecordingHost::Status(text);
    const bool listed = ReadBytes(dir_ / "SHOP.MAK").find("LUMTR96.BAS") != std::string::npos;
    if (!listed && ReadBytes(dir_ / "MAIN.FRM").find("VBProcedureTrace") != std::string::npos)
      faults.push_back(text + ": not listed");
    if (listed && !fs::exists(dir_ / "LUMTR96.BAS")) faults.push_back(text + ": listed, missing");
  }
  // Each entry is the status text with the broken rule behind it, so a failure tells at which file
  // the project was inconsistent. Empty means that both rules held at every status.
  std::vector<std::string> faults;

 private:
  fs::path dir_;
};

// A restore stopped at any file leaves a project that lists every module its
// sources call: it writes the project file last, unless the backup's lists modules
// the current one lacks; then those come first and the project file before the rest.
TEST(Backup, ARestoreStoppedAtAnyFileListsEveryModuleItsSourcesCall) {
  const std::string plain = ReadBytes(fs::path(LUMETRA_FIXTURES) / "vb3_basic" / "MAIN.FRM");
  const std::string traced =
      "Sub Form_Load ()\r\nVBProcedureTrace 1, \"Form_Load(MAIN.FRM)\"\r\n"
      "VBProcedureTrace 2, \"Form_Load(MAIN.FRM)\"\r\nEnd Sub\r\n";
  const std::string listing = "MAIN.FRM\r\n..\\COMMON\\shared.bas\r\n";
  const std::string listingTraced = "MAIN.FRM\r\nLUMTR96.BAS\r\n..\\COMMON\\shared.bas\r\n";
  struct Case {
    const char* name;
    std::string nowForm, nowListing, backupForm, backupListing;
  } cases[] = {
      {"back to the untraced project", traced, listingTraced, plain, listing},
      {"back to the traced project", plain, listing, traced, listingTraced},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShopProject p;
    const fs::path save = p.temp / "SAVE";
    WriteBytes(save / "SHOP.MAK", c.backupListing);
    WriteBytes(save / "MAIN.FRM", c.backupForm);
    WriteBytes(save / "shared.bas", "Global Count As Integer\r\n");
    WriteBytes(save / "LUMTR96.BAS", "Sub VBProcedureTrace ()\r\nEnd Sub\r\n");
    WriteBytes(p.dir / "SHOP.MAK", c.nowListing);
    WriteBytes(p.dir / "MAIN.FRM", c.nowForm);
    if (c.nowListing == listingTraced)
      WriteBytes(p.dir / "LUMTR96.BAS", "Sub VBProcedureTrace ()\r\nEnd Sub\r\n");
    ListingHost host(p.dir);
    ASSERT_EQ(
        RunBackupOrRestore(p.session, host, p.Request(BackupMode::Restore, 1, 0, save.string())),
        BackupOutcome::Done);
    EXPECT_EQ(host.faults, std::vector<std::string>{});
    EXPECT_EQ(ReadBytes(p.dir / "SHOP.MAK"), c.backupListing);
    EXPECT_EQ(ReadBytes(p.dir / "MAIN.FRM"), c.backupForm);
  }
}

}  // namespace
}  // namespace lumetra
