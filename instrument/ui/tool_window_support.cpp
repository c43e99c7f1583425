#include "instrument/ui/tool_window_support.h"

#include "platform/gui/center_form.h"
#include "platform/gui/help_window.h"

namespace lumetra {

void CenterToolWindow(QWidget* form) { CenterTheFormFor(form); }

void SetToolWindowHelpTopic(QWidget* form, int topic) { InstallHelpKey(form, topic); }

// The F1 key of the window is a shortcut; what it opens is the window's topic.
void SendHelpKey(QWidget* form) { ShowHelpFor(form); }

}  // namespace lumetra

#include "core/session.h"
#include "core/ui/main_window_link.h"
#include "platform/message_service.h"

namespace lumetra {

void PlaySound(MainWindowLink& link, int soundType) {
  if (link.session().prefs.WindowsSounds != 0)
    link.messages().Sound(static_cast<SoundType>(soundType));
}

void WarnUser(MainWindowLink& link, const std::string& text) {
  PlaySound(link, static_cast<int>(SoundType::Warning));
  link.messages().Show(text, MsgButtons::OK, MsgIcon::Exclamation);
}

}  // namespace lumetra
