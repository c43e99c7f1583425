/*
 * Puts an error into one text and shows it as a critical message with an OK button. Both
 * ReportError overloads take their wording from ErrorReportText, so a report reads the same
 * whether it goes through the message service or an engine's host.
 */
#include "model/error_report.h"

#include "model/user_messages.h"
#include "platform/message_service.h"
#include "platform/vb_value.h"

namespace lumetra {

std::string ErrorReportText(int number, const std::string& module, const std::string& header,
                            const std::string& text, long line) {
  std::string report =
      "Error " + IntText(number) + " In " + module + "(" + header + ")" + "\r\n" + text;
  if (line != 0) report += " In Line " + IntText(line);
  return report + ".";
}

void ReportError(MessageService& messages, int number, const std::string& module,
                 const std::string& header, const std::string& text, long line) {
  // Here the sound is this function's own job and depends on SoundsOn; the host overload hands the
  // sound over with the message.
  if (messages.SoundsOn()) messages.Sound(SoundType::Warning);
  messages.Show(ErrorReportText(number, module, header, text, line), MsgButtons::OK,
                MsgIcon::Critical, kProgramTitle);
}

void ReportError(UserMessages& user, int number, const std::string& module,
                 const std::string& header, const std::string& text, long line) {
  user.Message(ErrorReportText(number, module, header, text, line), MsgButtons::OK,
               MsgIcon::Critical, SoundType::Warning);
}

}  // namespace lumetra
