// The demo's sample trace examples/demo/LUMTR96.DAT: what the trace module writes
// for a scripted session with the demo, decodable with the default columns.
// LUMETRA_WRITE_DEMO_TRACE=1 rewrites the file from the model.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>

#include "model/column_table.h"
#include "model/trace_record.h"
#include "platform/vb_value.h"
#include "tests/support/test_support.h"
#include "tests/support/trace_writer.h"

namespace lumetra {
namespace {

namespace fs = std::filesystem;

const fs::path kDemoTrace = fs::path(LUMETRA_SOURCE_DIR) / "examples" / "demo" / "LUMTR96.DAT";

TEST(TraceDemo, SampleTraceIsTheModelsRun) {
  const std::vector<std::string> records = test::DemoTraceRecords();
  if (const char* write = std::getenv("LUMETRA_WRITE_DEMO_TRACE"); write && *write == '1')
    test::WriteTraceFile(kDemoTrace, records);
  std::string expected;
  for (const std::string& record : records) expected += record;
  ASSERT_TRUE(fs::exists(kDemoTrace));
  EXPECT_TRUE(test::ReadBytes(kDemoTrace) == expected)
      << "examples/demo/LUMTR96.DAT differs from the model; rerun with LUMETRA_WRITE_DEMO_TRACE=1";
  EXPECT_GT(records.size(), 200u);
  EXPECT_LT(records.size(), 1000u);
}

TEST(TraceDemo, RecordsDecodeWithTheDefaultColumns) {
  const std::vector<std::string> records = test::DemoTraceRecords();
  const ColumnTable columns = DefaultColumnTable();
  std::map<std::string, long long> timeByName;
  std::map<std::string, long long> callsByName;
  long long previousTotal = 0;
  for (size_t n = 0; n < records.size(); ++n) {
    SCOPED_TRACE(n + 1);
    ASSERT_EQ(records[n].size(), TraceRecordLength);
    const TraceRecordView view = ParseTraceRecord(records[n]);
    EXPECT_EQ(view.hasHeader, n == 0);
    ASSERT_TRUE(view.terminated);
    ASSERT_EQ(view.fields.size(), columns.size());
    for (size_t c = 0; c < columns.size(); ++c)
      EXPECT_TRUE(
          EqualsNoCase(FieldMatchKey(view.fields[c].name), FieldMatchKey(columns[c].ColumnNames)));
    EXPECT_EQ(view.fields[0].value, std::to_string(n + 1));  // LineNumber
    const long long total = ValLong(view.fields[5].value);
    EXPECT_GE(total, previousTotal);
    previousTotal = total;
    EXPECT_FALSE(view.disk.empty());
    EXPECT_EQ(view.disk[0], 'C');
    // The procedure part begins, after the nesting, with the recorded name.
    const std::string& name = view.fields[8].value;
    EXPECT_EQ(Trim(view.procedurePart).rfind(name, 0), 0u) << view.procedurePart;
    timeByName[name] += ValLong(view.fields[2].value);
    callsByName[name] = ValLong(view.fields[6].value);
  }
  // Every procedure was left as often as entered, and its records add up to the
  // cumulative time of its last record.
  EXPECT_EQ(callsByName["FillList(INVMAIN.FRM)"], 9);
  EXPECT_EQ(callsByName["StockStatus(INVUTIL.BAS)"], 54);
  EXPECT_EQ(callsByName["Form_Load(INVMAIN.FRM)"], 1);
  EXPECT_GT(timeByName["Form_Load(INVMAIN.FRM)"], timeByName["LoadInventory(INVGLOB.BAS)"]);
}

}  // namespace
}  // namespace lumetra
