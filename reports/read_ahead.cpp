/*
 * Reads a file ahead of its consumer: a background thread fills two buffers in turn, and Next
 * hands them out in the same order. A ready flag for each buffer passes it back and forth under
 * one mutex, so the thread fills a buffer only while the caller is not using it. A block shorter
 * than the block size tells both sides that the end is reached.
 */
#include "reports/read_ahead.h"

#include <unistd.h>

#include <cerrno>

#include "platform/vb_error.h"

namespace lumetra {

ReadAhead::ReadAhead(int fd, size_t blockBytes, long long totalBytes)
    : fd_(fd), blockBytes_(blockBytes), total_(totalBytes) {
  for (std::string& buffer : buffers_) buffer.resize(blockBytes_);
  // Started last, once the buffers have their size, because Run uses them at once.
  reader_ = std::thread([this] { Run(); });
}

ReadAhead::~ReadAhead() {
  {
    // The thread may be waiting for a buffer to be given back, so it must see stop_ and be woken,
    // or the join would never return.
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  changed_.notify_all();
  reader_.join();
}

void ReadAhead::Run() {
  long long offset = 0;
  for (int k = 0;; k ^= 1) {
    {
      std::unique_lock<std::mutex> lock(mutex_);
      changed_.wait(lock, [&] { return stop_ || !ready_[k]; });
      if (stop_) return;
    }
    const long long left = total_ - offset;
    const size_t wanted = left <= 0 ? 0 : static_cast<size_t>(std::min<long long>(
                                              left, static_cast<long long>(blockBytes_)));
    size_t got = 0;
    int error = 0;
    while (got < wanted) {
      const ssize_t n = ::pread(fd_, buffers_[k].data() + got, wanted - got, offset + got);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) error = errno;
      if (n <= 0) break;
      got += static_cast<size_t>(n);
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      sizes_[k] = got;
      errors_[k] = error;
      ready_[k] = true;
    }
    changed_.notify_all();
    // With 200 bytes in blocks of 100, the caller gets 100, 100 and then an empty block, since a
    // full block is not taken as the last.
    if (error != 0 || got < blockBytes_) return;  // the last block
    offset += static_cast<long long>(got);
  }
}

std::string_view ReadAhead::Next() {
  std::unique_lock<std::mutex> lock(mutex_);
  if (holding_) {
    ready_[current_] = false;  // given back: the reader may fill it again
    holding_ = false;
    current_ ^= 1;
    changed_.notify_all();
  }
  if (ended_) return {};
  changed_.wait(lock, [&] { return ready_[current_]; });
  holding_ = true;
  if (errors_[current_] != 0) {
    // Set before the throw, so that a later call returns an empty view instead of waiting for a
    // thread that has ended.
    ended_ = true;
    throw VBErrorFromErrno(errors_[current_]);
  }
  if (sizes_[current_] < blockBytes_) ended_ = true;
  return std::string_view(buffers_[current_].data(), sizes_[current_]);
}

}  // namespace lumetra
