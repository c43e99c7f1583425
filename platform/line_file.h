// Text files read line by line, streaming (no whole-file reads). Lines end in CR LF
// or LF; a rewrite (platform/safe_rewrite.h) keeps each original line's own line
// end, writes new lines with the file's style (that of its first line end, CR LF
// when it has none) and keeps whether the last line had a line end, so a
// transformation followed by its inverse gives back the file byte for byte.
#pragma once

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace lumetra {

class LineReader {
 public:
  // Throws VBError (53 file not found, 70 permission denied, 75 ...).
  explicit LineReader(const std::filesystem::path& file);
  // For a file the caller has just found to be a regular file of fileLength bytes
  // (one status call less per file in the project loops); the length is only a
  // read-size hint, so a file that changed since is still read whole.
  LineReader(const std::filesystem::path& file, long long fileLength);
  ~LineReader();
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  // Next line without its line end; false at end of file.
  bool Next(std::string& line);
  // The same without a copy: line views the reader's buffer and stays valid only
  // until the next call of Next or NextView (or the reader's end). A caller that
  // keeps a line past the next read copies it first.
  bool NextView(std::string_view& line);
  // The line end that followed the line last returned: "\r\n", "\n" or "" (last line
  // without one).
  std::string_view LastEol() const { return lastEol_; }
  // True when the file's first byte has a code above 127: a form not saved as text.
  bool IsBinaryForm() const { return binaryForm_; }
  // "\r\n" or "\n": the style of the first line end in the file, found when it is
  // opened (CR LF when the first block read holds none).
  std::string_view Style() const { return style_; }
  long long BytesRead() const { return consumed_; }
  // The file's permission bits (st_mode & 07777) as found when it was opened, -1
  // when not known.
  int Permissions() const { return permissions_; }

 private:
  void Open(const std::filesystem::path& file, long long knownLength);
  bool Fill();
  int fd_ = -1;
  // The unread rest of the file read so far is [pos_, size_). A plain array, not a
  // string: growing a string zero-fills what read() then overwrites.
  std::unique_ptr<char[]> buffer_;
  size_t capacity_ = 0;
  size_t size_ = 0;
  size_t pos_ = 0;
  int permissions_ = -1;
  bool eof_ = false;
  bool binaryForm_ = false;
  std::string_view lastEol_;         // one of the literals "\r\n", "\n", ""
  std::string_view style_ = "\r\n";  // "\r\n" or "\n", a literal too
  long long consumed_ = 0;
  long long unreadHint_ = -1;  // bytes the file still holds, when known
};

// A whole small file (INI-sized); throws VBError.
std::string ReadSmallFile(const std::filesystem::path& file);

}  // namespace lumetra
