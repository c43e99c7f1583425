/*
 * Turns error numbers and errno values into VBError objects with fixed English messages, and puts
 * a file's name into such a message or takes it out. An errno is first mapped to a number, and the
 * number then picks the text. The functions that add a name all append it as ": " plus the file,
 * and WithoutFileNamed and FileFirst rely on that exact form to find it again. Nothing here keeps
 * state, so the calls can come in any order.
 */
#include "platform/vb_error.h"

#include <cerrno>

namespace lumetra {

std::string VBErrorText(int number) {
  switch (number) {
    case vberr::kReturnWithoutGosub:
      return "Return without GoSub";
    case vberr::kIllegalFunctionCall:
      return "Illegal function call";
    case vberr::kOverflow:
      return "Overflow";
    case vberr::kOutOfMemory:
      return "Out of memory";
    case vberr::kSubscriptOutOfRange:
      return "Subscript out of range";
    case vberr::kTypeMismatch:
      return "Type mismatch";
    case vberr::kBadFileNameOrNumber:
      return "Bad file name or number";
    case vberr::kFileNotFound:
      return "File not found";
    case vberr::kBadFileMode:
      return "Bad file mode";
    case vberr::kFileAlreadyOpen:
      return "File already open";
    case vberr::kFileAlreadyExists:
      return "File already exists";
    case vberr::kDiskFull:
      return "Disk full";
    case vberr::kInputPastEndOfFile:
      return "Input past end of file";
    case vberr::kBadRecordNumber:
      return "Bad record number";
    case vberr::kBadFileName:
      return "Bad file name";
    case vberr::kTooManyFiles:
      return "Too many files";
    case vberr::kDeviceUnavailable:
      return "Device unavailable";
    case vberr::kPermissionDenied:
      return "Permission denied";
    case vberr::kDiskNotReady:
      return "Disk not ready";
    case vberr::kRenameAcrossDisks:
      return "Can't rename with different drive";
    case vberr::kPathFileAccessError:
      return "Path/File access error";
    case vberr::kPathNotFound:
      return "Path not found";
    // A number without a case still gets a message; the VBError built from it keeps the number it
    // was given.
    default:
      return "Application-defined or object-defined error";
  }
}

VBError::VBError(int number) : VBError(number, VBErrorText(number)) {}

VBError::VBError(int number, const std::string& text) : std::runtime_error(text), number_(number) {}

VBError VBErrorFromErrno(int err) {
  switch (err) {
    case ENOENT:
      return VBError(vberr::kFileNotFound);
    case EACCES:
    case EPERM:
    case EROFS:
      return VBError(vberr::kPermissionDenied);
    // A used-up quota and a file grown past its size limit are reported like a full disk.
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return VBError(vberr::kDiskFull);
    case ENOTDIR:
      return VBError(vberr::kPathNotFound);
    case EXDEV:
      return VBError(vberr::kRenameAcrossDisks);
    case EEXIST:
      return VBError(vberr::kFileAlreadyExists);
    case EMFILE:
    case ENFILE:
      return VBError(vberr::kTooManyFiles);
    case ENOMEM:
      return VBError(vberr::kOutOfMemory);
    case ENAMETOOLONG:
      return VBError(vberr::kBadFileName);
    case ENXIO:
    case ENODEV:
      return VBError(vberr::kDeviceUnavailable);
    case EBADF:
      return VBError(vberr::kBadFileMode);
    // These three share the default's result, as does every errno not listed above, 0 included.
    case EBUSY:
    case ETXTBSY:
    case EISDIR:
    default:
      return VBError(vberr::kPathFileAccessError);
  }
}

// Names the file only for the four numbers tested below. EACCES on A.BAS gives "Permission denied:
// A.BAS", while ENOSPC gives plain "Disk full"; VBErrorFromErrnoOn names the file whatever the
// number.
VBError VBErrorFromErrno(int err, const std::string& file) {
  VBError error = VBErrorFromErrno(err);
  const int number = error.Number();
  if (file.empty() || (number != vberr::kFileNotFound && number != vberr::kPermissionDenied &&
                       number != vberr::kPathFileAccessError && number != vberr::kPathNotFound))
    return error;
  return VBError(number, VBErrorText(number) + ": " + file);
}

VBError VBErrorOn(int number, const std::string& file) {
  if (file.empty()) return VBError(number);
  return VBError(number, VBErrorText(number) + ": " + file);
}

VBError VBErrorFromErrnoOn(int err, const std::string& file) {
  const VBError error = VBErrorFromErrno(err);
  if (file.empty()) return error;
  return VBError(error.Number(), std::string(error.what()) + ": " + file);
}

// Cuts out the first ": file" that ends a sentence or line: "Path not found: A.BAS. Stopped"
// becomes "Path not found. Stopped". With no such match the text comes back unchanged, which
// FileFirst uses as its test.
std::string WithoutFileNamed(const std::string& text, const std::string& file) {
  if (file.empty()) return text;
  const std::string named = ": " + file;
  // Searching on from at + 1 lets a longer name that was passed over be followed by the real one.
  for (size_t at = text.find(named); at != std::string::npos; at = text.find(named, at + 1)) {
    const size_t end = at + named.size();
    // The name ends there, not a longer one that begins with it ("A.BAS.OLD").
    const bool sentenceEnds =
        end == text.size() || text[end] == '\r' || text[end] == '\n' ||
        (text[end] == '.' && (end + 1 == text.size() || text[end + 1] == '\r' ||
                              text[end + 1] == '\n' || text[end + 1] == ' '));
    if (sentenceEnds) return text.substr(0, at) + text.substr(end);
  }
  return text;
}

// Moves the name to the front: "Permission denied: A.BAS" becomes "A.BAS: Permission denied".
std::string FileFirst(const std::string& file, const std::string& text) {
  const std::string rest = WithoutFileNamed(text, file);
  // Nothing was cut, yet the text mentions the file elsewhere, so a second call does not put the
  // name in front twice.
  if (rest == text && !file.empty() && text.find(file) != std::string::npos) return text;
  return file + ": " + rest;
}

}  // namespace lumetra
