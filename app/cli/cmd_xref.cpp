// lumetra-cli xref PROJECT [--unreferenced] [--vars|--procs] [--format text|csv|jsonl]
//                          [--to FILE] [--width N] [--pdf FILE]
// Creates the project's cross-reference work files (PROCXREF.DAT, VARXREF.DAT) as
// "Create Report" does, then gives the reports: as text, as the disk destination
// writes them, or as rows (one per item and per reference) for a spreadsheet or a
// script.
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/cli/cli_host.h"
#include "app/cli/cli_output.h"
#include "app/cli/cli_project.h"
#include "app/cli/command_registry.h"
#include "model/error_report.h"
#include "model/project_reading.h"
#include "model/session.h"
#include "app/cli/pdf_job.h"
#include "platform/text_device.h"
#include "platform/vb_error.h"
#include "reports/report_output.h"
#include "reports/xref_report.h"
#include "reports/xref_rows.h"
#include "reports/xref_work_file.h"

namespace lumetra::cli {

namespace {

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

// Standard output in large writes: the rows are many and short. Lines are written
// in the output encoding.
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
    if (!buffer_.empty() && std::fwrite(buffer_.data(), 1, buffer_.size(), stream_) != buffer_.size())
      throw VBError(vberr::kDeviceUnavailable);
    buffer_.clear();
  }
  std::FILE* stream_;
  OutputEncoding encoding_;
  std::string buffer_;
  std::string line_;
};

// A report's text kept in memory while the work files are written, for standard
// output afterwards: the lines as BufferedStreamOutput writes them.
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

// The rows as CSV or JSON lines, made by `threads` threads in runs of items and
// written in order as the runs are done; no more than a few runs ahead of the
// writing are kept.
void WriteRowsOnThreads(const XrefTables& tables, const XrefRowFilter& filter, bool csv,
                        unsigned threads, BufferedStreamOutput& out) {
  const std::vector<size_t> cuts = XrefRowCuts(tables, filter, 256);
  const size_t runs = cuts.size() - 1;
  const size_t ahead = 2 * static_cast<size_t>(threads);
  std::vector<std::string> texts(runs);
  std::vector<char> done(runs, 0);
  std::mutex mutex;
  std::condition_variable changed;
  size_t next = 0, written = 0;  // the next run to make; the runs written
  bool stop = false;
  std::exception_ptr failure;
  auto work = [&] {
    for (;;) {
      size_t run;
      {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return stop || next >= runs || next < written + ahead; });
        if (stop || next >= runs) return;
        run = next++;
      }
      std::string text;
      try {
        ForEachXrefRowBetween(tables, filter, cuts[run], cuts[run + 1], [&](const XrefRow& row) {
          if (csv)
            AppendXrefCsvLine(text, row);
          else
            text += XrefJsonLine(row);
          text += '\n';
        });
        text = EncodeOutputText(text, out.Encoding());
      } catch (...) {
        std::lock_guard<std::mutex> lock(mutex);
        if (!failure) failure = std::current_exception();
        stop = true;
      }
      {
        std::lock_guard<std::mutex> lock(mutex);
        texts[run] = std::move(text);
        done[run] = 1;
      }
      changed.notify_all();
    }
  };
  std::vector<std::thread> workers;
  for (unsigned t = 0; t < std::max(threads, 1u); ++t) workers.emplace_back(work);
  auto finish = [&] {
    {
      std::lock_guard<std::mutex> lock(mutex);
      stop = true;
    }
    changed.notify_all();
    for (std::thread& t : workers) t.join();
  };
  try {
    for (size_t run = 0; run < runs; ++run) {
      std::string text;
      {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return done[run] || failure; });
        if (failure) break;
        text = std::move(texts[run]);
      }
      out.Lines(text);
      {
        std::lock_guard<std::mutex> lock(mutex);
        ++written;
      }
      changed.notify_all();
    }
  } catch (...) {
    finish();
    throw;
  }
  finish();
  if (failure) std::rethrow_exception(failure);
}

struct XrefOptions {
  std::string project;
  bool unreferenced = false;
  bool variables = true, procedures = true;
  std::string format = "text";
  std::string to;
  std::string pdf;  // the printer's pages into this PDF file
  int width = 90;  // a letter page in Courier New 10, as the printer gives it
};

bool ParseOptions(const CliArgs& args, XrefOptions& o) {
  bool onlyVars = false, onlyProcs = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--unreferenced") {
      o.unreferenced = true;
    } else if (a == "--vars") {
      onlyVars = true;
    } else if (a == "--procs") {
      onlyProcs = true;
    } else if ((a == "--format" || a == "--to" || a == "--width" || a == "--pdf") &&
               i + 1 < args.size()) {
      const std::string& v = args[++i];
      if (a == "--pdf") o.pdf = v;
      if (a == "--format") o.format = v;
      if (a == "--to") o.to = v;
      if (a == "--width") o.width = std::atoi(v.c_str());
    } else if (!a.empty() && a[0] != '-' && o.project.empty()) {
      o.project = a;
    } else {
      return false;
    }
  }
  if (o.project.empty() || (onlyVars && onlyProcs)) return false;
  if (o.format != "text" && o.format != "csv" && o.format != "jsonl") return false;
  if (o.width < 20 || o.width > 1000) return false;
  if (!o.pdf.empty() && (o.format != "text" || !o.to.empty())) return false;
  if (onlyVars) o.procedures = false;
  if (onlyProcs) o.variables = false;
  return true;
}

int RunXref(const CliArgs& args) {
  XrefOptions o;
  if (!ParseOptions(args, o)) {
    return UsageError();
  }
  CliHost host;
  Session session;
  if (!OpenProjectForCli(o.project, session, host, /*scan=*/false)) return 1;
  TellLeftOutEntries(session);
  if (!OutputAllowed(session, o.to) || !OutputAllowed(session, o.pdf)) return 1;
  DirectoryLocks reading;
  if (!LockProjectForReading(session, reading)) {
    PrintError(kAnotherOperationRunning);
    return 1;
  }

  XrefTables tables;
  try {
    CreateReportRequest request;
    request.projectFile = session.ProjectFile;
    // The reading passes and the rows share the cores, up to 12 threads.
    request.threads = std::min(12u, std::max(1u, std::thread::hardware_concurrency()));
    ScanForReport(request, host, nullptr, tables);
    // The text is printed from the work files; rows come from the tables, given
    // while the work files are written. Text for standard output is printed from
    // the records as they are written, each report by the thread writing it, and
    // written out in order once both work files are complete.
    const bool echo = o.format == "text" && o.pdf.empty() && o.to.empty();
    XrefPrintRequest printRequests[2];  // the procedures, the variables
    KeptOutput kept[2];
    std::unique_ptr<XrefRecordPrinter> printers[2];
    if (echo) {
      for (int r = 0; r < 2; ++r) {
        printRequests[r].unreferencedOnly = o.unreferenced;
        printRequests[r].width = o.width;
        if (r == 0 ? o.procedures : o.variables)
          printers[r] = std::make_unique<XrefRecordPrinter>(printRequests[r], kept[r]);
      }
      request.echo = [&](bool procedures, char flag, std::string_view line) {
        if (XrefRecordPrinter* p = printers[procedures ? 0 : 1].get()) p->Print(flag, line);
      };
    }
    std::future<bool> written;
    if (o.format == "text")
      WriteReportFiles(request, tables, host, nullptr);
    else
      written = std::async(std::launch::async,
                           [&] { return WriteReportFiles(request, tables, host, nullptr); });

    XrefRowFilter filter;
    filter.variables = o.variables;
    filter.procedures = o.procedures;
    filter.unreferencedOnly = o.unreferenced;

    std::unique_ptr<TextDevice> printer;
    std::unique_ptr<ReportOutput> output;
    BufferedStreamOutput* stream = nullptr;
    if (!o.pdf.empty()) {
      printer = OpenPdfJob(o.pdf, "Cross Reference Report");
      output = PrinterOutput(*printer);
      o.width = CharactersPerLine(*printer);
    } else if (o.to.empty()) {
      // JSON lines are UTF-8 whatever the encoding.
      auto buffered = std::make_unique<BufferedStreamOutput>(
          stdout, o.format == "jsonl" ? OutputEncoding::Utf8 : OutEncoding());
      stream = buffered.get();
      output = std::move(buffered);
    } else {
      output = DiskFileOutput(o.to, o.format == "jsonl" ? OutputEncoding::Utf8 : OutEncoding());
    }
    if (o.format == "text") {
      SharedOutput shared(*output);
      bool first = true;
      for (bool procedures : {true, false}) {
        if (procedures ? !o.procedures : !o.variables) continue;
        if (!first) shared.PageBreak();
        first = false;
        XrefPrintRequest print;
        print.workFile = XrefWorkDirectory(session.projectDirectory) /
                         (procedures ? kProceduresWorkFile : kVariablesWorkFile);
        print.unreferencedOnly = o.unreferenced;
        print.width = o.width;
        // A work file that was not written is reported as printing it would.
        std::error_code missing;
        if (echo && std::filesystem::exists(print.workFile, missing))
          stream->Lines(EncodeOutputText(kept[procedures ? 0 : 1].Text(), stream->Encoding()));
        else
          PrintXReferenceReport(print, shared, nullptr);
      }
    } else {
      if (o.format == "csv") output->Line(XrefCsvHeader());
      std::string line;
      if (stream)
        WriteRowsOnThreads(tables, filter, o.format == "csv", request.threads, *stream);
      else
        ForEachXrefRow(tables, filter, [&](const XrefRow& row) {
          if (o.format == "csv") {
            line.clear();
            AppendXrefCsvLine(line, row);
            output->Line(line);
          } else {
            output->Line(XrefJsonLine(row));
          }
        });
    }
    output->Finish();
    if (written.valid()) written.get();  // a failure to write the work files

    if (o.unreferenced) {
      for (bool procedures : {false, true}) {
        if (procedures ? !o.procedures : !o.variables) continue;
        XrefRowFilter one = filter;
        one.variables = !procedures;
        one.procedures = procedures;
        if (ForEachXrefRow(tables, one, [](const XrefRow&) {}) == 0)
          PrintError(procedures ? "No UnReferenced Procedures Found."
                                : "No UnReferenced Variables Found.");
      }
    }
  } catch (const VBError& e) {
    ReportError(host, e.Number(), "REPORTS.FRM", "CreateReport (", e.what());
    return 1;
  }
  return 0;
}

const CliCommand kXref{"xref", "PROJECT",
                       {{"--unreferenced", nullptr, nullptr, nullptr,
                         "only the names nothing refers to"},
                        {"--vars", nullptr, nullptr, nullptr, "the variables only"},
                        {"--procs", nullptr, nullptr, nullptr, "the procedures only"},
                        {"--format", "F", "text|csv|jsonl", "text", "the output's form"},
                        {"--to", "FILE", nullptr, nullptr, "write into FILE instead of stdout"},
                        {"--width", "N", nullptr, "90", "characters per line of the text, 20 to 1000"},
                        {"--pdf", "FILE", nullptr, nullptr,
                         "print into the PDF file FILE (text only, not with --to)"}},
                       "cross reference of variables and procedures (PROCXREF.DAT, VARXREF.DAT)",
                       RunXref};

}  // namespace

}  // namespace lumetra::cli
