#include "platform/message_service.h"

namespace lumetra {

std::string NormaliseLineBreaks(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c != '\r' && c != '\n') {
      out += c;
      continue;
    }
    // A CR LF or LF CR pair is one break; "\r\n\r\n" is two.
    char next = i + 1 < text.size() ? text[i + 1] : '\0';
    // Only two different characters pair up: "\n\n" stays two breaks, and "\n\r\n" is LF CR plus
    // LF, also two.
    if ((c == '\r' && next == '\n') || (c == '\n' && next == '\r')) ++i;
    out += '\n';
  }
  return out;
}

}  // namespace lumetra
