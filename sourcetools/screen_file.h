// SCREEN.TXT, the source printer's screen view: one fixed-length record per listing
// line. A record is its text padded with blanks to kScreenRecordLength - 2
// characters and ended by CR LF (so the file also reads as text). A listing line
// longer than a record continues in the next records, broken like a printed line.
// Page-header records start with "\=" and a digit:
//   "\=0", "\=4"                 a line of "=" across the view
//   "\=1" time "," path "," "Page " n   time left, path centred, page text right
//   "\=2" FILE NAME, "\=3" date  centred
// The path may hold commas: the time holds none and the page text follows the last.
// In the listing of a VB5/6 project a procedure header, end or exit row is the
// record "\=P" followed by the row's text (the view cannot tell "Property Get" or
// "Friend Sub" rows by their words: VB3/VB4 rules do not count them), and rows are
// at most kScreenTextLength - 3 characters long. VB3/VB4 listings hold no such
// record; their rows are classified by their words.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace lumetra {

constexpr size_t kScreenRecordLength = 256;
constexpr size_t kScreenTextLength = kScreenRecordLength - 2;
inline constexpr std::string_view kScreenProcedureMark = "\\=P";

// Reads records with positioned reads; a short or missing file gives fewer rows.
class ScreenFileReader {
 public:
  explicit ScreenFileReader(const std::filesystem::path& file);
  ~ScreenFileReader();
  ScreenFileReader(const ScreenFileReader&) = delete;
  ScreenFileReader& operator=(const ScreenFileReader&) = delete;

  long long RowCount() const { return rows_; }
  // Record row (from 0) without its trailing blanks; "" past the end.
  std::string Record(long long row) const;

 private:
  int fd_ = -1;
  long long rows_ = 0;
};

// How the view shows a record.
enum class ScreenRowKind { Header, Comment, ProcedureName, Code };
struct ScreenRow {
  ScreenRowKind kind = ScreenRowKind::Code;
  std::string text;
};

// A record as a row of a view `width` characters wide: header records expanded to
// the width; marked procedure rows without their mark; other rows classified by
// their statement (after a line number) by the VB3/VB4 rules: a comment, a
// procedure header or end/exit line, or code.
ScreenRow DecodeScreenRecord(std::string_view record, int width);

}  // namespace lumetra
