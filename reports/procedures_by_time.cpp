#include "reports/procedures_by_time.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <unordered_map>

#include "model/engine_host.h"
#include "model/trace_record.h"
#include "platform/text_device.h"
#include "platform/vb_error.h"
#include "platform/vb_value.h"

namespace lumetra {

namespace {

constexpr std::string_view kNameField = "ProcedureName";
constexpr std::string_view kElapsedField = "ElapsedTime";
constexpr std::string_view kCountField = "EntryCount(I)";
constexpr size_t kLineWidth = 80;
constexpr int kPageLines = 58;     // heading and details of one page
constexpr int kHeadingLines = 6;

// The number after "FIELD," up to the next comma, rounded to a whole number (half
// to even, as a Long assignment rounds); false when the field is not there.
bool NumberAfter(std::string_view record, std::string_view field, long long& value) {
  const size_t at = record.find(field);
  if (at == std::string_view::npos) return false;
  const size_t comma = record.find(',', at + field.size());
  if (comma == std::string_view::npos) return false;
  std::string_view text = record.substr(comma + 1);
  text = text.substr(0, text.find(','));
  const double number = std::nearbyint(Val(text));
  constexpr double kMax = 9.2e18;
  value = number > kMax ? static_cast<long long>(kMax)
          : number < -kMax ? -static_cast<long long>(kMax)
                           : static_cast<long long>(number);
  return true;
}

// Compares two names as text without regard to letter case: <0, 0, >0.
int CompareNoCase(std::string_view a, std::string_view b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]);
    unsigned char y = static_cast<unsigned char>(b[i]);
    if (x >= 'a' && x <= 'z') x = static_cast<unsigned char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<unsigned char>(y - 32);
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// Whether the element at position j (first) and the one gap places further on
// (second) are to be exchanged. Equal keys are exchanged too.
bool OutOfOrder(const TimeRecord& first, const TimeRecord& second, int key) {
  switch (key) {
    case 0: return CompareNoCase(first.ProcedureName, second.ProcedureName) >= 0;
    case 1: return second.TimeUsed >= first.TimeUsed;
    case 2: return second.TimesCalled >= first.TimesCalled;
    default: return false;
  }
}

// Mid$(line, column, Len(text)) = text: written over an 80-blank line from the
// 1-based column, never past its end. A column before the first is taken as the
// first, so a long project path still prints.
void Overlay(std::string& line, long long column, std::string_view text) {
  if (column < 1) column = 1;
  for (size_t k = 0; k < text.size(); ++k) {
    const size_t at = static_cast<size_t>(column - 1) + k;
    if (at >= line.size()) break;
    line[at] = text[k];
  }
}

// 40 - Len(text) / 2, rounded as a position argument rounds.
long long Centred(std::string_view text) {
  return static_cast<long long>(std::nearbyint(40.0 - static_cast<double>(text.size()) / 2.0));
}

}  // namespace

bool ReadTimeSample(std::string_view record, TimeSample& sample) {
  if (record.substr(0, 2) == "/*") {
    record.remove_prefix(2);
    const size_t comma = record.find(',');
    if (comma != std::string_view::npos) record.remove_prefix(comma + 1);
  }
  const size_t at = record.find(kNameField);
  if (at == std::string_view::npos) return false;
  const size_t comma = record.find(',', at + kNameField.size());
  if (comma == std::string_view::npos) return false;
  const size_t close = record.find(')', comma + 1);
  if (close == std::string_view::npos) return false;
  sample.name = record.substr(comma + 1, close - comma).substr(0, kProcedureNameWidth);
  sample.elapsed = 0;
  NumberAfter(record, kElapsedField, sample.elapsed);
  sample.hasCount = NumberAfter(record, kCountField, sample.entryCount);
  return true;
}

// Keyed by the name without its blank padding: two names are equal as padded
// 58-character texts exactly when they are equal without trailing blanks.
struct TimeRecordList::Index {
  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
  };
  std::unordered_map<std::string, size_t, Hash, std::equal_to<>> positions;
};

TimeRecordList::TimeRecordList() : index_(std::make_unique<Index>()) {}
TimeRecordList::~TimeRecordList() = default;
TimeRecordList::TimeRecordList(TimeRecordList&&) noexcept = default;
TimeRecordList& TimeRecordList::operator=(TimeRecordList&&) noexcept = default;

void TimeRecordList::Add(const TimeSample& sample) {
  const std::string_view key = RTrimView(sample.name);
  const auto found = index_->positions.find(key);
  if (found != index_->positions.end()) {
    TimeRecord& record = records_[found->second];
    record.TimeUsed += sample.elapsed;
    if (sample.hasCount) record.TimesCalled = sample.entryCount;
    return;
  }
  TimeRecord record;
  record.ProcedureName = std::string(sample.name);
  record.ProcedureName.resize(kProcedureNameWidth, ' ');
  record.TimeUsed = sample.elapsed;
  record.TimesCalled = sample.hasCount ? sample.entryCount : 0;
  index_->positions.emplace(std::string(key), records_.size());
  records_.push_back(std::move(record));
}

std::vector<TimeRecord> TimeRecordList::Take() {
  index_->positions.clear();
  return std::move(records_);
}

void ReadProcedureTimes(const std::filesystem::path& traceFile, long long recordLimit,
                        EngineHost& host, TimeRecordList& list) {
  std::FILE* file = std::fopen(traceFile.c_str(), "rb");
  if (!file) {
    if (errno == ENOENT) return;  // no trace yet: an empty list
    throw VBErrorFromErrno(errno);
  }
  struct Closer {
    std::FILE* f;
    ~Closer() { std::fclose(f); }
  } closer{file};

  std::error_code ec;
  const auto length = std::filesystem::file_size(traceFile, ec);
  long long records = ec ? 0 : static_cast<long long>(length / TraceRecordLength);
  if (recordLimit >= 0 && recordLimit < records) records = recordLimit;
  if (records <= 0) return;

  // Whole records per block, read sequentially: about a megabyte at a time.
  constexpr size_t kPerBlock = (1u << 20) / TraceRecordLength;
  std::string block(kPerBlock * TraceRecordLength, '\0');
  ProgressMeter meter(host);
  TimeSample sample;
  long long n = 0;
  while (n < records) {
    const long long wanted = std::min<long long>(kPerBlock, records - n);
    const size_t got =
        std::fread(block.data(), 1, static_cast<size_t>(wanted) * TraceRecordLength, file);
    if (std::ferror(file)) throw VBErrorFromErrno(errno);
    const size_t whole = got / TraceRecordLength;
    for (size_t k = 0; k < whole; ++k) {
      ++n;
      const std::string_view record(block.data() + k * TraceRecordLength, TraceRecordLength);
      if (ReadTimeSample(record, sample)) list.Add(sample);
      meter.Show(static_cast<double>(n) * 100.0 / static_cast<double>(records));
      host.LetEventsRun();
      if (host.CancelRequested()) return;
    }
    if (whole < static_cast<size_t>(wanted)) break;  // the file was cut meanwhile
  }
}

std::vector<TimeRecord> TakeAPicture(const std::filesystem::path& traceFile, EngineHost& host) {
  TimeRecordList list;
  ReadProcedureTimes(traceFile, -1, host, list);
  std::vector<TimeRecord> records = list.Take();
  SortTimeRecords(records, 1);
  return records;
}

void SortTimeRecords(std::vector<TimeRecord>& records, int SortKey) {
  // Positions from 1 as the procedure counts them: position p is element p - 1.
  const long long n = static_cast<long long>(records.size());
  long long gap = n;
  for (;;) {
    gap /= 2;
    if (gap == 0) break;
    for (long long i = 1; i <= n - gap; ++i) {
      long long j = i;
      while (j >= 1 && OutOfOrder(records[j - 1], records[j + gap - 1], SortKey)) {
        std::swap(records[j - 1], records[j + gap - 1]);
        j -= gap;
      }
    }
  }
}

std::vector<std::string> TimesPageHeading(int page, const TimesReportHeading& heading) {
  const std::string rule(kLineWidth, '=');
  std::string when(kLineWidth, ' ');
  Overlay(when, 1, FormatDate(heading.when, "H:MM AM/PM"));
  Overlay(when, 22, "Lumetra 96 Procedures By Time Report");
  const std::string pageText = "Page " + std::to_string(page);
  Overlay(when, static_cast<long long>(kLineWidth - pageText.size()), pageText);
  std::string project(kLineWidth, ' ');
  Overlay(project, Centred(heading.projectFile), heading.projectFile);
  const std::string dateText = FormatDate(heading.when, "Long Date");
  std::string date(kLineWidth, ' ');
  Overlay(date, Centred(dateText), dateText);
  std::string columns(kLineWidth, ' ');
  Overlay(columns, 1, "PROCEDURE NAME");
  Overlay(columns, 62, "TIME USED");
  Overlay(columns, 75, "CALLED");
  return {rule, when, project, date, rule, columns};
}

std::string TimesDetailLine(const TimeRecord& record) {
  std::string line = record.ProcedureName;
  line.resize(60, ' ');
  line += FormatText(Format(static_cast<double>(record.TimeUsed) / 1000.0, "##,###.000"),
                     "@@@@@@@@@@");
  line += FormatText(Format(static_cast<double>(record.TimesCalled), "##,###,##0"),
                     "@@@@@@@@@@");
  return line;
}

void PrintTheList(const std::vector<TimeRecord>& records, TextDevice& device,
                  const TimesReportHeading& heading, EngineHost& host) {
  ProgressMeter meter(host);
  meter.Show(0);
  int lineCounter = 0;
  const size_t count = records.size();
  for (size_t i = 0; i < count; ++i) {
    if (lineCounter == 0 || lineCounter == kPageLines) {
      if (lineCounter > 0) device.NewPage();
      for (const std::string& line : TimesPageHeading(device.Page(), heading))
        device.PrintLine(line);
      lineCounter = kHeadingLines;
    }
    device.PrintLine(TimesDetailLine(records[i]));
    ++lineCounter;
    meter.Show(static_cast<double>(i) * 100.0 / static_cast<double>(count));
    host.LetEventsRun();
  }
  device.EndJob();
}

}  // namespace lumetra
