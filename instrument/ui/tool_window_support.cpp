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
