// Twips and VB colours at the widget boundary. Positions and sizes are kept in
// twips (1440 per inch) as the INI files store them; widgets work in pixels at
// the screen's logical DPI (15 twips per pixel at 96 DPI).
#pragma once

#include <QColor>
#include <cstdint>

class QWidget;

namespace lumetra {

constexpr int kTwipsPerInch = 1440;

// The primary screen's logical DPI; 96 when there is no screen.
double LogicalDpi();
// Overrides the screen's DPI (0 = use the screen again); for tests and print previews.
void SetLogicalDpiForTesting(double dpi);

int TwipsToPixels(int twips);
int PixelsToTwips(int pixels);

// Moves and sizes a widget given in twips.
void SetGeometryTwips(QWidget* widget, int left, int top, int width, int height);
void ResizeTwips(QWidget* widget, int width, int height);

// VB colour values: red + 256 x green + 65536 x blue.
QColor VBColorToQColor(int32_t vbColor);
int32_t QColorToVBColor(const QColor& color);

// The 16-colour palette by index (0..15); other indexes wrap into it.
int32_t QBColor(int index);
QColor QBQColor(int index);

}  // namespace lumetra
