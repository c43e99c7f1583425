// Message boxes with the program's title, and the system sounds before them, for
// the desktop program.
#pragma once

#include <QPointer>
#include <QWidget>

#include "platform/message_service.h"

namespace lumetra {

class QtMessageService : public MessageService {
 public:
  QtMessageService();
  ~QtMessageService() override;

  MsgAnswer Show(const std::string& text, MsgButtons buttons = MsgButtons::OK,
                 MsgIcon icon = MsgIcon::None, const std::string& title = kProgramTitle) override;
  // An event sound through the desktop's sound theme; nothing at all when sounds
  // are off, libcanberra is missing or no sound server answers.
  void Sound(SoundType type) override;

  // Message boxes are modal to this window (the active window when unset).
  void SetParent(QWidget* parent) { parent_ = parent; }

  // The sound theme's event name for a sound kind.
  static const char* EventSoundName(SoundType type);

 private:
  QPointer<QWidget> parent_;
  void* canberra_ = nullptr;  // ca_context*, opened on first use
  bool canberraFailed_ = false;
};

}  // namespace lumetra
