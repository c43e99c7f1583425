// The 3-D panel's flood and caption, twips and colours, and Windows-1252 text.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>

#include "platform/gui/center_form.h"
#include "platform/gui/panel3d.h"
#include "platform/gui/text_1252.h"
#include "platform/gui/toolbar_pictures.h"
#include "platform/gui/twips.h"

namespace lumetra {
namespace {

TEST(GuikitPanel3D, CaptionTurnsWhiteOnceTheFloodPassesFortyNine) {
  struct Case {
    bool floodShown;
    int percent;
    QColor expected;
  };
  // Any colour but black or white will do: black is the panel's default and white the flooded
  // colour, so neither could be told apart from a failure.
  const QColor fore = QBQColor(1);
  // 49 and 50 are the two sides of the switch. A hidden flood leaves the caption in its own colour
  // even at 100, and 150 behaves like 100.
  const Case cases[] = {{true, 0, fore},        {true, 49, fore},   {true, 50, Qt::white},
                        {true, 100, Qt::white}, {false, 100, fore}, {true, 150, Qt::white}};
  for (const Case& c : cases) {
    Panel3D panel;
    panel.SetForeColor(fore);
    panel.SetFloodShown(c.floodShown);
    panel.SetFloodPercent(c.percent);
    EXPECT_EQ(panel.TextColor(), c.expected) << c.floodShown << " " << c.percent;
  }
  // A finished run set back to 0 % reads in its own colour again.
  Panel3D panel;
  // No fore colour is set on this panel, so the colour it returns to is the default black.
  panel.SetFloodShown(true);
  panel.SetFloodPercent(80);
  panel.SetFloodPercent(0);
  EXPECT_EQ(panel.TextColor(), QColor(Qt::black));
}

TEST(GuikitPanel3D, FloodIsClampedAndCaptionLinesAndAmpersandsAreShownAsMeant) {
  Panel3D panel;
  panel.SetFloodShown(true);
  // Values outside 0 to 100 are pulled to the nearer end: 250 reads back as 100 and -3 as 0.
  panel.SetFloodPercent(250);
  EXPECT_EQ(panel.FloodPercent(), 100);
  panel.SetFloodPercent(-3);
  EXPECT_EQ(panel.FloodPercent(), 0);

  panel.SetCaption(QStringLiteral("Scanning\r\nC:\\VB\\ORDERS.MAK"));
  EXPECT_EQ(panel.DisplayText(), QStringLiteral("Scanning\nC:\\VB\\ORDERS.MAK"));
  // A doubled ampersand shows as one and a single one disappears, as in menu captions. Both \r\n
  // and \n\r count as one line break, not two.
  panel.SetCaption(QStringLiteral("Font Type && Size\n\rNext &Line"));
  EXPECT_EQ(panel.DisplayText(), QStringLiteral("Font Type & Size\nNext Line"));

  // The caption is emptied first, so the percentage is the only text there is to show.
  panel.SetCaption(QString());
  panel.SetFloodShowPercent(true);
  panel.SetFloodPercent(42);
  EXPECT_EQ(panel.DisplayText(), QStringLiteral("42%"));
}

TEST(GuikitPanel3D, ReportsClicksAndPaints) {
  Panel3D panel(QStringLiteral("Exit"));
  panel.resize(80, 30);
  int clicks = 0;
  QObject::connect(&panel, &Panel3D::Clicked, [&clicks] { ++clicks; });
  // Sent straight to the panel with sendEvent, which returns after the event is handled, so the
  // panel need not be shown and the count can be read at once.
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(10, 10), QPointF(10, 10), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(10, 10), QPointF(10, 10), Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&panel, &press);
  QCoreApplication::sendEvent(&panel, &release);
  EXPECT_EQ(clicks, 1);

  // A release outside the panel is no click (the user slid off the button).
  QMouseEvent outside(QEvent::MouseButtonRelease, QPointF(200, 10), QPointF(200, 10),
                      Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  // Each release needs its own press before it. At x = 200 the second one falls beyond the
  // 80-pixel width.
  QCoreApplication::sendEvent(&panel, &press);
  QCoreApplication::sendEvent(&panel, &outside);
  EXPECT_EQ(clicks, 1);

  panel.SetFloodShown(true);
  panel.SetFloodColor(QColor(0, 0, 255));
  panel.SetFloodPercent(50);
  // grab() renders a widget that was never shown. Half of 80 pixels puts the flood's edge near x =
  // 40, so the samples at 5 and 75 lie well clear of it on either side.
  const QImage image = panel.grab().toImage();
  EXPECT_EQ(image.pixelColor(5, 15), QColor(0, 0, 255));   // inside the flood
  EXPECT_NE(image.pixelColor(75, 15), QColor(0, 0, 255));  // beyond it
}

TEST(GuikitTwips, ConvertsAtTheScreenDpiAndBetweenColourForms) {
  SetLogicalDpiForTesting(96);
  // There are 1440 twips to the inch, so at 96 DPI a pixel is 15 twips and 24 pixels are 360.
  EXPECT_EQ(TwipsToPixels(15), 1);
  EXPECT_EQ(TwipsToPixels(1440), 96);
  EXPECT_EQ(PixelsToTwips(24), 360);
  SetLogicalDpiForTesting(120);
  EXPECT_EQ(TwipsToPixels(1440), 120);
  // The setting outlives this test, so 120 must not stay in force for others that count pixels.
  SetLogicalDpiForTesting(0);

  EXPECT_EQ(VBColorToQColor(16777215), QColor(255, 255, 255));
  // The lowest byte is red, then green, then blue: 33023 is 255 + 256 * 128, giving red 255, green
  // 128 and no blue.
  EXPECT_EQ(VBColorToQColor(255 + 256 * 128), QColor(255, 128, 0));
  EXPECT_EQ(QColorToVBColor(QColor(1, 2, 3)), 1 + 256 * 2 + 65536 * 3);
  const std::pair<int, int32_t> palette[] = {{0, 0},          {1, 128 * 65536}, {7, 12632256},
                                             {10, 255 * 256}, {12, 255},        {14, 65535},
                                             {15, 16777215}};
  for (const auto& [index, vb] : palette) EXPECT_EQ(QBColor(index), vb) << index;
}

TEST(GuikitCenterForm, CentresTheWindowAndStretchesItsFramePanel) {
  QDialog form;
  form.resize(300, 200);
  auto* frame = new Panel3D(&form);
  // The name alone picks out the panel to stretch: the second one has the same type, parent and
  // geometry but no name, and must stay as it is.
  frame->setObjectName(QStringLiteral("panFrame"));
  frame->setGeometry(10, 10, 50, 50);
  auto* other = new Panel3D(&form);
  other->setGeometry(10, 10, 50, 50);
  CenterTheFormFor(&form);
  // The whole screen is used, task bars included. Its left and top are added because a screen's
  // origin need not be 0, 0.
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  EXPECT_EQ(form.pos(), QPoint(screen.left() + (screen.width() - 300) / 2,
                               screen.top() + (screen.height() - 200) / 2));
  EXPECT_EQ(frame->geometry(), QRect(0, 0, 300, 200));
  EXPECT_EQ(other->geometry(), QRect(10, 10, 50, 50));
  CenterTheFormFor(nullptr);  // harmless
}

TEST(GuikitText1252, RoundTripsEveryByteThatHasACharacter) {
  // The escapes are safe to run together here because a hex escape ends at the first character
  // that is no hex digit, and x is not one.
  EXPECT_EQ(FromWindows1252("\x80 \x93x\x94"), QString::fromUtf8("€ “x”"));
  EXPECT_EQ(FromWindows1252("caf\xE9"), QString::fromUtf8("café"));
  std::string all;
  // Starts at 1, so the zero byte is not covered. The range does include the five bytes
  // Windows-1252 leaves unassigned, such as 0x81, and they must survive the round trip too.
  for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
  EXPECT_EQ(ToWindows1252(FromWindows1252(all)), all);
  // One character outside the code page becomes one question mark, though it takes three bytes in
  // UTF-8.
  EXPECT_EQ(ToWindows1252(QString::fromUtf8("\u4e2d")), "?");
}

TEST(GuikitToolBarPictures, EveryCommandHasItsOwnPicture) {
  std::vector<QImage> images;
  for (int command = 0; command < 20; ++command) {
    const QIcon icon = ToolBarPicture(command);
    ASSERT_FALSE(icon.isNull()) << command;
    const QImage image = icon.pixmap(QSize(kToolBarPictureWidth, kToolBarPictureHeight)).toImage();
    EXPECT_EQ(image.size(), QSize(kToolBarPictureWidth, kToolBarPictureHeight));
    // Compares pixels with every earlier picture, 190 pairs for 20 commands, so a picture copied
    // for a new command is caught.
    for (size_t other = 0; other < images.size(); ++other) {
      EXPECT_NE(image, images[other]) << command << " looks like " << other;
    }
    images.push_back(image);
  }
  // 20 is the first number past the last command and gives an empty icon.
  EXPECT_TRUE(ToolBarPicture(20).isNull());
}

}  // namespace
}  // namespace lumetra
