/*
 * Computes page capacity from a device's measurements, and implements a device that keeps printed
 * lines in memory. Print collects pieces in current_, EndLine stamps them with a page number and
 * stores them, and Text joins the stored lines.
 */
#include "platform/text_device.h"

#include <algorithm>
#include <cmath>

namespace lumetra {

int CharactersPerLine(const TextDevice& device) {
  double zero = device.TextWidth("0");
  if (zero <= 0) return 0;
  return static_cast<int>(std::lround(device.InnerWidth() / zero));
}

int LinesPerPage(const TextDevice& device) {
  double height = device.LineHeight();
  if (height <= 0) return 0;
  // Truncated, since a partly fitting line does not count: 720 / 12 gives 60 at 10 points.
  return static_cast<int>(device.InnerHeight() / height);
}

std::string RecordingTextDevice::Line::Text() const {
  std::string text;
  for (const Piece& piece : pieces) text += piece.text;
  return text;
}

std::string RecordingTextDevice::SetFont(const TextFont& font) {
  if (std::find(refusedNames.begin(), refusedNames.end(), font.name) != refusedNames.end())
    return "Font Name Not Allowable.";
  if (font.points <= 0) return "Font Size Not Allowable.";
  font_ = font;
  return "";
}

void RecordingTextDevice::Print(std::string_view text) {
  lineOpen_ = true;
  // Text in an unchanged font joins the last piece, so a new piece always means a font change.
  if (!current_.pieces.empty() && current_.pieces.back().font == font_) {
    current_.pieces.back().text += text;
  } else {
    current_.pieces.push_back({std::string(text), font_});
  }
}

void RecordingTextDevice::EndLine() {
  // The break comes before the line is stamped, so the line belongs to the new page. A line taller
  // than the page still prints on an empty one, without a further break.
  if (usedHeight_ + LineHeight() > InnerHeight() && usedHeight_ > 0) NewPage();
  current_.page = page_;
  lines_.push_back(std::move(current_));
  current_ = Line{};
  lineOpen_ = false;
  usedHeight_ += LineHeight();
}

void RecordingTextDevice::NewPage() {
  ++page_;
  usedHeight_ = 0;
}

double RecordingTextDevice::TextWidth(std::string_view text) const {
  return 0.6 * font_.points * static_cast<double>(text.size());
}

std::string RecordingTextDevice::Text() const {
  std::string text;
  int page = 1;
  for (const Line& line : lines_) {
    // One form feed per page passed, so blank pages show too.
    for (; page < line.page; ++page) text += "\f\n";
    text += line.Text();
    text += '\n';
  }
  // Pages started after the last stored line.
  for (; page < page_; ++page) text += "\f\n";
  return text;
}

}  // namespace lumetra
