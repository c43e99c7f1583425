/*
 * Draws lines of text on a QPrinter through one painter that stays open for the whole job. The
 * position is kept in points and scaled to device units only for drawing; Print moves it right,
 * EndLine down, and a page break waits until another line starts. A job closes once: EndJob checks
 * the output and commits it, AbortJob drops it, and the destructor aborts a job still open.
 */
#include "platform/printer/qt_text_device.h"

#include <sys/statvfs.h>

#include <QFontMetricsF>
#include <cstdio>
#include <filesystem>
#include <string_view>

#include "platform/gui/text_1252.h"
#include "platform/printer/printer.h"
#include "platform/vb_error.h"

namespace lumetra {

namespace {

bool EndsLikeAPdf(const std::filesystem::path& file) {
  std::FILE* f = std::fopen(file.c_str(), "rb");
  if (f == nullptr) return false;
  char tail[64] = {};
  size_t got = 0;
  // Seeking back 64 bytes fails in a shorter file, which is then read from its start.
  if (std::fseek(f, -static_cast<long>(sizeof tail), SEEK_END) != 0) std::fseek(f, 0, SEEK_SET);
  got = std::fread(tail, 1, sizeof tail, f);
  std::fclose(f);
  return std::string_view(tail, got).find("%%EOF") != std::string_view::npos;
}

// Less than a megabyte free for us where file is: the write that failed found the
// disk full.
bool LacksRoom(const std::filesystem::path& file) {
  struct statvfs st;
  if (::statvfs(file.parent_path().empty() ? "." : file.parent_path().c_str(), &st) != 0)
    return false;
  // f_bavail counts blocks of f_frsize bytes: 200 blocks of 4096 are 819200 bytes, below the limit
  // of 1048576, while 256 blocks just reach it and pass.
  return static_cast<unsigned long long>(st.f_bavail) * st.f_frsize < (1u << 20);
}

}  // namespace

QFont ToQFont(const TextFont& font) {
  QFont qfont(QString::fromStdString(font.name));
  qfont.setPointSizeF(font.points > 0 ? font.points : 10);
  qfont.setBold(font.bold);
  qfont.setItalic(font.italic);
  qfont.setStyleHint(QFont::TypeWriter, QFont::PreferMatch);
  return qfont;
}

QtTextDevice::QtTextDevice(std::unique_ptr<QPrinter> printer, std::string pdfFile,
                           std::unique_ptr<SafeRewriter> pdfWork)
    : printer_(std::move(printer)), pdfFile_(std::move(pdfFile)), pdfWork_(std::move(pdfWork)) {
  if (!painter_.begin(printer_.get())) {
    std::string what =
        pdfFile_.empty() ? std::string("Printer error") : "Printer error: cannot write " + pdfFile_;
    // The destructor does not run after a throwing constructor, so AbortJob is not called; the
    // members release what they hold.
    throw VBError(482, what);
  }
  open_ = true;
  ApplyFont();
}

QtTextDevice::~QtTextDevice() {
  if (open_) AbortJob();
}

double QtTextDevice::Scale() const { return printer_->resolution() / 72.0; }

void QtTextDevice::ApplyFont() {
  qfont_ = ToQFont(font_);
  painter_.setFont(qfont_);
}

std::string QtTextDevice::SetFont(const TextFont& font) {
  std::string refusal = CheckPrinterFont(font);
  if (!refusal.empty()) return refusal;
  font_ = font;
  ApplyFont();
  return "";
}

void QtTextDevice::StartLineIfNeeded() {
  if (lineStarted_) return;
  lineStarted_ = true;
  // With a height of 720 and lines of 12, a line at 708 still fits and one at 720 moves to a new
  // page. The test of y_ keeps a line taller than the page from leaving an empty page before it.
  if (y_ > 0 && y_ + LineHeight() > InnerHeight()) NewPage();
}

void QtTextDevice::Print(std::string_view text) {
  StartLineIfNeeded();
  if (text.empty()) return;
  QString line = FromMixedText(text);
  QFontMetricsF metrics(qfont_, printer_.get());
  double s = Scale();
  // drawText places the baseline, so the ascent is added to put the line's top at y_. The metrics
  // are already in device units and are not scaled.
  painter_.drawText(QPointF(x_ * s, y_ * s + metrics.ascent()), line);
  x_ += metrics.horizontalAdvance(line) / s;
}

void QtTextDevice::EndLine() {
  // An empty line needs its page break too, as Print may not have run.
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

double QtTextDevice::InnerWidth() const { return printer_->pageLayout().paintRectPoints().width(); }

double QtTextDevice::InnerHeight() const {
  return printer_->pageLayout().paintRectPoints().height();
}

double QtTextDevice::TextWidth(std::string_view text) const {
  QFontMetricsF metrics(qfont_, printer_.get());
  return metrics.horizontalAdvance(FromMixedText(text)) / Scale();
}

double QtTextDevice::LineHeight() const {
  QFontMetricsF metrics(qfont_, printer_.get());
  return metrics.lineSpacing() / Scale();
}

void QtTextDevice::EndJob() {
  if (!open_) return;
  // Cleared first, so that after a throw below the destructor does not abort the job again.
  open_ = false;
  // Ending the painter finishes the PDF, so the checks of the file must follow it.
  bool ended = painter_.end();
  if (!ended || printer_->printerState() == QPrinter::Error) {
    throw VBError(482, pdfFile_.empty() ? std::string("Printer error")
                                        : "Printer error: cannot write " + pdfFile_);
  }
  if (pdfWork_ && !pdfWork_->WritesStraight()) {
    // QPrinter reports no failed write: a PDF cut short (a full disk) lacks the
    // end-of-file mark its last bytes carry.
    if (!EndsLikeAPdf(pdfWork_->WorkFile()))
      throw LacksRoom(pdfWork_->WorkFile())
          ? VBErrorOn(vberr::kDiskFull, pdfFile_)
          : VBError(482, "Printer error: cannot write " + pdfFile_);
  }
  if (pdfWork_) {
    pdfWork_->Commit();
    pdfWork_.reset();
  }
}

void QtTextDevice::AbortJob() {
  if (!open_) return;
  open_ = false;
  // Comes before painter_.end(), which would otherwise complete the job.
  printer_->abort();
  painter_.end();
  pdfWork_.reset();  // the work file goes; the old PDF stays
}

}  // namespace lumetra
