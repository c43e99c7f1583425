/*
 * Turns report lines into fixed-length records and back, and moves them to and from disk. The
 * writer gathers encoded records in memory, passes them to a SafeRewriter in large chunks and
 * commits the file in Close. The reader fetches single records through a RecordFile or streams the
 * whole file in blocks, and both ways decode with the same routine. A separate function picks the
 * directory the files go to.
 */
#include "reports/xref_work_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/record_file.h"
#include "platform/safe_rewrite.h"
#include "platform/vb_error.h"

namespace lumetra {

namespace fs = std::filesystem;

namespace {
// Fills the caller's record, so that ForEach can reuse the string's memory. The length counts the
// flag as well as the line: bytes 6, 0, '1', "Hello" give flag '1' and line "Hello".
void DecodeInto(std::string_view bytes, WorkRecord& record) {
  record.flag = 0;
  record.line.clear();
  if (bytes.size() < 2) return;
  size_t length = static_cast<unsigned char>(bytes[0]) |
                  (static_cast<size_t>(static_cast<unsigned char>(bytes[1])) << 8);
  // A stored length of 300 in a 258-byte record becomes 256, so the view never runs past the bytes
  // given.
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
// Cuts the line to 255 characters, so that 2 length bytes, the flag and the line fill at most 258.
// "Hello" is stored with length 6 and followed by 250 blanks.
void AppendWorkRecord(std::string& to, char flag, std::string_view line) {
  line = line.substr(0, ReportRecordLength - 3);
  const size_t length = line.size() + 1;
  const size_t at = to.size();
  to.resize(at + ReportRecordLength);
  char* record = to.data() + at;
  record[0] = static_cast<char>(length & 0xFF);
  record[1] = static_cast<char>((length >> 8) & 0xFF);
  record[2] = flag;
  // An empty view may hold a null pointer, which memcpy must not be given even for zero bytes.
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

fs::path XrefWorkDirectory(const fs::path& projectDirectory) {
  const fs::path dir = projectDirectory.empty() ? fs::path(".") : projectDirectory;
  // Returns the path as given, so an empty one stays empty and joins to a bare file name.
  if (::access(dir.c_str(), W_OK) == 0) return projectDirectory;
  std::error_code ec;
  const fs::path real = fs::weakly_canonical(dir, ec);
  char name[64];
  std::snprintf(name, sizeof name, "lumetra-%u", static_cast<unsigned>(::geteuid()));
  const fs::path mine = fs::temp_directory_path(ec) / name;
  ::mkdir(mine.c_str(), 0700);
  // Ours alone: a directory someone else made under that name is not used.
  struct stat st;
  // lstat does not follow a symbolic link, so a link under that name fails S_ISDIR.
  if (::lstat(mine.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() ||
      (st.st_mode & 077) != 0)
    throw VBError(vberr::kPermissionDenied,
                  VBErrorText(vberr::kPermissionDenied) + ": " + dir.string());
  std::snprintf(name, sizeof name, "%016zx", std::hash<std::string>{}((ec ? dir : real).string()));
  const fs::path work = mine / name;
  ::mkdir(work.c_str(), 0700);
  return work;
}

WorkFileWriter::WorkFileWriter(fs::path file) : file_(std::move(file)) {}

WorkFileWriter::~WorkFileWriter() = default;  // an unclosed file is dropped

void WorkFileWriter::Open() {
  if (out_) return;
  out_ = std::make_unique<SafeRewriter>(file_);
  // The buffer is emptied once it reaches 1 MiB, so one record of extra room spares it from
  // growing.
  buffer_.reserve((1u << 20) + ReportRecordLength);
}

void WorkFileWriter::Put(char flag, std::string_view line) {
  Open();
  AppendWorkRecord(buffer_, flag, line);
  ++records_;
  if (buffer_.size() >= (1u << 20)) {
    out_->Write(buffer_, {});
    buffer_.clear();
  }
}

void WorkFileWriter::Close() {
  if (!out_) return;
  // Moved to a local first, so that out_ is null afterwards even when Write or Commit throws.
  std::unique_ptr<SafeRewriter> out = std::move(out_);
  out->Write(buffer_, {});
  buffer_.clear();
  out->Commit();
}

struct WorkFileReader::Impl {
  explicit Impl(const std::filesystem::path& file)
      : path(file), records(file, ReportRecordLength) {}
  std::filesystem::path path;
  RecordFile records;
};

void WorkFileReader::ForEach(const std::function<bool(long long, const WorkRecord&)>& fn) const {
  std::FILE* f = std::fopen(impl_->path.c_str(), "rb");
  if (!f) throw VBErrorFromErrnoOn(errno, impl_->path.string());
  const long long count = RecordCount();
  // A block holds 4096 whole records, so full reads never split one.
  std::string block(ReportRecordLength * 4096, '\0');
  WorkRecord record;  // one record's room, reused
  long long n = 0;
  bool going = true;
  while (going && n < count) {
    const size_t got = std::fread(block.data(), 1, block.size(), f);
    if (got < ReportRecordLength) break;
    for (size_t off = 0; going && off + ReportRecordLength <= got && n < count;
         off += ReportRecordLength) {
      // The same record is overwritten on each turn, so fn must copy what it wants to keep.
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
