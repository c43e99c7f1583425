// The three destinations of a listing: a text file, the printer, the screen file.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/vb_error.h"
#include "sourcetools/screen_file.h"
#include "sourcetools/source_listing.h"

namespace lumetra {

namespace {

// A file written under a name of its own beside the target and renamed over it
// when complete; dropped (the target untouched) when not committed.
class ReplacingFile {
 public:
  explicit ReplacingFile(std::filesystem::path target) : target_(std::move(target)) {
    std::string tmpl = (target_.parent_path() / ("." + target_.filename().string() + ".XXXXXX"))
                           .string();
    fd_ = ::mkstemp(tmpl.data());
    if (fd_ < 0) throw VBErrorFromErrno(errno);
    work_ = tmpl;
    struct stat st;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd_, ::stat(target_.c_str(), &st) == 0 ? (st.st_mode & 07777) : (0666 & ~mask));
    buffer_.reserve(kBuffer);
  }
  ~ReplacingFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!committed_) ::unlink(work_.c_str());
  }
  void Append(std::string_view bytes) {
    buffer_.append(bytes);
    if (buffer_.size() >= kBuffer) Flush();
  }
  // text and CR LF.
  void AppendLine(std::string_view text) {
    const size_t at = buffer_.size();
    buffer_.resize(at + text.size() + 2);
    char* out = buffer_.data() + at;
    std::memcpy(out, text.data(), text.size());
    out[text.size()] = '\r';
    out[text.size() + 1] = '\n';
    if (buffer_.size() >= kBuffer) Flush();
  }
  void Commit() {
    Flush();
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) throw VBErrorFromErrno(errno);
    if (std::rename(work_.c_str(), target_.c_str()) != 0) throw VBErrorFromErrno(errno);
    committed_ = true;
  }

 private:
  static constexpr size_t kBuffer = 1 << 20;
  void Flush() {
    size_t done = 0;
    while (done < buffer_.size()) {
      const ssize_t n = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
      if (n < 0) {
        if (errno == EINTR) continue;
        throw VBErrorFromErrno(errno);
      }
      done += static_cast<size_t>(n);
    }
    buffer_.clear();
  }
  std::filesystem::path target_;
  std::string work_;
  int fd_ = -1;
  bool committed_ = false;
  std::string buffer_;
};

class DiskSink : public ListingSink {
 public:
  explicit DiskSink(const std::filesystem::path& file) : file_(file) {}
  size_t Width() const override { return kListingWidth; }
  void Header(const ListingHeader& header) override {
    for (const std::string& line : HeaderLines(header)) Line(line);
  }
  void Part(const ListingPart& part) override { Line(part.text); }
  void Finish(bool produced) override {
    if (produced) file_.Commit();
  }

 private:
  void Line(std::string_view text) { file_.AppendLine(text); }
  ReplacingFile file_;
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

std::unique_ptr<ListingSink> DiskListingSink(const std::filesystem::path& file) {
  return std::make_unique<DiskSink>(file);
}

std::unique_ptr<ListingSink> PrinterListingSink(TextDevice& device, const ListingFonts& fonts) {
  return std::make_unique<PrinterSink>(device, fonts);
}

std::unique_ptr<ListingSink> ScreenListingSink(const std::filesystem::path& file) {
  return std::make_unique<ScreenSink>(file);
}

}  // namespace lumetra
