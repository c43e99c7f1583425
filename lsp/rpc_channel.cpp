/*
 * Cuts an incoming byte stream into message bodies and frames outgoing ones. Next parses what
 * buffer_ holds and calls Fill for one more read when that is not enough, so bytes of a following
 * message stay buffered for the next call. skip_ also outlives a call, so an oversized body can be
 * dropped in pieces as it arrives.
 */
#include "lsp/rpc_channel.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "platform/vb_value.h"

namespace lumetra::lsp {

bool RpcChannel::Fill(int timeoutMs, bool& timedOut) {
  timedOut = false;
  pollfd fd{in_, POLLIN, 0};
  int ready;
  do {
    ready = ::poll(&fd, 1, timeoutMs);
  } while (ready < 0 && errno == EINTR);
  // A timeout returns true because false means the input ended; callers must look at timedOut to
  // tell it from new bytes.
  if (ready == 0) {
    timedOut = true;
    return true;
  }
  char chunk[65536];
  ssize_t got;
  do {
    got = ::read(in_, chunk, sizeof chunk);
  } while (got < 0 && errno == EINTR);
  if (got <= 0) return false;
  buffer_.append(chunk, static_cast<size_t>(got));
  return true;
}

RpcChannel::Read RpcChannel::Next(std::string& body, int timeoutMs) {
  for (;;) {
    if (skip_ > 0) {
      // With 100 bytes to skip and 30 buffered, 30 go and 70 stay due, and the header search waits
      // until none are.
      const size_t n = std::min(skip_, buffer_.size());
      buffer_.erase(0, n);
      skip_ -= n;
    }
    if (skip_ == 0) {
      const size_t end = buffer_.find("\r\n\r\n");
      if (end != std::string::npos) {
        long long length = -1;
        std::string_view headers(buffer_.data(), end);
        while (!headers.empty()) {
          const size_t eol = headers.find("\r\n");
          const std::string_view line = headers.substr(0, eol);
          headers.remove_prefix(eol == std::string_view::npos ? headers.size() : eol + 2);
          const size_t colon = line.find(':');
          if (colon != std::string_view::npos &&
              EqualsNoCase(TrimView(line.substr(0, colon)), "Content-Length")) {
            const std::string value(TrimView(line.substr(colon + 1)));
            char* stop = nullptr;
            const long long n = std::strtoll(value.c_str(), &stop, 10);
            // "12x" stops at the x and gives -2; a missing header leaves -1. Both end as Broken.
            length = !value.empty() && *stop == '\0' && n >= 0 ? n : -2;
          }
        }
        buffer_.erase(0, end + 4);
        if (length < 0) return Read::Broken;
        if (static_cast<unsigned long long>(length) > kMaxBody) {
          skip_ = static_cast<size_t>(length);
          return Read::Broken;
        }
        // The header is already gone from buffer_, so this waits without a limit: leaving now
        // would make the body read as headers.
        while (buffer_.size() < static_cast<size_t>(length)) {
          bool timedOut = false;
          if (!Fill(-1, timedOut)) return Read::End;
        }
        body.assign(buffer_, 0, static_cast<size_t>(length));
        buffer_.erase(0, static_cast<size_t>(length));
        return Read::Message;
      }
      // Headers are short: this many bytes without their end are no header.
      if (buffer_.size() > kMaxHeaders) {
        buffer_.clear();
        return Read::Broken;
      }
    }
    bool timedOut = false;
    if (!Fill(timeoutMs, timedOut)) return Read::End;
    if (timedOut) return Read::Timeout;
  }
}

bool RpcChannel::Send(std::string_view body) {
  std::string message = "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
  message += body;
  size_t done = 0;
  while (done < message.size()) {
    const ssize_t n = ::write(out_, message.data() + done, message.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace lumetra::lsp
