// Text for people in one encoding, whatever mix of Windows-1252 names and UTF-8
// paths it was put together from.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "platform/output_encoding.h"

namespace lumetra {
namespace {

TEST(OutputEncoding, MixedTextLeavesInOneEncoding) {
  const struct {
    const char* name;
    const char* in;
    const char* utf8;
    const char* windows;
  } cases[] = {
      {"ascii", "Form_Load\n", "Form_Load\n", "Form_Load\r\n"},
      {"1252 name",
       "Pr\xFC"
       "fe\n",
       "Pr\xC3\xBC"
       "fe\n",
       "Pr\xFC"
       "fe\r\n"},
      {"utf-8 path",
       "/tmp/M\xC3\xB3"
       "dulo1.bas",
       "/tmp/M\xC3\xB3"
       "dulo1.bas",
       "/tmp/M\xF3"
       "dulo1.bas"},
      // One line of both: the path in UTF-8, the name in Windows-1252.
      {"both",
       "/home/j\xC3\xB6rg: Pr\xFC"
       "fe\r\n",
       "/home/j\xC3\xB6rg: Pr\xC3\xBC"
       "fe\n",
       "/home/j\xF6rg: Pr\xFC"
       "fe\r\n"},
      {"euro 1252", "\x80 5", "\xE2\x82\xAC 5", "\x80 5"},
      {"euro utf-8", "\xE2\x82\xAC 5", "\xE2\x82\xAC 5", "\x80 5"},
      {"not in 1252", "\xE4\xB8\xAD", "\xE4\xB8\xAD", "?"},
      {"CR LF and LF", "a\r\nb\nc", "a\nb\nc", "a\r\nb\r\nc"},
      {"lone CR stays", "a\rb", "a\rb", "a\rb"},
      {"form feed line", "\f\r\n", "\f\n", "\f\r\n"},
      {"cut UTF-8 at the end", "x\xC3", "x\xC3\x83", "x\xC3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(EncodeOutputText(c.in, OutputEncoding::Utf8), c.utf8);
    EXPECT_EQ(EncodeOutputText(c.in, OutputEncoding::Windows1252), c.windows);
  }
  // Source text is Windows-1252 throughout, even where its bytes would form UTF-8.
  EXPECT_EQ(EncodeOutputText("\xC3\xA9", OutputEncoding::Utf8, TextBytes::Windows1252),
            "\xC3\x83\xC2\xA9");
  EXPECT_EQ(EncodeOutputText("\xC3\xA9", OutputEncoding::Windows1252, TextBytes::Windows1252),
            "\xC3\xA9");
}

TEST(OutputEncoding, PiecesSplitInsideACharacterOrALineEnd) {
  const std::string text =
      "Pr\xC3\xBC"
      "fe\r\nM\xF3"
      "dulo\r\n\xE2\x82\xAC\n";
  const std::string whole = EncodeOutputText(text, OutputEncoding::Windows1252);
  for (size_t cut = 0; cut <= text.size(); ++cut) {
    SCOPED_TRACE(cut);
    OutputEncoder encoder(OutputEncoding::Windows1252);
    std::string out;
    encoder.Encode(std::string_view(text).substr(0, cut), out);
    encoder.Encode(std::string_view(text).substr(cut), out);
    encoder.Finish(out);
    EXPECT_EQ(out, whole);
  }
  // Through an ostream, byte by byte.
  std::stringbuf sink;
  {
    EncodingStreamBuf buffer(sink, OutputEncoding::Utf8);
    std::ostream out(&buffer);
    for (char c : text) out << c;
    EXPECT_TRUE(buffer.Finish());
  }
  EXPECT_EQ(sink.str(), EncodeOutputText(text, OutputEncoding::Utf8));
}

}  // namespace
}  // namespace lumetra
