#include "model/trace_record.h"

#include "platform/vb_value.h"

namespace lumetra {

namespace {

// Reads comma-ended fields from a record, left to right. A field without its
// comma is the rest of the record; after that the cursor is exhausted.
class FieldCursor {
 public:
  explicit FieldCursor(std::string_view text) : text_(text) {}

  bool AtEnd() const { return pos_ >= text_.size(); }
  // True when another comma lies ahead: a whole field can still be read.
  bool HasField() const { return text_.find(',', pos_) != std::string_view::npos; }

  std::string Next() {
    if (AtEnd()) return {};
    size_t comma = text_.find(',', pos_);
    std::string_view field;
    if (comma == std::string_view::npos) {
      field = text_.substr(pos_);
      pos_ = text_.size();
    } else {
      field = text_.substr(pos_, comma - pos_);
      pos_ = comma + 1;
    }
    return RTrim(field);
  }

  // A value, taken on over its commas while a parenthesis in it is open: a
  // procedure label names its file in parentheses, and a file name may hold a
  // comma ("Main(Mod, One.bas)").
  std::string NextValue() {
    const size_t start = pos_;
    std::string value = Next();
    int open = 0;
    for (char c : value) open += c == '(' ? 1 : c == ')' ? -1 : 0;
    while (open > 0 && HasField()) {
      const std::string more = Next();
      for (char c : more) open += c == '(' ? 1 : c == ')' ? -1 : 0;
    }
    if (pos_ - start > value.size() + 1) value = RTrim(text_.substr(start, pos_ - 1 - start));
    return value;
  }

  std::string_view Rest() const { return AtEnd() ? std::string_view() : text_.substr(pos_); }
  size_t Position() const { return pos_; }
  void Rewind(size_t pos) { pos_ = pos; }

 private:
  std::string_view text_;
  size_t pos_ = 0;
};

bool IsTerminator(const std::string& text) { return Trim(text) == "\\"; }

}  // namespace

TraceRecordView ParseTraceRecord(std::string_view record) {
  TraceRecordView view;
  if (StartsWith(record, "/*")) {
    view.hasHeader = true;
    record.remove_prefix(2);
    size_t comma = record.find(',');
    if (comma == std::string_view::npos) {
      view.startDateTime = RTrim(record);
      return view;
    }
    view.startDateTime = std::string(record.substr(0, comma));
    record.remove_prefix(comma + 1);
  }

  FieldCursor cursor(record);
  while (cursor.HasField()) {
    // Only whole pairs: a record cut inside a pair keeps the piece as its rest.
    const size_t pairStart = cursor.Position();
    TraceField field;
    field.name = cursor.Next();
    if (!cursor.HasField()) {
      cursor.Rewind(pairStart);
      break;
    }
    field.value = cursor.NextValue();
    if (IsTerminator(field.name) && IsTerminator(field.value)) {
      view.terminated = true;
      break;
    }
    view.fields.push_back(std::move(field));
  }
  if (!view.terminated) {
    // The pairs ran to the end of the record: there is no resource part.
    view.procedurePart = RTrim(cursor.Rest());
    return view;
  }

  std::string* resources[] = {&view.gdi, &view.user, &view.heap, &view.disk, &view.forms};
  for (std::string* resource : resources) *resource = cursor.Next();
  view.procedurePart = RTrim(cursor.Rest());
  return view;
}

std::string_view FieldMatchKey(std::string_view name) {
  size_t paren = name.find('(');
  return paren == std::string_view::npos ? name : name.substr(0, paren + 1);
}

std::string BuildTraceRecord(const TraceRecordData& data) {
  std::string record;
  record.reserve(TraceRecordLength);
  if (!data.startDateTime.empty()) record += "/*" + data.startDateTime + ",";
  for (const TraceField& field : data.fields) record += field.name + "," + field.value + ",";
  record += "\\,\\,";
  record += IntText(data.gdi) + "," + IntText(data.user) + "," + IntText(data.heap) + ",";
  record += data.drive;
  record += IntText(data.diskFree) + "," + IntText(data.forms) + ",";
  record += data.procedurePart;
  record.resize(TraceRecordLength, ' ');
  return record;
}

}  // namespace lumetra
