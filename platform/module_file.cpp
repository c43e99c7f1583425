/*
 * Finds a module relative to the running program's own file, not the working directory, loads it
 * and looks up one entry point. A file beside the program wins over the installed one.
 */
#include "platform/module_file.h"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>

#ifndef LUMETRA_MODULE_DIR
#define LUMETRA_MODULE_DIR "../lib/lumetra"
#endif

namespace lumetra {

namespace {

std::filesystem::path ModulePath(const char* fileName) {
  std::error_code ec;
  const std::filesystem::path bin =
      std::filesystem::read_symlink("/proc/self/exe", ec).parent_path();
  const std::filesystem::path beside = bin / fileName;
  if (std::filesystem::exists(beside, ec)) return beside;
  // Resolves ".." in the text alone: /usr/bin with the default directory gives /usr/lib/lumetra.
  return (bin / LUMETRA_MODULE_DIR / fileName).lexically_normal();
}

}  // namespace

void* ModuleEntry(const char* fileName, const char* symbol, std::string& failure) {
  const std::filesystem::path path = ModulePath(fileName);
  // RTLD_NOW makes an unresolved function fail here, with a reason, instead of in the middle of a
  // command.
  void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module) {
    // The loader's reason names the path it tried.
    const char* why = ::dlerror();
    failure = std::string("cannot load ") + fileName + ": " + (why ? why : path.c_str());
    return nullptr;
  }
  void* entry = ::dlsym(module, symbol);
  if (!entry) failure = path.string() + " has no entry " + symbol;
  return entry;
}

}  // namespace lumetra
