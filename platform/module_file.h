// The program's modules (liblumetra_*.so): what only a few commands need, and the
// libraries it pulls in (the PDF printer with Qt, the X11 desktop), lives in a
// module loaded on first use, so that every other command starts without them.
#pragma once

#include <string>

namespace lumetra {

// The entry point symbol of the module fileName ("liblumetra_pdf.so"), found
// beside the program (the build tree), else in the installed module directory
// (LUMETRA_MODULE_DIR, relative to the installed program). The module is loaded
// once and stays loaded: what it makes runs its code. nullptr, with failure saying
// why, when the module cannot be loaded or has no such entry.
void* ModuleEntry(const char* fileName, const char* symbol, std::string& failure);

}  // namespace lumetra
