/*
 * Paints a push button through the style with the caption replaced in the style option alone, so
 * the button's own text is untouched. Painting and ShownCaption both go through CaptionFor and
 * therefore agree on the break.
 */
#include "instrument_ui/wrapping_button.h"

#include <QStyleOptionButton>
#include <QStylePainter>
#include <cstdlib>

namespace lumetra {

QString WrappedCaption(const QString& caption, const std::function<bool(const QString&)>& fits) {
  if (fits(caption)) return caption;
  const qsizetype middle = caption.size() / 2;
  qsizetype best = -1;
  for (qsizetype i = 0; i < caption.size(); ++i) {
    if (caption[i] != ' ') continue;
    // The strict comparison keeps the earlier blank on a tie: "ab c de" has its middle at 3 and
    // blanks at 2 and 4, so it breaks at 2.
    if (best < 0 || std::abs(i - middle) < std::abs(best - middle)) best = i;
  }
  if (best < 0) return caption;
  QString wrapped = caption;
  wrapped[best] = '\n';
  return wrapped;
}

namespace {

QString CaptionFor(const QPushButton& button, const QStyleOptionButton& option) {
  const QRect contents =
      button.style()->subElementRect(QStyle::SE_PushButtonContents, &option, &button);
  // Room for the focus frame on either side of the text.
  const int room = contents.width() -
                   2 * button.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, &option, &button);
  return WrappedCaption(option.text, [&](const QString& text) {
    // TextShowMnemonic leaves the ampersand of a shortcut out of the measured width.
    return option.fontMetrics.size(Qt::TextShowMnemonic, text).width() <= room;
  });
}

}  // namespace

QString WrappingButton::ShownCaption() const {
  QStyleOptionButton option;
  initStyleOption(&option);
  return CaptionFor(*this, option);
}

void WrappingButton::paintEvent(QPaintEvent*) {
  QStylePainter painter(this);
  QStyleOptionButton option;
  initStyleOption(&option);
  option.text = CaptionFor(*this, option);
  painter.drawControl(QStyle::CE_PushButton, option);
}

}  // namespace lumetra
