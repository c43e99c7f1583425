/*
 * Draws a panel with up to two nested bevels, an optional progress flood and a caption, and
 * reports mouse actions as signals. Setters store a value and ask for a repaint; text, colour,
 * font and rectangles are worked out afresh when needed, so nothing derived can go stale. From the
 * outside in, the layers are outer bevel, a one-pixel gap, inner bevel, then flood and text.
 * TextRect, BorderWidth and paintEvent each compute these insets and must be changed together.
 */
#include "platform/gui/panel3d.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <algorithm>

namespace lumetra {

namespace {
const QColor kHighlight(255, 255, 255);
const QColor kShadow(128, 128, 128);
}  // namespace

Panel3D::Panel3D(QWidget* parent) : QWidget(parent) {
  // Tells Qt not to clear the background, so paintEvent has to fill the whole widget itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // Without tracking, moves would arrive only while a button is held, and MouseMoved would be
  // silent on hovering.
  setMouseTracking(true);
  // Controls on the panel draw on its grey, where the desktop's light grey for
  // disabled text would vanish: disabled captions are dark grey, as in VB.
  QPalette colours = palette();
  for (const QPalette::ColorRole role :
       {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
    colours.setColor(QPalette::Disabled, role, kShadow);
  setPalette(colours);
}

Panel3D::Panel3D(const QString& caption, QWidget* parent) : Panel3D(parent) { caption_ = caption; }

void Panel3D::SetBevelOuter(Bevel bevel) {
  outer_ = bevel;
  update();
}

void Panel3D::SetBevelInner(Bevel bevel) {
  inner_ = bevel;
  update();
}

void Panel3D::SetBevelWidth(int pixels) {
  // A negative width would push the rectangles outwards instead of inwards.
  bevelWidth_ = std::max(0, pixels);
  update();
}

void Panel3D::SetOuterFlattened(bool flat) {
  outerFlat_ = flat;
  update();
}

void Panel3D::SetCaption(const QString& caption) {
  if (caption == caption_) return;
  caption_ = caption;
  update();
}

void Panel3D::SetAlignment(Qt::Alignment alignment) {
  alignment_ = alignment;
  update();
}

void Panel3D::SetSingleLine(bool on) {
  singleLine_ = on;
  update();
}

// The area the caption is drawn in, with 2 pixels kept free at each side. With both bevels set and
// a width of 2, each side loses 2 + 3 + 2 = 7 pixels, and top and bottom lose 5.
QRect Panel3D::TextRect() const {
  QRect r = rect();
  if (outer_ != Bevel::None) r.adjust(bevelWidth_, bevelWidth_, -bevelWidth_, -bevelWidth_);
  if (inner_ != Bevel::None) {
    const int inset = bevelWidth_ + 1;  // one pixel of gap inside
    r.adjust(inset, inset, -inset, -inset);
  }
  return r.adjusted(2, 0, -2, 0);
}

// Shrinks the font of a single-line caption until it fits TextRect; captions that may wrap keep
// the widget's own font.
QFont Panel3D::DisplayFont() const {
  QFont shown = font();
  if (!singleLine_) return shown;
  const QString text = DisplayText();
  const int room = TextRect().width();
  if (text.isEmpty() || room <= 0) return shown;
  // Half a point at a time, down to a size that is still legible.
  constexpr double kSmallest = 5.0;
  // pointSizeF() is not positive when the font was set in pixels; 9 points is then the starting
  // value for the steps.
  double size = shown.pointSizeF() > 0 ? shown.pointSizeF() : 9.0;
  while (QFontMetrics(shown).horizontalAdvance(text) > room && size > kSmallest) {
    // The max makes the last step land on the limit: from 5.25 the size goes to 5.0, not 4.75. A
    // text still too wide at that size is left so.
    size = std::max(kSmallest, size - 0.5);
    shown.setPointSizeF(size);
  }
  return shown;
}

void Panel3D::SetForeColor(const QColor& color) {
  foreColor_ = color;
  update();
}

void Panel3D::SetBackColor(const QColor& color) {
  backColor_ = color;
  update();
}

void Panel3D::SetFloodShown(bool shown) {
  floodShown_ = shown;
  update();
}

void Panel3D::SetFloodPercent(int percent) {
  // Clamping comes before the comparison, so 130 after 100 counts as no change and causes no
  // repaint.
  percent = std::clamp(percent, 0, 100);
  if (percent == floodPercent_) return;
  floodPercent_ = percent;
  update();
}

void Panel3D::SetFloodColor(const QColor& color) {
  floodColor_ = color;
  update();
}

void Panel3D::SetFloodShowPercent(bool show) {
  floodShowPercent_ = show;
  update();
}

QColor Panel3D::TextColor() const {
  // From 50 percent on, the text is white whatever the fore colour is.
  if (floodShown_ && floodPercent_ > 49) return Qt::white;
  return foreColor_;
}

QString Panel3D::DisplayText() const {
  // A caption takes precedence: the percentage appears only when there is none.
  if (caption_.isEmpty() && floodShown_ && floodShowPercent_) {
    return QString::number(floodPercent_) + QLatin1Char('%');
  }
  QString text = caption_;
  // The two-character line ends are replaced first; otherwise the "\r" of a pair would become a
  // second line break.
  text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  text.replace(QLatin1String("\n\r"), QLatin1String("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  // "&&" shows one "&"; a single "&" marks an access key, which a panel does not draw.
  QString shown;
  shown.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    // "Save && E&xit" becomes "Save & Exit". The second "&" of a pair is skipped so that it is not
    // read as an access key, and a lone "&" at the end is dropped.
    if (text[i] == QLatin1Char('&')) {
      if (i + 1 < text.size() && text[i + 1] == QLatin1Char('&')) {
        shown += QLatin1Char('&');
        ++i;
      }
      continue;
    }
    shown += text[i];
  }
  return shown;
}

QSize Panel3D::sizeHint() const {
  const QFontMetrics metrics(font());
  const QRect text = metrics.boundingRect(QRect(0, 0, 1000, 1000), Qt::AlignLeft, DisplayText());
  // The extra 2 pixels a side match the margin paintEvent leaves left and right of the text.
  const int border = 2 * (BorderWidth() + 2);
  // An empty caption has no text height, so one line of the font is the least.
  return QSize(text.width() + border, std::max(text.height(), metrics.height()) + border);
}

int Panel3D::BorderWidth() const {
  int width = 0;
  if (outer_ != Bevel::None) width += bevelWidth_;
  if (inner_ != Bevel::None) width += bevelWidth_ + 1;  // one pixel of gap inside
  return width;
}

// Draws bevelWidth_ nested rings, each one pixel further in, light and dark swapped between raised
// and inset. The bottom and right lines are drawn last and so own the corners they share with the
// others.
void Panel3D::DrawBevel(QPainter& painter, QRect rect, Bevel bevel) const {
  if (bevel == Bevel::None) return;
  const QColor topLeft = bevel == Bevel::Raised ? kHighlight : kShadow;
  const QColor bottomRight = bevel == Bevel::Raised ? kShadow : kHighlight;
  for (int i = 0; i < bevelWidth_; ++i) {
    const QRect r = rect.adjusted(i, i, -i, -i);
    painter.setPen(topLeft);
    painter.drawLine(r.topLeft(), r.topRight());
    painter.drawLine(r.topLeft(), r.bottomLeft());
    painter.setPen(bottomRight);
    painter.drawLine(r.bottomLeft(), r.bottomRight());
    painter.drawLine(r.topRight(), r.bottomRight());
  }
}

void Panel3D::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  QRect rect = this->rect();
  painter.fillRect(rect, backColor_);

  if (outer_ != Bevel::None) {
    if (outerFlat_) {
      painter.setPen(kShadow);
      // drawRect with a one-pixel pen covers one pixel more than the given width and height, so
      // the rectangle is made smaller to keep the line inside the widget.
      painter.drawRect(rect.adjusted(0, 0, -1, -1));
    } else {
      DrawBevel(painter, rect, outer_);
    }
    // The full bevel width is taken off even when only the flat line was drawn, so the inner parts
    // do not move when the panel is flattened.
    rect.adjust(bevelWidth_, bevelWidth_, -bevelWidth_, -bevelWidth_);
  }
  if (inner_ != Bevel::None) {
    rect.adjust(1, 1, -1, -1);
    DrawBevel(painter, rect, inner_);
    rect.adjust(bevelWidth_, bevelWidth_, -bevelWidth_, -bevelWidth_);
  }

  if (floodShown_ && floodPercent_ > 0 && rect.width() > 0) {
    QRect flood = rect;
    // Whole-number division rounds down: 33 percent of 150 pixels is 49, and 1 percent of 50 is 0,
    // which draws nothing.
    flood.setWidth(rect.width() * floodPercent_ / 100);
    painter.fillRect(flood, floodColor_);
  }

  const QString text = DisplayText();
  if (!text.isEmpty()) {
    painter.setFont(DisplayFont());
    painter.setPen(TextColor());
    const QRect textRect = rect.adjusted(2, 0, -2, 0);
    const int flags =
        static_cast<int>(alignment_) | (singleLine_ ? Qt::TextSingleLine : Qt::TextWordWrap);
    // Pressed panels show their caption one pixel down and right, as a button does.
    painter.drawText(outerFlat_ ? textRect.translated(1, 1) : textRect, flags, text);
  }
}

void Panel3D::mousePressEvent(QMouseEvent* event) {
  // Only the left button arms a click, while MousePressed is emitted for any button.
  if (event->button() == Qt::LeftButton) pressed_ = true;
  emit MousePressed(event->position().toPoint(), event->buttons());
  event->accept();
}

void Panel3D::mouseReleaseEvent(QMouseEvent* event) {
  // A click needs the left button pressed on the panel and released inside it. The flag is cleared
  // on every release, so letting go of another button in between cancels the click.
  const bool wasPressed = pressed_;
  pressed_ = false;
  if (wasPressed && event->button() == Qt::LeftButton &&
      rect().contains(event->position().toPoint())) {
    emit Clicked();
  }
  event->accept();
}

void Panel3D::mouseMoveEvent(QMouseEvent* event) {
  // Accepted, so a bar holding this panel does not take the move for its own.
  emit MouseMoved(event->position().toPoint(), event->buttons(), event->modifiers());
  event->accept();
}

}  // namespace lumetra
