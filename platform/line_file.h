// Text files read and rewritten line by line, streaming (no whole-file reads).
// Lines end in CR LF or LF; a rewrite keeps each original line's own line end,
// writes new lines with the file's style (that of its first line end, CR LF when it
// has none) and keeps whether the last line had a line end, so a transformation
// followed by its inverse gives back the file byte for byte.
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
  std::string_view lastEol_;          // one of the literals "\r\n", "\n", ""
  std::string_view style_ = "\r\n";  // "\r\n" or "\n", a literal too
  long long consumed_ = 0;
  long long unreadHint_ = -1;  // bytes the file still holds, when known
};

// Writes the work file "TempFile.$$$" in the target's directory; Commit() flushes it
// and renames it over the target in one step, keeping the target's permissions. A
// rewriter destroyed without Commit() removes the work file and leaves the target
// untouched, so a failure leaves the old file or the new one, never neither.
class LineRewriter {
 public:
  static constexpr const char* kWorkFileName = "TempFile.$$$";

  // style: the line end for new lines ("\r\n" or "\n").
  LineRewriter(const std::filesystem::path& target, std::string_view style = "\r\n");
  ~LineRewriter();
  LineRewriter(const LineRewriter&) = delete;
  LineRewriter& operator=(const LineRewriter&) = delete;

  // A line with the given line end (pass LineReader::LastEol() for an original line).
  void Write(std::string_view line, std::string_view eol);
  // A new line with the file's style.
  void WriteLine(std::string_view line);
  // The permission bits Commit gives the new file, when the caller knows the
  // target's already (LineReader::Permissions() of the file being rewritten);
  // otherwise Commit looks them up.
  void KeepPermissions(int permissions) { permissions_ = permissions; }
  // Throws VBError on failure (61 disk full, 70, 75); the target is then unchanged.
  void Commit();

 private:
  void Flush();
  std::filesystem::path target_;
  std::filesystem::path work_;
  int fd_ = -1;
  int writeError_ = 0;  // errno of the first failed write, reported by Commit
  std::string style_;
  std::string out_;
  int permissions_ = -1;
  bool committed_ = false;
};

// Reads the source file and writes it again through fn(reader, rewriter), which
// copies or transforms every line. A binary form (first byte above 127) is left
// untouched and false is returned; otherwise the rewrite is committed and true
// returned. When the transformation changed nothing the file is still replaced
// with identical bytes (callers rely on rewrite counts, not on timestamps).
template <class Fn>
bool RewriteLines(const std::filesystem::path& file, Fn&& fn);

// Whole small files (INI-sized); throws VBError.
std::string ReadSmallFile(const std::filesystem::path& file);
void WriteFileAtomically(const std::filesystem::path& file, std::string_view bytes);

}  // namespace lumetra

#include "platform/line_file_impl.h"
