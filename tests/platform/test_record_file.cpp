/*
 * Checks files of fixed-length records, which are read and written by number, counting from 1, or
 * passed in order to a callback by ForEachRecord. A read gives a whole record, the part that is
 * present, or an empty string past the end. Some tests grow or cut the file while it is open,
 * because counts and reads must follow its present size.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/record_file.h"
#include "platform/vb_error.h"
#include "tests/support/test_support.h"

namespace lumetra {
namespace {

using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;

// The comma ends the number, so record 1 differs from record 18 by its start alone. The length
// must leave room for this text, since resize would cut it.
std::string Records(int count, size_t length) {
  std::string bytes;
  for (int i = 1; i <= count; ++i) {
    std::string r = "record " + std::to_string(i) + ",";
    r.resize(length, ' ');
    bytes += r;
  }
  return bytes;
}

TEST(RecordFile, PositionedReadsAndShortRecords) {
  TempDir dir;
  const auto file = dir / "LUMTR96.DAT";
  WriteBytes(file, Records(3, 600) + "partial");
  RecordFile records(file, 600);
  // Only whole records count: 1807 bytes at 600 each make 3, and the 7 bytes left over are what
  // Read(4) returns.
  EXPECT_EQ(records.RecordCount(), 3);
  EXPECT_EQ(records.Read(2).substr(0, 9), "record 2,");
  EXPECT_EQ(records.Read(2).size(), 600u);
  EXPECT_EQ(records.Read(4), "partial");  // partly present: what is there
  EXPECT_EQ(records.Read(5), "");
  EXPECT_EQ(records.Read(0), "");
  EXPECT_EQ(records.Read(-1), "");
  // The byte offset of this record does not fit in 64 bits, so the number must be ruled out
  // without relying on the product.
  EXPECT_EQ(records.Read(1LL << 62), "");

  // The traced program appends while the file is open: the count follows.
  WriteBytes(file, Records(5, 600));
  EXPECT_EQ(records.RecordCount(), 5);
}

TEST(RecordFile, TruncationSweepNeverCrashes) {
  TempDir dir;
  const auto file = dir / "LUMTR96.DAT";
  const size_t length = 60;
  const std::string full = Records(4, length);
  WriteBytes(file, full);
  RecordFile records(file, length);
  // The comparison comes before the decrement, so the body sees 240 down to 0 and the unsigned
  // value does not wrap inside it.
  for (size_t size = full.size() + 1; size-- > 0;) {
    ASSERT_EQ(::truncate(file.c_str(), static_cast<off_t>(size)), 0);
    EXPECT_EQ(records.RecordCount(), static_cast<long long>(size / length));
    std::string seen;
    for (long long n = 1; n <= 5; ++n) {
      std::string r = records.Read(n);
      ASSERT_LE(r.size(), length);
      seen += r;
    }
    // At a cut of 130 bytes, records 1 and 2 are whole, record 3 has 10 bytes, and records 4 and 5
    // are empty.
    EXPECT_EQ(seen, full.substr(0, size)) << "cut at " << size;

    std::string passed;
    long long count = ForEachRecord(file, length, [&](long long n, std::string_view r) {
      EXPECT_EQ(r, full.substr((n - 1) * length, r.size()));
      passed += r;
    });
    EXPECT_EQ(passed, full.substr(0, size));
    // Unlike RecordCount, this count includes a partial last record: 130 bytes give (130 + 59) /
    // 60 = 3 rather than 2.
    EXPECT_EQ(count, static_cast<long long>((size + length - 1) / length));
  }
}

TEST(RecordFile, WritePadsOrCuts) {
  TempDir dir;
  const auto file = dir / "PROCXREF.DAT";
  {
    RecordFile records(file, 8, RecordFile::Mode::ReadWrite);
    // Written before record 1 exists, so it lands at byte 8 and leaves a gap that the next write
    // fills.
    records.Write(2, "abc");
    records.Write(1, "0123456789");
    EXPECT_EQ(records.RecordCount(), 2);
    // Number 0 is an error when writing, although reading it just gives an empty string.
    EXPECT_THROW(records.Write(0, "x"), VBError);
  }
  EXPECT_EQ(ReadBytes(file), "01234567abc     ");
}

TEST(RecordFile, BlockBoundariesInSequentialPass) {
  // 600 does not divide 1 MiB: records must still come whole, in order.
  TempDir dir;
  const auto file = dir / "LUMTR96.DAT";
  // 1800 records make 1,080,000 bytes, just over 1 MiB. Record 1748 covers bytes 1,048,200 to
  // 1,048,799 and so lies across the boundary at 1,048,576.
  const int count = 1800;
  WriteBytes(file, Records(count, 600));
  long long expected = 0;
  long long n = ForEachRecord(file, 600, [&](long long number, std::string_view r) {
    EXPECT_EQ(number, ++expected);
    ASSERT_EQ(r.size(), 600u);
    EXPECT_EQ(r.substr(0, r.find(',') + 1), "record " + std::to_string(number) + ",");
  });
  EXPECT_EQ(n, count);
}

TEST(RecordFile, OpenErrors) {
  TempDir dir;
  try {
    RecordFile records(dir / "LUMTR96.DAT", 600);
    // Without this line the test would pass when nothing is thrown.
    FAIL() << "opened a missing file";
  } catch (const VBError& e) {
    EXPECT_EQ(e.Number(), vberr::kFileNotFound);
  }
  EXPECT_THROW(ForEachRecord(dir / "none", 600, [](long long, std::string_view) {}), VBError);
  EXPECT_THROW(RecordFile(dir.path(), 600), VBError);
  // ReadWrite mode creates a missing file, which the default mode above refuses to do.
  RecordFile created(dir / "NEW.DAT", 600, RecordFile::Mode::ReadWrite);
  EXPECT_EQ(created.RecordCount(), 0);
  EXPECT_EQ(created.Read(1), "");
}

}  // namespace
}  // namespace lumetra
