// The trace file LUMTR96.DAT: fixed 600-character records written by the traced
// program's trace module, numbered from 1, blank-filled.
//
//   record 1 only:  "/*" + start date and time + ","
//   field pairs:    name + "," + value + ","   (one per recorded column, table order)
//   terminator:     "\,\,"
//   resources:      GDI% + "," + USER% + "," + free heap bytes + "," +
//                   drive letter + free disk bytes + "," + forms loaded + ","
//   procedure part: the rest up to the blank filling: the procedure text and, for
//                   VB3 projects, each passed variable as '"' + label= + value.
//
// Names hold no commas; a value holds one only inside parentheses (a procedure
// label whose file name has one: "Main(Mod, One.bas)"). A damaged or short record decodes to what
// it holds: missing parts are empty, never an error.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lumetra {

inline constexpr size_t TraceRecordLength = 600;

struct TraceField {
  std::string name;
  std::string value;
};

struct TraceRecordView {
  bool hasHeader = false;     // record began with "/*"
  std::string startDateTime;  // the header's date and time text
  std::vector<TraceField> fields;
  bool terminated = false;                   // the "\,\," pair was found
  std::string gdi, user, heap, disk, forms;  // resource fields as recorded
  std::string procedurePart;                 // trailing blanks removed
};

TraceRecordView ParseTraceRecord(std::string_view record);

// The part of a field name that matches a column: up to and including the first
// "(", the whole name when there is none ("EntryCount(I)" -> "EntryCount(").
std::string_view FieldMatchKey(std::string_view name);

// What a trace module writes, for tests, the demo trace and benchmarks.
struct TraceRecordData {
  std::string startDateTime;  // non-empty: write the record-1 header
  std::vector<TraceField> fields;
  int gdi = 0, user = 0;
  long long heap = 0;
  char drive = 'C';
  long long diskFree = 0;
  int forms = 0;
  std::string procedurePart;
};
// The 600-character record (cut to 600 when longer).
std::string BuildTraceRecord(const TraceRecordData& data);

}  // namespace lumetra
