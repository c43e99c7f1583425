// What an operation tells or asks the user. The desktop shows message boxes
// through the message service, the CLI prints, the tests record.
#pragma once

#include <string>

#include "platform/message_service.h"

namespace lumetra {

class UserMessages {
 public:
  virtual ~UserMessages() = default;
  // MakeSound(sound) then MsgBox(text, buttons, icon).
  virtual MsgAnswer Message(const std::string& text, MsgButtons buttons = MsgButtons::OK,
                            MsgIcon icon = MsgIcon::None, SoundType sound = SoundType::Warning) = 0;
  // The file the steps that follow read or write, "" after them: an error they
  // report concerns that file (the CLI names it first).
  virtual void FileConcerned(const std::string& path) = 0;
};

}  // namespace lumetra
