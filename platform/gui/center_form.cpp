/*
 * Gives windows the form font and works out where they stand on screen. CenterTheFormFor prepares
 * a form as it loads, while PlaceOver puts one window over another and clamps it to the free area.
 * Both take the screen from a widget, fall back to the primary one, and leave the position alone
 * when there is no screen at all.
 */
#include "platform/gui/center_form.h"

#include <QFont>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace lumetra {

void UseFormFont(QWidget* form) {
  QFont font = form->font();
  font.setFamily(QStringLiteral("Arial"));
  font.setPointSizeF(8.25);
  form->setFont(font);
}

void PlaceOver(QWidget* window, const QWidget* over) {
  if (window == nullptr) return;
  const QWidget* anchor = over != nullptr ? over->window() : nullptr;
  QScreen* screen = anchor != nullptr ? anchor->screen() : window->screen();
  if (screen == nullptr) screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  const QRect area = screen->availableGeometry();
  window->ensurePolished();
  // A hidden window may not have been laid out yet, so it takes its size hint before being
  // measured; a visible one keeps its present size.
  if (!window->isVisible()) window->adjustSize();
  // Until the window manager has framed it, room for a title bar and a frame is
  // reckoned in, so the title bar never lands above the screen's top.
  const bool framed = window->isVisible() && window->frameGeometry() != window->geometry();
  const QMargins frame = framed ? QMargins(window->geometry().left() - window->frameGeometry().left(),
                                           window->geometry().top() - window->frameGeometry().top(),
                                           window->frameGeometry().right() - window->geometry().right(),
                                           window->frameGeometry().bottom() - window->geometry().bottom())
                                : QMargins(4, 28, 4, 4);
  const QSize outer = window->size().grownBy(frame);
  // A hidden or minimised anchor still chooses the screen but gives no useful rectangle, so the
  // free area is used instead.
  const QRect target = anchor != nullptr && anchor->isVisible() && !anchor->isMinimized()
                           ? anchor->frameGeometry()
                           : area;
  int left = target.left() + (target.width() - outer.width()) / 2;
  int top = target.top() + (target.height() - outer.height()) / 2;
  // QRect::right() is left + width - 1, hence the + 1: in an area 1000 wide starting at 0, an
  // outer width of 300 allows a left edge up to 700. The max comes last, so a window larger than
  // the area keeps its left and top edges in view.
  left = std::max(area.left(), std::min(left, area.right() + 1 - outer.width()));
  top = std::max(area.top(), std::min(top, area.bottom() + 1 - outer.height()));
  window->move(left + frame.left(), top + frame.top());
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
  // Just direct children are searched, so a panel of that name nested deeper is left alone.
  if (auto* frame = form->findChild<QWidget*>(QStringLiteral("panFrame"),
                                               Qt::FindDirectChildrenOnly)) {
    frame->setGeometry(0, 0, form->width(), form->height());
  }
}

}  // namespace lumetra
