// Random-access files of fixed-length records, as Visual Basic's "Open ... For
// Random ... Len = n": record n (from 1) lives at byte (n - 1) x length. Reads are
// positioned (pread) so a file that another program truncates or replaces while it
// is read gives short or empty records, never a crash. No memory map.
#pragma once

#include <filesystem>
#include <string>

namespace lumetra {

class RecordFile {
 public:
  enum class Mode { Read, ReadWrite };
  // Throws VBError (53, 70, 75). ReadWrite creates the file when missing.
  RecordFile(const std::filesystem::path& file, size_t recordLength, Mode mode = Mode::Read);
  ~RecordFile();
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;

  // File length / record length, read from the file now (it may have grown).
  long long RecordCount() const;
  // Record n's bytes: recordLength bytes, fewer (possibly none) when the file ends
  // inside or before it. n < 1 gives "".
  std::string Read(long long n) const;
  // Writes data padded with blanks (or cut) to the record length at record n.
  void Write(long long n, std::string_view data);
  size_t RecordLength() const { return length_; }

 private:
  int fd_ = -1;
  size_t length_;
};

// Sequential pass over all records in large blocks; fn(recordNumber, bytes) for each
// whole record (a partial last record is passed too, shorter). Returns the count.
template <class Fn>
long long ForEachRecord(const std::filesystem::path& file, size_t recordLength, Fn&& fn);

}  // namespace lumetra

#include "platform/record_file_impl.h"
