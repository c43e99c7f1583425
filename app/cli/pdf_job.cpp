/*
 * Opens PDF print jobs through a function fetched from a separately loaded module, and turns a
 * failed load or a refused job into a VBError.
 */
#include "app/cli/pdf_job.h"

#include <string>

#include "platform/module_file.h"
#include "platform/vb_error.h"

namespace lumetra {

namespace {

using OpenFunction = TextDevice* (*)(const std::string*, const std::string*, int*, std::string*);

OpenFunction LoadOpenFunction() {
  static OpenFunction open = nullptr;
  // Only a successful lookup is kept; after a failure the pointer is still null and the next call
  // tries again.
  if (open) return open;
  std::string failure;
  open = reinterpret_cast<OpenFunction>(
      ModuleEntry("liblumetra_pdf.so", "LumetraOpenPdfJob", failure));
  if (!open) throw VBError(482, "Printer error: " + failure);
  return open;
}

}  // namespace

std::unique_ptr<TextDevice> OpenPdfJob(const std::string& file, const std::string& jobName) {
  const OpenFunction open = LoadOpenFunction();
  int number = 0;
  std::string text;
  std::unique_ptr<TextDevice> device(open(&file, &jobName, &number, &text));
  if (!device) throw VBError(number, text);
  return device;
}

}  // namespace lumetra
