/*
 * Checks that text files are read line by line and rewritten without changing a byte that was not
 * meant to change. LineReader hands out each line together with its own line end, and SafeRewriter
 * takes both back and replaces the file at Commit. Most tests compare the lines read or the bytes
 * after such a copy. The others cover refused files, error numbers, permissions and small files
 * handled whole.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

#include "platform/line_file.h"
#include "platform/safe_rewrite.h"
#include "platform/vb_error.h"
#include "tests/support/test_support.h"

namespace lumetra {
namespace {

using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;

// The line end is kept beside the text because one file may mix several; it is empty for a last
// line that has none.
struct Line {
  std::string text, eol;
  bool operator==(const Line&) const = default;
};

std::vector<Line> ReadAll(const std::filesystem::path& file, std::string* style = nullptr) {
  LineReader reader(file);
  // Asked before the first Next: the style has to be known as soon as the file is open, since a
  // writer needs it from the start.
  if (style) *style = std::string(reader.Style());
  std::vector<Line> lines;
  std::string line;
  while (reader.Next(line)) lines.push_back({line, std::string(reader.LastEol())});
  return lines;
}

// Every line written back with its own line end, as the rewrites copy the lines
// they leave alone.
void CopyThrough(const std::filesystem::path& file) {
  LineReader r(file);
  // Reader and writer work on the same file at once, so the old content must stay readable until
  // Commit.
  SafeRewriter w(file, r.Style());
  std::string line;
  while (r.Next(line)) w.Write(line, r.LastEol());
  w.Commit();
}

struct ShapeCase {
  const char* name;
  std::string bytes;
  std::vector<Line> lines;
  const char* style;
};

// Only LF and CR LF end a line; a lone CR is text. The style is that of the first line end, so a
// mixed file starting with LF counts as LF, and it is CR LF when there is none. An empty file has
// no lines, while a file holding just a line end has one empty line.
TEST(LineFile, LinesEndsAndStyle) {
  const ShapeCase cases[] = {
      {"crlf", "a\r\nb\r\n", {{"a", "\r\n"}, {"b", "\r\n"}}, "\r\n"},
      {"lf", "a\nb\n", {{"a", "\n"}, {"b", "\n"}}, "\n"},
      {"mixed", "a\nb\r\nc", {{"a", "\n"}, {"b", "\r\n"}, {"c", ""}}, "\n"},
      {"no final line end", "x\r\ny", {{"x", "\r\n"}, {"y", ""}}, "\r\n"},
      {"empty file", "", {}, "\r\n"},
      {"only a line end", "\r\n", {{"", "\r\n"}}, "\r\n"},
      {"blank lines", "\n\n", {{"", "\n"}, {"", "\n"}}, "\n"},
      {"cr inside a line", "a\rb\r\nc\r", {{"a\rb", "\r\n"}, {"c\r", ""}}, "\r\n"},
      {"no line end at all", "abc", {{"abc", ""}}, "\r\n"},
  };
  TempDir dir;
  for (const auto& c : cases) {
    const auto file = dir / "F.BAS";
    WriteBytes(file, c.bytes);
    std::string style;
    EXPECT_EQ(ReadAll(file, &style), c.lines) << c.name;
    EXPECT_EQ(style, c.style) << c.name;
    CopyThrough(file);
    EXPECT_EQ(ReadBytes(file), c.bytes) << "round trip: " << c.name;
  }
}

TEST(LineFile, LinesAcrossReadBlocks) {
  // A CR LF split between two 1 MiB blocks and a line longer than a block.
  TempDir dir;
  const auto file = dir / "BIG.BAS";
  const size_t block = 1u << 20;
  // One byte short of a block, so the CR at offset 1,048,575 is the last byte of the first block
  // and its LF opens the second. Looking at one block alone would leave the CR in the text.
  std::string first(block - 1, 'a');
  std::string longLine(block * 2 + 17, 'b');
  std::string bytes = first + "\r\n" + longLine + "\n" + "tail";
  WriteBytes(file, bytes);
  std::vector<Line> lines = ReadAll(file);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], (Line{first, "\r\n"}));
  EXPECT_EQ(lines[1], (Line{longLine, "\n"}));
  EXPECT_EQ(lines[2], (Line{"tail", ""}));
  LineReader reader(file);
  EXPECT_EQ(reader.Style(), "\r\n");
  std::string line;
  while (reader.Next(line)) {
  }
  // The count includes the line ends, so at the end it equals the file size.
  EXPECT_EQ(reader.BytesRead(), static_cast<long long>(bytes.size()));
  CopyThrough(file);
  EXPECT_EQ(ReadBytes(file), bytes);
}

// Views and copies give the same lines, also across read blocks and with a length
// hint that no longer fits the file (it changed after its length was taken).
TEST(LineFile, ReaderRefusesWhatIsNotARegularFileWithoutWaiting) {
  // A FIFO would block the open and a device read for ever: both refused at once,
  // naming the file; so is a directory.
  TempDir dir;
  ASSERT_EQ(::mkfifo((dir / "PIPE.BAS").c_str(), 0600), 0);
  // The path is a link, so the check has to look at what it leads to, not at the link itself.
  std::filesystem::create_symlink("/dev/zero", dir / "ZERO.BAS");
  std::filesystem::create_directory(dir / "DIR.BAS");
  for (const char* name : {"PIPE.BAS", "ZERO.BAS", "DIR.BAS"}) {
    try {
      LineReader reader(dir / name);
      // Reached only if the constructor did not throw.
      ADD_FAILURE() << name << " was opened";
    } catch (const VBError& e) {
      EXPECT_EQ(e.Number(), vberr::kPathFileAccessError) << name;
      EXPECT_NE(std::string(e.what()).find((dir / name).string()), std::string::npos) << e.what();
    }
  }
}

TEST(LineFile, ViewsMatchCopies) {
  const size_t block = 1u << 20;
  // The line starting with x begins at offset 11 and is 1,048,573 bytes long, so it runs past the
  // first block's end at 1,048,576. The line of b's is longer than two blocks.
  const std::string bytes = "Sub A ()\r\n\nx" + std::string(block - 4, 'a') + "\r\n" +
                            std::string(block * 2 + 3, 'b') + "\nlast";
  TempDir dir;
  const auto file = dir / "V.BAS";
  WriteBytes(file, bytes);
  const std::vector<Line> expected = ReadAll(file);
  ASSERT_EQ(expected.size(), 5u);
  const long long size = static_cast<long long>(bytes.size());
  // -2 is this test's mark for the constructor without a hint. 0 and 5 are too small, then comes
  // the exact size, then one too large; the lines and the byte count must not depend on it.
  for (long long hint : {-2LL, 0LL, 5LL, size, size + 100}) {
    auto reader =
        hint == -2 ? std::make_unique<LineReader>(file) : std::make_unique<LineReader>(file, hint);
    std::vector<Line> lines;
    std::string_view view;
    // A view owns no bytes, so each is copied before the next call can reuse the memory behind it.
    while (reader->NextView(view))
      lines.push_back({std::string(view), std::string(reader->LastEol())});
    EXPECT_EQ(lines, expected) << "hint " << hint;
    EXPECT_EQ(reader->BytesRead(), size) << "hint " << hint;
    EXPECT_EQ(reader->Style(), "\r\n") << "hint " << hint;
  }
}

TEST(LineFile, ARewriteKeepsThePermissionsTheReaderFound) {
  TempDir dir;
  const auto file = dir / "P.BAS";
  WriteBytes(file, "a\r\n");
  // Set with chmod, which the umask does not touch, so the mode is exactly 0640 and differs from
  // the usual 0644 of a new file.
  ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
  EXPECT_EQ(LineReader(file).Permissions(), 0640);
  CopyThrough(file);
  struct stat st;
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  // The mask drops the file type bits that st_mode also carries.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// The first bytes, 0x80 and 0x7F, lie on either side of the high bit.
TEST(LineFile, BinaryFormsAreToldApart) {
  TempDir dir;
  const auto form = dir / "BINFORM.FRM";
  WriteBytes(form, "\x80\x01\x02 binary\r\n");
  EXPECT_TRUE(LineReader(form).IsBinaryForm());
  WriteBytes(form, "\x7f text\r\n");
  EXPECT_FALSE(LineReader(form).IsBinaryForm());
}

// WriteLine ends its line in the style given to the writer, here LF, while copied lines keep their
// own ends. The last line therefore still has none after the insertion.
TEST(LineFile, NewLinesTakeTheFileStyle) {
  TempDir dir;
  const auto file = dir / "M.BAS";
  WriteBytes(file, "Sub A ()\nEnd Sub");
  {
    LineReader r(file);
    SafeRewriter w(file, r.Style());
    std::string line;
    while (r.Next(line)) {
      w.Write(line, r.LastEol());
      if (line == "Sub A ()") w.WriteLine("   Trace 1");
    }
    w.Commit();
  }
  EXPECT_EQ(ReadBytes(file), "Sub A ()\n   Trace 1\nEnd Sub");
}

// The lambda gives 0 when nothing is thrown, so a call that wrongly succeeds fails the comparison.
TEST(LineFile, ErrorsCarryVisualBasicNumbers) {
  TempDir dir;
  auto number = [](auto&& fn) {
    try {
      fn();
    } catch (const VBError& e) {
      return e.Number();
    }
    return 0;
  };
  EXPECT_EQ(number([&] { LineReader r(dir / "MISSING.BAS"); }), vberr::kFileNotFound);
  EXPECT_EQ(number([&] { LineReader r(dir.path()); }), vberr::kPathFileAccessError);
  EXPECT_EQ(number([&] { SafeRewriter w(dir / "nodir" / "X.BAS"); }), vberr::kPathNotFound);
  EXPECT_EQ(number([&] { ReadSmallFile(dir / "MISSING.INI"); }), vberr::kFileNotFound);
  EXPECT_EQ(number([&] { SafeWriteFile(dir / "nodir" / "X.INI", "x"); }), vberr::kPathNotFound);
  if (::geteuid() != 0) {  // root writes anywhere
    // The file itself stays writable; it is the directory that refuses new entries, and the
    // rewrite must report that. The mode is put back afterwards so that the temporary directory
    // can be emptied.
    const auto locked = dir / "locked";
    std::filesystem::create_directory(locked);
    WriteBytes(locked / "A.BAS", "a\r\n");
    ::chmod(locked.c_str(), 0555);
    EXPECT_EQ(number([&] { CopyThrough(locked / "A.BAS"); }), vberr::kPermissionDenied);
    ::chmod(locked.c_str(), 0755);
  }
}

TEST(LineFile, SmallFilesWholeAndAtomic) {
  TempDir dir;
  const auto file = dir / "CURPROJ.INI";
  // The length is given because a plain C string would stop at the zero byte; all three bytes must
  // come back.
  SafeWriteFile(file, std::string("a\0b", 3));
  EXPECT_EQ(ReadSmallFile(file), std::string("a\0b", 3));
  SafeWriteFile(file, "");
  EXPECT_EQ(ReadSmallFile(file), "");
  // After two writes the directory holds just the target, so no helper file is left behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

}  // namespace
}  // namespace lumetra
