// Output for the writers of profiles and exports: bytes gathered in a buffer and
// handed to the stream in large pieces, numbers without locale, and JSON and CSV
// text. Trace text is Windows-1252 (what Visual Basic wrote); JSON gets UTF-8.
#pragma once

#include <exception>
#include <ostream>
#include <string>
#include <string_view>

#include "platform/json_text.h"  // JsonString, for fragments written many times

namespace lumetra {

class TextOut {
 public:
  explicit TextOut(std::ostream& stream) : stream_(stream) { buffer_.reserve(kFlushAt + 4096); }
  // Left by an exception, the buffer is dropped: a failed pass adds nothing more.
  ~TextOut() {
    if (std::uncaught_exceptions() == 0) Flush();
  }
  TextOut(const TextOut&) = delete;
  TextOut& operator=(const TextOut&) = delete;

  TextOut& operator<<(std::string_view text) {
    buffer_.append(text);
    if (buffer_.size() >= kFlushAt) Flush();
    return *this;
  }
  TextOut& operator<<(char c) {
    buffer_.push_back(c);
    return *this;
  }
  TextOut& operator<<(long long number);
  TextOut& operator<<(int number) { return *this << static_cast<long long>(number); }
  // A quoted JSON string of Windows-1252 text.
  TextOut& Json(std::string_view text);
  // A CSV field, quoted when it holds a comma, a quote or a line break.
  TextOut& Csv(std::string_view text);
  // A number with a fixed count of decimals ("12.50").
  TextOut& Fixed(double number, int decimals);
  void Flush();

 private:
  static constexpr size_t kFlushAt = 1 << 16;
  std::ostream& stream_;
  std::string buffer_;
};

// Fixed decimals as text.
std::string FixedText(double number, int decimals);

}  // namespace lumetra
