/*
 * Draws each tool bar icon with plain QPainter calls in a space of 24 by 22 logical units.
 * ToolBarPicture looks the drawing function up by command number and runs it on two transparent
 * pixmaps, one per screen density; the functions themselves know nothing of the density. Each run
 * gets a fresh QPainter, so a function sets its own pen, brush and font and need not put them
 * back. Within a picture the order of calls matters, because later shapes cover earlier ones.
 */
#include "platform/gui/toolbar_pictures.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <cmath>

namespace lumetra {

namespace {

const QColor kInk(0, 0, 0);
const QColor kPaper(255, 255, 255);
const QColor kGrey(128, 128, 128);
const QColor kLight(192, 192, 192);
const QColor kBlue(0, 0, 160);
const QColor kRed(200, 0, 0);
const QColor kGreen(0, 140, 0);
const QColor kYellow(250, 220, 40);
const QColor kBrown(150, 90, 30);

// The width is in logical units, so a line gets twice as many pixels on the double-density pixmap.
// Round caps make drawPoint leave a round dot as wide as the pen, which the printer's lamp and the
// exclamation mark's dot use.
QPen Pen(const QColor& color, double width = 1.0) {
  return QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// A sheet of paper with a folded corner and ruled lines.
void Page(QPainter& p, QRectF r, int lines) {
  // The outline cuts 4 units off the top right corner, and the two lines drawn after it close that
  // corner into a fold.
  QPainterPath path;
  path.moveTo(r.left(), r.top());
  path.lineTo(r.right() - 4, r.top());
  path.lineTo(r.right(), r.top() + 4);
  path.lineTo(r.right(), r.bottom());
  path.lineTo(r.left(), r.bottom());
  path.closeSubpath();
  p.setPen(Pen(kInk));
  p.setBrush(kPaper);
  p.drawPath(path);
  p.drawLine(QPointF(r.right() - 4, r.top()), QPointF(r.right() - 4, r.top() + 4));
  p.drawLine(QPointF(r.right() - 4, r.top() + 4), QPointF(r.right(), r.top() + 4));
  p.setPen(Pen(kGrey));
  for (int i = 0; i < lines; ++i) {
    // Rules are 3 units apart and stop 2 units above the bottom edge, so the line count is only an
    // upper limit. TraceCode asks for 6 on a page from y 1 to 21: they would fall at 5, 8, 11, 14,
    // 17 and 20, but 20 is past 19, so five are drawn.
    const double y = r.top() + 4 + i * 3;
    if (y > r.bottom() - 2) break;
    // Odd rules end 2 units earlier than even ones, which gives the ragged right edge of text.
    p.drawLine(QPointF(r.left() + 2, y), QPointF(r.right() - (i % 2 ? 5 : 3), y));
  }
}

void Exit(QPainter& p) {  // an open door with an arrow leaving through it
  p.setPen(Pen(kInk));
  p.setBrush(kLight);
  p.drawRect(QRectF(3, 2, 11, 18));
  // The hinge edge lies on the frame's left side. The free edge at x 9 runs from y 5 to 21 instead
  // of 2 to 20, so the door seems to swing towards the viewer.
  QPolygonF door({{3, 2}, {9, 5}, {9, 22 - 1}, {3, 20}});
  p.setBrush(kBrown);
  p.drawPolygon(door);
  p.setBrush(kYellow);
  p.drawEllipse(QPointF(8, 12), 0.8, 0.8);
  p.setPen(Pen(kRed, 2));
  p.drawLine(QPointF(13, 11), QPointF(21, 11));
  p.drawLine(QPointF(18, 8), QPointF(21, 11));
  p.drawLine(QPointF(18, 14), QPointF(21, 11));
}

void Open(QPainter& p) {  // an opening folder
  p.setPen(Pen(kInk));
  p.setBrush(QColor(200, 160, 40));
  p.drawPolygon(QPolygonF({{2, 6}, {8, 6}, {10, 8}, {19, 8}, {19, 19}, {2, 19}}));
  p.setBrush(kYellow);
  // The front flap shares the folder's bottom corners, but its top edge is shifted right by 4
  // units, which makes it lean open. It must follow the back to cover it.
  p.drawPolygon(QPolygonF({{2, 19}, {6, 11}, {23, 11}, {19, 19}}));
  p.setPen(Pen(kBlue, 1.5));
  // Qt takes arc angles in sixteenths of a degree, counter-clockwise from three o'clock. This is
  // the upper half of the ellipse, and its right end at (21, 5) is where the arrow stroke below
  // starts.
  p.drawArc(QRectF(12, 1, 9, 8), 0, 180 * 16);
  p.drawLine(QPointF(21, 5), QPointF(19.5, 3.5));
}

void Clear(QPainter& p) {  // an eraser wiping a line away
  p.setPen(Pen(kGrey));
  p.drawLine(QPointF(2, 19), QPointF(21, 19));
  // The eraser is drawn around its own origin and tilted there: two blocks that meet at x 1 and
  // together span -8 to 8. The restore matters, as the crumbs after it are placed in untilted
  // coordinates.
  p.save();
  p.translate(12, 11);
  p.rotate(-35);
  p.setPen(Pen(kInk));
  p.setBrush(QColor(230, 120, 140));
  p.drawRect(QRectF(-8, -4, 9, 8));
  p.setBrush(QColor(90, 120, 220));
  p.drawRect(QRectF(1, -4, 7, 8));
  p.restore();
  p.setPen(Pen(kGrey, 1));
  p.drawPoint(QPointF(4, 17));
  p.drawPoint(QPointF(7, 18));
}

void TraceCode(QPainter& p) {  // a code page with trace marks at entry and exit
  Page(p, QRectF(3, 1, 14, 20), 6);
  p.setPen(Pen(kBlue, 2));
  p.drawLine(QPointF(14, 5), QPointF(22, 5));
  p.drawLine(QPointF(14, 17), QPointF(22, 17));
  p.setBrush(kBlue);
  // Both arrowheads have their tip at x 14, inside the page, and so point into the code. The thin
  // line at x 21 joins their shafts.
  p.drawPolygon(QPolygonF({{14, 5}, {17, 3}, {17, 7}}));
  p.drawPolygon(QPolygonF({{14, 17}, {17, 15}, {17, 19}}));
  p.setPen(Pen(kBlue, 1));
  p.drawLine(QPointF(21, 5), QPointF(21, 17));
}

void Watch(QPainter& p) {  // spectacles
  p.setPen(Pen(kInk, 1.5));
  p.setBrush(QColor(200, 230, 255));
  p.drawEllipse(QPointF(7, 13), 4.5, 4);
  p.drawEllipse(QPointF(17, 13), 4.5, 4);
  p.setBrush(Qt::NoBrush);
  // From 30 to 150 degrees, the top of a small circle around (12, 12): the bridge over the gap
  // between the lenses, which end at x 11.5 and 12.5.
  p.drawArc(QRectF(10, 10, 4, 4), 30 * 16, 120 * 16);
  p.drawLine(QPointF(2.5, 12), QPointF(1, 7));
  p.drawLine(QPointF(21.5, 12), QPointF(23, 7));
  p.setPen(Pen(kPaper, 1));
  p.drawLine(QPointF(5, 11), QPointF(7, 10.5));
  p.drawLine(QPointF(15, 11), QPointF(17, 10.5));
}

void Search(QPainter& p) {  // a magnifier over a list
  p.setPen(Pen(kGrey));
  for (int y = 4; y <= 16; y += 4) p.drawLine(QPointF(2, y), QPointF(12, y));
  p.setPen(Pen(kInk, 1.5));
  // The alpha of 220 lets the list lines show faintly through the glass.
  p.setBrush(QColor(220, 240, 255, 220));
  p.drawEllipse(QPointF(13, 9), 6, 6);
  p.setPen(Pen(kBrown, 3));
  p.drawLine(QPointF(17.5, 13.5), QPointF(22, 20));
}

void Printer(QPainter& p, const QColor& body = kLight) {
  p.setPen(Pen(kInk));
  p.setBrush(kPaper);
  p.drawRect(QRectF(7, 2, 10, 7));
  p.setBrush(body);
  // The body starts at y 8 and hides the foot of the sheet behind it, which ends at 9. The printed
  // sheet comes afterwards and lies over the body.
  p.drawRoundedRect(QRectF(2, 8, 20, 9), 1.5, 1.5);
  p.setBrush(kPaper);
  p.drawRect(QRectF(6, 14, 12, 6));
  p.setPen(Pen(kGrey));
  p.drawLine(QPointF(8, 16), QPointF(16, 16));
  p.drawLine(QPointF(8, 18), QPointF(14, 18));
  p.setPen(Pen(kGreen, 2));
  p.drawPoint(QPointF(19, 11));
}

void LineNumbers(QPainter& p) {  // "123" beside code lines
  // Qt substitutes another font if this one is not installed. The size is set in pixels, not
  // points, so that the digits fit their box whatever the screen's DPI.
  QFont font(QStringLiteral("Liberation Sans"));
  font.setPixelSize(9);
  font.setBold(true);
  p.setFont(font);
  p.setPen(kGreen);
  p.drawText(QRectF(0, 0, 24, 11), Qt::AlignCenter, QStringLiteral("123"));
  p.setPen(Pen(kInk));
  p.drawLine(QPointF(2, 13), QPointF(21, 13));
  p.setPen(Pen(kGrey));
  p.drawLine(QPointF(2, 16), QPointF(18, 16));
  p.drawLine(QPointF(2, 19), QPointF(20, 19));
}

void Headings(QPainter& p) {  // a table with a highlighted heading row
  p.setPen(Pen(kInk));
  p.setBrush(kPaper);
  p.drawRect(QRectF(2, 3, 20, 16));
  p.setBrush(kBlue);
  p.drawRect(QRectF(2, 3, 20, 4));
  p.setPen(Pen(kGrey));
  // The column lines start at y 7, below the heading row, to leave its blue unbroken. The white
  // strokes then put one title into each of the three columns.
  for (double x : {8.0, 14.0}) p.drawLine(QPointF(x, 7), QPointF(x, 19));
  for (double y : {11.0, 15.0}) p.drawLine(QPointF(2, y), QPointF(22, y));
  p.setPen(Pen(kPaper));
  for (double x : {4.0, 10.0, 16.0}) p.drawLine(QPointF(x, 5), QPointF(x + 3, 5));
}

void Reset(QPainter& p) {  // a circular arrow back to the start
  p.setPen(Pen(kGreen, 2.5));
  p.setBrush(Qt::NoBrush);
  // Starts at 100 degrees and runs 290 degrees counter-clockwise, ending at 390, which is 30. That
  // leaves a gap of 70 degrees at the upper right; the arrowhead sits on the arc's start and
  // points clockwise into the gap.
  p.drawArc(QRectF(4, 3, 16, 16), 100 * 16, 290 * 16);
  p.setPen(Pen(kGreen));
  p.setBrush(kGreen);
  p.drawPolygon(QPolygonF({{7, 0.5}, {13, 4}, {7, 7.5}}));
}

void Backup(QPainter& p) {  // a floppy disk
  p.setPen(Pen(kInk));
  p.setBrush(QColor(40, 60, 140));
  p.drawPolygon(QPolygonF({{3, 2}, {19, 2}, {21, 4}, {21, 20}, {3, 20}}));
  p.setBrush(kLight);
  p.drawRect(QRectF(7, 2, 10, 6));
  p.setBrush(kInk);
  p.drawRect(QRectF(13, 3, 2, 4));
  p.setBrush(kPaper);
  p.drawRect(QRectF(6, 11, 12, 9));
  p.setPen(Pen(kGrey));
  p.drawLine(QPointF(8, 14), QPointF(16, 14));
  p.drawLine(QPointF(8, 17), QPointF(16, 17));
}

void HelpBook(QPainter& p) {  // a closed book with a question mark
  p.setPen(Pen(kInk));
  p.setBrush(QColor(0, 110, 0));
  p.drawRect(QRectF(5, 2, 15, 18));
  p.setBrush(kPaper);
  p.drawRect(QRectF(5, 18, 15, 2));
  p.setBrush(QColor(0, 70, 0));
  // The spine overlaps the cover's left edge up to x 6, so the question mark is centred in the
  // rest, from 6 to 20.
  p.drawRect(QRectF(3, 2, 3, 18));
  QFont font(QStringLiteral("Liberation Serif"));
  font.setPixelSize(13);
  font.setBold(true);
  p.setFont(font);
  p.setPen(kYellow);
  p.drawText(QRectF(6, 2, 14, 16), Qt::AlignCenter, QStringLiteral("?"));
}

void Run(QPainter& p) {  // a green run triangle
  p.setPen(Pen(QColor(0, 80, 0)));
  p.setBrush(QColor(0, 190, 0));
  p.drawPolygon(QPolygonF({{6, 3}, {20, 11}, {6, 19}}));
  p.setPen(Pen(QColor(180, 255, 180)));
  p.drawLine(QPointF(8, 6.5), QPointF(8, 15.5));
}

void ErrorCode(QPainter& p) {  // a bug with an exclamation mark
  p.setPen(Pen(kInk));
  // Legs and feelers come first, so that the body and head painted over them hide the joints.
  for (double y : {9.0, 13.0, 17.0}) {
    p.drawLine(QPointF(3, y - 2), QPointF(8, y));
    p.drawLine(QPointF(21, y - 2), QPointF(16, y));
  }
  p.drawLine(QPointF(10, 5), QPointF(8, 1));
  p.drawLine(QPointF(14, 5), QPointF(16, 1));
  p.setBrush(kRed);
  p.drawEllipse(QRectF(7, 5, 10, 15));
  p.setBrush(kInk);
  p.drawEllipse(QRectF(9, 3, 6, 4));
  p.setPen(Pen(kPaper, 2));
  p.drawLine(QPointF(12, 8.5), QPointF(12, 14));
  p.drawPoint(QPointF(12, 17));
}

void MouseHelp(QPainter& p) {  // a mouse with a question mark
  p.setPen(Pen(kInk));
  p.setBrush(kLight);
  p.drawRoundedRect(QRectF(3, 6, 10, 15), 5, 5);
  p.drawLine(QPointF(3, 11), QPointF(13, 11));
  p.drawLine(QPointF(8, 6), QPointF(8, 11));
  p.setBrush(Qt::NoBrush);
  p.drawArc(QRectF(8, 0, 6, 8), 180 * 16, 90 * 16);
  QFont font(QStringLiteral("Liberation Sans"));
  font.setPixelSize(14);
  font.setBold(true);
  p.setFont(font);
  p.setPen(kBlue);
  p.drawText(QRectF(12, 2, 12, 18), Qt::AlignCenter, QStringLiteral("?"));
}

void Exceptions(QPainter& p) {  // a list with a red "no entry" sign
  p.setPen(Pen(kGrey));
  for (int y = 4; y <= 19; y += 3) p.drawLine(QPointF(2, y), QPointF(14, y));
  p.setPen(Pen(kRed, 2));
  p.setBrush(kPaper);
  p.drawEllipse(QPointF(16, 13), 6, 6);
  // The ends lie 4.2 units from the centre (16, 13) both ways, about 5.9 along the diagonal, so
  // the bar just meets the ring of radius 6.
  p.drawLine(QPointF(11.8, 17.2), QPointF(20.2, 8.8));
}

void SourcePrint(QPainter& p) {  // a code page coming out of a printer
  // The page reaches down to y 13 and the printer drawn next starts at 11, so the page seems to
  // stand in its slot.
  Page(p, QRectF(5, 1, 14, 12), 3);
  p.setPen(Pen(kInk));
  p.setBrush(kLight);
  p.drawRoundedRect(QRectF(2, 11, 20, 7), 1.5, 1.5);
  p.setBrush(kPaper);
  p.drawRect(QRectF(6, 16, 12, 5));
  p.setPen(Pen(kBlue, 1));
  p.drawLine(QPointF(8, 18.5), QPointF(10, 18.5));
  p.drawLine(QPointF(11, 18.5), QPointF(16, 18.5));
}

void Duplicates(QPainter& p) {  // two identical files, one behind the other
  Page(p, QRectF(2, 1, 12, 15), 4);
  Page(p, QRectF(9, 6, 12, 15), 4);
  p.setPen(Pen(kRed, 1.5));
  // An equals sign in the corner that both pages leave free.
  p.drawLine(QPointF(4, 19), QPointF(7, 19));
  p.drawLine(QPointF(4, 21), QPointF(7, 21));
}

void Clock(QPainter& p) {  // a clock face
  p.setPen(Pen(kInk, 1.5));
  p.setBrush(kPaper);
  p.drawEllipse(QPointF(12, 11), 9, 9);
  p.setPen(Pen(kInk));
  for (int i = 0; i < 12; ++i) {
    const double a = i * M_PI / 6;
    // Steps of 30 degrees clockwise from twelve. The cosine is subtracted because y grows
    // downwards: i = 0 gives (12, 3.5) at the top, i = 3 gives (19.5, 11) at the right.
    p.drawPoint(QPointF(12 + 7.5 * std::sin(a), 11 - 7.5 * std::cos(a)));
  }
  p.setPen(Pen(kInk, 1.5));
  p.drawLine(QPointF(12, 11), QPointF(12, 5));
  p.setPen(Pen(kRed, 1.5));
  p.drawLine(QPointF(12, 11), QPointF(16.5, 13));
}

void Format(QPainter& p) {  // code lines indented with an arrow
  p.setPen(Pen(kInk, 1.5));
  p.drawLine(QPointF(2, 3), QPointF(18, 3));
  p.drawLine(QPointF(9, 8), QPointF(22, 8));
  p.drawLine(QPointF(9, 13), QPointF(20, 13));
  p.drawLine(QPointF(2, 18), QPointF(14, 18));
  p.setPen(Pen(kBlue, 1.5));
  p.setBrush(kBlue);
  p.drawLine(QPointF(2, 10.5), QPointF(6, 10.5));
  p.drawPolygon(QPolygonF({{7.5, 10.5}, {4.5, 8}, {4.5, 13}}));
}

}  // namespace

// Needs a running QGuiApplication, as QPixmap does. The icon holds both pixmaps, and Qt picks the
// one that suits the screen.
QIcon ToolBarPicture(int command) {
  using Painter = void (*)(QPainter&);
  // The position in this table is the command number, so reordering it changes which button gets
  // which picture. The size must match the range check below; a missing entry would be a null
  // pointer and crash when called. Printer needs the lambda because a default argument does not
  // make it a function of one parameter.
  static const Painter kPainters[20] = {Exit,
                                        Open,
                                        Clear,
                                        TraceCode,
                                        Watch,
                                        Search,
                                        [](QPainter& p) { Printer(p); },
                                        LineNumbers,
                                        Headings,
                                        Reset,
                                        Backup,
                                        HelpBook,
                                        Run,
                                        ErrorCode,
                                        MouseHelp,
                                        Exceptions,
                                        SourcePrint,
                                        Duplicates,
                                        Clock,
                                        Format};
  if (command < 0 || command >= 20) return QIcon();

  QIcon icon;
  // One image for ordinary screens and one for screens at twice the density.
  for (const qreal ratio : {1.0, 2.0}) {
    // The pixmap has 24 by 22 real pixels, then 48 by 44. Its ratio must be set before the painter
    // opens, so that drawing stays in logical units. A new pixmap's contents are undefined until
    // the fill.
    QPixmap pixmap(QSize(kToolBarPictureWidth, kToolBarPictureHeight) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    kPainters[command](painter);
    // Painting has to end before the icon takes its copy of the pixmap.
    painter.end();
    icon.addPixmap(pixmap);
  }
  return icon;
}

}  // namespace lumetra
