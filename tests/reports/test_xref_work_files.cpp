// The cross reference's work files: written whole or not at all, and somewhere
// ours when the project's directory is not.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>

#include "platform/safe_rewrite.h"
#include "reports/xref_work_file.h"
#include "tests/support/test_support.h"

namespace lumetra {
namespace {

namespace fs = std::filesystem;

TEST(XrefWorkFiles, AFailedRunLeavesTheLastCompleteFile) {
  test::TempDir dir;
  const fs::path file = dir / kProceduresWorkFile;
  {
    WorkFileWriter out(file);
    out.Put('0', "complete");
    out.Close();
  }
  try {
    WorkFileWriter out(file);
    for (int i = 0; i < 10000; ++i) out.Put('1', "half of a report");
    throw std::runtime_error("the run fails");
  } catch (const std::runtime_error&) {
  }
  WorkFileReader reader(file);
  ASSERT_EQ(reader.RecordCount(), 1);
  EXPECT_EQ(reader.Read(1).line, "complete");
  for (const auto& entry : fs::directory_iterator(dir.path()))
    EXPECT_FALSE(IsWorkFileName(entry.path().filename().string())) << entry.path();
}

TEST(XrefWorkFiles, AReadOnlyProjectGetsAPrivateDirectory) {
  test::TempDir dir;
  EXPECT_EQ(XrefWorkDirectory(dir.path()), dir.path());
  if (::geteuid() == 0) GTEST_SKIP() << "root may write in any directory";
  ASSERT_EQ(::chmod(dir.path().c_str(), 0555), 0);
  const fs::path work = XrefWorkDirectory(dir.path());
  ::chmod(dir.path().c_str(), 0755);
  EXPECT_NE(work, dir.path());
  EXPECT_EQ(work, XrefWorkDirectory(dir.path())) << "the same one each time";
  struct stat st;
  ASSERT_EQ(::stat(work.parent_path().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

}  // namespace
}  // namespace lumetra
