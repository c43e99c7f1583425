// The printer as the engines see it: a text device that takes lines in a chosen
// font, starts pages and reports its size in points. The Qt printer (QPrinter, or a
// PDF file) lives in platform/printer; engines print through this interface only,
// so they stay free of Qt and tests can record what was printed.
//
// Text is Windows-1252 bytes, as in the project's files. A line may be printed in
// pieces of different fonts (code, then a comment from its apostrophe on): Print()
// each piece, then EndLine().
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lumetra {

struct TextFont {
  std::string name = "Courier New";
  double points = 10;
  bool bold = false;
  bool italic = false;
  bool operator==(const TextFont&) const = default;
};

class TextDevice {
 public:
  virtual ~TextDevice() = default;

  // The font of the text printed from now on. Returns "" when the device takes it,
  // else the message for the first attribute it refuses (name, size, bold, italic:
  // "Font Name Not Allowable." and so on); the font in use is then unchanged.
  virtual std::string SetFont(const TextFont& font) = 0;
  virtual const TextFont& Font() const = 0;

  // Text at the current position of the current line, in the current font.
  virtual void Print(std::string_view text) = 0;
  // Ends the current line (an empty line when nothing was printed on it). A line
  // that does not fit below the last one starts a new page first.
  virtual void EndLine() = 0;
  void PrintLine(std::string_view text) {
    Print(text);
    EndLine();
  }
  virtual void NewPage() = 0;
  // The number of the current page, 1 on the first.
  virtual int Page() const = 0;

  // The printable area inside the margins, and text sizes in the current font, in
  // points (1/72 inch).
  virtual double InnerWidth() const = 0;
  virtual double InnerHeight() const = 0;
  virtual double TextWidth(std::string_view text) const = 0;
  virtual double LineHeight() const = 0;

  // Ends the job: the printer prints, the PDF file is complete. Throws VBError when
  // the output cannot be written. Nothing may be printed afterwards.
  virtual void EndJob() = 0;
  // Ends the job without printing (a cancelled report). A PDF file is removed.
  virtual void AbortJob() = 0;
};

// Whole characters of "0" across the inner width, rounded: the report width of a
// printed report.
int CharactersPerLine(const TextDevice& device);
// Whole lines of the current font down the inner height.
int LinesPerPage(const TextDevice& device);

// A device that records what was printed, for tests and for engines' dry runs:
// one entry per line, pages separated by a form feed entry ("\f"). Sizes are a
// fixed-pitch font on a letter page with half-inch margins.
class RecordingTextDevice : public TextDevice {
 public:
  struct Piece {
    std::string text;
    TextFont font;
  };
  struct Line {
    std::vector<Piece> pieces;
    int page = 1;
    std::string Text() const;
  };

  std::string SetFont(const TextFont& font) override;
  const TextFont& Font() const override { return font_; }
  void Print(std::string_view text) override;
  void EndLine() override;
  void NewPage() override;
  int Page() const override { return page_; }
  double InnerWidth() const override { return 540; }   // 7.5 in
  double InnerHeight() const override { return 720; }  // 10 in
  double TextWidth(std::string_view text) const override;
  double LineHeight() const override { return font_.points * 1.2; }
  void EndJob() override { ended_ = true; }
  void AbortJob() override { aborted_ = true; }

  // Fonts SetFont refuses by name, to test the refusal messages.
  std::vector<std::string> refusedNames;

  const std::vector<Line>& Lines() const { return lines_; }
  bool Ended() const { return ended_; }
  bool Aborted() const { return aborted_; }
  // All lines' text joined with "\n", a page break written as "\f\n".
  std::string Text() const;

 private:
  TextFont font_;
  std::vector<Line> lines_;
  Line current_;
  bool lineOpen_ = false;
  double usedHeight_ = 0;
  int page_ = 1;
  bool ended_ = false;
  bool aborted_ = false;
};

}  // namespace lumetra
