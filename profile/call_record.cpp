#include "profile/call_record.h"

#include <cmath>

#include "model/trace_record.h"
#include "platform/vb_value.h"

namespace lumetra {

namespace {

bool IsTerminator(std::string_view text) { return TrimView(text) == "\\"; }

// Whether a field's match key (up to and including its first "(") equals key,
// without regard to case.
bool KeyIs(std::string_view name, std::string_view key) {
  if (name.empty() || ((name[0] ^ key[0]) & ~0x20) != 0) return false;
  return EqualsNoCase(FieldMatchKey(name), key);
}

void Take(std::string_view& slot, std::string_view value) {
  // An empty view with a non-null pointer: present, but empty.
  if (slot.data() == nullptr) slot = value.data() ? value : std::string_view("", 0);
}

}  // namespace

CallRecord ScanCallRecord(std::string_view record) {
  CallRecord out;
  if (RTrimView(record).empty()) return out;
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
    const size_t nameEnd = record.find(',', pos);
    if (nameEnd == std::string_view::npos) break;
    const size_t valueEnd = record.find(',', nameEnd + 1);
    if (valueEnd == std::string_view::npos) break;
    const std::string_view name = RTrimView(record.substr(pos, nameEnd - pos));
    const std::string_view value = RTrimView(record.substr(nameEnd + 1, valueEnd - nameEnd - 1));
    pos = valueEnd + 1;
    if (IsTerminator(name) && IsTerminator(value)) {
      out.terminated = true;
      break;
    }
    if (KeyIs(name, "TotalTime")) {
      Take(out.totalTime, value);
    } else if (KeyIs(name, "EntryCount(")) {
      Take(out.entryCount, value);
    } else if (KeyIs(name, "ExitCount(")) {
      Take(out.exitCount, value);
    } else if (KeyIs(name, "PreviousLine(")) {
      Take(out.previousLine, value);
    } else if (KeyIs(name, "ProcedureName")) {
      Take(out.procedureName, value);
    }
  }
  if (!out.terminated) {
    out.procedurePart = RTrimView(record.substr(pos));
    return out;
  }
  std::string_view* resources[] = {&out.gdi, &out.user, &out.heap, nullptr, nullptr};
  for (std::string_view* resource : resources) {
    if (pos >= record.size()) break;
    const size_t comma = record.find(',', pos);
    const size_t end = comma == std::string_view::npos ? record.size() : comma;
    if (resource) *resource = RTrimView(record.substr(pos, end - pos));
    pos = comma == std::string_view::npos ? record.size() : comma + 1;
  }
  out.procedurePart = pos < record.size() ? RTrimView(record.substr(pos)) : std::string_view();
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
