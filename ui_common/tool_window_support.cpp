#include "ui_common/tool_window_support.h"

#include "model/session.h"
#include "ui_common/main_window_link.h"
#include "platform/gui/center_form.h"
#include "platform/gui/help_window.h"
#include "platform/message_service.h"

namespace lumetra {

void CenterToolWindow(QWidget* form) {
  CenterTheFormFor(form);
  // Fixed dialog borders: the controls stand at fixed places, and a resizable
  // window would also get the window manager's resize handle along its bottom.
  form->setFixedSize(form->size());
}

void SetToolWindowHelpTopic(QWidget* form, int topic) { InstallHelpKey(form, topic); }

// The window's F1 key is a shortcut; the button opens the same topic.
void SendHelpKey(QWidget* form) { ShowHelpFor(form); }

void HelpOrCloseButton(QWidget* form, int index) {
  if (index == 2) SendHelpKey(form);
  if (index == 3) form->close();
}

void PlaySound(MainWindowLink& link, int soundType) {
  if (link.session().prefs.WindowsSounds != 0)
    link.messages().Sound(static_cast<SoundType>(soundType));
}

void WarnUser(MainWindowLink& link, const std::string& text) {
  PlaySound(link, static_cast<int>(SoundType::Warning));
  link.messages().Show(text, MsgButtons::OK, MsgIcon::Exclamation);
}

}  // namespace lumetra
