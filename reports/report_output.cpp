#include "reports/report_output.h"

#include <string>

#include "platform/safe_rewrite.h"
#include "platform/text_device.h"
#include "platform/vb_error.h"

namespace lumetra {

namespace {

class PrinterReportOutput : public ReportOutput {
 public:
  explicit PrinterReportOutput(TextDevice& device) : device_(device) {}
  void Line(std::string_view text) override { device_.PrintLine(text); }
  void PageBreak() override { device_.NewPage(); }
  void Finish() override { device_.EndJob(); }
  int Page() const override { return device_.Page(); }

 private:
  TextDevice& device_;
};

class DiskReportOutput : public ReportOutput {
 public:
  explicit DiskReportOutput(const std::filesystem::path& file) : writer_(file, "\r\n") {}
  void Line(std::string_view text) override { writer_.WriteLine(text); }
  void PageBreak() override { writer_.WriteLine("\f"); }
  void Finish() override { writer_.Commit(); }

 private:
  SafeRewriter writer_;
};

class StreamReportOutput : public ReportOutput {
 public:
  explicit StreamReportOutput(std::FILE* stream) : stream_(stream) {}
  void Line(std::string_view text) override {
    std::fwrite(text.data(), 1, text.size(), stream_);
    std::fputc('\n', stream_);
  }
  void PageBreak() override { Line("\f"); }
  void Finish() override {
    if (std::fflush(stream_) != 0 || std::ferror(stream_)) throw VBError(vberr::kDeviceUnavailable);
  }

 private:
  std::FILE* stream_;
};

}  // namespace

std::unique_ptr<ReportOutput> PrinterOutput(TextDevice& device) {
  return std::make_unique<PrinterReportOutput>(device);
}
std::unique_ptr<ReportOutput> DiskFileOutput(const std::filesystem::path& file) {
  return std::make_unique<DiskReportOutput>(file);
}
std::unique_ptr<ReportOutput> StreamOutput(std::FILE* stream) {
  return std::make_unique<StreamReportOutput>(stream);
}

}  // namespace lumetra
