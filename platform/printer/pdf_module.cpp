// The printing module: what the command-line program loads (dlopen) only when it
// prints into a PDF file, so that every other command starts without Qt. It opens a
// print job into FILE through the printer layer and hands back the text device;
// a failure comes back as the error's number and text instead of an exception.
#include <memory>
#include <string>

#include "platform/printer/printer.h"
#include "platform/vb_error.h"

extern "C" __attribute__((visibility("default"))) lumetra::TextDevice* LumetraOpenPdfJob(
    const std::string* file, const std::string* jobName, int* errorNumber, std::string* errorText) {
  try {
    lumetra::PrinterTarget target;
    target.kind = lumetra::PrinterTarget::Kind::Pdf;
    target.pdfFile = *file;
    return lumetra::OpenPrintJob(target, *jobName).release();
  } catch (const lumetra::VBError& e) {
    *errorNumber = e.Number();
    *errorText = e.what();
  } catch (const std::exception& e) {
    *errorNumber = 482;
    *errorText = e.what();
  }
  return nullptr;
}
