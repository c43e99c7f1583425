// Balloon help over the tool bar and status bar, sounds and messages.
#include <QCoreApplication>
#include <QFontMetrics>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <QToolButton>

#include "mainwin/form_lumetra.h"
#include "mainwin/main_commands.h"
#include "model/session.h"
#include "platform/gui/panel3d.h"
#include "platform/gui/twips.h"

namespace lumetra {

// Shows a delayed help tip beside a tool-bar button or a status panel, and passes on sounds and
// messages. MouseHelp takes an item's index, gets its text from here, places the hidden frame and
// starts the timer; MouseHelpTimer_Timer then shows the frame, and HideBalloon takes it away and
// stops a pending one. Indices 0 to 19 are tool buttons and 21 to 28 are status panels 1 to 8. The
// remembered index and position keep repeated mouse events from restarting the delay.
std::string formLumetra::BalloonText(int index) {
  if (const MainCommand* command = FindMainCommand(index)) return command->balloon;
  switch (index) {
    case 21:
    case 28:
      return "Shows The Percentage Of GDI Memory Available.";
    case 22:
    case 27:
      return "Shows The Percentage Of USR Memory Available ";
    case 23:
      return "Shows The Total Lines In The Lumetra Display.";
    case 24:
      return "Shows The Number Of Forms Loaded.";
    case 25:
      return "Shows The Global Heap Memory Available.";
    case 26:
      return "Shows The Available Disk Space.";
    default:
      return {};
  }
}

void formLumetra::MouseHelp(int index, int positionX, int positionY) {
  if (session_.prefs.BalloonHelp == 0) return;
  // The same place over the same item: the mouse has not moved.
  if (index == balloonIndex_ && positionX == balloonX_ && positionY == balloonY_) return;
  balloonIndex_ = index, balloonX_ = positionX, balloonY_ = positionY;

  std::string text = BalloonText(index);
  if (!text.empty()) text = "  " + text + "  ";
  const QString shown = QString::fromStdString(text);
  const QFontMetrics metrics(labHelpMessage_->font());
  const int textWidth = metrics.horizontalAdvance(shown) + 4;
  const int textHeight = metrics.height() + 4;
  const int gap = TwipsToPixels(60);

  // The anchor, in client coordinates: below a tool-bar button, above a status panel.
  int top = 0, left = 0, right = 0;
  if (index < 21) {
    // Index 20 lies between the two ranges and has no widget, so it ends here like a negative one.
    if (index < 0 || index >= 20) return;
    const QToolButton* button = gpbToolButton_[index];
    const QPoint origin = button->mapTo(client_, QPoint(0, 0));
    top = origin.y() + button->height();
    left = origin.x();
    right = origin.x() + button->width();
    // A tool bar docked at the bottom has no room below it.
    if (top + gap + textHeight > client_->height()) top = panToolBar_->y() - textHeight - 2 * gap;
  } else {
    const int panel = index - 20;
    if (panel < 1 || panel > 8) return;
    const QPoint origin = panStatus_[panel]->mapTo(client_, QPoint(0, 0));
    // The gap is added back when the frame is placed, so the tip's lower edge meets the bar. With
    // the bar at 400, a text height of 18 and a gap of 4, top is 378 and the tip runs from 382 to
    // 400.
    top = panStatusBar_->y() - (textHeight + gap);
    if (top < 0) top = panStatusBar_->y() + panStatusBar_->height() - gap;
    left = origin.x();
    right = origin.x() + panStatus_[panel]->width();
  }
  // Right-aligned with the item where the text would pass the screen's (or the
  // window's) right edge.
  int limit = client_->width();
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const int screenRight = screen->geometry().right() - client_->mapToGlobal(QPoint(0, 0)).x();
    limit = std::min(limit, screenRight);
  }
  int tipLeft = left;
  // With an item from 760 to 790, a tip 200 wide and a limit of 800, the tip would end at 960, so
  // it starts at 590 instead.
  if (tipLeft + textWidth > limit) tipLeft = right - textWidth;

  picHelpMessage_->setGeometry(tipLeft, top + gap, textWidth, textHeight);
  labHelpMessage_->setGeometry(0, 0, textWidth, textHeight);
  // The old tip is hidden and the window repainted before the text changes, so the new text does
  // not flash up at once.
  picHelpMessage_->hide();
  QCoreApplication::processEvents();
  labHelpMessage_->setText(shown);
  mouseHelpTimer_->stop();
  mouseHelpTimer_->start();
}

void formLumetra::MouseHelpTimer_Timer() {
  mouseHelpTimer_->stop();
  // An index without a text still starts the timer; this keeps an empty frame from appearing.
  if (labHelpMessage_->text().isEmpty()) return;
  picHelpMessage_->show();
  picHelpMessage_->raise();
}

void formLumetra::HideBalloon() {
  if (picHelpMessage_) picHelpMessage_->hide();
  if (mouseHelpTimer_) mouseHelpTimer_->stop();
  // Forgetting the item lets the tip come again when the mouse returns to the very same spot.
  balloonIndex_ = -1;
}

void formLumetra::MakeSound(SoundType sound) {
  if (session_.prefs.WindowsSounds != 0) messages_.Sound(sound);
}

MsgAnswer formLumetra::Say(const std::string& text, MsgButtons buttons, MsgIcon icon,
                           SoundType sound) {
  return host_.Message(text, buttons, icon, sound);
}

}  // namespace lumetra
