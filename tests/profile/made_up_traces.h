// Small traces written the way the trace module writes them, for the profile
// tests: each a list of calls of VBProcedureTrace with their times.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "model/column_table.h"
#include "tests/support/test_support.h"
#include "tests/support/trace_writer.h"

namespace lumetra::test {

class MadeUpTrace {
 public:
  explicit MadeUpTrace(ColumnTable columns = DefaultColumnTable())
      : model_(std::move(columns), "3/14/1996 10:42:17 AM") {}

  MadeUpTrace& Enter(const std::string& label, long long ms,
                     const std::vector<PassedVariable>& passed = {}) {
    records_.push_back(model_.Call(1, label, ms, passed));
    return *this;
  }
  MadeUpTrace& Leave(const std::string& label, long long ms) {
    records_.push_back(model_.Call(2, label, ms));
    return *this;
  }
  // The program started again in the same trace file: the module starts afresh.
  MadeUpTrace& Restart() {
    model_ = TraceRunModel(columns_, "3/14/1996 11:00:00 AM");
    return *this;
  }
  std::vector<std::string>& Records() { return records_; }
  TraceRunModel& Model() { return model_; }

  std::filesystem::path Write(const std::string& name = "LUMTR96.DAT") {
    const std::filesystem::path file = dir_ / name;
    WriteTraceFile(file, records_);
    return file;
  }
  const TempDir& Dir() const { return dir_; }

 private:
  ColumnTable columns_ = DefaultColumnTable();
  TraceRunModel model_;
  std::vector<std::string> records_;
  TempDir dir_;
};

// Named traces the tests share: what they hold is in made_up_traces.cpp.
struct NamedTrace {
  const char* name;
  void (*build)(MadeUpTrace&);
};
const std::vector<NamedTrace>& SharedTraces();

std::filesystem::path DemoTrace();  // examples/demo/LUMTR96.DAT

}  // namespace lumetra::test
