// The cross reference as one run for a caller that wants the reports at once:
// the scanner's phases, the work files PROCXREF.DAT and VARXREF.DAT written into
// the project directory as "Create Report" writes them, and the reports given as
// text (as the disk destination prints the work files) or as rows (one per item
// and per reference) for a spreadsheet or a script.
#pragma once

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>

#include "platform/output_encoding.h"
#include "platform/vb_format.h"

namespace lumetra {

class EngineHost;
struct LoadedProject;
class ReportOutput;

enum class XrefRunFormat { Text, Csv, Jsonl };

struct XrefRunRequest {
  std::filesystem::path projectFile;
  const LoadedProject* project = nullptr;  // see XrefScanRequest
  bool unreferenced = false;               // only the names nothing refers to
  bool variables = true, procedures = true;
  XrefRunFormat format = XrefRunFormat::Text;
  int width = 90;                                  // characters per text line
  OutputEncoding encoding = OutputEncoding::Utf8;  // of the text given to the stream
  DateTime now = DateTime::Now();
  // Where the reports go, opened once the work files are written (text) or while
  // they are written (rows); it may set the text's width (a printer's characters
  // per line). Null: the stream given to RunXrefReports.
  std::function<std::unique_ptr<ReportOutput>(int& width)> openOutput;
};

struct XrefRunResult {
  // With unreferenced: the report asked for had no such item.
  bool noUnreferencedVariables = false;
  bool noUnreferencedProcedures = false;
  bool refused = false;  // the sources cannot be read (the reason shown); nothing written
};

// Runs the cross reference into the request's output, or without one into stream
// in large writes, and finishes the output. Throws VBError (a missing file, a
// failed write).
XrefRunResult RunXrefReports(const XrefRunRequest& request, EngineHost& host,
                             std::FILE* stream = stdout);

}  // namespace lumetra
