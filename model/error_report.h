// The shared error report of every handler: one message naming the module, the
// procedure header, the error and, when known, the line.
#pragma once

#include <string>

namespace lumetra {

class UserMessages;
class MessageService;

// "Error " + number + " In " + module + "(" + header + ")" + CR LF + text
// [+ " In Line " + line] + "."; line 0 = not known.
std::string ErrorReportText(int number, const std::string& module, const std::string& header,
                            const std::string& text, long line = 0);

// Shows that text (warning sound first) through the message service or host.
void ReportError(MessageService& messages, int number, const std::string& module,
                 const std::string& header, const std::string& text, long line = 0);
void ReportError(UserMessages& user, int number, const std::string& module,
                 const std::string& header, const std::string& text, long line = 0);

}  // namespace lumetra
