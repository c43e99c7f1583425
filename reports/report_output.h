// Where a printed report goes: the printer (a TextDevice), a text file on disk
// (written through a work file and renamed over the old one when complete, so a
// failed report never leaves half a file in place of the last good one), or a
// stream (the command-line program's standard output).
#pragma once

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string_view>

#include "platform/output_encoding.h"

namespace lumetra {

class TextDevice;

class ReportOutput {
 public:
  virtual ~ReportOutput() = default;
  // One report line (without its line end).
  virtual void Line(std::string_view text) = 0;
  // A form-feed line of a work file: a new printer page, or the form feed itself
  // written as a line of a text file.
  virtual void PageBreak() = 0;
  // Completes the output (the file renamed into place, the print job ended).
  virtual void Finish() = 0;
  // The printer's page number; 1 for a file.
  virtual int Page() const { return 1; }
};

std::unique_ptr<ReportOutput> PrinterOutput(TextDevice& device);
// The text in encoding: UTF-8 with LF line ends, or Windows-1252 with CR LF. Throws
// VBError when the file cannot be created.
std::unique_ptr<ReportOutput> DiskFileOutput(const std::filesystem::path& file,
                                             OutputEncoding encoding = OutputEncoding::Utf8);
std::unique_ptr<ReportOutput> StreamOutput(std::FILE* stream,
                                           OutputEncoding encoding = OutputEncoding::Utf8);

}  // namespace lumetra
