// TextDevice over a QPrinter: the system's printer or a PDF file. Positions are
// kept in points and turned into device pixels at the printer's resolution, so
// the sizes an engine reads are the same on paper and in a PDF.
#pragma once

#include <QPainter>
#include <QPrinter>
#include <memory>

#include "platform/safe_rewrite.h"
#include "platform/text_device.h"

namespace lumetra {

class QtTextDevice : public TextDevice {
 public:
  // Opens the job on printer (its output, page and margins already set). A PDF
  // goes to the work file of pdfWork (which QPrinter writes), put in place by
  // EndJob once complete; an aborted or failed job leaves the old file. Throws
  // VBError 482 when the printer cannot start.
  QtTextDevice(std::unique_ptr<QPrinter> printer, std::string pdfFile,
               std::unique_ptr<SafeRewriter> pdfWork = nullptr);
  ~QtTextDevice() override;

  std::string SetFont(const TextFont& font) override;
  const TextFont& Font() const override { return font_; }
  void Print(std::string_view text) override;
  void EndLine() override;
  void NewPage() override;
  int Page() const override { return page_; }
  double InnerWidth() const override;
  double InnerHeight() const override;
  double TextWidth(std::string_view text) const override;
  double LineHeight() const override;
  void EndJob() override;
  void AbortJob() override;

 private:
  void ApplyFont();
  double Scale() const;  // device pixels per point
  void StartLineIfNeeded();

  std::unique_ptr<QPrinter> printer_;
  std::string pdfFile_;
  std::unique_ptr<SafeRewriter> pdfWork_;
  QPainter painter_;
  TextFont font_;
  QFont qfont_;
  double x_ = 0;  // points from the left of the printable area
  double y_ = 0;  // points from its top to the current line's top
  bool lineStarted_ = false;
  int page_ = 1;
  bool open_ = false;
};

// The QFont of a TextFont, sized for a paint device of the given resolution.
QFont ToQFont(const TextFont& font);

}  // namespace lumetra
