/*
 * Reads a file front to back in blocks of whole records, handing each record to a callback.
 */
#pragma once

#include <cerrno>
#include <cstdio>
#include <string_view>

#include "platform/vb_error.h"

namespace lumetra {

template <class Fn>
long long ForEachRecord(const std::filesystem::path& file, size_t recordLength, Fn&& fn) {
  if (recordLength == 0) throw VBError(vberr::kBadRecordNumber, "Bad record length");
  std::FILE* f = std::fopen(file.c_str(), "rb");
  if (!f) throw VBErrorFromErrno(errno, file.string());
  // Length 100 gives 10485 records per block; a length of 1 MiB or more gives 1, never 0.
  const size_t perBlock = recordLength >= (1u << 20) ? 1 : (1u << 20) / recordLength;
  std::string block(perBlock * recordLength, '\0');
  long long n = 0;
  std::string carry;
  for (;;) {
    size_t got = std::fread(block.data(), 1, block.size(), f);
    if (got == 0) break;
    size_t off = 0;
    while (off + recordLength <= got) {
      // The view points into block, which the next fread overwrites, so fn must copy what it
      // keeps.
      fn(++n, std::string_view(block.data() + off, recordLength));
      off += recordLength;
    }
    if (off < got) {  // only at end of file, since blocks are whole records
      fn(++n, std::string_view(block.data() + off, got - off));
      break;
    }
  }
  std::fclose(f);
  return n;
}

}  // namespace lumetra
