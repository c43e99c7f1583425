#include "model/settings.h"

#include <string>
#include <vector>

#include "model/column_table.h"
#include "model/session.h"
#include "platform/file_system.h"
#include "platform/profile.h"
#include "platform/vb_format.h"
#include "platform/vb_value.h"

namespace lumetra {

namespace {

// GetPrivateProfileString's receiving buffer holds 199 characters with its
// terminator, so no value read comes back longer than this.
constexpr size_t kIniBufferLength = 199;

constexpr const char* kPreferences = "User Preferences";
constexpr const char* kCurrentProject = "Current Project";
constexpr const char* kColumnSection = "Lumetra Grid Column Configuration";
constexpr const char* kHeadingsSection = "Defined Headings Collection";
constexpr const char* kEventsSection = "Exception Events";

// One read from a file held in memory, with the result GetPrivateProfileString
// would give: the value (blank-trimmed by the reader) or the default, cut to the
// buffer.
std::string Read(const ProfileFile& ini, std::string_view section, std::string_view key,
                 std::string_view defaultValue) {
  std::optional<std::string> value = ini.Get(section, key);
  std::string text = value ? std::move(*value) : std::string(defaultValue);
  if (text.size() > kIniBufferLength - 1) text.resize(kIniBufferLength - 1);
  return text;
}

std::string Numbered(std::string_view stem, size_t i) {
  return std::string(stem) + std::to_string(i);
}

// A list section: stem0, stem1, ... up to the first empty or absent key. An empty
// section leaves the list as it was.
void ReadList(const ProfileFile& ini, std::string_view section, std::string_view stem,
              std::vector<std::string>& list) {
  std::vector<std::string> found;
  for (size_t i = 0;; ++i) {
    std::string text = Read(ini, section, Numbered(stem, i), "");
    if (text.empty()) break;
    found.push_back(std::move(text));
  }
  if (!found.empty()) list = std::move(found);
}

// Writes the list as stem0 ... and deletes the key after the last one, so that a
// longer list saved earlier ends at the right place for the next load.
void WriteList(ProfileFile& ini, std::string_view section, std::string_view stem,
               const std::vector<std::string>& list) {
  for (size_t i = 0; i < list.size(); ++i) ini.Set(section, Numbered(stem, i), list[i]);
  ini.Delete(section, Numbered(stem, list.size()));
}

void ReadColumns(const ProfileFile& ini, ColumnTable& columns) {
  ColumnTable found;
  for (size_t i = 0;; ++i) {
    std::string name = Read(ini, kColumnSection, Numbered("ColumnNames", i), "");
    if (name.empty()) break;
    ColumnDefinition column;
    column.ColumnNames = std::move(name);
    column.ColumnHeadings = Read(ini, kColumnSection, Numbered("ColumnHeadings", i), "");
    column.ColumnWidths = ValInt(Read(ini, kColumnSection, Numbered("ColumnWidths", i), ""));
    column.ColumnFormats = Read(ini, kColumnSection, Numbered("ColumnFormats", i), "");
    column.ColumnAlignments =
        ValInt(Read(ini, kColumnSection, Numbered("ColumnAlignments", i), ""));
    column.ColumnIndexes = Read(ini, kColumnSection, Numbered("ColumnIndexes", i), "");
    column.ColumnStatus = ValInt(Read(ini, kColumnSection, Numbered("ColumnStatus", i), ""));
    found.push_back(std::move(column));
  }
  if (!found.empty()) columns = std::move(found);
}

void WriteColumns(ProfileFile& ini, const ColumnTable& columns) {
  for (size_t i = 0; i < columns.size(); ++i) {
    const ColumnDefinition& c = columns[i];
    ini.Set(kColumnSection, Numbered("ColumnNames", i), c.ColumnNames);
    ini.Set(kColumnSection, Numbered("ColumnHeadings", i), c.ColumnHeadings);
    ini.Set(kColumnSection, Numbered("ColumnWidths", i), IntText(c.ColumnWidths));
    ini.Set(kColumnSection, Numbered("ColumnFormats", i), c.ColumnFormats);
    ini.Set(kColumnSection, Numbered("ColumnAlignments", i), IntText(c.ColumnAlignments));
    ini.Set(kColumnSection, Numbered("ColumnIndexes", i), c.ColumnIndexes);
    ini.Set(kColumnSection, Numbered("ColumnStatus", i), IntText(c.ColumnStatus));
  }
  // Loading stops at the first missing name, so the stale keys of a longer table
  // saved earlier are never read.
  ini.Delete(kColumnSection, Numbered("ColumnNames", columns.size()));
}

void WritePreferences(ProfileFile& ini, const Preferences& p) {
  auto put = [&](const char* key, long long v) { ini.Set(kPreferences, key, IntText(v)); };
  put("FormWidth", p.FormWidth);
  put("FormLeft", p.FormLeft);
  put("FormTop", p.FormTop);
  put("FormHeight", p.FormHeight);
  put("Grid Text Color", p.GridTextColor);
  put("Grid Background Color", p.GridBackgroundColor);
  ini.Set(kPreferences, "Grid Font Name", p.GridFontName);
  ini.Set(kPreferences, "Grid Font Size", Format(p.GridFontSize, ""));
  put("Grid Font Bold", p.GridFontBold);
  put("ToolBar", p.ToolBar);
  put("ToolBarAlignment", p.ToolBarAlignment);
  put("ToolBarTop", p.ToolBarTop);
  put("ButtonBar", p.ButtonBar);
  put("ButtonBarTop", p.ButtonBarTop);
  put("ButtonBarAlignment", p.ButtonBarAlignment);
  put("StatusBar", p.StatusBar);
  put("StatusBarTop", p.StatusBarTop);
  put("StatusBarAlignment", p.StatusBarAlignment);
  put("Fixed Columns", p.FixedColumns);
  put("Confirm On Exit", p.ConfirmOnExit);
  put("MultipleInstances", p.MultipleInstances);
  // Written with a capital L; read as "AutoReload". Keys match without regard to
  // case, so both address the same line, which keeps its first spelling.
  put("AutoReLoad", p.AutoReload);
  put("WindowsSounds", p.WindowsSounds);
  put("BalloonHelp", p.BalloonHelp);
  put("Prompt For Backup", p.PromptForBackup);
}

}  // namespace

void AccessINIFile(IniRequest& request, int16_t operation) {
  if (operation == 0) {
    request.value = GetPrivateProfileString(request.section, request.key, request.defaultValue,
                                            request.file, kIniBufferLength);
    request.resultCount = static_cast<int16_t>(request.value.size());
  } else if (operation == 1) {
    WritePrivateProfileString(request.section, request.key, std::string_view(request.value),
                              request.file);
  }
}

void DeleteINIKey(IniRequest& request) {
  WritePrivateProfileString(request.section, request.key, std::nullopt, request.file);
}

void LoadPreferences(Session& session, int32_t screenWidthTwips, int32_t screenHeightTwips) {
  const ProfileFile ini(session.CurProjIni());
  Preferences& p = session.prefs;
  auto num = [&](const char* key, std::string_view def) {
    return Val(Read(ini, kPreferences, key, def));
  };
  auto flag = [&](const char* key, std::string_view def) {
    return ValInt(Read(ini, kPreferences, key, def));
  };
  auto lng = [&](const char* key, std::string_view def) {
    return ValLong(Read(ini, kPreferences, key, def));
  };

  session.SetProject(Read(ini, kCurrentProject, "Project Name", ""));

  p.FormLeft = lng("FormLeft", "0");
  p.FormTop = lng("FormTop", "0");
  p.FormWidth = lng("FormWidth", IntText(screenWidthTwips));
  p.FormHeight = lng("FormHeight", IntText(screenHeightTwips));
  p.ToolBar = flag("ToolBar", "-1");
  p.ToolBarAlignment = flag("ToolBarAlignment", "1");
  p.ToolBarTop = lng("ToolBarTop", "0");
  p.StatusBar = flag("StatusBar", "-1");
  p.StatusBarAlignment = flag("StatusBarAlignment", "2");
  p.StatusBarTop = lng("StatusBarTop", IntText(p.FormHeight));
  p.ButtonBar = flag("ButtonBar", "0");
  p.ButtonBarAlignment = flag("ButtonBarAlignment", "1");
  p.ButtonBarTop = lng("ButtonBarTop", "0");
  p.GridFontName = Read(ini, kPreferences, "Grid Font Name", "Courier New");
  p.GridFontSize = num("Grid Font Size", "8.25");
  p.GridFontBold = flag("Grid Font Bold", "-1");
  p.GridTextColor = lng("Grid Text Color", "0");
  p.GridBackgroundColor = lng("Grid Background Color", "16777215");
  p.FixedColumns = flag("Fixed Columns", "0");
  p.ConfirmOnExit = flag("Confirm On Exit", "-1");
  p.AutoReload = flag("AutoReload", "-1");
  p.MultipleInstances = flag("MultipleInstances", "0");
  p.WindowsSounds = flag("WindowsSounds", "-1");
  p.PromptForBackup = flag("Prompt For Backup", "0");
  p.BalloonHelp = flag("BalloonHelp", "-1");
}

int LoadProjectSettings(Session& session) {
  const std::filesystem::path file = session.ProjectIni();
  if (!FileExists(file)) {
    // Not configured yet: the defaults; the file is created by the next save.
    session.columns = DefaultColumnTable();
    session.headings = DefaultHeadingsCollection();
    return ShownColumnCount(session.columns);
  }
  const ProfileFile ini(file);
  ReadList(ini, kEventsSection, "Event Name", session.ExceptionEvents);
  ReadColumns(ini, session.columns);
  // A file holding only other sections (the load scan's warnings are written before
  // the first save) must not leave a session without columns.
  if (session.columns.empty()) session.columns = DefaultColumnTable();

  // The procedure-name column is always the last one shown; its heading stands one
  // blank in from the grid's edge.
  for (auto it = session.columns.rbegin(); it != session.columns.rend(); ++it) {
    if (it->ColumnStatus != 1) continue;
    if (it->ColumnHeadings.empty() || it->ColumnHeadings.front() != ' ')
      it->ColumnHeadings.insert(0, " ");
    break;
  }

  session.SyncCode = Read(ini, kColumnSection, "SyncCode", "");
  ReadList(ini, kHeadingsSection, "Heading", session.headings);
  if (session.headings.empty()) session.headings = DefaultHeadingsCollection();
  return ShownColumnCount(session.columns);
}

void SaveSettings(Session& session) {
  // Each file is written once, atomically; the result is the file the key-by-key
  // writes would have left.
  ProfileFile curProj(session.CurProjIni());
  WritePreferences(curProj, session.prefs);

  if (!session.projectDirectory.empty()) {
    ProfileFile project(session.ProjectIni());
    if (!session.SyncCode.empty()) project.Set(kColumnSection, "SyncCode", session.SyncCode);
    WriteColumns(project, session.columns);
    WriteList(project, kHeadingsSection, "Heading", session.headings);
    WriteList(project, kEventsSection, "Event Name", session.ExceptionEvents);
    project.Save();
  }

  if (session.HasProject())
    curProj.Set(kCurrentProject, "Project Name", session.ProjectFile.string());
  curProj.Save();
}

int ReadWriteINIFile(Session& session, int16_t fileOperation) {
  if (fileOperation == 0) return LoadProjectSettings(session);
  if (fileOperation == 1) SaveSettings(session);
  return 0;
}

}  // namespace lumetra
