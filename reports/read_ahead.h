// A file read from start to end in blocks, the next block read on a thread of its
// own while the caller works through the current one, so that reading a long
// trace and decoding its records overlap. Positioned reads of one open file; no
// memory map, no whole-file buffer: two blocks are held at any time.
#pragma once

#include <array>
#include <condition_variable>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace lumetra {

class ReadAhead {
 public:
  // Reads bytes [0, totalBytes) of the open file fd (kept open by the caller) in
  // blocks of blockBytes.
  ReadAhead(int fd, size_t blockBytes, long long totalBytes);
  ~ReadAhead();
  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;

  // The next block: blockBytes bytes, fewer where the file (or totalBytes) ends,
  // empty after the end. Valid until the next call. Throws VBError for a failed read.
  std::string_view Next();

 private:
  void Run();

  const int fd_;
  const size_t blockBytes_;
  const long long total_;
  std::array<std::string, 2> buffers_;
  std::array<size_t, 2> sizes_{};
  std::array<int, 2> errors_{};
  std::array<bool, 2> ready_{};  // filled and not yet given back by the caller
  int current_ = 0;              // the buffer Next() gives out next
  bool holding_ = false;         // the caller holds buffers_[current_]
  bool ended_ = false;           // the last block has been given out
  bool stop_ = false;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::thread reader_;
};

}  // namespace lumetra
