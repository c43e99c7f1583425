// A print job into a PDF file for the commands that print one (--pdf). The printer
// layer lives in a module loaded on the first such job, so the program starts
// without Qt for every other command.
#pragma once

#include <memory>
#include <string>

#include "platform/text_device.h"

namespace lumetra {

// The job's first page is open. Throws VBError: the printer layer's error (482,
// naming the file), or 482 naming the module when it cannot be loaded.
std::unique_ptr<TextDevice> OpenPdfJob(const std::string& file, const std::string& jobName);

}  // namespace lumetra
