/*
 * Reads and writes fixed-length records on one descriptor, which the constructor opens and the
 * destructor closes. Each call hands its own offset to pread or pwrite, so no file position is
 * shared and records can be visited in any order. A number below 1 or a failed system call makes
 * Read return fewer or no bytes, but makes Write throw.
 */
#include "platform/record_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <limits>

#include "platform/vb_error.h"

namespace lumetra {

RecordFile::RecordFile(const std::filesystem::path& file, size_t recordLength, Mode mode)
    : length_(recordLength) {
  if (recordLength == 0) throw VBError(vberr::kBadRecordNumber, "Bad record length");
  int flags = mode == Mode::ReadWrite ? (O_RDWR | O_CREAT) : O_RDONLY;
  fd_ = ::open(file.c_str(), flags | O_CLOEXEC, 0666);
  if (fd_ < 0) throw VBErrorFromErrno(errno, file.string());
  struct stat st;
  // A directory opens without error under O_RDONLY, so it is caught here. The destructor does not
  // run when a constructor throws, hence the close by hand.
  if (::fstat(fd_, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd_);
    fd_ = -1;
    throw VBErrorOn(vberr::kPathFileAccessError, file.string());
  }
}

RecordFile::~RecordFile() {
  if (fd_ >= 0) ::close(fd_);
}

long long RecordFile::RecordCount() const {
  struct stat st;
  if (::fstat(fd_, &st) != 0) return 0;
  // The division drops a partial last record: 250 bytes at length 100 count as 2, though Read(3)
  // still returns 50 bytes.
  return static_cast<long long>(st.st_size) / static_cast<long long>(length_);
}

std::string RecordFile::Read(long long n) const {
  if (n < 1) return {};
  // Bounds n so that the offset computed below cannot overflow off_t.
  const long long maxRecord = std::numeric_limits<off_t>::max() / static_cast<long long>(length_);
  if (n > maxRecord) return {};
  std::string bytes(length_, '\0');
  const off_t offset = static_cast<off_t>((n - 1) * static_cast<long long>(length_));
  size_t got = 0;
  while (got < length_) {
    ssize_t r = ::pread(fd_, bytes.data() + got, length_ - got, offset + static_cast<off_t>(got));
    if (r < 0) {
      if (errno == EINTR) continue;
      break;  // a file cut or replaced under us reads as what was there
    }
    if (r == 0) break;
    got += static_cast<size_t>(r);
  }
  bytes.resize(got);
  return bytes;
}

void RecordFile::Write(long long n, std::string_view data) {
  if (n < 1) throw VBError(vberr::kBadRecordNumber);
  std::string record(data.substr(0, length_));
  record.resize(length_, ' ');
  const off_t offset = static_cast<off_t>((n - 1) * static_cast<long long>(length_));
  size_t done = 0;
  while (done < length_) {
    ssize_t w =
        ::pwrite(fd_, record.data() + done, length_ - done, offset + static_cast<off_t>(done));
    if (w < 0) {
      if (errno == EINTR) continue;
      throw VBErrorFromErrno(errno);
    }
    done += static_cast<size_t>(w);
  }
}

}  // namespace lumetra
