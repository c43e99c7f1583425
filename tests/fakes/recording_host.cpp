/*
 * Records each question put to the engines' host before answering it, so a test can check both
 * what was asked and what followed.
 */
#include "tests/fakes/recording_host.h"

namespace lumetra::test {

MsgAnswer RecordingHost::Message(const std::string& text, MsgButtons buttons, MsgIcon icon,
                                 SoundType sound) {
  messages.push_back({text, buttons, icon, sound});
  // Used answers stay in the queue; nextAnswer_ moves past them.
  if (nextAnswer_ < answers.size()) return answers[nextAnswer_++];
  switch (buttons) {
    case MsgButtons::YesNo:
    case MsgButtons::YesNoCancel:
      return MsgAnswer::Yes;
    case MsgButtons::RetryCancel:
      return MsgAnswer::Retry;
    default:
      return MsgAnswer::OK;
  }
}

bool RecordingHost::UnloadApplicationAndProceed(const std::string& fileName) {
  unloadRequests.push_back(fileName);
  return unloadAnswer;
}

}  // namespace lumetra::test
