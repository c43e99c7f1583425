#include "profile/call_record.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "model/trace_record.h"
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

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

// Whether a field name's match key (up to and including its first "(", the whole
// name when it has none) equals key, without regard to case. key is lower case.
bool KeyIs(std::string_view name, std::string_view key) {
  const bool keyHasParen = key.back() == '(';
  if (keyHasParen ? name.size() < key.size() : name.size() != key.size()) return false;
  for (size_t i = 0; i < key.size(); ++i)
    if (Lower(name[i]) != key[i]) return false;
  return true;
}

// The next comma at or after pos, npos when none: fields are short, and a plain
// loop beats a library search call for a few bytes.
size_t NextComma(std::string_view text, size_t pos) {
  const char* p = text.data();
  for (size_t i = pos, n = text.size(); i < n; ++i)
    if (p[i] == ',') return i;
  return std::string_view::npos;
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
    if (name.find('\\') != std::string_view::npos && IsTerminator(name) && IsTerminator(value)) {
      out.terminated = true;
      break;
    }
    switch (name.empty() ? 0 : Lower(name[0])) {
      case 't':
        if (KeyIs(name, "totaltime")) Take(out.totalTime, value);
        break;
      case 'e':
        if (KeyIs(name, "entrycount(")) Take(out.entryCount, value);
        else if (KeyIs(name, "exitcount(")) Take(out.exitCount, value);
        break;
      case 'p':
        if (KeyIs(name, "previousline(")) Take(out.previousLine, value);
        else if (KeyIs(name, "procedurename")) Take(out.procedureName, value);
        break;
      default: break;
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
