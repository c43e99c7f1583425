// The one error type of the engines: a Visual Basic run-time error number and its
// text. Environment failures (missing file, locked file, full disk) are thrown as
// VBError and caught by the handler that reports them (see model/error_report.h).
#pragma once

#include <stdexcept>
#include <string>

namespace lumetra {

namespace vberr {
inline constexpr int kReturnWithoutGosub = 3;
inline constexpr int kIllegalFunctionCall = 5;
inline constexpr int kOverflow = 6;
inline constexpr int kOutOfMemory = 7;
inline constexpr int kSubscriptOutOfRange = 9;
inline constexpr int kTypeMismatch = 13;
inline constexpr int kBadFileNameOrNumber = 52;
inline constexpr int kFileNotFound = 53;
inline constexpr int kBadFileMode = 54;
inline constexpr int kFileAlreadyOpen = 55;
inline constexpr int kFileAlreadyExists = 58;
inline constexpr int kDiskFull = 61;
inline constexpr int kInputPastEndOfFile = 62;
inline constexpr int kBadRecordNumber = 63;
inline constexpr int kBadFileName = 64;
inline constexpr int kTooManyFiles = 67;
inline constexpr int kDeviceUnavailable = 68;
inline constexpr int kPermissionDenied = 70;
inline constexpr int kDiskNotReady = 71;
inline constexpr int kRenameAcrossDisks = 74;
inline constexpr int kPathFileAccessError = 75;
inline constexpr int kPathNotFound = 76;
}  // namespace vberr

// Visual Basic's own text for an error number ("File not found" for 53,
// "Path/File access error" for 75, ...); "Application-defined or object-defined
// error" for numbers it does not know.
std::string VBErrorText(int number);

class VBError : public std::runtime_error {
 public:
  explicit VBError(int number);  // text from VBErrorText
  VBError(int number, const std::string& text);
  int Number() const { return number_; }

 private:
  int number_;
};

// Maps an errno value from a failed file operation to the VB error Visual Basic
// would have raised for it (ENOENT -> 53, EACCES/EPERM -> 70, ENOSPC -> 61,
// EBUSY/ETXTBSY -> 75, ENOTDIR -> 76, ...).
VBError VBErrorFromErrno(int err);
// The same for a failure on one file: "File not found", "Permission denied",
// "Path/File access error" and "Path not found" name it ("Permission denied:
// /home/ann/VB/MAIN.FRM"), so the user knows which one.
VBError VBErrorFromErrno(int err, const std::string& file);

// A failure of the writer, or of a copy, move or rename, on one file: named whatever
// the number ("Disk full: /home/ann/VB/LIST.TXT"), so that a run over many files
// says which one it stopped at. file empty: the bare error.
VBError VBErrorOn(int number, const std::string& file);
VBError VBErrorFromErrnoOn(int err, const std::string& file);

// text without the ": FILE" with which a named error ends (at the end of the text,
// or of a sentence or line in it), for a message that puts the file first itself.
// Unchanged when text does not end a sentence with that name.
std::string WithoutFileNamed(const std::string& text, const std::string& file);
// "FILE: " + text, with the name taken out of text as above; text itself when it
// names the file in a form of its own ("FILE Is A Directory", "FILE -> TARGET").
std::string FileFirst(const std::string& file, const std::string& text);

}  // namespace lumetra
