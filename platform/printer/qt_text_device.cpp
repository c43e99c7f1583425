/*
 * Prints text line by line through a QPainter on a QPrinter. The position x_, y_ is kept in points
 * from the top left of the printable area and scaled to device dots only for drawing. Page breaks
 * are decided when a line starts, not when the previous one ends, so a full last page brings no
 * blank page after it. While open_ is set the job can be finished by EndJob or dropped by
 * AbortJob; whichever comes first clears it, and later calls do nothing.
 */
#include "platform/printer/qt_text_device.h"

#include <QFontMetricsF>
#include <filesystem>
#include <system_error>

#include "platform/gui/text_1252.h"
#include "platform/printer/printer.h"
#include "platform/vb_error.h"

namespace lumetra {

QFont ToQFont(const TextFont& font) {
  QFont qfont(QString::fromStdString(font.name));
  qfont.setPointSizeF(font.points > 0 ? font.points : 10);
  qfont.setBold(font.bold);
  qfont.setItalic(font.italic);
  qfont.setStyleHint(QFont::TypeWriter, QFont::PreferMatch);
  return qfont;
}

QtTextDevice::QtTextDevice(std::unique_ptr<QPrinter> printer, std::string pdfFile)
    : printer_(std::move(printer)), pdfFile_(std::move(pdfFile)) {
  if (!painter_.begin(printer_.get())) {
    std::string what = pdfFile_.empty() ? std::string("Printer error")
                                        : "Printer error: cannot write " + pdfFile_;
    throw VBError(482, what);
  }
  // Set only once the painter has begun.
  open_ = true;
  ApplyFont();
}

QtTextDevice::~QtTextDevice() {
  if (open_) AbortJob();
}

// Device dots per point: at 600 dpi, 600 / 72 is about 8.33.
double QtTextDevice::Scale() const { return printer_->resolution() / 72.0; }

void QtTextDevice::ApplyFont() {
  qfont_ = ToQFont(font_);
  painter_.setFont(qfont_);
}

std::string QtTextDevice::SetFont(const TextFont& font) {
  std::string refusal = CheckPrinterFont(font);
  // A refused font leaves the previous one in use.
  if (!refusal.empty()) return refusal;
  font_ = font;
  ApplyFont();
  return "";
}

void QtTextDevice::StartLineIfNeeded() {
  if (lineStarted_) return;
  lineStarted_ = true;
  // With 720 points of height and 12-point lines, the line at 708 still fits and the one at 720
  // moves to a new page. y_ > 0 keeps a line taller than the page from leaving an empty page
  // before it.
  if (y_ > 0 && y_ + LineHeight() > InnerHeight()) NewPage();
}

void QtTextDevice::Print(std::string_view text) {
  StartLineIfNeeded();
  if (text.empty()) return;
  QString line = FromWindows1252(std::string(text));
  QFontMetricsF metrics(qfont_, printer_.get());
  double s = Scale();
  // drawText places the baseline, so the ascent is added to make y_ the top of the line.
  painter_.drawText(QPointF(x_ * s, y_ * s + metrics.ascent()), line);
  x_ += metrics.horizontalAdvance(line) / s;
}

void QtTextDevice::EndLine() {
  // An empty line takes part in page breaking as well.
  StartLineIfNeeded();
  y_ += LineHeight();
  x_ = 0;
  lineStarted_ = false;
}

void QtTextDevice::NewPage() {
  printer_->newPage();
  ++page_;
  x_ = 0;
  y_ = 0;
}

double QtTextDevice::InnerWidth() const {
  return printer_->pageLayout().paintRectPoints().width();
}

double QtTextDevice::InnerHeight() const {
  return printer_->pageLayout().paintRectPoints().height();
}

double QtTextDevice::TextWidth(std::string_view text) const {
  QFontMetricsF metrics(qfont_, printer_.get());
  return metrics.horizontalAdvance(FromWindows1252(std::string(text))) / Scale();
}

double QtTextDevice::LineHeight() const {
  QFontMetricsF metrics(qfont_, printer_.get());
  return metrics.lineSpacing() / Scale();
}

void QtTextDevice::EndJob() {
  if (!open_) return;
  open_ = false;
  bool ended = painter_.end();
  if (!ended || printer_->printerState() == QPrinter::Error) {
    throw VBError(482, pdfFile_.empty() ? std::string("Printer error")
                                        : "Printer error: cannot write " + pdfFile_);
  }
  if (!pdfFile_.empty()) {
    std::error_code ec;
    // file_size runs first and fills ec, so a missing file is caught as well as an empty one.
    if (std::filesystem::file_size(std::filesystem::u8path(pdfFile_), ec) == 0 || ec)
      throw VBError(482, "Printer error: cannot write " + pdfFile_);
  }
}

void QtTextDevice::AbortJob() {
  if (!open_) return;
  open_ = false;
  // Aborted before the painter ends, since ending it normally would complete the job.
  printer_->abort();
  painter_.end();
  if (!pdfFile_.empty()) {
    std::error_code ec;
    std::filesystem::remove(std::filesystem::u8path(pdfFile_), ec);
  }
}

}  // namespace lumetra
