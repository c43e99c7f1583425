/*
 * Converts twips and VB colour numbers to Qt pixels and QColor and back. The length conversions
 * ask LogicalDpi afresh on each call, so a new override affects later calls but does not move
 * widgets already placed.
 */
#include "platform/gui/twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <cmath>

namespace lumetra {

namespace {
double dpiOverride = 0;

constexpr int kPalette[16][3] = {{0, 0, 0},       {0, 0, 128},   {0, 128, 0},   {0, 128, 128},
                                 {128, 0, 0},     {128, 0, 128}, {128, 128, 0}, {192, 192, 192},
                                 {128, 128, 128}, {0, 0, 255},   {0, 255, 0},   {0, 255, 255},
                                 {255, 0, 0},     {255, 0, 255}, {255, 255, 0}, {255, 255, 255}};
}  // namespace

double LogicalDpi() {
  if (dpiOverride > 0) return dpiOverride;
  if (QGuiApplication::instance() != nullptr) {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
      const double dpi = screen->logicalDotsPerInchY();
      if (dpi > 0) return dpi;
    }
  }
  return 96.0;
}

void SetLogicalDpiForTesting(double dpi) { dpiOverride = dpi; }

// Rounds to the nearest pixel, so a round trip can change a value: at 96 DPI, 100 twips become 7
// pixels, and those become 105 twips.
int TwipsToPixels(int twips) {
  return static_cast<int>(std::lround(twips * LogicalDpi() / kTwipsPerInch));
}

int PixelsToTwips(int pixels) {
  return static_cast<int>(std::lround(pixels * kTwipsPerInch / LogicalDpi()));
}

void SetGeometryTwips(QWidget* widget, int left, int top, int width, int height) {
  widget->setGeometry(TwipsToPixels(left), TwipsToPixels(top), TwipsToPixels(width),
                      TwipsToPixels(height));
}

void ResizeTwips(QWidget* widget, int width, int height) {
  widget->resize(TwipsToPixels(width), TwipsToPixels(height));
}

QColor VBColorToQColor(int32_t vbColor) {
  // Only the low three bytes count; the top byte is ignored. Unsigned, a negative value shifts
  // cleanly.
  const uint32_t v = static_cast<uint32_t>(vbColor);
  return QColor(static_cast<int>(v & 0xFF), static_cast<int>((v >> 8) & 0xFF),
                static_cast<int>((v >> 16) & 0xFF));
}

int32_t QColorToVBColor(const QColor& color) {
  return color.red() + 256 * color.green() + 65536 * color.blue();
}

int32_t QBColor(int index) {
  // The remainder of a negative index is negative in C++, hence the added 16: -1 gives 15, white.
  // Rows hold red, green, blue, so index 1 yields 128 x 65536 = 8388608.
  const int* rgb = kPalette[((index % 16) + 16) % 16];
  return rgb[0] + 256 * rgb[1] + 65536 * rgb[2];
}

QColor QBQColor(int index) { return VBColorToQColor(QBColor(index)); }

}  // namespace lumetra
