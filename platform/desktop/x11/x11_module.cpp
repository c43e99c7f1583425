// The X11 module: what the programs load (dlopen) only when they reach a display
// (the Visual Basic environment's windows and keystrokes), so that a command that
// never does starts without libX11, libxcb and XTest. It opens the display and
// hands back the desktop over it; nullptr when the display cannot be opened.
#include "platform/desktop/x11/x11_desktop.h"

extern "C" __attribute__((visibility("default"))) lumetra::Desktop* LumetraOpenX11Desktop(
    const char* displayName) {
  return lumetra::X11Desktop::Open(displayName).release();
}
