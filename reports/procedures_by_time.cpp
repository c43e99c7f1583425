#include "reports/procedures_by_time.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "model/engine_host.h"
#include "model/trace_record.h"
#include "platform/saturating.h"
#include "platform/text_device.h"
#include "platform/vb_error.h"
#include "platform/vb_value.h"
#include "reports/read_ahead.h"

namespace lumetra {

namespace {

constexpr std::string_view kNameField = "ProcedureName";
constexpr std::string_view kElapsedField = "ElapsedTime";
constexpr std::string_view kCountField = "EntryCount(I)";
constexpr size_t kLineWidth = 80;
constexpr int kPageLines = 58;  // heading and details of one page
constexpr int kHeadingLines = 6;

// Where the three field names first occur in a record (npos where one does not).
// One pass over the record looks at the places of their first letters, "P" and
// "E", sixteen bytes at a time where the processor allows: a trace of a million
// records is read about as fast as it can be copied.
struct FieldPlaces {
  size_t name = std::string_view::npos;
  size_t elapsed = std::string_view::npos;
  size_t count = std::string_view::npos;
};

class FieldFinder {
 public:
  explicit FieldFinder(std::string_view record) : p_(record.data()), n_(record.size()) {}

  FieldPlaces Find() {
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i letterP = _mm_set1_epi8('P');
    const __m128i letterE = _mm_set1_epi8('E');
    for (; i + 16 <= n_ && missing_ > 0; i += 16) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p_ + i));
      unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(
          _mm_or_si128(_mm_cmpeq_epi8(bytes, letterP), _mm_cmpeq_epi8(bytes, letterE))));
      while (mask != 0 && missing_ > 0) {
        Look(i + static_cast<size_t>(__builtin_ctz(mask)));
        mask &= mask - 1;
      }
    }
#endif
    for (; i < n_ && missing_ > 0; ++i)
      if (p_[i] == 'P' || p_[i] == 'E') Look(i);
    return at_;
  }

 private:
  bool Here(size_t i, std::string_view what) const {
    return n_ - i >= what.size() && std::memcmp(p_ + i, what.data(), what.size()) == 0;
  }
  void Take(size_t& place, size_t i) {
    place = i;
    --missing_;
  }
  void Look(size_t i) {
    if (p_[i] == 'P') {
      if (at_.name == std::string_view::npos && Here(i, kNameField)) Take(at_.name, i);
    } else if (at_.elapsed == std::string_view::npos && Here(i, kElapsedField)) {
      Take(at_.elapsed, i);
    } else if (at_.count == std::string_view::npos && Here(i, kCountField)) {
      Take(at_.count, i);
    }
  }

  const char* p_;
  size_t n_;
  FieldPlaces at_;
  int missing_ = 3;
};

// The number after the first comma that follows the field name at `at`, up to the
// next comma, rounded to a whole number (half to even, as a Long assignment
// rounds); false when the field or its comma is not there.
bool NumberAt(std::string_view record, size_t at, size_t fieldLength, long long& value) {
  if (at == std::string_view::npos) return false;
  const size_t comma = record.find(',', at + fieldLength);
  if (comma == std::string_view::npos) return false;
  std::string_view text = record.substr(comma + 1);
  text = text.substr(0, text.find(','));
  // Plain digits, as the trace module writes them, read directly; anything else
  // (blanks, signs, fractions, exponents) the way Val reads it.
  if (!text.empty() && text.size() <= 18) {
    long long digits = 0;
    size_t i = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
      digits = digits * 10 + (text[i] - '0');
    if (i == text.size()) {
      value = digits;
      return true;
    }
  }
  const double number = std::nearbyint(Val(text));
  constexpr double kMax = 9.2e18;
  value = number > kMax    ? static_cast<long long>(kMax)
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

// Each record's place in the sort order as a number: records that compare equal
// get one rank, and a record comes before another exactly when its rank is lower
// (key 0: names ascending without regard to case; 1 and 2: time used and calls
// descending).
std::vector<uint32_t> SortRanks(const std::vector<TimeRecord>& records, int key) {
  const size_t n = records.size();
  auto before = [&](uint32_t a, uint32_t b) {
    const TimeRecord& x = records[a];
    const TimeRecord& y = records[b];
    switch (key) {
      case 0:
        return CompareNoCase(x.ProcedureName, y.ProcedureName) < 0;
      case 1:
        return x.TimeUsed > y.TimeUsed;
      default:
        return x.TimesCalled > y.TimesCalled;
    }
  };
  std::vector<uint32_t> order(n);
  for (size_t i = 0; i < n; ++i) order[i] = static_cast<uint32_t>(i);
  std::sort(order.begin(), order.end(), before);
  std::vector<uint32_t> rank(n);
  uint32_t current = 0;
  for (size_t k = 0; k < n; ++k) {
    if (k > 0 && before(order[k - 1], order[k])) current = static_cast<uint32_t>(k);
    rank[order[k]] = current;
  }
  return rank;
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
  const FieldPlaces at = FieldFinder(record).Find();
  if (at.name == std::string_view::npos) return false;
  const size_t comma = record.find(',', at.name + kNameField.size());
  if (comma == std::string_view::npos) return false;
  const size_t close = record.find(')', comma + 1);
  if (close == std::string_view::npos) return false;
  sample.fullName = record.substr(comma + 1, close - comma);
  sample.name = sample.fullName.substr(0, kProcedureNameWidth);
  sample.elapsed = 0;
  NumberAt(record, at.elapsed, kElapsedField.size(), sample.elapsed);
  sample.hasCount = NumberAt(record, at.count, kCountField.size(), sample.entryCount);
  return true;
}

// Keyed by the name without its blank padding: two names are equal as padded
// 58-character texts exactly when they are equal without trailing blanks. Open
// addressing over a power-of-two table: a lookup is one hash, a mask and mostly
// one comparison.
struct TimeRecordList::Index {
  std::vector<size_t> slots = std::vector<size_t>(64, 0);  // position + 1; 0 = free
  std::vector<std::string> keys;                           // by position
  std::vector<size_t> hashes;

  static size_t HashOf(std::string_view key) { return std::hash<std::string_view>()(key); }

  // The position holding key, or the free slot where it goes (found = false).
  size_t Probe(std::string_view key, size_t hash, bool& found) const {
    const size_t mask = slots.size() - 1;
    for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
      const size_t held = slots[slot];
      if (held == 0) {
        found = false;
        return slot;
      }
      if (hashes[held - 1] == hash && keys[held - 1] == key) {
        found = true;
        return held - 1;
      }
    }
  }

  void Insert(std::string_view key, size_t hash, size_t slot) {
    keys.emplace_back(key);
    hashes.push_back(hash);
    slots[slot] = keys.size();
    if (keys.size() * 2 <= slots.size()) return;
    std::vector<size_t> grown(slots.size() * 2, 0);
    const size_t mask = grown.size() - 1;
    for (size_t position = 0; position < keys.size(); ++position) {
      size_t at = hashes[position] & mask;
      while (grown[at] != 0) at = (at + 1) & mask;
      grown[at] = position + 1;
    }
    slots.swap(grown);
  }
};

TimeRecordList::TimeRecordList(bool wholeNames)
    : index_(std::make_unique<Index>()), wholeNames_(wholeNames) {}
TimeRecordList::~TimeRecordList() = default;
TimeRecordList::TimeRecordList(TimeRecordList&&) noexcept = default;
TimeRecordList& TimeRecordList::operator=(TimeRecordList&&) noexcept = default;

void TimeRecordList::Add(const TimeSample& sample) {
  const std::string_view key = RTrimView(wholeNames_ ? sample.fullName : sample.name);
  const size_t hash = Index::HashOf(key);
  bool found = false;
  const size_t at = index_->Probe(key, hash, found);
  if (found) {
    TimeRecord& record = records_[at];
    record.TimeUsed = SaturatingAdd(record.TimeUsed, sample.elapsed);
    if (sample.hasCount) record.TimesCalled = sample.entryCount;
    return;
  }
  TimeRecord record;
  if (wholeNames_) {
    record.ProcedureName = std::string(key);
  } else {
    record.ProcedureName = std::string(sample.name);
    record.ProcedureName.resize(kProcedureNameWidth, ' ');
  }
  record.TimeUsed = sample.elapsed;
  record.TimesCalled = sample.hasCount ? sample.entryCount : 0;
  index_->Insert(key, hash, at);
  records_.push_back(std::move(record));
}

std::vector<TimeRecord> TimeRecordList::Take() {
  index_ = std::make_unique<Index>();
  return std::move(records_);
}

void ReadProcedureTimes(const std::filesystem::path& traceFile, long long recordLimit,
                        EngineHost& host, TimeRecordList& list) {
  const int fd = ::open(traceFile.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return;  // no trace yet: an empty list
    throw VBErrorFromErrno(errno, traceFile.string());
  }
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat status {};
  if (::fstat(fd, &status) != 0) throw VBErrorFromErrno(errno);
  long long records = static_cast<long long>(status.st_size) / TraceRecordLength;
  if (recordLimit >= 0 && recordLimit < records) records = recordLimit;
  if (records <= 0) return;

  // Whole records per block, about a megabyte at a time, the next block read ahead
  // (smaller blocks cost more hand-overs between the two threads than they save).
  constexpr size_t kPerBlock = (1u << 20) / TraceRecordLength;
  ReadAhead blocks(fd, kPerBlock * TraceRecordLength,
                   records * static_cast<long long>(TraceRecordLength));
  ProgressMeter meter(host.run);
  TimeSample sample;
  long long n = 0;
  long long nextPercentAt = 0;
  while (n < records) {
    const std::string_view block = blocks.Next();
    const size_t whole = block.size() / TraceRecordLength;
    if (whole == 0) break;  // the file was cut meanwhile
    for (size_t k = 0; k < whole; ++k) {
      ++n;
      const std::string_view record = block.substr(k * TraceRecordLength, TraceRecordLength);
      if (ReadTimeSample(record, sample)) list.Add(sample);
      if (n >= nextPercentAt) {
        meter.Show(static_cast<double>(n) * 100.0 / static_cast<double>(records));
        // The first record count at which the rounded percentage is one more.
        const long long shown = meter.Last() < 0 ? 0 : meter.Last();
        nextPercentAt = ((2 * shown + 1) * records + 199) / 200;
        if (nextPercentAt <= n) nextPercentAt = n + 1;
      }
      host.run.LetEventsRun();
      if (host.run.CancelRequested()) return;
    }
  }
}

std::vector<TimeRecord> TakeAPicture(const std::filesystem::path& traceFile, EngineHost& host,
                                     bool wholeNames) {
  TimeRecordList list(wholeNames);
  ReadProcedureTimes(traceFile, -1, host, list);
  std::vector<TimeRecord> records = list.Take();
  SortTimeRecords(records, 1);
  return records;
}

void SortTimeRecords(std::vector<TimeRecord>& records, int SortKey) {
  // The Shell sort's passes halve the gap from n. Within one pass every chain of
  // positions gap apart is an insertion sort that also moves an element past the
  // equal ones before it: the chain ends sorted, its equal keys in the reverse
  // of their order before the pass. Each pass is rebuilt here in linear time:
  // the positions are taken from last to first, counted out by rank (so equal
  // ranks stay last-first) and then dealt back to their chains in that order.
  // The result is the one the exchanges give, element for element, in
  // O(n log n) instead of the exchanges' quadratic cost on many equal keys.
  const size_t n = records.size();
  if (n < 2 || SortKey < 0 || SortKey > 2) return;
  const std::vector<uint32_t> rank = SortRanks(records, SortKey);
  std::vector<uint32_t> at(n);  // the record at each position
  for (size_t p = 0; p < n; ++p) at[p] = static_cast<uint32_t>(p);
  std::vector<uint32_t> byRank(n), next(n), start(n + 1), dealt;
  for (size_t gap = n / 2; gap > 0; gap /= 2) {
    std::fill(start.begin(), start.end(), 0);
    for (size_t p = 0; p < n; ++p) ++start[rank[at[p]] + 1];
    for (size_t r = 0; r < n; ++r) start[r + 1] += start[r];
    for (size_t p = n; p-- > 0;) byRank[start[rank[at[p]]]++] = static_cast<uint32_t>(p);
    dealt.assign(gap, 0);
    for (const uint32_t p : byRank) {
      const size_t chain = p % gap;
      next[chain + gap * dealt[chain]++] = at[p];
    }
    at.swap(next);
  }
  std::vector<TimeRecord> sorted;
  sorted.reserve(n);
  for (const uint32_t from : at) sorted.push_back(std::move(records[from]));
  records = std::move(sorted);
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
  line +=
      FormatText(Format(static_cast<double>(record.TimeUsed) / 1000.0, "##,###.000"), "@@@@@@@@@@");
  line += FormatText(Format(static_cast<double>(record.TimesCalled), "##,###,##0"), "@@@@@@@@@@");
  return line;
}

void PrintTheList(const std::vector<TimeRecord>& records, TextDevice& device,
                  const TimesReportHeading& heading, EngineHost& host) {
  ProgressMeter meter(host.run);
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
    host.run.LetEventsRun();
  }
  device.EndJob();
}

}  // namespace lumetra
