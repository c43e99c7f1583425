// Reading a trace file as blocks of decoded records. The decoding (most of the
// work of a pass) runs on worker threads a few blocks ahead of the reader, each
// block into a slot of its own that is reused, so memory stays a few blocks
// whatever the file's size; the reader gets the blocks in file order.
#pragma once

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/parallel.h"
#include "profile/call_record.h"

namespace lumetra {

struct RecordBlock {
  std::vector<CallRecord> records;  // views into the block's own bytes
  size_t bytes = 0;                 // bytes read; fewer than a whole block at the end
};

class RecordBlockReader {
 public:
  // decoders: threads decoding ahead; -1 takes the program's worker count less
  // one (the reader works too), 0 decodes each block when it is asked for.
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
  int ReadError() const { return readError_.load(); }

  static constexpr size_t kRecordsPerBlock = 436;  // about 256 KB: stays in the cache

 private:
  struct Slot {
    std::string buffer;
    RecordBlock block;
  };
  bool Decode(size_t index, Slot& slot);

  int decoders_;
  int fd_ = -1;
  std::atomic<int> readError_{0};
  std::unique_ptr<OrderedPipeline<Slot>> pipeline_;
};

}  // namespace lumetra
