/*
 * Stands in for the user: each text shown is kept, and the reply comes from the test's queue or a
 * default.
 */
#include "tests/fakes/scripted_messages.h"

namespace lumetra {

MsgAnswer ScriptedMessages::Show(const std::string& text, MsgButtons buttons, MsgIcon icon,
                                 const std::string& title) {
  shown.push_back({text, buttons, icon, title});
  if (!answers.empty()) {
    MsgAnswer a = answers.front();
    answers.pop_front();
    return a;
  }
  // RetryCancel also falls to OK here, so a test that wants Retry must queue it.
  return (buttons == MsgButtons::YesNo || buttons == MsgButtons::YesNoCancel) ? MsgAnswer::Yes
                                                                              : MsgAnswer::OK;
}

void ScriptedMessages::Sound(SoundType type) {
  if (SoundsOn()) sounds.push_back(type);
}

}  // namespace lumetra
