/*
 * Converts text to UTF-8 or Windows-1252 with the line ends that go with it, piece by piece.
 * OutputEncoder copies plain runs whole and treats the rest one character at a time; an end it
 * cannot decide yet waits in held_ and goes before the next piece. Finish must come last, since it
 * settles that rest. EncodingStreamBuf puts an encoder in front of another stream buffer and
 * gathers the result in out_, passing it on in blocks.
 */
#include "platform/output_encoding.h"

#include <cctype>

#include "platform/cp1252.h"

namespace lumetra {

namespace {

bool SameNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// These bytes are the same in both encodings, so Convert can copy them in runs; CR and LF are left
// out because line ends may change.
bool Plain(unsigned char c) { return c < 0x80 && c != '\r' && c != '\n'; }

constexpr size_t kStreamBlock = 1 << 16;

}  // namespace

bool ParseOutputEncoding(std::string_view name, OutputEncoding& encoding) {
  if (SameNoCase(name, "utf-8") || SameNoCase(name, "utf8")) {
    encoding = OutputEncoding::Utf8;
    return true;
  }
  if (SameNoCase(name, "windows-1252") || SameNoCase(name, "cp1252")) {
    encoding = OutputEncoding::Windows1252;
    return true;
  }
  return false;
}

const char* OutputEncodingName(OutputEncoding encoding) {
  return encoding == OutputEncoding::Utf8 ? "utf-8" : "windows-1252";
}

std::string_view OutputLineEnd(OutputEncoding encoding) {
  return encoding == OutputEncoding::Utf8 ? "\n" : "\r\n";
}

void OutputEncoder::Encode(std::string_view piece, std::string& out, TextBytes bytes) {
  if (held_.empty()) {
    Convert(piece, false, bytes, out);
    return;
  }
  // The held bytes are taken out first because Convert may fill held_ again.
  std::string text = std::move(held_);
  held_.clear();
  text.append(piece);
  Convert(text, false, bytes, out);
}

// Writes a held CR as it is and takes held bytes of a cut character as Windows-1252. A second call
// finds nothing held and adds nothing.
void OutputEncoder::Finish(std::string& out) {
  std::string text = std::move(held_);
  held_.clear();
  Convert(text, true, TextBytes::Mixed, out);
}

void OutputEncoder::Convert(std::string_view text, bool last, TextBytes bytes, std::string& out) {
  const bool utf8 = encoding_ == OutputEncoding::Utf8;
  const std::string_view eol = OutputLineEnd(encoding_);
  out.reserve(out.size() + text.size() + text.size() / 16);
  size_t i = 0;
  while (i < text.size()) {
    size_t run = i;
    while (run < text.size() && Plain(static_cast<unsigned char>(text[run]))) ++run;
    out.append(text.data() + i, run - i);
    i = run;
    if (i >= text.size()) break;
    const char c = text[i];
    if (c == '\n') {
      out.append(eol);
      ++i;
    } else if (c == '\r') {
      // The LF may open the next piece: "a\r" then "\nb" must give one line end, not a CR and a
      // line end.
      if (i + 1 == text.size() && !last) {
        held_.assign(text.substr(i));
        return;
      }
      if (i + 1 < text.size() && text[i + 1] == '\n') {
        out.append(eol);
        i += 2;
      } else {
        out += '\r';
        ++i;
      }
    } else {
      int length = bytes == TextBytes::Windows1252 ? 0 : Utf8CharLength(text, i);
      if (length < 0) {
        if (!last) {
          held_.assign(text.substr(i));
          return;
        }
        // No more bytes will come, so only this byte is taken as Windows-1252, and the loop tries
        // again at the next one.
        length = 0;
      }
      if (length == 0) {  // a Windows-1252 byte
        if (utf8)
          out += Cp1252ToUtf8(text.substr(i, 1));
        else
          out += c;
        ++i;
      } else {
        const std::string_view character = text.substr(i, static_cast<size_t>(length));
        if (utf8) {
          out.append(character);
        } else {
          const std::optional<std::string> byte = Utf8ToCp1252(character);
          // A character without a Windows-1252 form becomes one "?", however many bytes it had.
          out += byte ? *byte : std::string("?");
        }
        i += static_cast<size_t>(length);
      }
    }
  }
}

std::string EncodeOutputText(std::string_view text, OutputEncoding encoding, TextBytes bytes) {
  OutputEncoder encoder(encoding);
  std::string out;
  encoder.Encode(text, out, bytes);
  encoder.Finish(out);
  return out;
}

EncodingStreamBuf::EncodingStreamBuf(std::streambuf& to, OutputEncoding encoding)
    : to_(to), encoder_(encoding) {}

// Still writes to the target buffer, which must therefore outlive this object.
EncodingStreamBuf::~EncodingStreamBuf() { Finish(); }

bool EncodingStreamBuf::Finish() {
  encoder_.Finish(out_);
  const bool written = WriteOut();
  // The target is synced first in the expression, so that happens even after a failed write.
  return to_.pubsync() == 0 && written && !failed_;
}

EncodingStreamBuf::int_type EncodingStreamBuf::overflow(int_type c) {
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  const char ch = traits_type::to_char_type(c);
  // The constructor sets no put area, so single characters arrive here one by one; the encoder
  // joins those that belong together.
  encoder_.Encode(std::string_view(&ch, 1), out_);
  if (out_.size() >= kStreamBlock && !WriteOut()) return traits_type::eof();
  return c;
}

std::streamsize EncodingStreamBuf::xsputn(const char* s, std::streamsize n) {
  encoder_.Encode(std::string_view(s, static_cast<size_t>(n)), out_);
  if (out_.size() >= kStreamBlock && !WriteOut()) return 0;
  return n;
}

// Leaves the encoder's held bytes alone: a flush between CR and LF must not split the line end.
int EncodingStreamBuf::sync() { return WriteOut() && to_.pubsync() == 0 ? 0 : -1; }

bool EncodingStreamBuf::WriteOut() {
  const auto size = static_cast<std::streamsize>(out_.size());
  // A failure sticks: later calls report it too, even if their own write succeeds. The text is
  // dropped either way, so out_ cannot grow without end.
  if (!out_.empty() && to_.sputn(out_.data(), size) != size) failed_ = true;
  out_.clear();
  return !failed_;
}

}  // namespace lumetra
