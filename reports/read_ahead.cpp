/*
 * Serves a file as views of fixed-size blocks: blocks_ runs Read for a block index, and Next hands
 * out the bytes Read counted. Read derives its offset from the index alone, so no file position is
 * shared.
 */
#include "reports/read_ahead.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/vb_error.h"

namespace lumetra {

ReadAhead::ReadAhead(int fd, size_t blockBytes, long long totalBytes)
    : fd_(fd),
      blockBytes_(blockBytes),
      total_(totalBytes),
      blocks_([this](size_t index, Block& block) { return Read(index, block); },
              OrderedPipeline<Block>::kUnbounded, 1, 2) {}

// Block `index`; false when it is the last (short). A failed read throws, and the
// error comes out of Next() at that block's turn.
bool ReadAhead::Read(size_t index, Block& block) {
  const long long offset = static_cast<long long>(index) * static_cast<long long>(blockBytes_);
  const long long left = total_ - offset;
  const size_t wanted =
      left <= 0
          ? 0
          : static_cast<size_t>(std::min<long long>(left, static_cast<long long>(blockBytes_)));
  block.bytes.resize(blockBytes_);
  size_t got = 0;
  // pread may deliver less than asked, so a short count is topped up.
  while (got < wanted) {
    const ssize_t n = ::pread(fd_, block.bytes.data() + got, wanted - got,
                              static_cast<off_t>(offset) + static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw VBErrorFromErrno(errno);
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  block.size = got;
  // With blocks of 100 bytes and a total of 250, block 2 gets 50 and returns false; with a total
  // of 200 it gets none and still returns false.
  return got == blockBytes_;
}

std::string_view ReadAhead::Next() {
  const Block* block = blocks_.Next();
  if (!block) return {};
  return std::string_view(block->bytes.data(), block->size);
}

}  // namespace lumetra
