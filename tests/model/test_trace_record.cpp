// The trace record codec: what the trace module writes and what the readers take.
#include <gtest/gtest.h>

#include "model/trace_record.h"

namespace lumetra {
namespace {

// Takes trace records from data to text and back: SampleData gives one filled record,
// BuildTraceRecord lays it out as text of a fixed length, and ParseTraceRecord splits that text
// into name and value pairs, resource figures and the procedure part. Other tests change the
// sample or feed hand-written and shortened text, because a reader must cope with a record that
// stops anywhere. The last test covers the key by which field names are matched.
TraceRecordData SampleData() {
  TraceRecordData data;
  data.startDateTime = "12/22/2026 9:05:00 AM";
  data.fields = {{"LineNumber", "1"},
                 {"PreviousLine(I)", "0"},
                 {"EntryCount(I)", "1"},
                 {"ProcedureName", "Form_Load(FORM1.FRM)"}};
  data.gdi = 81;
  data.user = 77;
  data.heap = 12345678;
  data.drive = 'C';
  data.diskFree = 987654321;
  data.forms = 2;
  data.procedurePart = "Form_Load(FORM1.FRM)\"Index=3";
  return data;
}

TEST(TraceRecord, BuildLaysOutTheRecordExactly) {
  const std::string record = BuildTraceRecord(SampleData());
  ASSERT_EQ(record.size(), TraceRecordLength);
  const std::string expected =
      "/*12/22/2026 9:05:00 AM,LineNumber,1,PreviousLine(I),0,EntryCount(I),1,"
      "ProcedureName,Form_Load(FORM1.FRM),\\,\\,81,77,12345678,C987654321,2,"
      "Form_Load(FORM1.FRM)\"Index=3";
  EXPECT_EQ(record.substr(0, expected.size()), expected);
  // Past the expected text the record holds nothing but blanks, which is how a short one reaches
  // the fixed length.
  EXPECT_EQ(record.find_first_not_of(' ', expected.size()), std::string::npos);

  TraceRecordData longer = SampleData();
  longer.procedurePart = std::string(700, 'x');
  EXPECT_EQ(BuildTraceRecord(longer).size(), TraceRecordLength);
}

TEST(TraceRecord, ParseGivesBackWhatWasBuilt) {
  const TraceRecordData data = SampleData();
  const TraceRecordView view = ParseTraceRecord(BuildTraceRecord(data));
  EXPECT_TRUE(view.hasHeader);
  EXPECT_EQ(view.startDateTime, data.startDateTime);
  ASSERT_EQ(view.fields.size(), data.fields.size());
  for (size_t i = 0; i < data.fields.size(); ++i) {
    EXPECT_EQ(view.fields[i].name, data.fields[i].name);
    EXPECT_EQ(view.fields[i].value, data.fields[i].value);
  }
  EXPECT_TRUE(view.terminated);
  EXPECT_EQ(view.gdi, "81");
  EXPECT_EQ(view.user, "77");
  EXPECT_EQ(view.heap, "12345678");
  EXPECT_EQ(view.disk, "C987654321");
  EXPECT_EQ(view.forms, "2");
  EXPECT_EQ(view.procedurePart, data.procedurePart);
}

// A file name may hold a blank or a comma (VB4 and later): the label is read whole.
TEST(TraceRecord, ALabelWhoseFileNameHoldsACommaIsOneValue) {
  TraceRecordData data = SampleData();
  // The label replaces the value at index 3, and ExitCount(I) follows at index 4. A reader that
  // split at this comma would yield Main(Mod and push the later pairs out of step.
  data.fields.back().value = "Main(Mod, One.bas)";
  data.fields.push_back({"ExitCount(I)", "4"});
  data.procedurePart = "Main(Mod, One.bas)";
  const TraceRecordView view = ParseTraceRecord(BuildTraceRecord(data));
  ASSERT_EQ(view.fields.size(), data.fields.size());
  EXPECT_EQ(view.fields[3].value, "Main(Mod, One.bas)");
  EXPECT_EQ(view.fields[4].value, "4");
  EXPECT_TRUE(view.terminated);
  EXPECT_EQ(view.forms, "2");
  EXPECT_EQ(view.procedurePart, "Main(Mod, One.bas)");
}

TEST(TraceRecord, TerminatorAndValuesAreBlankTrimmed) {
  // Values written with Str$ may carry blanks; the terminator is found through them.
  const TraceRecordView view =
      ParseTraceRecord("ElapsedTime, 35 , \\ ,\\ ,50,60,1,D2,1,Main(A.BAS)   ");
  ASSERT_EQ(view.fields.size(), 1u);
  // Only the trailing blank goes; the leading one is kept.
  EXPECT_EQ(view.fields[0].value, " 35");
  EXPECT_TRUE(view.terminated);
  EXPECT_EQ(view.disk, "D2");
  EXPECT_EQ(view.procedurePart, "Main(A.BAS)");
  EXPECT_FALSE(view.hasHeader);
}

TEST(TraceRecord, EveryTruncationDecodesToAPrefix) {
  const TraceRecordData data = SampleData();
  const std::string full = BuildTraceRecord(data);
  for (size_t n = 0; n <= full.size(); ++n) {
    const TraceRecordView view = ParseTraceRecord(std::string_view(full).substr(0, n));
    ASSERT_LE(view.fields.size(), data.fields.size()) << n;
    // The last field is left out because the cut may fall inside its name. Writing i + 1 on the
    // left also keeps the unsigned size from wrapping when there are no fields.
    for (size_t i = 0; i + 1 < view.fields.size(); ++i)
      ASSERT_EQ(view.fields[i].name, data.fields[i].name) << n;
    if (view.terminated) {
      ASSERT_EQ(view.fields.size(), data.fields.size()) << n;
    } else {
      // Before the terminator is seen, nothing may be taken for a resource figure, so these stay
      // empty.
      ASSERT_TRUE(view.gdi.empty() && view.forms.empty()) << n;
    }
  }
  // Without the header and with no commas at all.
  EXPECT_TRUE(ParseTraceRecord("/*12/22/2026").startDateTime == "12/22/2026");
  EXPECT_TRUE(ParseTraceRecord(std::string(600, ' ')).fields.empty());
}

// The key ends just after the first opening parenthesis, so EntryCount(I) and EntryCount() share
// the key EntryCount( whatever the index; a name without one is its own key.
TEST(TraceRecord, FieldMatchKeys) {
  struct Case {
    const char* name;
    const char* key;
  } cases[] = {{"EntryCount(I)", "EntryCount("},
               {"EntryCount()", "EntryCount("},
               {"LineNumber", "LineNumber"},
               {"Totals(3)", "Totals("},
               {"", ""},
               {"(", "("}};
  for (const Case& c : cases) EXPECT_EQ(FieldMatchKey(c.name), c.key) << c.name;
}

}  // namespace
}  // namespace lumetra
