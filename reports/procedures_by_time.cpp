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
#include "platform/parallel.h"
#include "platform/saturating.h"
#include "platform/text_device.h"
#include "platform/vb_error.h"
#include "platform/vb_value.h"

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
  AddRun(key, Index::HashOf(key), sample.elapsed, sample.hasCount, sample.entryCount);
}

std::vector<TimeRecord> TimeRecordList::Take() {
  index_ = std::make_unique<Index>();
  return std::move(records_);
}

namespace {

// A run of consecutive records condensed on a worker thread: one entry per key in
// the order of first appearance, with the sum of its times and its last entry
// count, which the list takes as it would take the records one by one. Times that
// are negative or very large (a damaged trace) could saturate in between, which a
// sum does not show: such a run is marked, and its records are read again in turn.
struct TimesRun {
  struct Entry {
    uint32_t at = 0, size = 0;  // the key in names
    size_t hash = 0;
    long long elapsed = 0;
    bool hasCount = false;
    long long count = 0;
  };
  static constexpr long long kSumLimit = 1LL << 62;

  std::string piece;  // the records being read, a piece at a time
  std::string names;  // the keys, one after another
  std::vector<Entry> entries;
  std::vector<uint32_t> slots;  // entry + 1, 0 = free
  long long records = 0;        // whole records read
  bool replay = false;

  void Reset() {
    names.clear();
    entries.clear();
    std::fill(slots.begin(), slots.end(), 0);
    records = 0;
    replay = false;
  }
  std::string_view Key(const Entry& e) const {
    return std::string_view(names).substr(e.at, e.size);
  }

  void Add(const TimeSample& sample, bool wholeNames) {
    if (replay) return;
    if (sample.elapsed < 0 || sample.elapsed > kSumLimit) {
      replay = true;
      return;
    }
    const std::string_view key = RTrimView(wholeNames ? sample.fullName : sample.name);
    const size_t hash = std::hash<std::string_view>()(key);
    if (slots.empty()) slots.assign(1024, 0);
    size_t mask = slots.size() - 1;
    size_t slot = hash & mask;
    for (; slots[slot] != 0; slot = (slot + 1) & mask) {
      Entry& e = entries[slots[slot] - 1];
      if (e.hash == hash && Key(e) == key) {
        e.elapsed += sample.elapsed;
        if (e.elapsed > kSumLimit) replay = true;
        if (sample.hasCount) {
          e.hasCount = true;
          e.count = sample.entryCount;
        }
        return;
      }
    }
    Entry e;
    e.at = static_cast<uint32_t>(names.size());
    e.size = static_cast<uint32_t>(key.size());
    e.hash = hash;
    e.elapsed = sample.elapsed;
    e.hasCount = sample.hasCount;
    e.count = sample.hasCount ? sample.entryCount : 0;
    names.append(key);
    entries.push_back(e);
    slots[slot] = static_cast<uint32_t>(entries.size());
    if (entries.size() * 2 <= slots.size()) return;
    slots.assign(slots.size() * 2, 0);
    mask = slots.size() - 1;
    for (size_t k = 0; k < entries.size(); ++k) {
      size_t at = entries[k].hash & mask;
      while (slots[at] != 0) at = (at + 1) & mask;
      slots[at] = static_cast<uint32_t>(k + 1);
    }
  }
};

// Records [first, first + count) of the open trace, read a piece at a time into
// buffer, each record handed to take; the number of whole records there were
// (fewer at the file's end). Throws VBError for a failed read.
template <class Take>
long long ReadRecords(int fd, long long first, long long count, std::string& buffer, Take take) {
  constexpr long long kPieceRecords = 512;  // about 300 KB: read and decoded while in the cache
  buffer.resize(static_cast<size_t>(kPieceRecords) * TraceRecordLength);
  long long done = 0;
  while (done < count) {
    const size_t wanted =
        static_cast<size_t>(std::min(kPieceRecords, count - done)) * TraceRecordLength;
    const off_t at = static_cast<off_t>((first + done) * static_cast<long long>(TraceRecordLength));
    size_t got = 0;
    while (got < wanted) {
      const ssize_t n =
          ::pread(fd, buffer.data() + got, wanted - got, at + static_cast<off_t>(got));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) throw VBErrorFromErrno(errno);
      if (n == 0) break;
      got += static_cast<size_t>(n);
    }
    const size_t whole = got / TraceRecordLength;
    for (size_t k = 0; k < whole; ++k)
      take(std::string_view(buffer.data() + k * TraceRecordLength, TraceRecordLength));
    done += static_cast<long long>(whole);
    if (got < wanted) break;  // the file was cut meanwhile
  }
  return done;
}

}  // namespace

void TimeRecordList::AddRun(std::string_view key, size_t hash, long long elapsed, bool hasCount,
                            long long count) {
  bool found = false;
  const size_t at = index_->Probe(key, hash, found);
  if (found) {
    TimeRecord& record = records_[at];
    record.TimeUsed = SaturatingAdd(record.TimeUsed, elapsed);
    if (hasCount) record.TimesCalled = count;
    return;
  }
  TimeRecord record;
  record.ProcedureName = std::string(key);
  // The printed list's names are blank-padded: a name and its key differ only in
  // trailing blanks.
  if (!wholeNames_) record.ProcedureName.resize(kProcedureNameWidth, ' ');
  record.TimeUsed = elapsed;
  record.TimesCalled = hasCount ? count : 0;
  index_->Insert(key, hash, at);
  records_.push_back(std::move(record));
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

  // Runs of records condensed on the workers, taken into the list in file order;
  // a run of this size takes long enough that handing it over costs little.
  constexpr long long kRunRecords = 4096;
  const bool wholeNames = list.WholeNames();
  OrderedPipeline<TimesRun> runs(
      [&](size_t index, TimesRun& run) {
        run.Reset();
        const long long first = static_cast<long long>(index) * kRunRecords;
        const long long wanted = std::min(kRunRecords, records - first);
        TimeSample sample;
        run.records = ReadRecords(fd, first, wanted, run.piece, [&](std::string_view record) {
          if (ReadTimeSample(record, sample)) run.Add(sample, wholeNames);
        });
        return run.records == wanted;
      },
      static_cast<size_t>((records + kRunRecords - 1) / kRunRecords));
  ProgressMeter meter(host.run);
  std::string again;
  long long n = 0;
  long long nextPercentAt = 0;
  for (size_t index = 0; const TimesRun* run = runs.Next(); ++index) {
    if (run->replay) {
      TimeSample sample;
      ReadRecords(fd, static_cast<long long>(index) * kRunRecords, run->records, again,
                  [&](std::string_view record) {
                    if (ReadTimeSample(record, sample)) list.Add(sample);
                  });
    } else {
      for (const TimesRun::Entry& e : run->entries)
        list.AddRun(run->Key(e), e.hash, e.elapsed, e.hasCount, e.count);
    }
    // The progress the records give one by one: shown at each record count where
    // the rounded percentage grows.
    const long long end = n + run->records;
    for (long long at = std::max(nextPercentAt, n + 1); at <= end;
         at = std::max(nextPercentAt, at + 1)) {
      meter.Show(static_cast<double>(at) * 100.0 / static_cast<double>(records));
      const long long shown = meter.Last() < 0 ? 0 : meter.Last();
      nextPercentAt = ((2 * shown + 1) * records + 199) / 200;
    }
    n = end;
    host.run.LetEventsRun();
    if (host.run.CancelRequested()) return;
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
