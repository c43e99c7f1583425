// The cross-reference work files PROCXREF.DAT and VARXREF.DAT: random-access files
// of fixed records of ReportRecordLength bytes, numbered from 1, one report line per
// record. A record holds a 16-bit little-endian length and that many characters
// (the rest of the record means nothing). The first character is the section flag,
// "0" for the unreferenced items, "1" for the full cross reference; the rest is the
// line:
//   "\=0"                          rule across the page (first heading line)
//   "\=1" time "," path ",Page n"  time left, project path centred, page right
//   "\=2" title                    title centred
//   "\=3" date                     date centred
//   "\=4"                          rule across the page (last heading line)
//   "\f" (form feed)               page break
//   anything else                  a report line, shown as it stands
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace lumetra {

class SafeRewriter;

// Room for the longest line the reports write whole (reference lines are wrapped
// to fit) plus the flag and the length.
inline constexpr size_t ReportRecordLength = 258;
inline constexpr size_t kReportLineRoom = ReportRecordLength - 3;  // without flag and length

inline constexpr const char* kProceduresWorkFile = "PROCXREF.DAT";
inline constexpr const char* kVariablesWorkFile = "VARXREF.DAT";

struct WorkRecord {
  char flag = 0;  // '0', '1', or 0 for a missing or empty record
  std::string line;
};

// Decodes one record's bytes (bounds checked: a damaged length gives what fits).
WorkRecord DecodeWorkRecord(std::string_view bytes);
std::string EncodeWorkRecord(char flag, std::string_view line);

// Where the work files of the project in projectDirectory go: that directory
// when we may write in it, else a directory of this user's own under the system's
// temporary directory (mode 0700, one per project), so a read-only project still
// gets its cross reference.
std::filesystem::path XrefWorkDirectory(const std::filesystem::path& projectDirectory);

// Writes records in order, through the program's one writer: the file is put in
// place complete by Close(); destroyed without Close() (a failed run) it leaves
// the old file as it was.
class WorkFileWriter {
 public:
  explicit WorkFileWriter(std::filesystem::path file);
  ~WorkFileWriter();
  WorkFileWriter(const WorkFileWriter&) = delete;
  WorkFileWriter& operator=(const WorkFileWriter&) = delete;

  bool Opened() const { return out_ != nullptr; }
  // Starts the new file (empty until records are put); Put starts it as well.
  void Open();
  // Throws VBError (61 disk full, 70, 75).
  void Put(char flag, std::string_view line);
  void Close();
  long long Records() const { return records_; }

 private:
  std::filesystem::path file_;
  std::unique_ptr<SafeRewriter> out_;
  std::string buffer_;
  long long records_ = 0;
};

// The records of a work file, read by position.
class WorkFileReader {
 public:
  // Throws VBError 53 when the file is missing.
  explicit WorkFileReader(const std::filesystem::path& file);
  ~WorkFileReader();
  long long RecordCount() const;
  WorkRecord Read(long long n) const;  // n from 1
  // Every record from the first, read in large blocks; fn(n, record) returns false
  // to stop. Throws VBError when the file cannot be read.
  void ForEach(const std::function<bool(long long, const WorkRecord&)>& fn) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace lumetra
