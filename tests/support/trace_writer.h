// A model of the master trace module LUMTR96.BAS in C++: the same slots, counts,
// times and record layout, so tests, the demo's sample trace and the benchmarks
// get the records a traced program would write.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "model/column_table.h"

namespace lumetra::test {

struct TraceResources {
  int gdi = 82, user = 79;
  long long heap = 14680064;
  char drive = 'C';
  long long diskFree = 183500800;
  int forms = 1;
};

// Label and value of one passed variable, as the inserted call passes them:
// {"Index=", "3"}.
using PassedVariable = std::pair<std::string, std::string>;

class TraceRunModel {
 public:
  // columns: the project's column table; startDateTime: the run's "/*" text.
  TraceRunModel(ColumnTable columns, std::string startDateTime);

  // One call of VBProcedureTrace at timeMs (milliseconds since the run began):
  // kind 1 = entered, 2 = left; label without its quotes ("Form_Load(FORM1.FRM)").
  // Returns the 600-character record the module puts next.
  std::string Call(int kind, const std::string& label, long long timeMs,
                   const std::vector<PassedVariable>& passed = {});

  TraceResources resources;
  // Values of the other recorded columns (watch variables) by field expression.
  std::map<std::string, std::string> watchValues;

 private:
  struct Slot {
    std::string label;
    long long previousLine = 0, entries = 0, exits = 0, time = 0;
  };
  int SlotOf(const std::string& label);

  ColumnTable columns_;
  std::string startDateTime_;
  long long lineNumber_ = 0;
  long long startTime_ = -1;
  std::vector<Slot> slots_;
  std::vector<std::pair<int, long long>> stack_;  // slot, entry time
};

// The sample run of the demo project (examples/demo) with the default columns: a
// few hundred records, fixed times.
std::vector<std::string> DemoTraceRecords();

// Writes records one after the other (each already 600 characters).
void WriteTraceFile(const std::filesystem::path& file, const std::vector<std::string>& records);

}  // namespace lumetra::test
