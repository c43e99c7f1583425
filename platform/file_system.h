// File-system facts and operations with Visual Basic's error numbers.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/vb_error.h"
#include "platform/vb_format.h"

namespace lumetra {

bool FileExists(const std::filesystem::path& file);        // a regular file
bool IsReadOnly(const std::filesystem::path& file);        // no write permission for us
long long FileLength(const std::filesystem::path& file);   // -1 when missing
DateTime FileDateTime(const std::filesystem::path& file);  // local modification time

// A path named on a command line: as given when it exists; otherwise each
// component that does not exist as written is looked for in the other code page
// (typed in UTF-8, named on disk in Windows-1252, or the other way round). What
// is not found either way is kept as given, so the caller's test still fails.
std::filesystem::path FindNamedPath(const std::filesystem::path& given);

void DeleteFile(const std::filesystem::path& file);  // VB Kill; 53 when missing
void RenameFile(const std::filesystem::path& from, const std::filesystem::path& to);  // VB Name
void MakeDirectory(const std::filesystem::path& dir);  // VB MkDir; 75 when it exists

// The error of a rename (or move) of from to to that failed with errno err, naming
// the file it concerns: to when it exists (58), from when it is gone (53), to's
// directory when that is missing (76), else both ("FROM -> TO").
VBError RenameError(int err, const std::filesystem::path& from, const std::filesystem::path& to);

// Dir$(pattern) within one directory: names matching a DOS wildcard pattern
// ("*.BAS", "*.*", "A?.FRM") without regard to case, sorted.
std::vector<std::string> ListDirectory(const std::filesystem::path& dir,
                                       const std::string& pattern);

}  // namespace lumetra
