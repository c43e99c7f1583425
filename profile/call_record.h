// The parts of one trace record the call analysis reads, as views into the record,
// decoded by the rules of model/trace_record.h (ParseTraceRecord) without copying
// (a test holds the two to the same results on every cut of a record).
#pragma once

#include <cstdint>
#include <string_view>

namespace lumetra {

struct CallRecord {
  // What the call analysis takes, worked out with the decoding (which runs ahead of
  // the analysis on other threads); first, so that the analysis reads two cache
  // lines of a record decoded on another processor, not five.
  bool blank = true;        // nothing but blanks (or empty)
  bool hasHeader = false;   // record 1's "/*" start time
  bool terminated = false;  // the "\,\," pair was found
  bool usable = false;      // terminated, with the three needed fields and a label
  bool hasResources = false;
  std::string_view label;  // "Form_Load(MAIN.FRM)"
  uint64_t labelHash = 0;
  std::string_view passed;  // '"' + label= + value, ... or empty
  long long totalMs = 0, entries = 0, exits = 0;
  long long previous = -1;  // PreviousLine(I), -1 when absent or empty
  long long gdiValue = 0, userValue = 0, heapValue = 0;

  std::string_view startDateTime;
  // Fields by their match key, the first of each; data() == nullptr when absent.
  std::string_view totalTime, entryCount, exitCount, previousLine, procedureName;
  std::string_view gdi, user, heap;  // resource part (terminated records only)
  std::string_view procedurePart;    // trailing blanks removed
};

CallRecord ScanCallRecord(std::string_view record);

// Val() of a field as a whole number (integers are read directly, other text by
// Val's rules and rounded).
long long FieldNumber(std::string_view text);

}  // namespace lumetra
