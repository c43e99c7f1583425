// The CLI's engine host: messages to stdout (information) or stderr (warnings and
// errors), questions answered "Yes" (or "No" with --no), no events to run. The IDE
// link is used only with --ide; a file held open (error 75) is reported and the
// operation stops.
#pragma once

#include <string>

#include "core/engine_host.h"

namespace lumetra::cli {

class CliHost : public EngineHost {
 public:
  MsgAnswer Message(const std::string& text, MsgButtons buttons, MsgIcon icon,
                    SoundType sound) override;
  bool UnloadApplicationAndProceed(const std::string& fileName) override;
  int messagesShown = 0;
  int errorsShown = 0;  // messages with the Critical or Exclamation icon
};

// Prints text with its line breaks (CR, LF, CR LF, LF CR) as newlines and a final one.
void PrintText(std::FILE* to, const std::string& text);

}  // namespace lumetra::cli
