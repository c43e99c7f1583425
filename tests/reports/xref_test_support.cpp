/*
 * Runs the cross-reference scan and the report writer on one project and turns what they leave on
 * disk into strings that tests compare. The tables from the scan go straight into the writer,
 * which puts its work files in the project's own directory, so RunXref has to come before a read.
 * A test then reads the records with their flags, or lets the print code send its lines to an
 * output held in memory.
 */
#include "tests/reports/xref_test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "reports/report_output.h"
#include "reports/xref_report.h"
#include "reports/xref_scanner.h"
#include "reports/xref_work_file.h"
#include "reports/xref_writer.h"
#include "tests/support/test_support.h"

namespace lumetra::test {

namespace {

class CollectingOutput : public ReportOutput {
 public:
  void Line(std::string_view text) override {
    text_ += text;
    text_ += '\n';
  }
  void PageBreak() override { text_ += "<FF>\n"; }
  void Finish() override {}
  std::string text_;
};

}  // namespace

XrefTables RunXref(const std::filesystem::path& projectFile, bool linearLookup, unsigned threads) {
  RecordingHost host;
  XrefTables tables;
  XrefScanRequest scan;
  scan.projectFile = projectFile;
  scan.linearLookup = linearLookup;
  scan.threads = threads;
  EXPECT_TRUE(ScanXref(scan, host, nullptr, tables));
  XrefOutputRequest out;
  out.workDirectory = projectFile.parent_path();
  out.projectPath = "C:\\XREF\\XREF.MAK";
  // A set clock and path keep the heading text the same on every run, as the golden files need.
  out.now = DateTime{2026, 12, 22, 9, 5, 0};
  out.sideBySide = threads > 1;
  EXPECT_TRUE(WriteXrefReports(tables, out, host, nullptr));
  return tables;
}

std::vector<std::string> WorkFileRecords(const std::filesystem::path& file) {
  WorkFileReader reader(file);
  std::vector<std::string> records;
  // Records are numbered from 1.
  for (long long n = 1; n <= reader.RecordCount(); ++n) {
    const WorkRecord r = reader.Read(n);
    records.push_back(std::string(1, r.flag) + r.line);
  }
  return records;
}

std::string WorkFileText(const std::filesystem::path& file) {
  std::string text;
  for (const std::string& r : WorkFileRecords(file)) {
    // A form feed record is two characters, so "1\f" becomes "1<FF>".
    text += r.size() == 2 && r[1] == '\f' ? std::string(1, r[0]) + "<FF>" : r;
    text += '\n';
  }
  return text;
}

std::string PrintedReport(const std::filesystem::path& workFile, bool unreferencedOnly) {
  CollectingOutput out;
  XrefPrintRequest request;
  request.workFile = workFile;
  request.unreferencedOnly = unreferencedOnly;
  request.width = 80;
  PrintXReferenceReport(request, out, nullptr);
  return out.text_;
}

void ExpectGolden(const std::string& name, const std::string& text) {
  const std::filesystem::path golden = FixturePath("xref/golden/" + name);
  // Only the presence of the variable counts: even LUMETRA_UPDATE_GOLDEN=0 rewrites the file and
  // compares nothing.
  if (std::getenv("LUMETRA_UPDATE_GOLDEN")) {
    std::filesystem::create_directories(golden.parent_path());
    WriteBytes(golden, text);
    return;
  }
  EXPECT_EQ(ReadBytes(golden), text) << "golden file " << golden;
}

}  // namespace lumetra::test
