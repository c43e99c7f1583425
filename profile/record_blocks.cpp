/*
 * Decodes a trace file in equal blocks whose offsets come from the block index alone, so worker
 * threads can read one descriptor at the same time without sharing a file position. Open must
 * succeed before Next yields anything, and Next hands out the slots in file order. A short block
 * ends the trace; a read error ends it the same way, so the caller asks for ReadError after the
 * last block.
 */
#include "profile/record_blocks.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "model/trace_record.h"

namespace lumetra {

namespace {

constexpr size_t kBlockBytes = RecordBlockReader::kRecordsPerBlock * TraceRecordLength;

}  // namespace

RecordBlockReader::RecordBlockReader(int decoders)
    : decoders_(decoders < 0 ? static_cast<int>(WorkerCount()) - 1 : decoders) {}

RecordBlockReader::~RecordBlockReader() {
  pipeline_.reset();  // the workers read fd_
  if (fd_ >= 0) ::close(fd_);
}

int RecordBlockReader::Open(const std::filesystem::path& file) {
  fd_ = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) return errno;
  ::posix_fadvise(fd_, 0, 0, POSIX_FADV_SEQUENTIAL);
  pipeline_ = std::make_unique<OrderedPipeline<Slot>>(
      [this](size_t index, Slot& slot) { return Decode(index, slot); },
      OrderedPipeline<Slot>::kUnbounded, static_cast<unsigned>(std::max(decoders_, 0)));
  return 0;
}

// Reads and decodes block `index`; false when it is the last (short, or a read
// failed: the error is kept and the trace ends there).
bool RecordBlockReader::Decode(size_t index, Slot& slot) {
  slot.buffer.resize(kBlockBytes);
  size_t got = 0;
  int error = 0;
  const off_t at = static_cast<off_t>(index) * static_cast<off_t>(kBlockBytes);
  while (got < kBlockBytes) {
    const ssize_t n =
        ::pread(fd_, slot.buffer.data() + got, kBlockBytes - got, at + static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) error = errno;
    // Zero is the end of the file. What was read before it, or before an error, is still decoded
    // below.
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  slot.block.bytes = got;
  slot.block.records.clear();
  for (size_t off = 0; off < got; off += TraceRecordLength)
    slot.block.records.push_back(ScanCallRecord(
        std::string_view(slot.buffer.data() + off, std::min(TraceRecordLength, got - off))));
  if (error != 0) {
    // Several workers may fail; the exchange succeeds only while the stored value is 0, so the
    // first error stored stays.
    int none = 0;
    readError_.compare_exchange_strong(none, error);
  }
  return error == 0 && got == kBlockBytes;
}

const RecordBlock* RecordBlockReader::Next() {
  if (!pipeline_) return nullptr;
  Slot* slot = pipeline_->Next();
  if (!slot || slot->block.bytes == 0) return nullptr;  // the end fell on a block boundary
  return &slot->block;
}

}  // namespace lumetra
