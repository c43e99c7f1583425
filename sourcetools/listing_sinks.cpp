// The three destinations of a listing: a text file, the printer, the screen file.

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/parallel.h"
#include "platform/safe_rewrite.h"
#include "platform/vb_error.h"
#include "sourcetools/screen_file.h"
#include "sourcetools/source_listing.h"

namespace lumetra {

namespace {

// Bytes gathered for one write: an array, not a string (growing a string
// zero-fills what is then copied over).
struct Block {
  std::unique_ptr<char[]> data;
  size_t size = 0;
  size_t capacity = 0;
  void Reserve(size_t bytes) {
    if (capacity >= bytes) return;
    data = std::make_unique_for_overwrite<char[]>(bytes);
    capacity = bytes;
  }
};

// The listing's file, written through the program's one writer (a work file
// renamed over the target when complete, dropped when not committed) in blocks
// handed to a thread of their own, so that the run goes on filling the next block
// while the kernel copies the last one. A failed write comes out of the next call.
class ReplacingFile {
 public:
  explicit ReplacingFile(const std::filesystem::path& target) : file_(target) {
    writer_ = std::make_unique<SerialQueue<Block>>([this](Block& block) {
      if (const int error = file_.WriteTo(block.data.get(), block.size))
        throw file_.FileError(error);
      block.size = 0;
    });
    buffer_.Reserve(kBuffer);
  }
  ~ReplacingFile() {
    writer_.reset();  // its thread ends before the file closes
  }
  void Append(std::string_view bytes) {
    std::memcpy(Room(bytes.size()), bytes.data(), bytes.size());
  }
  void Commit() {
    Flush();
    writer_->Drain();
    writer_.reset();
    file_.Commit();
  }

 private:
  static constexpr size_t kBuffer = 1 << 20;
  // Where the next bytes bytes go (counted as written).
  char* Room(size_t bytes) {
    if (buffer_.size + bytes > buffer_.capacity) {
      Flush();
      buffer_.Reserve(std::max(kBuffer, bytes));
    }
    char* at = buffer_.data.get() + buffer_.size;
    buffer_.size += bytes;
    return at;
  }
  void Flush() {
    if (buffer_.size == 0) return;
    // At most a few blocks wait, so the memory stays small.
    writer_->Push(buffer_);
  }
  SafeRewriter file_;
  std::unique_ptr<SerialQueue<Block>> writer_;
  Block buffer_;
};

// The header lines name the project by its path (UTF-8) and the file as the project
// lists it (Windows-1252); the rest is source text, Windows-1252 throughout.
class DiskSink : public ListingSink {
 public:
  DiskSink(const std::filesystem::path& file, OutputEncoding encoding)
      : file_(file), encoding_(encoding) {}
  size_t Width() const override { return kListingWidth; }
  void Header(const ListingHeader& header) override {
    // Only the page line changes within a file.
    if (lines_[0].empty() || header.fileName != shown_.fileName || header.time != shown_.time ||
        header.projectPath != shown_.projectPath || header.date != shown_.date) {
      lines_ = HeaderLines(header);
      shown_ = header;
    } else {
      lines_[1] = HeaderPageLine(header);
    }
    for (const std::string& line : lines_) Line(line, TextBytes::Mixed);
  }
  void Part(const ListingPart& part) override { Line(part.text, TextBytes::Windows1252); }
  bool TakesRenderedLines() const override { return true; }
  void RenderedLines(std::string_view lines) override {
    // Source bytes and CR LF as rendered: the Windows form needs no conversion.
    if (encoding_ == OutputEncoding::Windows1252) {
      file_.Append(lines);
      return;
    }
    encoded_.clear();
    OutputEncoder encoder(encoding_);
    encoder.Encode(lines, encoded_, TextBytes::Windows1252);
    encoder.Finish(encoded_);
    file_.Append(encoded_);
  }
  void Finish(bool produced) override {
    if (produced) file_.Commit();
  }

 private:
  void Line(std::string_view text, TextBytes bytes) {
    encoded_.clear();
    OutputEncoder encoder(encoding_);
    encoder.Encode(text, encoded_, bytes);
    encoder.Finish(encoded_);
    encoded_.append(OutputLineEnd(encoding_));
    file_.Append(encoded_);
  }
  ReplacingFile file_;
  OutputEncoding encoding_;
  std::string encoded_;
  ListingHeader shown_;  // the header lines_ were made for, but its page
  std::array<std::string, kHeaderLines> lines_;
};

class PrinterSink : public ListingSink {
 public:
  PrinterSink(TextDevice& device, const ListingFonts& fonts) : device_(device), fonts_(fonts) {
    // A page holds 60 lines unless the chosen fonts make the sheet hold fewer.
    double height = 0;
    for (int kind = 0; kind < 4; ++kind) {
      UseFont(kind);
      height = std::max(height, device_.LineHeight());
    }
    if (height > 0)
      pageLines_ = std::clamp(static_cast<int>(device_.InnerHeight() / height), kHeaderLines + 1,
                              kPageLines);
  }
  size_t Width() const override { return kListingWidth; }
  int PageLines() const override { return pageLines_; }
  bool WantsComments() const override { return true; }
  void Header(const ListingHeader& header) override {
    if (header.page > 1) device_.NewPage();
    UseFont(0);
    for (const std::string& line : HeaderLines(header)) device_.PrintLine(line);
    inComment_ = false;
  }
  void Part(const ListingPart& part) override {
    // The rest of a line broken inside its comment is comment text throughout.
    const bool continuation = part.commentAt == 0;
    if (!continuation) inComment_ = false;
    const std::string_view text = part.text;
    const size_t at = inComment_ ? 0 : std::min(part.commentAt, text.size());
    if (at > 0) {
      UseFont(part.procedure ? 1 : 2);
      device_.Print(text.substr(0, at));
    }
    if (at < text.size()) {
      UseFont(3);
      device_.Print(text.substr(at));
      inComment_ = true;
    }
    device_.EndLine();
  }
  void Finish(bool produced) override {
    if (produced)
      device_.EndJob();
    else
      device_.AbortJob();
  }

 private:
  void UseFont(int kind) {
    if (!(device_.Font() == fonts_.kinds[kind])) device_.SetFont(fonts_.kinds[kind]);
  }
  TextDevice& device_;
  ListingFonts fonts_;
  int pageLines_ = kPageLines;
  bool inComment_ = false;
};

class ScreenSink : public ListingSink {
 public:
  explicit ScreenSink(const std::filesystem::path& file) : file_(file) {}
  // Procedure rows are marked only where the view cannot tell them by their words,
  // so that a VB3/VB4 listing's records stay as they were.
  void StartRun(const ProcedureSyntax& syntax) override { markProcedures_ = syntax.vb56; }
  size_t Width() const override {
    return markProcedures_ ? kScreenTextLength - kScreenProcedureMark.size() : kScreenTextLength;
  }
  void Header(const ListingHeader& h) override {
    Record("\\=0");
    Record("\\=1" + h.time + "," + h.projectPath + ",Page " + std::to_string(h.page));
    Record("\\=2" + h.fileName);
    Record("\\=3" + h.date);
    Record("\\=4");
  }
  void Part(const ListingPart& part) override {
    if (markProcedures_ && part.procedureRow)
      Record(std::string(kScreenProcedureMark) + part.text);
    else
      Record(part.text);
  }
  void Finish(bool produced) override { file_.Commit(); }

 private:
  void Record(std::string_view text) {
    std::string record(text.substr(0, kScreenTextLength));
    record.resize(kScreenTextLength, ' ');
    record += "\r\n";
    file_.Append(record);
  }
  ReplacingFile file_;
  bool markProcedures_ = false;
};

}  // namespace

std::unique_ptr<ListingSink> DiskListingSink(const std::filesystem::path& file,
                                             OutputEncoding encoding) {
  return std::make_unique<DiskSink>(file, encoding);
}

std::unique_ptr<ListingSink> PrinterListingSink(TextDevice& device, const ListingFonts& fonts) {
  return std::make_unique<PrinterSink>(device, fonts);
}

std::unique_ptr<ListingSink> ScreenListingSink(const std::filesystem::path& file) {
  return std::make_unique<ScreenSink>(file);
}

}  // namespace lumetra
