// JSON-RPC messages over a pair of file descriptors, framed as the language
// server protocol frames them: header lines ("Content-Length: N", others passed
// over) ended by an empty line, then N bytes of UTF-8 JSON.
#pragma once

#include <string>
#include <string_view>

namespace lumetra::lsp {

class RpcChannel {
 public:
  RpcChannel(int in, int out) : in_(in), out_(out) {}

  enum class Read { Message, Timeout, Broken, End };
  // Waits at most timeoutMs (-1: without end) for the next message. Broken: a
  // header block without a usable Content-Length, or a body over kMaxBody bytes
  // (passed over); the channel goes on with what follows. End: the input closed.
  Read Next(std::string& body, int timeoutMs);
  // The whole message written, or false when the output is gone.
  bool Send(std::string_view body);

  static constexpr size_t kMaxBody = 64u << 20;
  static constexpr size_t kMaxHeaders = 64u << 10;

 private:
  bool Fill(int timeoutMs, bool& timedOut);  // false at the input's end
  int in_, out_;
  std::string buffer_;
  size_t skip_ = 0;  // bytes of an oversized body still to pass over
};

}  // namespace lumetra::lsp
