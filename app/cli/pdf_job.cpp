#include "app/cli/pdf_job.h"

#include <dlfcn.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "platform/vb_error.h"

namespace lumetra {

namespace {

using OpenFunction = TextDevice* (*)(const std::string*, const std::string*, int*, std::string*);

constexpr const char* kModuleName = "liblumetra_pdf.so";

// Beside the program (the build tree), else where `cmake --install` puts it relative
// to the program (LUMETRA_MODULE_DIR is relative to the installed bin directory).
std::filesystem::path ModulePath() {
  std::error_code ec;
  const std::filesystem::path bin =
      std::filesystem::read_symlink("/proc/self/exe", ec).parent_path();
  const std::filesystem::path beside = bin / kModuleName;
  if (std::filesystem::exists(beside, ec)) return beside;
  return (bin / LUMETRA_MODULE_DIR / kModuleName).lexically_normal();
}

// The module is loaded once and stays loaded: the devices it makes run its code.
OpenFunction LoadOpenFunction() {
  static OpenFunction open = nullptr;
  if (open) return open;
  const std::filesystem::path path = ModulePath();
  void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module)
    throw VBError(482, "Printer error: cannot load " + path.string() + ": " + ::dlerror());
  open = reinterpret_cast<OpenFunction>(::dlsym(module, "LumetraOpenPdfJob"));
  if (!open) throw VBError(482, "Printer error: " + path.string() + " has no print job entry");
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
