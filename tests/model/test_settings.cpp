// The settings store: AccessINIFile, the load and save of CURPROJ.INI and
// LUMTR96.INI, and the default column table.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "model/column_table.h"
#include "model/session.h"
#include "model/settings.h"
#include "tests/support/test_support.h"

namespace lumetra {
namespace {

using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;

// The key names of one section, in file order.
std::vector<std::string> KeysOf(const std::filesystem::path& file, const std::string& section) {
  // A header line switches collection on or off, so only keys under the exact "[section]" text are
  // gathered, and a missing section yields an empty list. "Event Name0=Form_Paint" contributes
  // "Event Name0".
  std::vector<std::string> keys;
  std::istringstream in(ReadBytes(file));
  std::string line;
  bool inside = false;
  while (std::getline(in, line)) {
    // getline splits at the line feed and leaves the carriage return behind. Without this cut
    // "[Exception Events]\r" would not equal the header sought, and the section would look empty.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line.front() == '[') {
      inside = line == "[" + section + "]";
      continue;
    }
    // The key ends at the first "="; a line without one is no key and is passed over.
    size_t eq = line.find('=');
    if (inside && eq != std::string::npos) keys.push_back(line.substr(0, eq));
  }
  return keys;
}

// The appended line end pins the end of the value: "FormWidth=960" is not found in a file that
// holds "FormWidth=9600".
bool FileHoldsLine(const std::filesystem::path& file, const std::string& line) {
  return ReadBytes(file).find(line + "\r\n") != std::string::npos;
}

// A session whose config and project directories are inside dir.
Session MakeSession(const TempDir& dir) {
  // Calling this again with the same dir gives a new session over the files an earlier one saved,
  // which is how the reload tests work: the directory may already exist, and only TEST.MAK is
  // written again.
  Session session;
  session.configDirectory = dir.path();
  std::filesystem::create_directories(dir / "proj");
  WriteBytes(dir / "proj" / "TEST.MAK", "TEST.BAS\r\n");
  session.SetProject(dir / "proj" / "TEST.MAK");
  return session;
}

// Code 1 writes and code 0 reads. The count follows the text handed back: 198 for the cut value, 6
// for "unused", 0 for an empty result.
TEST(AccessINIFile, ReadsCutTo198CharactersAndKeepsTheRequest) {
  TempDir dir;
  IniRequest request;
  request.file = dir / "A.INI";
  request.section = "Sec";
  request.key = "Long";
  request.value = std::string(250, 'x');
  AccessINIFile(request, 1);

  // Emptied so that the 198 characters checked below come from the file and are not left over from
  // the write.
  request.value.clear();
  request.defaultValue = "unused";
  AccessINIFile(request, 0);
  EXPECT_EQ(request.value, std::string(198, 'x'));
  EXPECT_EQ(request.resultCount, 198);
  EXPECT_EQ(request.key, "Long");  // fields keep their contents after the call

  request.key = "Absent";
  AccessINIFile(request, 0);
  EXPECT_EQ(request.value, "unused");
  EXPECT_EQ(request.resultCount, 6);

  // The first read found this key, so a delete that left its line behind would bring the 198
  // characters back here.
  request.key = "Long";
  DeleteINIKey(request);
  request.defaultValue = "";
  AccessINIFile(request, 0);
  EXPECT_EQ(request.value, "");
  EXPECT_EQ(request.resultCount, 0);
}

TEST(AccessINIFile, OtherOperationCodesDoNothing) {
  TempDir dir;
  // The codes tried lie on both sides of the valid 0 and 1. A write would create the file and a
  // read would replace "value" and 5 with the default "def" and its length 3, so either slip
  // shows.
  IniRequest request{dir / "B.INI", "Sec", "Key", "def", "value", 5};
  AccessINIFile(request, 2);
  AccessINIFile(request, -1);
  EXPECT_FALSE(std::filesystem::exists(dir / "B.INI"));
  EXPECT_EQ(request.value, "value");
  EXPECT_EQ(request.resultCount, 5);
}

TEST(ColumnTable, DefaultsAndFieldExpressions) {
  const ColumnTable table = DefaultColumnTable();
  ASSERT_EQ(table.size(), 9u);
  // Nine entries, six of them shown. The first default heading line names those six; the second
  // adds Cum, % and ToTal. Percent, below, carries status 99 where a shown column carries 1.
  EXPECT_EQ(ShownColumnCount(table), 6);
  EXPECT_EQ(table[3].ColumnNames, "CumlativeTime");
  EXPECT_EQ(table[5].ColumnHeadings, "ToTal");
  // The values stand in the order name, heading, width, format, alignment, index, status. The
  // blank in front of the last heading is part of the text, and explains the two blanks in "Exit,
  // Procedure Name" once the headings are joined with ", ".
  EXPECT_EQ(table[8], (ColumnDefinition{"ProcedureName", " Procedure Name", 100, "", 0, "", 1}));
  EXPECT_EQ(table[4], (ColumnDefinition{"Percent", "%", 3, "#0", 1, "I", 99}));

  const HeadingsCollection headings = DefaultHeadingsCollection();
  ASSERT_EQ(headings.size(), 2u);
  EXPECT_EQ(headings[0], "Line, Prev, Time, Enter, Exit,  Procedure Name");
  EXPECT_EQ(headings[1], "Line, Prev, Time, Cum, %, ToTal, Enter, Exit,  Procedure Name");

  struct Case {
    const char* name;
    const char* index;
    const char* expression;
  } cases[] = {
      {"EntryCount()", "I", "EntryCount(I)"},
      {"PreviousLine()", "I", "PreviousLine(I)"},
      {"Percent", "I", "Percent"},  // a scalar keeps its name whatever the index
      {"LineNumber", "", "LineNumber"},
      {"Counts()", "J + 1", "Counts(J + 1)"},
  };
  // An index goes between the parentheses that end a name: "Counts()" with "J + 1" becomes
  // "Counts(J + 1)". Only the name and the index are set here, so the expression depends on no
  // other field.
  for (const Case& c : cases) {
    ColumnDefinition column;
    column.ColumnNames = c.name;
    column.ColumnIndexes = c.index;
    EXPECT_EQ(FieldExpression(column), c.expression) << c.name;
  }
}

TEST(ProjectSettings, MissingFileInstallsDefaultsAndTheSaveCreatesIt) {
  TempDir dir;
  Session session = MakeSession(dir);
  // Set before the load to show that a missing file replaces columns and headings but leaves this
  // list alone; the save then carries it into the new project's file.
  session.ExceptionEvents = {"Timer1_Timer"};  // from the previous project
  EXPECT_EQ(LoadProjectSettings(session), 6);
  EXPECT_EQ(session.columns, DefaultColumnTable());
  EXPECT_EQ(session.headings, DefaultHeadingsCollection());
  EXPECT_EQ(session.ExceptionEvents, std::vector<std::string>{"Timer1_Timer"});
  EXPECT_FALSE(std::filesystem::exists(session.ProjectIni()));

  SaveSettings(session);
  ASSERT_TRUE(std::filesystem::exists(session.ProjectIni()));
  // Keys are numbered by position from zero, so the ninth entry has number 8. The blank after "="
  // belongs to the heading and must reach the file.
  EXPECT_TRUE(FileHoldsLine(session.ProjectIni(), "ColumnHeadings8= Procedure Name"));
  EXPECT_TRUE(FileHoldsLine(session.ProjectIni(), "Event Name0=Timer1_Timer"));
}

// Saving a shorter table over a longer one leaves old keys in the file. The missing name key is
// what ends the table on the next load.
TEST(ProjectSettings, ShorterColumnTableEndsWhereItShould) {
  TempDir dir;
  Session session = MakeSession(dir);
  session.columns = DefaultColumnTable();
  SaveSettings(session);
  // Takes out entries 3 and 4, so the rest are numbered 0 to 6 and the table must end at number 7.
  // Both were hidden ones, hence the reload still counts six shown.
  session.columns.erase(session.columns.begin() + 3, session.columns.begin() + 5);  // 7 left
  SaveSettings(session);

  const std::vector<std::string> keys =
      KeysOf(session.ProjectIni(), "Lumetra Grid Column Configuration");
  // Compares whole key names, where a search of the file text would also accept a longer key that
  // begins the same way.
  auto has = [&](const std::string& k) {
    return std::find(keys.begin(), keys.end(), k) != keys.end();
  };
  EXPECT_FALSE(has("ColumnNames7"));
  EXPECT_TRUE(has("ColumnHeadings7"));  // stale, never read
  EXPECT_TRUE(has("ColumnStatus8"));

  Session reloaded = MakeSession(dir);
  EXPECT_EQ(LoadProjectSettings(reloaded), 6);
  EXPECT_EQ(reloaded.columns, session.columns);
}

TEST(ProjectSettings, ExceptionEventsNumberFromZeroAndEndAtTheRightKey) {
  TempDir dir;
  Session session = MakeSession(dir);
  session.columns = DefaultColumnTable();
  session.ExceptionEvents = {"Form_Paint", "Timer1_Timer", "Form_MouseMove", "Form_Resize"};
  SaveSettings(session);
  // Three events remain, numbered 0 to 2, so the save has to drop "Event Name3". If it stayed, the
  // reload would bring Form_Resize back.
  session.ExceptionEvents.pop_back();
  SaveSettings(session);

  EXPECT_EQ(KeysOf(session.ProjectIni(), "Exception Events"),
            (std::vector<std::string>{"Event Name0", "Event Name1", "Event Name2"}));
  EXPECT_TRUE(FileHoldsLine(session.ProjectIni(), "Event Name0=Form_Paint"));

  // This session shares only the directory with the first, so the events compared here have to
  // come from the file.
  Session reloaded = MakeSession(dir);
  LoadProjectSettings(reloaded);
  EXPECT_EQ(reloaded.ExceptionEvents, session.ExceptionEvents);
}

TEST(ProjectSettings, LoadRules) {
  TempDir dir;
  Session session = MakeSession(dir);
  // Hand-written: a last shown heading without its blank, a hidden entry after it,
  // a non-numeric width, a gap in the headings list, no exception events.
  WriteBytes(session.ProjectIni(),
             "[Lumetra Grid Column Configuration]\r\n"
             "SyncCode=12/22/2026 9:05:00 AM\r\n"
             "ColumnNames0=LineNumber\r\nColumnHeadings0=Line\r\nColumnWidths0=wide\r\n"
             "ColumnFormats0=\r\nColumnAlignments0=1\r\nColumnIndexes0=\r\nColumnStatus0=1\r\n"
             "ColumnNames1=ProcedureName\r\nColumnHeadings1=Procedure Name\r\n"
             "ColumnWidths1=100\r\nColumnAlignments1=0\r\nColumnStatus1=1\r\n"
             "ColumnNames2=TotalTime\r\nColumnHeadings2=ToTal\r\nColumnWidths2=7\r\n"
             "ColumnAlignments2=2\r\nColumnStatus2=99\r\n"
             "[Defined Headings Collection]\r\n"
             "Heading0=Line,  Procedure Name\r\nHeading2=never read\r\n");
  // Marker values set before the load: the file has a headings section, so "old" must go, but no
  // events section, so "Kept_Event" must stay.
  session.ExceptionEvents = {"Kept_Event"};
  session.headings = {"old"};

  // The result counts shown entries, not loaded ones: entries 0 and 1 have status 1, entry 2 has
  // 99, and all three are in the table.
  EXPECT_EQ(LoadProjectSettings(session), 2);
  ASSERT_EQ(session.columns.size(), 3u);
  EXPECT_EQ(session.columns[0].ColumnWidths, 0);
  // The blank is added to the last shown entry, number 1, not to the last of the table: entry 2
  // keeps "ToTal" as written.
  EXPECT_EQ(session.columns[1].ColumnHeadings, " Procedure Name");
  EXPECT_EQ(session.columns[2].ColumnHeadings, "ToTal");
  // The file has no ColumnFormats2 key; a missing field loads as empty and does not end the table,
  // as a missing name would.
  EXPECT_EQ(session.columns[2].ColumnFormats, "");
  EXPECT_EQ(session.SyncCode, "12/22/2026 9:05:00 AM");
  // Heading1 is absent, so reading stops there and Heading2 is not reached.
  EXPECT_EQ(session.headings, std::vector<std::string>{"Line,  Procedure Name"});
  EXPECT_EQ(session.ExceptionEvents, std::vector<std::string>{"Kept_Event"});
}

TEST(ProjectSettings, FileWithoutColumnsStillGivesColumns) {
  // The load scan writes its warnings into LUMTR96.INI before the first save.
  TempDir dir;
  Session session = MakeSession(dir);
  // The file exists but has no column section, so the defaults must depend on the columns found
  // and not on whether the file is there.
  WriteBytes(session.ProjectIni(), "[Option Explicit Warnings]\r\nFORM1.FRM=-1\r\n");
  EXPECT_EQ(LoadProjectSettings(session), 6);
  EXPECT_EQ(session.columns, DefaultColumnTable());
  EXPECT_EQ(session.headings, DefaultHeadingsCollection());
}

TEST(Preferences, DefaultsWhenCurProjIniIsMissing) {
  TempDir dir;
  Session session;
  session.configDirectory = dir.path();
  // The two sizes passed in stand in for a stored width and height; the status bar's top also
  // falls back to the height, 14400.
  LoadPreferences(session, 19200, 14400);
  const Preferences& p = session.prefs;
  EXPECT_EQ(p.FormWidth, 19200);
  EXPECT_EQ(p.FormHeight, 14400);
  EXPECT_EQ(p.StatusBarTop, 14400);
  EXPECT_EQ(p.GridFontName, "Courier New");
  EXPECT_DOUBLE_EQ(p.GridFontSize, 8.25);
  EXPECT_EQ(p.GridBackgroundColor, 16777215);
  EXPECT_EQ(p.ToolBar, -1);
  EXPECT_EQ(p.ButtonBar, 0);
  EXPECT_EQ(p.StatusBarAlignment, 2);
  EXPECT_EQ(p.AutoReload, -1);
  EXPECT_FALSE(session.HasProject());
}

TEST(Preferences, ReadsAutoReLoadAndTreatsTextAsZero) {
  TempDir dir;
  WriteBytes(dir / "CURPROJ.INI",
             "[User Preferences]\r\nAutoReLoad=0\r\nFormLeft=left\r\nToolBar=7\r\n"
             "[Current Project]\r\nProject Name=/home/dev/Proj/Demo.mak\r\n");
  Session session;
  session.configDirectory = dir.path();
  LoadPreferences(session, 9600, 7200);
  // The default is -1, so 0 proves that the key was read from the file.
  EXPECT_EQ(session.prefs.AutoReload, 0);
  EXPECT_EQ(session.prefs.FormLeft, 0);
  EXPECT_EQ(session.prefs.ToolBar, 7);  // any non-zero is on
  // The path keeps its case: on this file system another case names another file.
  EXPECT_EQ(session.ProjectFile, "/home/dev/Proj/Demo.mak");
  // The trace file lies beside the project file, and the title prefix is the project's file name
  // without its extension.
  EXPECT_EQ(session.traceFile, "/home/dev/Proj/LUMTR96.DAT");
  EXPECT_EQ(session.vb4TitlePrefix, "Demo - ");
}

TEST(SaveSettings, WritesCurProjIniInItsOrderAndKeepsAnOldSpelling) {
  TempDir dir;
  Session session = MakeSession(dir);
  session.columns = DefaultColumnTable();
  session.SyncCode = "12/22/2026 9:05:00 AM";
  session.prefs.FormWidth = 9600;
  SaveSettings(session);

  const std::vector<std::string> expected = {
      "FormWidth",        "FormLeft",         "FormTop",
      "FormHeight",       "Grid Text Color",  "Grid Background Color",
      "Grid Font Name",   "Grid Font Size",   "Grid Font Bold",
      "ToolBar",          "ToolBarAlignment", "ToolBarTop",
      "ButtonBar",        "ButtonBarTop",     "ButtonBarAlignment",
      "StatusBar",        "StatusBarTop",     "StatusBarAlignment",
      "Fixed Columns",    "Confirm On Exit",  "MultipleInstances",
      "AutoReLoad",       "WindowsSounds",    "BalloonHelp",
      "Prompt For Backup"};
  // Compares the whole sequence, so a key added, dropped or moved in the save fails here.
  EXPECT_EQ(KeysOf(session.CurProjIni(), "User Preferences"), expected);
  EXPECT_TRUE(FileHoldsLine(session.CurProjIni(), "Grid Font Size=8.25"));
  EXPECT_TRUE(FileHoldsLine(session.CurProjIni(), "Grid Background Color=16777215"));
  EXPECT_TRUE(FileHoldsLine(session.CurProjIni(), "FormWidth=9600"));
  EXPECT_TRUE(FileHoldsLine(session.CurProjIni(), "Project Name=" + session.ProjectFile.string()));
  EXPECT_EQ(KeysOf(session.ProjectIni(), "Lumetra Grid Column Configuration").front(), "SyncCode");

  // A file that already spells the key "AutoReload" keeps that line and spelling.
  WriteBytes(session.CurProjIni(), "[User Preferences]\r\nAutoReload=-1\r\n");
  // Differs from the -1 just written, so the check below can tell an updated line from an
  // untouched one.
  session.prefs.AutoReload = 0;
  SaveSettings(session);
  EXPECT_TRUE(FileHoldsLine(session.CurProjIni(), "AutoReload=0"));
  // This search is case-sensitive: finding nothing means the save added no second line in its
  // usual spelling.
  EXPECT_EQ(ReadBytes(session.CurProjIni()).find("AutoReLoad"), std::string::npos);

  Session reloaded;
  reloaded.configDirectory = dir.path();
  // Sizes of 1 cannot be mistaken for the saved 9600, so FormWidth must come from the file.
  LoadPreferences(reloaded, 1, 1);
  EXPECT_EQ(reloaded.prefs.AutoReload, 0);
  EXPECT_EQ(reloaded.prefs.FormWidth, 9600);
  EXPECT_DOUBLE_EQ(reloaded.prefs.GridFontSize, 8.25);
  EXPECT_EQ(reloaded.ProjectFile, session.ProjectFile);
}

TEST(SaveSettings, WithoutAProjectOnlyPreferencesAreWritten) {
  TempDir dir;
  Session session;
  session.configDirectory = dir.path();
  SaveSettings(session);
  EXPECT_FALSE(KeysOf(session.CurProjIni(), "User Preferences").empty());
  // KeysOf gives an empty list for an absent section and for one without keys, so either form
  // passes.
  EXPECT_TRUE(KeysOf(session.CurProjIni(), "Current Project").empty());
}

}  // namespace
}  // namespace lumetra
