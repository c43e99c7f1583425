// The parts of one trace record the call analysis reads, as views into the record,
// decoded by the rules of model/trace_record.h (ParseTraceRecord) without copying:
// a million records are read in about the time it takes to read the file.
#pragma once

#include <string_view>

namespace lumetra {

struct CallRecord {
  bool blank = true;             // nothing but blanks (or empty)
  bool hasHeader = false;        // record 1's "/*" start time
  std::string_view startDateTime;
  bool terminated = false;       // the "\,\," pair was found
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
