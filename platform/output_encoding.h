// The encoding of text written for people: standard output, reports, listings,
// exports. Such text is put together from names out of sources and traces
// (Windows-1252 bytes) and from paths and messages (UTF-8), often on one line; every
// writer of it passes it through here, so that it leaves in one encoding: UTF-8
// with LF line ends, or, for files taken to Windows, Windows-1252 with CR LF.
// Sources, project files and settings files never pass through here: they keep
// their bytes.
//
// A byte above 127 that begins a well-formed UTF-8 character is read as that
// character, any other as Windows-1252 (a Windows-1252 text that happens to form
// UTF-8, such as "Ã©", is all but unknown in names).
#pragma once

#include <streambuf>
#include <string>
#include <string_view>

namespace lumetra {

enum class OutputEncoding { Utf8, Windows1252 };

// What the bytes above 127 of a text are: UTF-8 characters where they form one,
// else Windows-1252 (text put together from names, paths and messages); or all
// Windows-1252 (the lines of a source file, exactly as Visual Basic wrote them).
enum class TextBytes { Mixed, Windows1252 };

// "utf-8" or "windows-1252" (any case; also "utf8", "cp1252"); false for others.
bool ParseOutputEncoding(std::string_view name, OutputEncoding& encoding);
// "utf-8", "windows-1252".
const char* OutputEncodingName(OutputEncoding encoding);
// The line end of the encoding: "\n" or "\r\n".
std::string_view OutputLineEnd(OutputEncoding encoding);

// Turns text in pieces into the encoding. Line ends (LF or CR LF) become the
// encoding's; a lone CR stays. A character Windows-1252 lacks becomes "?". A piece
// may end inside a character or between CR and LF: that rest is held for the next
// piece, or for Finish.
class OutputEncoder {
 public:
  explicit OutputEncoder(OutputEncoding encoding) : encoding_(encoding) {}
  OutputEncoding Encoding() const { return encoding_; }
  // Appends the encoded piece to out.
  void Encode(std::string_view piece, std::string& out, TextBytes bytes = TextBytes::Mixed);
  // Appends what is held.
  void Finish(std::string& out);

 private:
  void Convert(std::string_view text, bool last, TextBytes bytes, std::string& out);
  OutputEncoding encoding_;
  std::string held_;
};

// A whole text at once.
std::string EncodeOutputText(std::string_view text, OutputEncoding encoding,
                             TextBytes bytes = TextBytes::Mixed);

// An ostream's buffer that passes encoded text on to another buffer (standard
// output's, a file writer's): for the writers that produce a std::ostream.
class EncodingStreamBuf : public std::streambuf {
 public:
  EncodingStreamBuf(std::streambuf& to, OutputEncoding encoding);
  ~EncodingStreamBuf() override;
  // Passes on what is held and syncs the buffer it writes to; false when a write
  // failed.
  bool Finish();

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* s, std::streamsize n) override;
  int sync() override;

 private:
  bool WriteOut();
  std::streambuf& to_;
  OutputEncoder encoder_;
  std::string out_;
  bool failed_ = false;
};

}  // namespace lumetra
