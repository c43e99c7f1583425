/*
 * Checks that INI files are read with the matching rules of the Windows profile calls and written
 * without disturbing what people typed in them. The free functions read or change one key per
 * call, while ProfileFile takes several edits followed by one Save. Many tests compare the whole
 * file, so a lost comment, a lost blank line or a changed line end shows. A failed read gives the
 * default and a failed write gives false.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/profile.h"
#include "tests/support/test_support.h"

namespace lumetra {
namespace {

using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;

// Holds the awkward lines on purpose: blanks around a key and value, quotes, a comment that looks
// like a key and a line without an equals sign. WritesKeepEveryOtherLine spells out this text
// after its edits, so a change here must be repeated there.
const char* const kPrefs =
    "; written by hand\r\n"
    "\r\n"
    "[User Preferences]\r\n"
    "FormLeft=120\r\n"
    "  AutoReLoad = 0  \r\n"
    "Grid Font Name=  Courier New\r\n"
    "Quoted=\"  kept  \"\r\n"
    "; Hidden=1\r\n"
    "no equals sign here\r\n"
    "\r\n"
    "[Current Project]\r\n"
    "Project Name=C:\\VB\\DEMO.MAK\r\n";

TEST(Profile, ReadsWithWindowsMatching) {
  TempDir dir;
  WriteBytes(dir / "CURPROJ.INI", kPrefs);
  const auto ini = dir / "CURPROJ.INI";
  struct Case {
    const char* section;
    const char* key;
    const char* expected;
  } const cases[] = {
      {"User Preferences", "FormLeft", "120"},
      {"user preferences", "FORMLEFT", "120"},  // case-insensitive section and key
      {"User Preferences", "AutoReload", "0"},  // other spelling, blanks trimmed
      {"User Preferences", "Grid Font Name", "Courier New"},
      {"User Preferences", "Quoted", "\"  kept  \""},  // quotes are part of the value
      {"User Preferences", "Hidden", "dflt"},          // comment line is not a key
      {"User Preferences", "Project Name", "dflt"},    // key of another section
      {"Current Project", "Project Name", "C:\\VB\\DEMO.MAK"},
      {"Missing", "FormLeft", "dflt"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(GetPrivateProfileString(c.section, c.key, "dflt", ini), c.expected)
        << c.section << "/" << c.key;
  // A missing file is no error for a reader and gives the default.
  EXPECT_EQ(GetPrivateProfileString("A", "B", "dflt", dir / "absent.ini"), "dflt");
}

TEST(Profile, ReadIsCutToTheBuffer) {
  TempDir dir;
  const auto ini = dir / "LUMTR96.INI";
  const std::string longValue(250, 'x');
  WritePrivateProfileString("S", "Long", longValue, ini);
  // The size includes room for a terminating zero, as size 4 below yields three characters. The
  // default size therefore cuts the 250 characters to 198.
  EXPECT_EQ(GetPrivateProfileString("S", "Long", "", ini), std::string(198, 'x'));
  EXPECT_EQ(GetPrivateProfileString("S", "Long", "", ini, 1000), longValue);
  // The default value is cut in the same way as a stored one.
  EXPECT_EQ(GetPrivateProfileString("S", "None", std::string(300, 'd'), ini, 4), "ddd");
}

TEST(Profile, WritesKeepEveryOtherLine) {
  TempDir dir;
  const auto ini = dir / "CURPROJ.INI";
  WriteBytes(ini, kPrefs);
  // The key keeps the spelling it has in the file, but the blanks around it go: "  AutoReLoad = 0
  // " becomes "AutoReLoad=-1".
  WritePrivateProfileString("User Preferences", "AutoReload", "-1", ini);  // existing, other case
  // A new key goes after the section's last line that is not blank, so the blank line before the
  // next section stays where it was.
  WritePrivateProfileString("User Preferences", "WindowsSounds", "-1", ini);     // new key
  WritePrivateProfileString("User Preferences", "FormLeft", std::nullopt, ini);  // delete
  // A new section is added at the end of the file, with a blank line before it.
  WritePrivateProfileString("Reports Setup", "Report Type", "1", ini);           // new section
  EXPECT_EQ(ReadBytes(ini),
            "; written by hand\r\n"
            "\r\n"
            "[User Preferences]\r\n"
            "AutoReLoad=-1\r\n"
            "Grid Font Name=  Courier New\r\n"
            "Quoted=\"  kept  \"\r\n"
            "; Hidden=1\r\n"
            "no equals sign here\r\n"
            "WindowsSounds=-1\r\n"
            "\r\n"
            "[Current Project]\r\n"
            "Project Name=C:\\VB\\DEMO.MAK\r\n"
            "\r\n"
            "[Reports Setup]\r\n"
            "Report Type=1\r\n");
}

TEST(Profile, NewFileAndLineEnds) {
  TempDir dir;
  const auto fresh = dir / "new.ini";
  WritePrivateProfileString("A", "x", "1", fresh);
  WritePrivateProfileString("B", "y", "2", fresh);
  // Section A is no longer the last one, so z has to be inserted above the blank line and [B]
  // instead of being appended.
  WritePrivateProfileString("A", "z", "3", fresh);
  EXPECT_EQ(ReadBytes(fresh), "[A]\r\nx=1\r\nz=3\r\n\r\n[B]\r\ny=2\r\n");

  const auto lf = dir / "lf.ini";
  WriteBytes(lf, "[A]\nx=1");  // LF lines, no final line end
  // Replacing the last line keeps its missing line end.
  WritePrivateProfileString("A", "x", "2", lf);
  EXPECT_EQ(ReadBytes(lf), "[A]\nx=2");
  // Adding a line must first end "x=2", or both keys would run together. The new line takes the
  // file's LF.
  WritePrivateProfileString("A", "y", "3", lf);
  EXPECT_EQ(ReadBytes(lf), "[A]\nx=2\ny=3\n");
}

TEST(Profile, DeletingAnAbsentKeyLeavesNoFile) {
  TempDir dir;
  const auto ini = dir / "LUMTR96.INI";
  // Nothing needs removing, so the call succeeds without creating a file.
  EXPECT_TRUE(WritePrivateProfileString("Exception Events", "Event Name3", std::nullopt, ini));
  EXPECT_FALSE(std::filesystem::exists(ini));
}

TEST(Profile, LineBreaksInAValueCannotAddKeys) {
  TempDir dir;
  const auto ini = dir / "LUMTR96.INI";
  // The value is stored only up to its first line break. Otherwise "[Other]" would be read back as
  // a section of its own.
  WritePrivateProfileString("Procedure Search", "Text", "abc\r\n[Other]\r\nKey=1", ini);
  EXPECT_EQ(GetPrivateProfileString("Procedure Search", "Text", "", ini), "abc");
  EXPECT_EQ(GetPrivateProfileString("Other", "Key", "none", ini), "none");
}

TEST(Profile, BatchEditsAndFailures) {
  TempDir dir;
  ProfileFile ini(dir / "LUMTR96.INI");
  for (int i = 0; i < 9; ++i)
    ini.Set("Lumetra Grid Column Configuration", "ColumnNames" + std::to_string(i), "N");
  ini.Delete("Lumetra Grid Column Configuration", "ColumnNames7");
  ASSERT_TRUE(ini.Save());
  // A second object is used so that the values come from the saved file and not from the state of
  // the first.
  ProfileFile back(dir / "LUMTR96.INI");
  EXPECT_EQ(back.Get("Lumetra Grid Column Configuration", "ColumnNames6"), "N");
  // An absent key gives nullopt, which differs from a key with an empty value.
  EXPECT_EQ(back.Get("Lumetra Grid Column Configuration", "ColumnNames7"), std::nullopt);
  EXPECT_EQ(back.Get("Lumetra Grid Column Configuration", "ColumnNames8"), "N");

  // A missing directory is not created: the write fails and says so.
  EXPECT_FALSE(WritePrivateProfileString("A", "B", "C", dir / "no-such-dir" / "x.ini"));
  EXPECT_FALSE(std::filesystem::exists(dir / "no-such-dir"));
}

TEST(Profile, SaveKeepsPermissionsAndLeavesNoTempFiles) {
  TempDir dir;
  const auto ini = dir / "CURPROJ.INI";
  WriteBytes(ini, "[A]\r\nx=1\r\n");
  ::chmod(ini.c_str(), 0640);
  WritePrivateProfileString("A", "x", "2", ini);
  struct stat st;
  ASSERT_EQ(::stat(ini.c_str(), &st), 0);
  // A file created anew to replace the old one would get default permissions, so the old mode has
  // to be carried over.
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

}  // namespace
}  // namespace lumetra
