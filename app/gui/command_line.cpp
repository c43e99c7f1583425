#include "app/gui/command_line.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#ifndef LUMETRA_VERSION
#define LUMETRA_VERSION "0"
#endif

namespace lumetra {

namespace {

constexpr const char* kHelp =
    "usage: lumetra [ENVIRONMENT] [PROJECTFILE]\n"
    "       lumetra --help | --version\n"
    "\n"
    "The desktop program for Visual Basic 3 to 6 projects: traces every procedure, shows\n"
    "the trace in a grid, adds and removes line numbers and error traps, prints reports\n"
    "and backs the project up, beside the Visual Basic environment.\n"
    "\n"
    "  ENVIRONMENT  (any case) send no keystrokes to the Visual Basic environment\n"
    "  PROJECTFILE  open this project (.MAK or .VBP)\n"
    "  -h, --help   this text\n"
    "  --version    the program's version\n"
    "\n"
    "environment:\n"
    "  DISPLAY          the X display the window opens on (and where Visual Basic runs)\n"
    "  LUMETRA_HOME     the program directory (LUMTR96.BAS, LUMTR96.HLP, CURPROJ.INI)\n"
    "  LUMETRA_PRINTER  pdf:FILE prints into a PDF file instead of the default printer\n"
    "\n"
    "Without a display, lumetra-cli runs the same operations from a shell.\n";

bool Set(const char* name) {
  const char* value = std::getenv(name);
  return value && *value;
}

}  // namespace

int AnswerWithoutWindow(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::fputs(kHelp, stdout);
      return 0;
    }
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("lumetra %s\n", LUMETRA_VERSION);
      return 0;
    }
  }
  // A platform named in QT_QPA_PLATFORM (offscreen, say) needs no display.
  if (!Set("DISPLAY") && !Set("WAYLAND_DISPLAY") && !Set("QT_QPA_PLATFORM")) {
    std::fputs(
        "lumetra: no display (DISPLAY is not set): the window cannot open. Run it on a "
        "desktop, under xvfb-run -a, or use lumetra-cli.\n",
        stderr);
    return 1;
  }
  return -1;
}

}  // namespace lumetra
