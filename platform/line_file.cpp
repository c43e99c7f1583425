#include "platform/line_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/vb_error.h"

namespace lumetra {

namespace {
constexpr size_t kBlockSize = 1u << 20;
}  // namespace

LineReader::LineReader(const std::filesystem::path& file) { Open(file, -1); }

LineReader::LineReader(const std::filesystem::path& file, long long fileLength) {
  Open(file, fileLength < 0 ? 0 : fileLength);
}

// knownLength -1: the file's kind and length are looked up here.
void LineReader::Open(const std::filesystem::path& file, long long knownLength) {
  // Opened without waiting (a FIFO would wait for a writer) and read only when it
  // is a regular file: a FIFO or a device waits, or reads, for ever.
  fd_ = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd_ < 0) throw VBErrorFromErrno(errno, file.string());
  struct stat st;
  if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd_);
    fd_ = -1;
    throw VBError(vberr::kPathFileAccessError, VBErrorText(vberr::kPathFileAccessError) + ": " +
                                                   file.string() + " is not a regular file");
  }
  ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
  permissions_ = static_cast<int>(st.st_mode & 07777);
  unreadHint_ = knownLength >= 0 ? knownLength : static_cast<long long>(st.st_size);
  try {
    Fill();
  } catch (...) {
    ::close(fd_);
    fd_ = -1;
    throw;
  }
  binaryForm_ = size_ > 0 && static_cast<unsigned char>(buffer_[0]) > 127;
  if (const char* lf =
          size_ > 0 ? static_cast<const char*>(std::memchr(buffer_.get(), '\n', size_)) : nullptr) {
    const size_t at = static_cast<size_t>(lf - buffer_.get());
    style_ = (at > 0 && buffer_[at - 1] == '\r') ? "\r\n" : "\n";
  }
}

LineReader::~LineReader() {
  if (fd_ >= 0) ::close(fd_);
}

// Appends the next block to the unread rest of the buffer; false at end of file.
bool LineReader::Fill() {
  if (eof_) return false;
  if (pos_ > 0) {
    std::memmove(buffer_.get(), buffer_.get() + pos_, size_ - pos_);
    size_ -= pos_;
    pos_ = 0;
  }
  // Most source files are far smaller than a block: ask only for what the file
  // still holds (one byte more, to see its end), so a small file costs no 1 MiB
  // buffer.
  size_t want = kBlockSize;
  if (unreadHint_ >= 0 && static_cast<unsigned long long>(unreadHint_) < kBlockSize) {
    want = static_cast<size_t>(unreadHint_) + 1;
  }
  if (size_ + want > capacity_) {
    const size_t capacity = std::max(size_ + want, capacity_ * 2);
    std::unique_ptr<char[]> grown(new char[capacity]);
    if (size_ > 0) std::memcpy(grown.get(), buffer_.get(), size_);
    buffer_ = std::move(grown);
    capacity_ = capacity;
  }
  size_t got = 0;
  while (got < want) {
    ssize_t n = ::read(fd_, buffer_.get() + size_ + got, want - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      int err = errno;
      size_ += got;
      throw VBErrorFromErrno(err);
    }
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  size_ += got;
  if (unreadHint_ >= 0)
    unreadHint_ =
        unreadHint_ > static_cast<long long>(got) ? unreadHint_ - static_cast<long long>(got) : 0;
  if (got < want) eof_ = true;
  // More than the file was thought to hold: it grew, so read on in whole blocks.
  if (!eof_ && unreadHint_ == 0) unreadHint_ = -1;
  return got > 0;
}

bool LineReader::NextView(std::string_view& line) {
  size_t scanFrom = pos_;
  for (;;) {
    const char* data = buffer_.get();
    if (const void* found =
            size_ > scanFrom ? std::memchr(data + scanFrom, '\n', size_ - scanFrom) : nullptr) {
      const size_t lf = static_cast<size_t>(static_cast<const char*>(found) - data);
      size_t end = (lf > pos_ && data[lf - 1] == '\r') ? lf - 1 : lf;
      line = std::string_view(data + pos_, end - pos_);
      // Views of the literals built here, not from a pointer (no length count per line).
      lastEol_ = end < lf ? std::string_view("\r\n") : std::string_view("\n");
      consumed_ += static_cast<long long>(lf + 1 - pos_);
      pos_ = lf + 1;
      return true;
    }
    size_t scanned = size_ - pos_;
    if (!Fill()) break;
    scanFrom = scanned;  // Fill moved the unread rest to the front
  }
  if (pos_ >= size_) return false;
  line = std::string_view(buffer_.get() + pos_, size_ - pos_);
  lastEol_ = std::string_view("", 0);
  consumed_ += static_cast<long long>(size_ - pos_);
  pos_ = size_;
  return true;
}

bool LineReader::Next(std::string& line) {
  std::string_view view;
  if (!NextView(view)) return false;
  line.assign(view);
  return true;
}

std::string ReadSmallFile(const std::filesystem::path& file) {
  int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw VBErrorFromErrno(errno, file.string());
  std::string bytes;
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      int err = errno;
      ::close(fd);
      throw err == EISDIR ? VBErrorOn(vberr::kPathFileAccessError, file.string())
                          : VBErrorFromErrno(err, file.string());
    }
    if (n == 0) break;
    bytes.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return bytes;
}

}  // namespace lumetra
