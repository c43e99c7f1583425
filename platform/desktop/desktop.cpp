/*
 * Finds a window by exact title in the order Windows() gives, and opens the X11 desktop through a
 * module entry looked up at run time.
 */
#include "platform/desktop/desktop.h"

#include "platform/module_file.h"

namespace lumetra {

WindowId Desktop::FindWindow(std::string_view title) {
  for (const TopLevelWindow& w : Windows())
    if (w.title == title) return w.id;
  return 0;
}

std::unique_ptr<Desktop> OpenX11Desktop(const char* displayName, std::string* failure) {
  using OpenFunction = Desktop* (*)(const char*);
  std::string why;
  const auto open = reinterpret_cast<OpenFunction>(
      ModuleEntry("liblumetra_x11.so", "LumetraOpenX11Desktop", why));
  if (!open) {
    if (failure) *failure = why;
    return nullptr;
  }
  // A null from open becomes an empty pointer, and failure is then left untouched.
  return std::unique_ptr<Desktop>(open(displayName));
}

}  // namespace lumetra
