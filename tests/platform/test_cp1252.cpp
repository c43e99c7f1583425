// Windows-1252 beside UTF-8 (names out of project files, names on disk), and file
// errors that name their file.
#include <gtest/gtest.h>

#include "platform/cp1252.h"
#include "platform/dos_path.h"
#include "platform/line_file.h"
#include "platform/vb_error.h"
#include "tests/support/test_support.h"

namespace lumetra {
namespace {

TEST(Cp1252, ConvertsBothWaysAndTellsUtf8Apart) {
  const struct {
    const char* cp1252;
    const char* utf8;
  } cases[] = {
      {"CAF\xC9.BAS", "CAF\xC3\x89.BAS"},                    // É
      {"\x80 \x9F \xFF", "\xE2\x82\xAC \xC5\xB8 \xC3\xBF"},  // € Ÿ ÿ
      {"PLAIN.FRM", "PLAIN.FRM"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.utf8);
    EXPECT_EQ(Cp1252ToUtf8(c.cp1252), c.utf8);
    EXPECT_EQ(Utf8ToCp1252(c.utf8), std::optional<std::string>(c.cp1252));
    EXPECT_TRUE(IsValidUtf8(c.utf8));
    EXPECT_EQ(DisplayText(c.utf8), c.utf8);    // already UTF-8: as it is
    EXPECT_EQ(DisplayText(c.cp1252), c.utf8);  // read as Windows-1252
  }
  EXPECT_FALSE(IsValidUtf8("\xC0\xAF"));                  // overlong
  EXPECT_FALSE(IsValidUtf8("\xED\xA0\x80"));              // a surrogate
  EXPECT_FALSE(IsValidUtf8("\xE2\x82"));                  // cut short
  EXPECT_EQ(Utf8ToCp1252("\xE4\xB8\xAD"), std::nullopt);  // a character 1252 lacks
  EXPECT_EQ(Cp1252ToUtf8("\x81"), "\xEF\xBF\xBD");        // unassigned byte
}

TEST(Cp1252, ANameIsFoundOnDiskInEitherCodePage) {
  test::TempDir dir;
  test::WriteBytes(dir.path() / "CAF\xC3\x89.BAS", "x");  // stored in UTF-8
  test::WriteBytes(dir.path() / "NA\xCFVE.BAS", "y");     // stored in 1252 bytes
  EXPECT_EQ(ResolveDosPath("CAF\xC9.BAS", dir.path()), dir.path() / "CAF\xC3\x89.BAS");
  EXPECT_EQ(ResolveDosPath("caf\xC9.bas", dir.path()), dir.path() / "CAF\xC3\x89.BAS");
  EXPECT_EQ(ResolveDosPath("NA\xC3\x8FVE.BAS", dir.path()), dir.path() / "NA\xCFVE.BAS");
}

TEST(FileErrors, NotFoundAndPermissionDeniedNameTheFile) {
  EXPECT_STREQ(VBErrorFromErrno(ENOENT, "/p/MAIN.FRM").what(), "File not found: /p/MAIN.FRM");
  EXPECT_STREQ(VBErrorFromErrno(EACCES, "/p/MAIN.FRM").what(), "Permission denied: /p/MAIN.FRM");
  EXPECT_EQ(VBErrorFromErrno(EACCES, "/p/MAIN.FRM").Number(), 70);
  EXPECT_STREQ(VBErrorFromErrno(ENOSPC, "/p/MAIN.FRM").what(), "Disk full");

  test::TempDir dir;
  try {
    LineReader reader(dir.path() / "GONE.BAS");
    FAIL() << "a missing file was opened";
  } catch (const VBError& e) {
    EXPECT_EQ(e.Number(), 53);
    EXPECT_NE(std::string(e.what()).find("GONE.BAS"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace lumetra
