// A file read from start to end in blocks, the next block read on a worker thread
// while the caller works through the current one, so that reading a long trace and
// decoding its records overlap. Positioned reads of one open file; no memory map,
// no whole-file buffer: two blocks are held at any time.
#pragma once

#include <string>
#include <string_view>

#include "platform/parallel.h"

namespace lumetra {

class ReadAhead {
 public:
  // Reads bytes [0, totalBytes) of the open file fd (kept open by the caller) in
  // blocks of blockBytes.
  ReadAhead(int fd, size_t blockBytes, long long totalBytes);

  // The next block: blockBytes bytes, fewer where the file (or totalBytes) ends,
  // empty after the end. Valid until the next call. Throws VBError for a failed read.
  std::string_view Next();

 private:
  struct Block {
    std::string bytes;
    size_t size = 0;
  };
  bool Read(size_t index, Block& block);

  const int fd_;
  const size_t blockBytes_;
  const long long total_;
  OrderedPipeline<Block> blocks_;  // last: its worker reads the members above
};

}  // namespace lumetra
