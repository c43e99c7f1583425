// The message service the tests give the engines and windows: records texts and
// sounds, and answers from a queue (Yes / OK by default).
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "platform/message_service.h"

namespace lumetra {

class ScriptedMessages : public MessageService {
 public:
  struct Shown {
    std::string text;
    MsgButtons buttons;
    MsgIcon icon;
    std::string title;
  };
  MsgAnswer Show(const std::string& text, MsgButtons buttons, MsgIcon icon,
                 const std::string& title) override;
  void Sound(SoundType type) override;
  void Answer(MsgAnswer a) { answers.push_back(a); }

  std::vector<Shown> shown;
  std::vector<SoundType> sounds;  // only those played (sounds on)
  std::deque<MsgAnswer> answers;
};

}  // namespace lumetra
