#include "reports/xref_run.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "model/engine_host.h"
#include "platform/parallel.h"
#include "platform/vb_error.h"
#include "reports/report_gauges.h"
#include "reports/report_output.h"
#include "reports/xref_report.h"
#include "reports/xref_rows.h"
#include "reports/xref_work_file.h"

namespace lumetra {

namespace {

// The scan's three gauges (declarations, search tables, references) as one
// percentage on the host's progress: their mean.
class HostGauges : public ReportGauges {
 public:
  explicit HostGauges(EngineHost& host) : meter_(host.run) {}
  void Gauge(int gauge, int percent) override {
    if (gauge < 0 || gauge > 2) return;
    percent_[gauge] = percent;
    meter_.Show((percent_[0] + percent_[1] + percent_[2]) / 3);
  }

 private:
  ProgressMeter meter_;
  int percent_[3] = {0, 0, 0};
};

// The lines of several reports into one output, finished once at the end.
class SharedOutput : public ReportOutput {
 public:
  explicit SharedOutput(ReportOutput& to) : to_(to) {}
  void Line(std::string_view text) override { to_.Line(text); }
  void PageBreak() override { to_.PageBreak(); }
  void Finish() override {}

 private:
  ReportOutput& to_;
};

// A stream in large writes: the rows are many and short. Lines are written in the
// output encoding.
class BufferedStreamOutput : public ReportOutput {
 public:
  BufferedStreamOutput(std::FILE* stream, OutputEncoding encoding)
      : stream_(stream), encoding_(encoding) {
    buffer_.reserve(kBlock);
  }
  OutputEncoding Encoding() const { return encoding_; }
  void Line(std::string_view text) override {
    line_.assign(text);
    line_ += '\n';
    buffer_ += EncodeOutputText(line_, encoding_);
    if (buffer_.size() >= kBlock) Write();
  }
  void PageBreak() override { Line("\f"); }
  // Text already in lines, each ending in a newline, already encoded.
  void Lines(std::string_view text) {
    Write();
    if (!text.empty() && std::fwrite(text.data(), 1, text.size(), stream_) != text.size())
      throw VBError(vberr::kDeviceUnavailable);
  }
  void Finish() override {
    Write();
    if (std::fflush(stream_) != 0 || std::ferror(stream_)) throw VBError(vberr::kDeviceUnavailable);
  }

 private:
  static constexpr size_t kBlock = 1 << 20;
  void Write() {
    if (!buffer_.empty() &&
        std::fwrite(buffer_.data(), 1, buffer_.size(), stream_) != buffer_.size())
      throw VBError(vberr::kDeviceUnavailable);
    buffer_.clear();
  }
  std::FILE* stream_;
  OutputEncoding encoding_;
  std::string buffer_;
  std::string line_;
};

// A report's text kept in memory while the work files are written, for the stream
// afterwards: the lines as BufferedStreamOutput writes them.
class KeptOutput : public ReportOutput {
 public:
  void Line(std::string_view text) override {
    text_.append(text);
    text_ += '\n';
  }
  void PageBreak() override { Line("\f"); }
  void Finish() override {}
  const std::string& Text() const { return text_; }

 private:
  std::string text_;
};

// The rows as CSV or JSON lines, made on the workers in runs of items and written
// in order as the runs are done.
void WriteRowsOnWorkers(const XrefTables& tables, const XrefRowFilter& filter, bool csv,
                        BufferedStreamOutput& out) {
  const std::vector<size_t> cuts = XrefRowCuts(tables, filter, 256);
  ForEachInOrder<std::string>(
      cuts.size() - 1,
      [&](size_t run, std::string& text) {
        text.clear();
        ForEachXrefRowBetween(tables, filter, cuts[run], cuts[run + 1], [&](const XrefRow& row) {
          if (csv)
            AppendXrefCsvLine(text, row);
          else
            text += XrefJsonLine(row);
          text += '\n';
        });
        text = EncodeOutputText(text, out.Encoding());
      },
      [&](size_t, std::string& text) { out.Lines(text); });
}

void WriteRows(const XrefTables& tables, const XrefRowFilter& filter, bool csv,
               BufferedStreamOutput* stream, ReportOutput& output) {
  if (csv) output.Line(XrefCsvHeader());
  if (stream) return WriteRowsOnWorkers(tables, filter, csv, *stream);
  std::string line;
  ForEachXrefRow(tables, filter, [&](const XrefRow& row) {
    if (csv) {
      line.clear();
      AppendXrefCsvLine(line, row);
      output.Line(line);
    } else {
      output.Line(XrefJsonLine(row));
    }
  });
}

}  // namespace

XrefRunResult RunXrefReports(const XrefRunRequest& r, EngineHost& host, std::FILE* streamFile) {
  XrefTables tables;
  CreateReportRequest request;
  request.projectFile = r.projectFile;
  request.project = r.project;
  request.now = r.now;
  request.threads = WorkerCount();
  HostGauges gauges(host);
  if (!ScanForReport(request, host, &gauges, tables)) {
    XrefRunResult refused;
    refused.refused = true;
    return refused;
  }
  gauges.Gauge(2, 100);  // the reference pass's gauge stops short of it

  // The text is printed from the work files; rows come from the tables, given
  // while the work files are written. Text for the stream is printed from the
  // records as they are written, each report by the thread writing it, and
  // written out in order once both work files are complete.
  const bool text = r.format == XrefRunFormat::Text;
  const bool echo = text && !r.openOutput;
  XrefPrintRequest printRequests[2];  // the procedures, the variables
  KeptOutput kept[2];
  std::unique_ptr<XrefRecordPrinter> printers[2];
  if (echo) {
    for (int p = 0; p < 2; ++p) {
      printRequests[p].unreferencedOnly = r.unreferenced;
      printRequests[p].width = r.width;
      if (p == 0 ? r.procedures : r.variables)
        printers[p] = std::make_unique<XrefRecordPrinter>(printRequests[p], kept[p]);
    }
    request.echo = [&](bool procedures, char flag, std::string_view line) {
      if (XrefRecordPrinter* p = printers[procedures ? 0 : 1].get()) p->Print(flag, line);
    };
  }
  // Rows are written while a thread of its own writes the work files.
  SerialQueue<std::function<void()>> background([](std::function<void()>& job) { job(); }, 1);
  if (text) {
    WriteReportFiles(request, tables, host, nullptr);
  } else {
    std::function<void()> job = [&] { WriteReportFiles(request, tables, host, nullptr); };
    background.Push(job);
  }

  XrefRowFilter filter;
  filter.variables = r.variables;
  filter.procedures = r.procedures;
  filter.unreferencedOnly = r.unreferenced;

  int width = r.width;
  std::unique_ptr<ReportOutput> output;
  BufferedStreamOutput* stream = nullptr;
  if (r.openOutput) {
    output = r.openOutput(width);
  } else {
    auto buffered = std::make_unique<BufferedStreamOutput>(streamFile, r.encoding);
    stream = buffered.get();
    output = std::move(buffered);
  }
  if (text) {
    SharedOutput shared(*output);
    bool first = true;
    for (bool procedures : {true, false}) {
      if (procedures ? !r.procedures : !r.variables) continue;
      if (!first) shared.PageBreak();
      first = false;
      XrefPrintRequest print;
      print.workFile = XrefWorkDirectory(r.projectFile.parent_path()) /
                       (procedures ? kProceduresWorkFile : kVariablesWorkFile);
      print.unreferencedOnly = r.unreferenced;
      print.width = width;
      // A work file that was not written is reported as printing it would.
      std::error_code missing;
      if (echo && std::filesystem::exists(print.workFile, missing))
        stream->Lines(EncodeOutputText(kept[procedures ? 0 : 1].Text(), stream->Encoding()));
      else
        PrintXReferenceReport(print, shared, nullptr);
    }
  } else {
    WriteRows(tables, filter, r.format == XrefRunFormat::Csv, stream, *output);
  }
  output->Finish();
  background.Drain();  // a failure to write the work files

  XrefRunResult result;
  if (r.unreferenced) {
    for (bool procedures : {false, true}) {
      if (procedures ? !r.procedures : !r.variables) continue;
      XrefRowFilter one = filter;
      one.variables = !procedures;
      one.procedures = procedures;
      if (ForEachXrefRow(tables, one, [](const XrefRow&) {}) == 0)
        (procedures ? result.noUnreferencedProcedures : result.noUnreferencedVariables) = true;
    }
  }
  return result;
}

}  // namespace lumetra
