/*
 * Cuts a file into blocks of equal size and decodes them into a ring of slots, block i going to
 * slot i modulo the ring's size. Workers claim block numbers under the mutex, read and decode
 * without it, then mark the slot ready. The caller takes the blocks in order, and asking for the
 * next one frees the last. Without workers the decoding is done inside that request.
 */
#include "profile/record_blocks.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "model/trace_record.h"

namespace lumetra {

namespace {

// A whole number of records, so no record straddles two blocks and each block can be decoded
// alone.
constexpr size_t kBlockBytes = RecordBlockReader::kRecordsPerBlock * TraceRecordLength;

int DecoderCount() {
  // An unknown count (0) or a single core gives no decoders, 4 cores give 3, and 16 give 4.
  const unsigned cores = std::thread::hardware_concurrency();
  // The reader works too; a few decoders keep it fed, more only cost memory.
  return static_cast<int>(std::clamp(cores > 1 ? cores - 1 : 0u, 0u, 4u));
}

}  // namespace

RecordBlockReader::RecordBlockReader(int decoders)
    : decoders_(decoders < 0 ? DecoderCount() : decoders) {}

RecordBlockReader::~RecordBlockReader() {
  Stop();
  if (fd_ >= 0) ::close(fd_);
}

int RecordBlockReader::Open(const std::filesystem::path& file) {
  fd_ = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) return errno;
  ::posix_fadvise(fd_, 0, 0, POSIX_FADV_SEQUENTIAL);
  const int decoders = decoders_;
  const int slots = decoders == 0 ? 1 : 2 * decoders;
  for (int i = 0; i < slots; ++i) {
    slots_.push_back(std::make_unique<Slot>());
    slots_.back()->buffer.resize(kBlockBytes);
    slots_.back()->block.records.reserve(kRecordsPerBlock);
  }
  for (int i = 0; i < decoders; ++i) workers_.emplace_back([this] { Worker(); });
  return 0;
}

void RecordBlockReader::Decode(Slot& slot, long long index) {
  size_t got = 0;
  int error = 0;
  const off_t at = static_cast<off_t>(index) * static_cast<off_t>(kBlockBytes);
  // pread may return less than asked, so it is repeated until the block is full or the file ends.
  // It takes its own offset, which lets the workers share one descriptor.
  while (got < kBlockBytes) {
    const ssize_t n =
        ::pread(fd_, slot.buffer.data() + got, kBlockBytes - got, at + static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) error = errno;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  slot.block.bytes = got;
  slot.block.records.clear();
  for (size_t off = 0; off < got; off += TraceRecordLength)
    slot.block.records.push_back(ScanCallRecord(
        std::string_view(slot.buffer.data() + off, std::min(TraceRecordLength, got - off))));
  if (error != 0 || got < kBlockBytes) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (error != 0 && readError_ == 0) readError_ = error;
    // Keeps the lowest end found: if block 5 comes up short the end is 6, and a worker that finds
    // block 7 empty doesn't raise it to 8.
    if (endBlock_ < 0 || index + 1 < endBlock_) endBlock_ = index + 1;
  }
}

void RecordBlockReader::Worker() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    // The next block, once its slot is free (the reader is past its last user).
    changed_.wait(lock, [this] {
      if (stopping_) return true;
      if (endBlock_ >= 0 && nextToDecode_ >= endBlock_) return true;
      // With 8 slots and the reader at block 3, block 10 may be taken but 11 may not: it would
      // overwrite slot 3.
      return nextToDecode_ < nextToRead_ + static_cast<long long>(slots_.size());
    });
    if (stopping_ || (endBlock_ >= 0 && nextToDecode_ >= endBlock_)) return;
    const long long index = nextToDecode_++;
    Slot& slot = *slots_[index % slots_.size()];
    lock.unlock();
    Decode(slot, index);
    lock.lock();
    slot.index = index;
    slot.ready = true;
    changed_.notify_all();
  }
}

const RecordBlock* RecordBlockReader::Next() {
  std::unique_lock<std::mutex> lock(mutex_);
  if (current_) {
    // Gives the slot back to the workers; from here the views in the previous block's records are
    // no longer valid.
    current_->ready = false;
    current_->index = -1;
    current_ = nullptr;
    ++nextToRead_;
    changed_.notify_all();
  }
  if (endBlock_ >= 0 && nextToRead_ >= endBlock_) return nullptr;
  Slot& slot = *slots_[nextToRead_ % slots_.size()];
  if (workers_.empty()) {
    lock.unlock();
    Decode(slot, nextToRead_);
    lock.lock();
  } else {
    changed_.wait(lock, [&] { return slot.ready && slot.index == nextToRead_; });
  }
  if (slot.block.bytes == 0) return nullptr;  // the end fell on a block boundary
  current_ = &slot;
  return &slot.block;
}

int RecordBlockReader::ReadError() {
  std::lock_guard<std::mutex> lock(mutex_);
  return readError_;
}

void RecordBlockReader::Stop() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Set under the mutex so that a worker about to wait can't miss the wake-up. The joins must
    // come before the descriptor and slots go away.
    stopping_ = true;
  }
  changed_.notify_all();
  for (std::thread& t : workers_) t.join();
  workers_.clear();
}

}  // namespace lumetra
