// Names as Visual Basic project files write them ("FORM1.FRM", "..\COMMON\UTIL.BAS",
// "C:\VB\GLOBAL.BAS") and the native files they mean. Backslashes become slashes,
// drive letters map through the Wine prefix ($WINEPREFIX, default ~/.wine, its
// dosdevices/<x>: links, drive_c for C: when the link is missing), and a component
// that does not exist as written is looked up without regard to case. Texts shown
// to the user and written into project files keep the DOS form.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace lumetra {

std::filesystem::path WinePrefix();
// The native directory a DOS drive letter stands for; empty when none is known.
std::filesystem::path DriveRoot(char letter);

// Native path for a DOS name relative to baseDir. Each component that does not
// exist as written is matched without regard to case against the directory's
// entries; when nothing matches, the rest is kept as written (so the caller's
// existence test fails as it should).
std::filesystem::path ResolveDosPath(std::string_view dosName,
                                     const std::filesystem::path& baseDir);

// The DOS form of a native path, for Visual Basic under Wine: a path under a
// drive of the prefix becomes "C:\..."; any other absolute path "Z:\..." (Wine's
// root drive). Separators become backslashes.
std::string ToDosPath(const std::filesystem::path& native);

// The directory part of a DOS name: up to and including the last "\"; when there
// is none but the second character is ":", the first two characters; else empty.
std::string DosDirectoryPart(std::string_view dosName);
// The file name part after the last "\" (or after "X:").
std::string DosFileNamePart(std::string_view dosName);

}  // namespace lumetra
