/*
 * Fetches fixed-length records from a listing file by row number and turns each into a row ready
 * to display at a given width. The reader settles its row count once, on opening, and serves each
 * record without its padding. The decoder keeps no state and needs only that stripped text, so
 * rows can be read and decoded in any order.
 */
#include "sourcetools/screen_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>

#include "model/source_lines.h"
#include "platform/vb_value.h"
#include "sourcetools/source_listing.h"

namespace lumetra {

ScreenFileReader::ScreenFileReader(const std::filesystem::path& file) {
  fd_ = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) return;
  struct stat st;
  // Integer division leaves a partial last record out: 600 bytes give 2 rows. If opening or fstat
  // fails, the count stays 0 and every Record call returns "".
  if (::fstat(fd_, &st) == 0) rows_ = st.st_size / static_cast<long long>(kScreenRecordLength);
}

ScreenFileReader::~ScreenFileReader() {
  if (fd_ >= 0) ::close(fd_);
}

std::string ScreenFileReader::Record(long long row) const {
  if (fd_ < 0 || row < 0 || row >= rows_) return {};
  std::string record(kScreenRecordLength, ' ');
  // The offset goes with the call, so no file position is shared between reads; a failed read ends
  // as an empty record.
  const ssize_t n = ::pread(fd_, record.data(), record.size(),
                            static_cast<off_t>(row) * static_cast<off_t>(kScreenRecordLength));
  record.resize(n > 0 ? static_cast<size_t>(n) : 0);
  while (!record.empty() &&
         (record.back() == ' ' || record.back() == '\r' || record.back() == '\n'))
    record.pop_back();
  return record;
}

namespace {

// Columns count from 1, and lower ones are raised to 1. The line never grows: text past its right
// edge is cut off.
void PlaceFrom(std::string& line, long column, std::string_view text) {
  const size_t at = column < 1 ? 0 : static_cast<size_t>(column - 1);
  for (size_t i = 0; i < text.size() && at + i < line.size(); ++i) line[at + i] = text[i];
}

// Width 80 and length 21 give 29.5, rounded to column 30. Text longer than the view can give a
// column below 1, which PlaceFrom raises.
long CentredColumn(int width, size_t length) {
  return std::lround((static_cast<double>(width) - static_cast<double>(length)) / 2.0);
}

// A header (the model's sixteen VB3/VB4 procedure prefixes) or an end or exit line.
bool IsProcedureNameRow(std::string_view s) {
  int16_t nameStart = 0;
  if (IsProcedureStart(s, nameStart)) return true;
  static constexpr std::string_view kEnds[] = {"End Sub", "Exit Sub", "End Function",
                                               "Exit Function"};
  for (std::string_view end : kEnds) {
    // "End Sub" and the like stand alone or before a blank or a comment.
    if (LineBegins(s, end) &&
        (s.size() == end.size() || s[end.size()] == ' ' || s[end.size()] == '\''))
      return true;
  }
  return false;
}

}  // namespace

ScreenRow DecodeScreenRecord(std::string_view record, int width) {
  ScreenRow row;
  // A negative width cast to size_t would ask for an enormous string.
  if (width < 1) width = 1;
  // Must come before the header test, which "\=P" would also pass.
  if (record.substr(0, kScreenProcedureMark.size()) == kScreenProcedureMark) {
    row.kind = ScreenRowKind::ProcedureName;
    row.text.assign(record.substr(kScreenProcedureMark.size()));
    return row;
  }
  if (record.size() >= 3 && record[0] == '\\' && record[1] == '=') {
    row.kind = ScreenRowKind::Header;
    const std::string_view rest = record.substr(3);
    switch (record[2]) {
      case '0':
      case '4':
        row.text.assign(static_cast<size_t>(width), '=');
        return row;
      case '1': {
        row.text.assign(static_cast<size_t>(width), ' ');
        // In "10:30,/a,b.vbp,Page 2" the outer commas leave "/a,b.vbp" as the path. With a single
        // comma, path and page stay empty.
        const size_t first = rest.find(',');
        const size_t last = rest.rfind(',');
        const std::string_view time = rest.substr(0, first);
        std::string_view path, page;
        if (first != std::string_view::npos && last > first) {
          path = rest.substr(first + 1, last - first - 1);
          page = rest.substr(last + 1);
        }
        PlaceFrom(row.text, 1, time);
        PlaceFrom(row.text, CentredColumn(width, path.size()), path);
        // Written last, so the page text wins where a long path reaches it.
        PlaceFrom(row.text, width - static_cast<long>(page.size()), page);
        return row;
      }
      default:
        row.text.assign(static_cast<size_t>(width), ' ');
        PlaceFrom(row.text, CentredColumn(width, rest.size()), rest);
        while (!row.text.empty() && row.text.back() == ' ') row.text.pop_back();
        return row;
    }
  }
  row.text.assign(record);
  // Serves only to choose the kind; the row's text keeps its line number and indentation.
  const std::string_view statement = ListingStatement(record);
  if (!statement.empty() && statement[0] == '\'')
    row.kind = ScreenRowKind::Comment;
  else if (IsProcedureNameRow(statement))
    row.kind = ScreenRowKind::ProcedureName;
  else
    row.kind = ScreenRowKind::Code;
  return row;
}

}  // namespace lumetra
