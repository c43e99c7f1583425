/*
 * Converts between Windows-1252 bytes and QString one character at a time, around one shared table
 * for 0x80..0x9F; the other bytes equal their Unicode code points. The two decoders index the
 * table by byte, and the encoder searches it for the code. Undefined bytes pass through unchanged
 * both ways, so what FromWindows1252 decodes, ToWindows1252 turns back into the same bytes.
 */
#include "platform/gui/text_1252.h"

#include "platform/cp1252.h"

namespace lumetra {

namespace {
// 0x80..0x9F; 0 marks the five bytes Windows-1252 leaves undefined (shown as
// the C1 control of the same number, as Windows does).
constexpr char16_t kHigh[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
}  // namespace

QString FromWindows1252(const std::string& bytes) {
  QString text;
  text.reserve(static_cast<qsizetype>(bytes.size()));
  for (const char ch : bytes) {
    const auto byte = static_cast<unsigned char>(ch);
    if (byte >= 0x80 && byte <= 0x9F && kHigh[byte - 0x80] != 0) {
      text += QChar(kHigh[byte - 0x80]);
    } else {
      text += QChar(static_cast<char16_t>(byte));
    }
  }
  return text;
}

QString FromMixedText(std::string_view bytes) {
  QString text;
  text.reserve(static_cast<qsizetype>(bytes.size()));
  for (size_t i = 0; i < bytes.size();) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    // ASCII skips the UTF-8 test. A length of 0 or less sends this one byte to the Windows-1252
    // branch, and the scan resumes at the next byte.
    const int length = byte < 0x80 ? 0 : Utf8CharLength(bytes, i);
    if (length > 0) {
      text += QString::fromUtf8(bytes.data() + i, length);
      i += static_cast<size_t>(length);
      continue;
    }
    if (byte >= 0x80 && byte <= 0x9F && kHigh[byte - 0x80] != 0)
      text += QChar(kHigh[byte - 0x80]);
    else
      text += QChar(static_cast<char16_t>(byte));
    ++i;
  }
  return text;
}

std::string ToWindows1252(const QString& text) {
  std::string bytes;
  bytes.reserve(static_cast<size_t>(text.size()));
  for (const QChar ch : text) {
    const char16_t code = ch.unicode();
    if (code < 0x80 || (code >= 0xA0 && code <= 0xFF) ||
        (code >= 0x80 && code <= 0x9F && kHigh[code - 0x80] == 0)) {
      bytes += static_cast<char>(code);
      continue;
    }
    char out = '?';
    for (int i = 0; i < 32; ++i) {
      if (kHigh[i] == code) {
        out = static_cast<char>(0x80 + i);
        break;
      }
    }
    bytes += out;
  }
  return bytes;
}

}  // namespace lumetra
