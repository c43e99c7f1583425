#include "instrument/ui/tool_window_support.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QVariant>
#include <QWidget>

namespace lumetra {

void CenterToolWindow(QWidget* form) {
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    form->move(area.center() - QPoint(form->width() / 2, form->height() / 2));
  }
  if (QWidget* frame = form->findChild<QWidget*>("panFrame", Qt::FindDirectChildrenOnly))
    frame->setGeometry(0, 0, form->width(), form->height());
}

void SetToolWindowHelpTopic(QWidget* form, int topic) {
  form->setProperty("helpTopic", topic);
}

void SendHelpKey(QWidget* form) {
  QKeyEvent press(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
  QCoreApplication::sendEvent(form, &press);
}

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
