// The settings store: AccessINIFile and the load and save of the core sections of
// CURPROJ.INI and LUMTR96.INI.
#pragma once

#include <cstdint>

namespace lumetra {

struct Session;
struct IniRequest;

// Operation 0 = read (value cut to 198 characters; resultCount = its length),
// 1 = write (an empty value writes an empty value; use DeleteINIKey to delete);
// any other code does nothing.
void AccessINIFile(IniRequest& request, int16_t operation);
void DeleteINIKey(IniRequest& request);

// The project sections of LUMTR96.INI: exception events, column table, sync code,
// headings collection. A missing file installs the default table and headings.
// Returns the grid's column count (the number of shown columns).
int LoadProjectSettings(Session& session);

// ReadWriteINIFile(1): "User Preferences" of CURPROJ.INI key by key in a fixed order,
// the project's LUMTR96.INI sections when a project is loaded, and "Project Name".
void SaveSettings(Session& session);

// Reads "User Preferences" and "Current Project" of CURPROJ.INI into the session
// (defaults where absent; screen size in twips for the size defaults).
void LoadPreferences(Session& session, int32_t screenWidthTwips, int32_t screenHeightTwips);

// ReadWriteINIFile as the rest of the program calls it: 0 load, 1 save.
int ReadWriteINIFile(Session& session, int16_t fileOperation);

}  // namespace lumetra
