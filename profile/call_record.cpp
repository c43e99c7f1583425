#include "profile/call_record.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/vb_text.h"
#include "platform/vb_value.h"

namespace lumetra {

namespace {

// Trailing blanks off, 8 bytes at a time: most of a record is blank filling.
std::string_view TrimEnd(std::string_view text) {
  size_t end = text.size();
  constexpr uint64_t kBlanks = 0x2020202020202020ULL;
  while (end >= 8) {
    uint64_t word;
    std::memcpy(&word, text.data() + end - 8, 8);
    if (word != kBlanks) break;
    end -= 8;
  }
  while (end > 0 && text[end - 1] == ' ') --end;
  return text.substr(0, end);
}

// The short names and values: a plain loop beats the library's search here.
std::string_view TrimShort(std::string_view text) {
  size_t end = text.size();
  while (end > 0 && text[end - 1] == ' ') --end;
  return text.substr(0, end);
}

bool IsTerminator(std::string_view text) { return TrimView(text) == "\\"; }

// The procedure's label: the ProcedureName value up to and including its first
// ")", the rule the other readers of the trace use. Without a ProcedureName field
// (its column renamed "ProcedureName", which drops it from the records) the
// procedure part, which starts with the label after its indent, stands in.
std::string_view LabelOf(const CallRecord& record) {
  std::string_view text =
      record.procedureName.data() ? record.procedureName : LTrimView(record.procedurePart);
  const size_t close = text.find(')');
  if (close != std::string_view::npos) return text.substr(0, close + 1);
  const size_t quote = text.find('"');
  return RTrimView(quote == std::string_view::npos ? text : text.substr(0, quote));
}

// FNV-1a.
uint64_t HashOf(std::string_view text) {
  uint64_t hash = 1469598103934665603ULL;
  for (unsigned char c : text) hash = (hash ^ c) * 1099511628211ULL;
  return hash;
}

void Complete(CallRecord& r) {
  if (!r.terminated || !r.totalTime.data() || !r.entryCount.data() || !r.exitCount.data()) return;
  r.label = LabelOf(r);
  if (r.label.empty()) return;
  r.usable = true;
  r.labelHash = HashOf(r.label);
  const size_t quote = r.procedurePart.find('"');
  if (quote != std::string_view::npos) r.passed = r.procedurePart.substr(quote);
  r.totalMs = FieldNumber(r.totalTime);
  r.entries = FieldNumber(r.entryCount);
  r.exits = FieldNumber(r.exitCount);
  if (r.previousLine.data() && !r.previousLine.empty()) r.previous = FieldNumber(r.previousLine);
  if (!r.gdi.empty() && !r.user.empty()) {
    r.hasResources = true;
    r.gdiValue = FieldNumber(r.gdi);
    r.userValue = FieldNumber(r.user);
    r.heapValue = FieldNumber(r.heap);
  }
}

// Whether a field name's match key (up to and including its first "(", the whole
// name when it has none) equals key, without regard to case. key is lower case.
bool KeyIs(std::string_view name, std::string_view key) {
  const bool keyHasParen = key.back() == '(';
  if (keyHasParen ? name.size() < key.size() : name.size() != key.size()) return false;
  for (size_t i = 0; i < key.size(); ++i)
    if (AsciiLower(name[i]) != key[i]) return false;
  return true;
}

// The next comma at or after pos, npos when none; eight bytes at a time (the
// lowest byte flagged by the zero-byte test is exact).
size_t NextComma(std::string_view text, size_t pos) {
  const char* p = text.data();
  const size_t n = text.size();
  constexpr uint64_t kCommas = 0x2C2C2C2C2C2C2C2CULL;
  constexpr uint64_t kOnes = 0x0101010101010101ULL;
  constexpr uint64_t kHighs = 0x8080808080808080ULL;
  size_t i = pos;
  for (; i + 8 <= n; i += 8) {
    uint64_t word;
    std::memcpy(&word, p + i, 8);
    const uint64_t x = word ^ kCommas;
    const uint64_t found = (x - kOnes) & ~x & kHighs;
    if (found) return i + (static_cast<size_t>(__builtin_ctzll(found)) >> 3);
  }
  for (; i < n; ++i)
    if (p[i] == ',') return i;
  return std::string_view::npos;
}

// The procedure label's value from after nameEnd: a file name may hold a comma
// ("Main(Mod, One.bas)"), so the value goes on over commas while a parenthesis is
// open; pos is moved past it.
std::string_view LabelValue(std::string_view record, size_t nameEnd, size_t valueEnd, size_t& pos) {
  const auto open = [&](size_t end) {
    int depth = 0;
    for (size_t i = nameEnd + 1; i < end; ++i)
      depth += record[i] == '(' ? 1 : record[i] == ')' ? -1 : 0;
    return depth > 0;
  };
  while (open(valueEnd)) {
    const size_t next = NextComma(record, valueEnd + 1);
    if (next == std::string_view::npos) break;
    valueEnd = next;
  }
  pos = valueEnd + 1;
  return TrimShort(record.substr(nameEnd + 1, valueEnd - nameEnd - 1));
}

void Take(std::string_view& slot, std::string_view value) {
  // An empty view with a non-null pointer: present, but empty.
  if (slot.data() == nullptr) slot = value.data() ? value : std::string_view("", 0);
}

}  // namespace

CallRecord ScanCallRecord(std::string_view record) {
  CallRecord out;
  record = TrimEnd(record);
  if (record.empty()) return out;
  out.blank = false;
  if (record.size() >= 2 && record[0] == '/' && record[1] == '*') {
    out.hasHeader = true;
    record.remove_prefix(2);
    const size_t comma = record.find(',');
    if (comma == std::string_view::npos) {
      out.startDateTime = RTrimView(record);
      return out;
    }
    out.startDateTime = record.substr(0, comma);
    record.remove_prefix(comma + 1);
  }

  size_t pos = 0;
  for (;;) {
    // Only whole pairs: two commas ahead.
    const size_t nameEnd = NextComma(record, pos);
    if (nameEnd == std::string_view::npos) break;
    const size_t valueEnd = NextComma(record, nameEnd + 1);
    if (valueEnd == std::string_view::npos) break;
    const std::string_view name = TrimShort(record.substr(pos, nameEnd - pos));
    const std::string_view value = TrimShort(record.substr(nameEnd + 1, valueEnd - nameEnd - 1));
    pos = valueEnd + 1;
    if (!name.empty() && name.back() == '\\' && IsTerminator(name) && IsTerminator(value)) {
      out.terminated = true;
      break;
    }
    switch (name.empty() ? 0 : AsciiLower(name[0])) {
      case 't':
        if (KeyIs(name, "totaltime")) Take(out.totalTime, value);
        break;
      case 'e':
        if (KeyIs(name, "entrycount("))
          Take(out.entryCount, value);
        else if (KeyIs(name, "exitcount("))
          Take(out.exitCount, value);
        break;
      case 'p':
        if (KeyIs(name, "previousline("))
          Take(out.previousLine, value);
        else if (KeyIs(name, "procedurename"))
          Take(out.procedureName, LabelValue(record, nameEnd, valueEnd, pos));
        break;
      default:
        break;
    }
  }
  if (!out.terminated) {
    out.procedurePart = record.substr(pos);
    return out;
  }
  std::string_view* resources[] = {&out.gdi, &out.user, &out.heap, nullptr, nullptr};
  for (std::string_view* resource : resources) {
    if (pos >= record.size()) break;
    const size_t comma = NextComma(record, pos);
    const size_t end = comma == std::string_view::npos ? record.size() : comma;
    if (resource) *resource = TrimShort(record.substr(pos, end - pos));
    pos = comma == std::string_view::npos ? record.size() : comma + 1;
  }
  out.procedurePart = pos < record.size() ? record.substr(pos) : std::string_view();
  Complete(out);
  return out;
}

long long FieldNumber(std::string_view text) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  long long value = 0;
  const size_t digits = i;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9' && value < (1LL << 58))
    value = value * 10 + (text[i++] - '0');
  if (i == text.size() && i > digits) return negative ? -value : value;
  const double v = Val(text);
  if (!std::isfinite(v)) return 0;
  return std::llround(std::fmax(std::fmin(v, 9e18), -9e18));
}

}  // namespace lumetra
