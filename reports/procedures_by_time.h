// Procedures by time: the trace condensed to one line per traced procedure, with
// the total time spent in it and its number of calls; the three sort orders of
// the list and its printed report.
//
// A trace record gives its procedure's name as the text after the first "," that
// follows "ProcedureName", up to and including the next ")", cut to 58 characters;
// its elapsed time is the number after "ElapsedTime," in milliseconds, and its
// entry count the number after "EntryCount(I),". Record 1 begins with "/*", the
// run's start time and a comma, which are dropped first.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/vb_format.h"

namespace lumetra {

class EngineHost;
class TextDevice;

inline constexpr size_t kProcedureNameWidth = 58;

struct TimeRecord {
  std::string ProcedureName;  // as written in the trace, cut or blank-padded to 58
  long long TimeUsed = 0;     // thousandths of a second, the sum over its records
  long long TimesCalled = 0;  // the entry count of the last record naming it
};

// What one record contributes. A record without "ElapsedTime" adds no time; one
// without "EntryCount(I)" leaves the count as it was (0 for a new procedure).
struct TimeSample {
  std::string_view name;      // cut to 58 characters, not padded; views the record
  std::string_view fullName;  // the whole name, up to and including its ")"
  long long elapsed = 0;
  bool hasCount = false;
  long long entryCount = 0;
};
// false: the record names no procedure ("ProcedureName", the comma or the ")"
// missing) and contributes nothing.
bool ReadTimeSample(std::string_view record, TimeSample& sample);

// The list being built: one element per distinct 58-character name (compared with
// case), in the order of first appearance, found through a hash of the names so
// a long trace costs one lookup per record. With wholeNames, one per distinct
// whole name, kept whole and unpadded (for machine-read lists, where the cut of
// the printed list would merge procedures and lose their files).
class TimeRecordList {
 public:
  explicit TimeRecordList(bool wholeNames = false);
  ~TimeRecordList();
  TimeRecordList(TimeRecordList&&) noexcept;
  TimeRecordList& operator=(TimeRecordList&&) noexcept;

  void Add(const TimeSample& sample);
  // Records of one key taken at once, as Add of each in turn leaves the list: key
  // as Add keys it (the name without trailing blanks), hash its std::hash, elapsed
  // the exact sum of their times when none of them is negative, count the last
  // entry count among them (hasCount false when none had one).
  void AddRun(std::string_view key, size_t hash, long long elapsed, bool hasCount, long long count);
  bool WholeNames() const { return wholeNames_; }
  const std::vector<TimeRecord>& Records() const { return records_; }
  std::vector<TimeRecord> Take();

 private:
  struct Index;
  std::vector<TimeRecord> records_;
  std::unique_ptr<Index> index_;
  bool wholeNames_ = false;
};

// TakeAPicture's reading: records 1 to recordLimit of the trace file (all whole
// records when recordLimit < 0) go into list, with progress and events let run
// after each; the reading stops when the host asks to cancel. A missing trace file
// gives an empty list. A read error throws VBError and leaves list as far as it got.
void ReadProcedureTimes(const std::filesystem::path& traceFile, long long recordLimit,
                        EngineHost& host, TimeRecordList& list);
// The same, sorted by time used (the list as the window first shows it).
std::vector<TimeRecord> TakeAPicture(const std::filesystem::path& traceFile, EngineHost& host,
                                     bool wholeNames = false);

// SortKey 0: by name, ascending, without regard to case; 1: by time used and 2: by
// calls, both descending. Equal keys end in the order of a Shell sort whose gap
// halves from n and that also exchanges equal keys; the sort reaches that order
// in O(n log n).
void SortTimeRecords(std::vector<TimeRecord>& records, int SortKey);

// The printed list: pages of 80-character lines, 6 heading lines and 52 procedures.
struct TimesReportHeading {
  std::string projectFile;  // the current project file's path, as shown
  DateTime when;            // the time and date printed in the heading
};
void PrintTheList(const std::vector<TimeRecord>& records, TextDevice& device,
                  const TimesReportHeading& heading, EngineHost& host);
// The six heading lines of a page.
std::vector<std::string> TimesPageHeading(int page, const TimesReportHeading& heading);
// A detail line: the name in 60 characters, the seconds "##,###.000" and the calls
// "##,###,##0", each right-aligned in 10.
std::string TimesDetailLine(const TimeRecord& record);

}  // namespace lumetra
