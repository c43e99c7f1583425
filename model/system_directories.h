// GetSystemDirectories: the Windows and system directories the Visual Basic
// environment uses (the Wine prefix's drive_c/windows, or a per-user stand-in of
// ours when there is no prefix), the VB directory from VB.INI, and the check that
// the setup-kit library is installed.
#pragma once

#include <filesystem>
#include <string>

namespace lumetra {

struct Session;

// The Windows directory, in this order: $LUMETRA_WINDOWS_DIR; the Wine prefix's
// drive_c/windows when it exists; our stand-in $XDG_DATA_HOME/lumetra/windows
// (created). The system directory: $LUMETRA_SYSTEM_DIR, else "system" inside the
// Windows directory (created for the stand-in). Empty on failure.
std::filesystem::path FindWindowsDirectory();
std::filesystem::path FindSystemDirectory(const std::filesystem::path& windowsDirectory);

// Fills session.windowsDirectory, systemDirectory and vbPath ("VBPath" of VB.INI,
// DOS form ending in "\", may be empty), copying SetupKit.DLL from the VB
// directory's "SetupKit\KitFiles\" into the system directory when it is installed
// nowhere else. Returns "" or the fatal message to show before the program ends.
std::string GetSystemDirectories(Session& session);

}  // namespace lumetra
