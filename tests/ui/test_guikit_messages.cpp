// Message boxes: the program's title, one line break for each kind, the buttons
// and the answer they give, and what closing the box answers.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QMessageBox>
#include <QTimer>
#include <functional>

#include "platform/gui/qt_message_service.h"

namespace lumetra {
namespace {

// Runs act on the message box once it is up.
void WhenBoxShows(std::function<void(QMessageBox&)> act) {
  QTimer::singleShot(0, [act] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    act(*box);
  });
}

TEST(GuikitMessages, ShowsTitleTextAndButtonsAndGivesTheAnswer) {
  QtMessageService messages;
  QString title, text;
  int buttons = 0, width = 0;
  WhenBoxShows([&](QMessageBox& box) {
    title = box.windowTitle();
    text = box.text();
    buttons = static_cast<int>(box.buttons().size());
    width = box.width();
    box.button(QMessageBox::No)->click();
  });
  EXPECT_EQ(messages.Show("Line one\n\rLine two\r\nLine three\rEnd", MsgButtons::YesNo,
                          MsgIcon::Question),
            MsgAnswer::No);
  EXPECT_EQ(title, QString::fromLatin1(kProgramTitle));
  EXPECT_EQ(text, QStringLiteral("Line one\nLine two\nLine three\nEnd"));
  EXPECT_EQ(buttons, 2);
  // A short message still gives a box wide enough for the whole title in a bold
  // title-bar font, with room for the frame's icon and three buttons.
  QFont bold = QApplication::font();
  bold.setBold(true);
  const QFontMetrics titleFont(bold);
  EXPECT_GE(width, titleFont.horizontalAdvance(title) + 4 * titleFont.height());

  struct Case {
    MsgButtons buttons;
    QMessageBox::StandardButton press;
    MsgAnswer answer;
  };
  const Case cases[] = {{MsgButtons::OK, QMessageBox::Ok, MsgAnswer::OK},
                        {MsgButtons::OKCancel, QMessageBox::Cancel, MsgAnswer::Cancel},
                        {MsgButtons::YesNoCancel, QMessageBox::Yes, MsgAnswer::Yes},
                        {MsgButtons::RetryCancel, QMessageBox::Retry, MsgAnswer::Retry}};
  for (const Case& c : cases) {
    WhenBoxShows([&c](QMessageBox& box) { box.button(c.press)->click(); });
    EXPECT_EQ(messages.Show("Question?", c.buttons, MsgIcon::None), c.answer);
  }
}

TEST(GuikitMessages, ClosingTheBoxAnswersNoOrCancel) {
  QtMessageService messages;
  const std::pair<MsgButtons, MsgAnswer> cases[] = {{MsgButtons::YesNo, MsgAnswer::No},
                                                    {MsgButtons::OKCancel, MsgAnswer::Cancel},
                                                    {MsgButtons::OK, MsgAnswer::OK}};
  for (const auto& [buttons, answer] : cases) {
    WhenBoxShows([](QMessageBox& box) { box.done(-1); });
    EXPECT_EQ(messages.Show("Close me", buttons, MsgIcon::Exclamation), answer);
  }
}

TEST(GuikitMessages, SoundsAreThemeEventsAndHarmlessWithoutASoundServer) {
  EXPECT_STREQ(QtMessageService::EventSoundName(SoundType::Question), "dialog-question");
  EXPECT_STREQ(QtMessageService::EventSoundName(SoundType::Warning), "dialog-warning");
  EXPECT_STREQ(QtMessageService::EventSoundName(SoundType::Fatal), "dialog-error");
  EXPECT_STREQ(QtMessageService::EventSoundName(SoundType::Default), "bell");
  QtMessageService messages;
  for (SoundType type : {SoundType::Question, SoundType::Warning, SoundType::Fatal}) {
    messages.Sound(type);  // returns at once, with or without a server
  }
  messages.SetSoundsOn(false);
  messages.Sound(SoundType::Default);
}

}  // namespace
}  // namespace lumetra
