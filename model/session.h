// The state the main window owns and hands to every tool window and engine. No
// other globals: what one window leaves for another goes through here.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "model/column_table.h"
#include "model/preferences.h"
#include "model/scan_results.h"
#include "model/tool_operation.h"
#include "model/vb_dialect.h"

namespace lumetra {

// One read or write of an INI file (AccessINIFile). The fields keep their contents
// after the call, so a caller reads the value from the request it passed.
struct IniRequest {
  std::filesystem::path file;
  std::string section, key, defaultValue, value;
  int16_t resultCount = 0;
};

struct Session {
  // Directories. programDirectory holds LUMTR96.BAS and LUMTR96.HLP; configDirectory
  // holds CURPROJ.INI and SCREEN.TXT (the program directory when writable).
  std::filesystem::path programDirectory;
  std::filesystem::path configDirectory;
  std::filesystem::path windowsDirectory;  // Wine's C:\WINDOWS or our stand-in
  std::filesystem::path systemDirectory;   // ...\SYSTEM
  std::string vbPath;                      // "VBPath" of VB.INI, DOS form

  // The current project. ProjectFile keeps the path's real case on this file system
  // (upper-casing a Linux path would name another file); empty = no project.
  std::filesystem::path ProjectFile;
  std::filesystem::path projectDirectory;  // the project file's directory
  std::filesystem::path traceFile;         // projectDirectory / "LUMTR96.DAT"
  std::string vb4TitlePrefix;              // project file name without extension + " - "
  std::filesystem::path lastLoadedProject;
  // Which Visual Basic the project is for, as the load scan found it; its
  // vb4Entries is known from the project's selection on.
  ProjectKind projectKind;

  Preferences prefs;
  ColumnTable columns;
  HeadingsCollection headings;
  std::vector<std::string> ExceptionEvents;  // key "Event Name0" is index 0
  std::string SyncCode;
  ScanResults scan;
  // The load scan remembers the warnings it gave in the project's LUMTR96.INI, so
  // that each is given once; a run that must leave the project directory as it
  // found it (the command line's reading commands) gives them and writes nothing.
  bool rememberScanWarnings = true;

  // Between commands and tool windows.
  ToolOperation CurrentOperation = ToolOperation::None;
  bool AddTraceNow = false;
  bool HeadingsChanged = false;
  bool ExceptionsChanged = false;
  std::string SearchText;
  bool MatchCase = false;
  bool MatchWholeWord = false;
  long AddedLineCount = 0;  // lines the last trace-code insertion added

  bool environmentSwitch = false;  // "ENVIRONMENT" on the command line: no keystrokes
  IniRequest ini;

  std::filesystem::path CurProjIni() const { return configDirectory / "CURPROJ.INI"; }
  std::filesystem::path ProjectIni() const { return projectDirectory / "LUMTR96.INI"; }
  bool HasProject() const { return !ProjectFile.empty(); }
  // Sets ProjectFile and the paths derived from it.
  void SetProject(const std::filesystem::path& projectFile);
};

}  // namespace lumetra
