/*
 * Sizes and places top-level windows against the screen they are on. FrameMarginsOf tells how much
 * room the window frame takes, and the fitting functions subtract that from the screen's free area
 * before they compare or clamp sizes. Functions that need a screen fall back to the primary one
 * and skip the placement when there is none either. Nothing is kept between calls; the results
 * live in the widgets passed in.
 */
#include "platform/gui/center_form.h"

#include <QFont>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>

namespace lumetra {

void UseFormFont(QWidget* form) {
  QFont font = form->font();
  font.setFamily(QStringLiteral("Arial"));
  // At 96 dpi this comes to 11 pixels (8.25 * 96 / 72).
  font.setPointSizeF(8.25);
  form->setFont(font);
}

QMargins FrameMarginsOf(const QWidget* window) {
  // frameGeometry() equals geometry() until a frame is known, so equal rectangles count as "not
  // framed yet" and take the assumed margins. A visible window that really has no frame gets them
  // too.
  const bool framed = window->isVisible() && window->frameGeometry() != window->geometry();
  if (!framed) return QMargins(4, 28, 4, 4);
  const QRect inner = window->geometry(), outer = window->frameGeometry();
  return QMargins(inner.left() - outer.left(), inner.top() - outer.top(),
                  outer.right() - inner.right(), outer.bottom() - inner.bottom());
}

QRect KeepOnScreen(const QRect& client, const QRect& area, const QMargins& frame) {
  const int roomWidth = area.width() - frame.left() - frame.right();
  const int roomHeight = area.height() - frame.top() - frame.bottom();
  // At least 1 pixel remains each way, even when the frame alone is larger than the area.
  const QSize size(std::max(1, std::min(client.width(), roomWidth)),
                   std::max(1, std::min(client.height(), roomHeight)));
  const int minLeft = area.left() + frame.left(), minTop = area.top() + frame.top();
  // QRect::right() is left + width - 1, hence the + 1. With an area 1920 wide at 0, side margins
  // of 4 and a client 2000 wide, the width becomes 1912 and maxLeft is 1919 + 1 - 4 - 1912 = 4,
  // the same as minLeft.
  const int maxLeft = area.right() + 1 - frame.right() - size.width();
  const int maxTop = area.bottom() + 1 - frame.bottom() - size.height();
  // The max is applied last, so the left and top edges win when both limits cannot be met.
  return QRect(QPoint(std::max(minLeft, std::min(client.left(), maxLeft)),
                      std::max(minTop, std::min(client.top(), maxTop))),
               size);
}

void KeepFormOnScreen(QWidget* form) {
  if (form == nullptr) return;
  QScreen* screen = form->screen();
  if (screen == nullptr) screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  // geometry() and setGeometry() both deal in the inner rectangle without the frame, which is what
  // KeepOnScreen takes and returns.
  form->setGeometry(
      KeepOnScreen(form->geometry(), screen->availableGeometry(), FrameMarginsOf(form)));
}

bool FitToScreen(QWidget* form) {
  if (form == nullptr) return false;
  QScreen* screen = form->screen();
  if (screen == nullptr) screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return false;
  const QRect area = screen->availableGeometry();
  const QMargins frame = FrameMarginsOf(form);
  const QSize room(area.width() - frame.left() - frame.right(),
                   area.height() - frame.top() - frame.bottom());
  const QSize full = form->size();
  // This test comes before any widget is created, so a form that fits is left as it was. A
  // 1200x900 form on a 1024x768 area with the assumed frame has room for 1016x736 and goes on.
  if (full.width() <= room.width() && full.height() <= room.height()) return false;

  auto* content = new QWidget;
  content->setObjectName(QStringLiteral("panFitToScreen"));
  content->setFixedSize(full);
  auto* scroll = new QScrollArea(form);
  scroll->setObjectName(QStringLiteral("scrFitToScreen"));
  scroll->setFrameShape(QFrame::NoFrame);
  // The scroll area is already a child of the form and must not be moved into its own content.
  // Child windows such as dialogs stay with the form.
  for (QWidget* child : form->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
    if (child == scroll || child->isWindow()) continue;
    const QPoint at = child->pos();
    // setParent() hides a widget and resets its position, so both are noted first and put back
    // afterwards. isHidden() is asked because isVisible() is false for every child while the form
    // itself is not shown.
    const bool shown = !child->isHidden();
    child->setParent(content);
    child->move(at);
    child->setVisible(shown);
  }
  scroll->setWidget(content);
  auto* layout = new QVBoxLayout(form);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(scroll);
  // Up to the full size with room for the scroll bars it may still need.
  const int bar = scroll->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scroll);
  // The limits are loosened before the resize, because resize() is held between minimum and
  // maximum: a form fixed at its full size would otherwise not shrink.
  form->setMinimumSize(std::min(full.width(), 160), std::min(full.height(), 120));
  form->setMaximumSize(full + QSize(bar, bar));
  form->resize(full.boundedTo(room));
  return true;
}

void PlaceOver(QWidget* window, const QWidget* over) {
  if (window == nullptr) return;
  const QWidget* anchor = over != nullptr ? over->window() : nullptr;
  QScreen* screen = anchor != nullptr ? anchor->screen() : window->screen();
  if (screen == nullptr) screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  const QRect area = screen->availableGeometry();
  window->ensurePolished();
  // A window not shown yet may not have its final size, and the centring below depends on it. A
  // visible window keeps the size it has.
  if (!window->isVisible()) window->adjustSize();
  // Until the window manager has framed it, room for a title bar and a frame is
  // reckoned in, so the title bar never lands above the screen's top.
  const QMargins frame = FrameMarginsOf(window);
  // A window that may be resized is cut down to the area (a large scale factor).
  if (window->minimumSize() != window->maximumSize()) {
    const QSize room(area.width() - frame.left() - frame.right(),
                     area.height() - frame.top() - frame.bottom());
    // The minimum size is applied last, so it wins over the room on the screen.
    window->resize(window->size().boundedTo(room).expandedTo(window->minimumSize()));
  }
  const QSize outer = window->size().grownBy(frame);
  // A hidden or minimised anchor gives no useful rectangle; its screen still decides the area.
  const QRect target = anchor != nullptr && anchor->isVisible() && !anchor->isMinimized()
                           ? anchor->frameGeometry()
                           : area;
  int left = target.left() + (target.width() - outer.width()) / 2;
  int top = target.top() + (target.height() - outer.height()) / 2;
  // An outer size larger than the area ends up at the area's left and top edge, because the max is
  // taken last.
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
    // This is the whole screen, not the free area the other functions use, and nothing is clamped:
    // a form larger than the screen gets a negative offset.
    const QRect area = screen->geometry();
    // The outer size once the window manager has framed the window; until then
    // the inner size is the best there is.
    const QSize outer = form->isVisible() ? form->frameGeometry().size() : form->size();
    form->move(area.left() + (area.width() - outer.width()) / 2,
               area.top() + (area.height() - outer.height()) / 2);
  }
  // Only a direct child is looked for. Once FitToScreen has moved the controls into its content
  // widget, the panel is no longer found here and keeps its size.
  if (auto* frame =
          form->findChild<QWidget*>(QStringLiteral("panFrame"), Qt::FindDirectChildrenOnly)) {
    frame->setGeometry(0, 0, form->width(), form->height());
  }
}

}  // namespace lumetra
