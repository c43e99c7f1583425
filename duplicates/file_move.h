// Moving and renaming single files without losing one. A move within one file
// system is a rename; across file systems the file is copied into the target's
// directory under a temporary name, the copy is read back and compared with the
// source, and only then is it put in place and the source deleted. Without
// replace an existing target is never touched (error 58, "File already exists");
// with replace it is replaced in one step, so a failure leaves the old file or
// the new one, never neither.
#pragma once

#include <filesystem>

namespace lumetra {

enum class MoveMethod {
  Automatic,  // rename when possible, else copy, verify, delete
  Copy,       // always copy, verify, delete (what a move across file systems does)
};

// Throws VBError: 58 when the target exists and replace is off, 53 when the
// source is missing, 76 when the target's directory is missing, 61 disk full,
// 70 permission denied, 75 when the copy did not read back the same.
void MoveFileSafely(const std::filesystem::path& from, const std::filesystem::path& to,
                    bool replace, MoveMethod method = MoveMethod::Automatic);

// A rename within one directory, with the same rule for an existing target.
void RenameFileSafely(const std::filesystem::path& from, const std::filesystem::path& to,
                      bool replace);

// Whether two paths name the same directory (the same file system object).
bool SameDirectory(const std::filesystem::path& a, const std::filesystem::path& b);

}  // namespace lumetra
