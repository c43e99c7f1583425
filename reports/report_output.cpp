/*
 * Supplies the ReportOutput classes behind the three factories: one for a print device, one for a
 * disk file and one for a C stream. A caller sends lines and page breaks and ends with Finish, the
 * step that ends the print job, commits the file or reports a stream error. The device and the
 * stream are borrowed, so both must outlive the output made from them.
 */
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
  DiskReportOutput(const std::filesystem::path& file, OutputEncoding encoding)
      : writer_(file, OutputLineEnd(encoding)), encoding_(encoding) {}
  void Line(std::string_view text) override {
    // The line end belongs to the writer, chosen from the encoding in the constructor, so the text
    // is encoded without one.
    writer_.WriteLine(EncodeOutputText(text, encoding_));
  }
  void PageBreak() override { writer_.WriteLine("\f"); }
  void Finish() override { writer_.Commit(); }

 private:
  SafeRewriter writer_;
  OutputEncoding encoding_;
};

class StreamReportOutput : public ReportOutput {
 public:
  StreamReportOutput(std::FILE* stream, OutputEncoding encoding)
      : stream_(stream), encoding_(encoding) {}
  void Line(std::string_view text) override {
    line_.assign(text);
    line_ += '\n';
    const std::string out = EncodeOutputText(line_, encoding_);
    std::fwrite(out.data(), 1, out.size(), stream_);
  }
  void PageBreak() override { Line("\f"); }
  void Finish() override {
    // The stream's error flag stays set until it is cleared, so a write that failed in an earlier
    // Line is still reported here.
    if (std::fflush(stream_) != 0 || std::ferror(stream_)) throw VBError(vberr::kDeviceUnavailable);
  }

 private:
  std::FILE* stream_;
  OutputEncoding encoding_;
  std::string line_;
};

}  // namespace

std::unique_ptr<ReportOutput> PrinterOutput(TextDevice& device) {
  return std::make_unique<PrinterReportOutput>(device);
}
std::unique_ptr<ReportOutput> DiskFileOutput(const std::filesystem::path& file,
                                             OutputEncoding encoding) {
  return std::make_unique<DiskReportOutput>(file, encoding);
}
std::unique_ptr<ReportOutput> StreamOutput(std::FILE* stream, OutputEncoding encoding) {
  return std::make_unique<StreamReportOutput>(stream, encoding);
}

}  // namespace lumetra
