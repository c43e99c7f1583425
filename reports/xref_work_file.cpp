/*
 * Packs report lines into fixed-length records and reads them back. The writer gathers encoded
 * records in memory and writes them in large pieces, so the file is complete only after Close. The
 * reader fetches single records by number, or passes over the whole file in blocks. Both
 * directions share one layout, in which the stored length counts the flag as well as the line.
 */
#include "reports/xref_work_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/record_file.h"
#include "platform/vb_error.h"

namespace lumetra {

namespace {
void DecodeInto(std::string_view bytes, WorkRecord& record) {
  record.flag = 0;
  record.line.clear();
  if (bytes.size() < 2) return;
  size_t length = static_cast<unsigned char>(bytes[0]) |
                  (static_cast<size_t>(static_cast<unsigned char>(bytes[1])) << 8);
  // The bytes 4, 0, "1abc" give length 4, flag '1' and line "abc". A length beyond the bytes at
  // hand is cut, which keeps substr and text[0] within them.
  length = std::min(length, bytes.size() - 2);
  if (length == 0) return;
  std::string_view text = bytes.substr(2, length);
  record.flag = text[0];
  record.line.assign(text.substr(1));
}
}  // namespace

WorkRecord DecodeWorkRecord(std::string_view bytes) {
  WorkRecord record;
  DecodeInto(bytes, record);
  return record;
}

namespace {
void AppendWorkRecord(std::string& to, char flag, std::string_view line) {
  // A longer line is cut to 255 characters. With its flag that is length 256, stored as the bytes
  // 0 and 1, and leaves nothing to pad.
  line = line.substr(0, ReportRecordLength - 3);
  const size_t length = line.size() + 1;
  const size_t at = to.size();
  to.resize(at + ReportRecordLength);
  char* record = to.data() + at;
  record[0] = static_cast<char>(length & 0xFF);
  record[1] = static_cast<char>((length >> 8) & 0xFF);
  record[2] = flag;
  if (!line.empty()) std::memcpy(record + 3, line.data(), line.size());
  std::memset(record + 2 + length, ' ', ReportRecordLength - 2 - length);
}
}  // namespace

std::string EncodeWorkRecord(char flag, std::string_view line) {
  std::string record;
  record.reserve(ReportRecordLength);
  AppendWorkRecord(record, flag, line);
  return record;
}

WorkFileWriter::WorkFileWriter(std::filesystem::path file) : file_(std::move(file)) {}

WorkFileWriter::~WorkFileWriter() {
  try {
    Close();
  } catch (...) {
    // A failure to write the last records was reported by Close when called; in a
    // destructor nothing more can be done.
  }
}

void WorkFileWriter::Open() {
  if (fd_ >= 0) return;
  // A file that does not exist yet is no error. Since opening starts from an empty file, a Put
  // after Close would discard the records already written.
  if (::unlink(file_.c_str()) != 0 && errno != ENOENT) throw VBErrorFromErrno(errno);
  fd_ = ::open(file_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd_ < 0) throw VBErrorFromErrno(errno);
  // One record more than the flush limit, so the record that crosses the limit does not make the
  // buffer grow.
  buffer_.reserve((1u << 20) + ReportRecordLength);
}

void WorkFileWriter::Put(char flag, std::string_view line) {
  Open();
  AppendWorkRecord(buffer_, flag, line);
  ++records_;
  if (buffer_.size() >= (1u << 20)) Flush();
}

void WorkFileWriter::Flush() {
  size_t done = 0;
  while (done < buffer_.size()) {
    const ssize_t w = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
    if (w < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      // Emptied before throwing, so that a later Close does not try the failed records again.
      // errno is saved first because clean-up may change it.
      buffer_.clear();
      throw VBErrorFromErrno(err);
    }
    done += static_cast<size_t>(w);
  }
  buffer_.clear();
}

void WorkFileWriter::Close() {
  if (fd_ < 0) return;
  const int fd = fd_;
  try {
    Flush();
  } catch (...) {
    ::close(fd);
    fd_ = -1;
    throw;
  }
  // Forgotten before the call, so that a failing close is not repeated by the destructor.
  fd_ = -1;
  if (::close(fd) != 0) throw VBErrorFromErrno(errno);
}

struct WorkFileReader::Impl {
  explicit Impl(const std::filesystem::path& file) : path(file), records(file, ReportRecordLength) {}
  std::filesystem::path path;
  RecordFile records;
};

void WorkFileReader::ForEach(const std::function<bool(long long, const WorkRecord&)>& fn) const {
  std::FILE* f = std::fopen(impl_->path.c_str(), "rb");
  if (!f) throw VBErrorFromErrno(errno);
  const long long count = RecordCount();
  std::string block(ReportRecordLength * 4096, '\0');
  WorkRecord record;  // one record's room, reused
  long long n = 0;
  bool going = true;
  while (going && n < count) {
    const size_t got = std::fread(block.data(), 1, block.size(), f);
    if (got < ReportRecordLength) break;
    for (size_t off = 0; going && off + ReportRecordLength <= got && n < count;
         off += ReportRecordLength) {
      // The same record is refilled each time: fn must copy what it wants to keep after returning.
      DecodeInto(std::string_view(block.data() + off, ReportRecordLength), record);
      going = fn(++n, record);
    }
  }
  std::fclose(f);
}

WorkFileReader::WorkFileReader(const std::filesystem::path& file)
    : impl_(std::make_unique<Impl>(file)) {}
WorkFileReader::~WorkFileReader() = default;

long long WorkFileReader::RecordCount() const { return impl_->records.RecordCount(); }

WorkRecord WorkFileReader::Read(long long n) const {
  return DecodeWorkRecord(impl_->records.Read(n));
}

}  // namespace lumetra
