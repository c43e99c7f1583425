#include "reports/xref_work_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/parallel.h"
#include "platform/record_file.h"
#include "platform/safe_rewrite.h"
#include "platform/vb_error.h"

namespace lumetra {

namespace fs = std::filesystem;

namespace {
void DecodeInto(std::string_view bytes, WorkRecord& record) {
  record.flag = 0;
  record.line.clear();
  if (bytes.size() < 2) return;
  size_t length = static_cast<unsigned char>(bytes[0]) |
                  (static_cast<size_t>(static_cast<unsigned char>(bytes[1])) << 8);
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
constexpr size_t kBlockBytes = 1u << 20;  // records gathered for one write

void AppendWorkRecord(std::string& to, char flag, std::string_view line) {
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

fs::path XrefWorkDirectory(const fs::path& projectDirectory) {
  const fs::path dir = projectDirectory.empty() ? fs::path(".") : projectDirectory;
  if (::access(dir.c_str(), W_OK) == 0) return projectDirectory;
  std::error_code ec;
  const fs::path real = fs::weakly_canonical(dir, ec);
  char name[64];
  std::snprintf(name, sizeof name, "lumetra-%u", static_cast<unsigned>(::geteuid()));
  const fs::path mine = fs::temp_directory_path(ec) / name;
  ::mkdir(mine.c_str(), 0700);
  // Ours alone: a directory someone else made under that name is not used.
  struct stat st;
  if (::lstat(mine.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() ||
      (st.st_mode & 077) != 0)
    throw VBError(vberr::kPermissionDenied,
                  VBErrorText(vberr::kPermissionDenied) + ": " + dir.string());
  std::snprintf(name, sizeof name, "%016zx", std::hash<std::string>{}((ec ? dir : real).string()));
  const fs::path work = mine / name;
  ::mkdir(work.c_str(), 0700);
  return work;
}

WorkFileWriter::WorkFileWriter(fs::path file, Echo echo, bool background)
    : file_(std::move(file)), echo_(std::move(echo)), background_(background) {}

WorkFileWriter::~WorkFileWriter() = default;  // an unclosed file is dropped

void WorkFileWriter::Open() {
  if (out_) return;
  out_ = std::make_unique<SafeRewriter>(file_);
  buffer_.reserve(kBlockBytes + ReportRecordLength);
  if (!background_) return;
  // Two stages after the caller's: the writing, then the echo of what was written.
  if (echo_)
    echoes_ = std::make_unique<SerialQueue<std::string>>(
        [this](std::string& block) { EchoBlock(block); }, 2);
  writes_ = std::make_unique<SerialQueue<std::string>>(
      [this](std::string& block) {
        if (const int error = out_->WriteTo(block.data(), block.size()))
          throw VBErrorFromErrno(error);
        if (echoes_) {
          echoes_->Push(block);  // gives back an emptied block
        } else {
          block.clear();
        }
      },
      2);
}

void WorkFileWriter::EchoBlock(std::string& block) {
  WorkRecord record;
  for (size_t at = 0; at + ReportRecordLength <= block.size(); at += ReportRecordLength) {
    DecodeInto(std::string_view(block).substr(at, ReportRecordLength), record);
    echo_(record.flag, record.line);
  }
  block.clear();
}

void WorkFileWriter::Flush() {
  if (writes_) {
    writes_->Push(buffer_);  // gives back an emptied block whose buffer serves again
    buffer_.reserve(kBlockBytes + ReportRecordLength);
  } else {
    out_->Write(buffer_, {});
    buffer_.clear();
  }
}

void WorkFileWriter::Put(char flag, std::string_view line) {
  Open();
  AppendWorkRecord(buffer_, flag, line);
  ++records_;
  if (echo_ && !background_) echo_(flag, line.substr(0, kReportLineRoom));
  if (buffer_.size() >= kBlockBytes) Flush();
}

void WorkFileWriter::Close() {
  if (!out_) return;
  Flush();
  if (writes_) writes_->Drain();
  if (echoes_) echoes_->Drain();
  writes_.reset();
  echoes_.reset();
  std::unique_ptr<SafeRewriter> out = std::move(out_);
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
  std::string block(ReportRecordLength * 4096, '\0');
  WorkRecord record;  // one record's room, reused
  long long n = 0;
  bool going = true;
  while (going && n < count) {
    const size_t got = std::fread(block.data(), 1, block.size(), f);
    if (got < ReportRecordLength) break;
    for (size_t off = 0; going && off + ReportRecordLength <= got && n < count;
         off += ReportRecordLength) {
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
