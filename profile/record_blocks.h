// Reading a trace file as blocks of decoded records. The decoding (most of the
// work of a pass) runs on a few threads ahead of the reader, each block into a
// buffer of its own from a small ring, so memory stays a few blocks whatever the
// file's size; the reader gets the blocks in file order.
#pragma once

#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "profile/call_record.h"

namespace lumetra {

struct RecordBlock {
  std::vector<CallRecord> records;  // views into the block's own bytes
  size_t bytes = 0;                 // bytes read; fewer than a whole block at the end
};

class RecordBlockReader {
 public:
  // decoders: threads decoding ahead; -1 picks a few by the processors there are,
  // 0 decodes each block when it is asked for.
  explicit RecordBlockReader(int decoders = -1);
  ~RecordBlockReader();
  RecordBlockReader(const RecordBlockReader&) = delete;
  RecordBlockReader& operator=(const RecordBlockReader&) = delete;

  // Opens the file and starts decoding; errno when it cannot be opened, else 0.
  int Open(const std::filesystem::path& file);
  // The next block in file order, or nullptr after the last. The block stays valid
  // until the next call. A read error shows as the end of the file and sets
  // ReadError().
  const RecordBlock* Next();
  int ReadError();

  static constexpr size_t kRecordsPerBlock = 218;  // about 128 KB: stays in the cache

 private:
  struct Slot {
    std::string buffer;
    RecordBlock block;
    long long index = -1;  // the block it holds (ready), or -1
    bool ready = false;
  };
  void Decode(Slot& slot, long long index);
  void Worker();
  void Stop();

  int decoders_;
  int fd_ = -1;
  std::vector<std::unique_ptr<Slot>> slots_;
  std::vector<std::thread> workers_;
  std::mutex mutex_;
  std::condition_variable changed_;
  long long nextToDecode_ = 0;  // the next block a worker takes
  long long nextToRead_ = 0;    // the next block Next() hands out
  long long endBlock_ = -1;     // the first block past the end, once known
  int readError_ = 0;
  bool stopping_ = false;
  Slot* current_ = nullptr;  // handed out, freed by the next Next()
};

}  // namespace lumetra
