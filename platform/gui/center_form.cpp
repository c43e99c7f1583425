#include "platform/gui/center_form.h"

#include <QFont>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace lumetra {

void UseFormFont(QWidget* form) {
  QFont font = form->font();
  font.setFamily(QStringLiteral("Arial"));
  font.setPointSizeF(8.25);
  form->setFont(font);
}

void CenterTheFormFor(QWidget* form) {
  if (form == nullptr) return;
  UseFormFont(form);
  QScreen* screen = form->screen();
  if (screen == nullptr) screen = QGuiApplication::primaryScreen();
  if (screen != nullptr) {
    const QRect area = screen->geometry();
    // The outer size once the window manager has framed the window; until then
    // the inner size is the best there is.
    const QSize outer = form->isVisible() ? form->frameGeometry().size() : form->size();
    form->move(area.left() + (area.width() - outer.width()) / 2,
               area.top() + (area.height() - outer.height()) / 2);
  }
  if (auto* frame = form->findChild<QWidget*>(QStringLiteral("panFrame"),
                                               Qt::FindDirectChildrenOnly)) {
    frame->setGeometry(0, 0, form->width(), form->height());
  }
}

}  // namespace lumetra
