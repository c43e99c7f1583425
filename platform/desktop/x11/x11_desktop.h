// The desktop of an X11 display (libX11 + XTest). Under a window manager that keeps
// _NET_CLIENT_LIST the windows are its clients and activation goes through
// _NET_ACTIVE_WINDOW; without one, the root's mapped children are the top-level
// windows and activation is raise + input focus. X errors about windows that have
// gone meanwhile are absorbed instead of ending the program.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "platform/desktop/desktop.h"

struct _XDisplay;

namespace lumetra {

class X11Desktop : public Desktop {
 public:
  // nullptr when the display cannot be opened.
  static std::unique_ptr<X11Desktop> Open(const char* displayName = nullptr);
  ~X11Desktop() override;
  X11Desktop(const X11Desktop&) = delete;
  X11Desktop& operator=(const X11Desktop&) = delete;

  bool Available() const override { return true; }
  std::vector<TopLevelWindow> Windows() override;
  bool Activate(WindowId window, std::chrono::milliseconds timeout) override;
  void Minimise(WindowId window) override;
  void Restore(WindowId window) override;
  void KeepAbove(WindowId window, bool above) override;
  WindowId FocusedWindow() override;
  bool BelongsTo(WindowId window, WindowId owner) override;
  bool SendKeys(WindowId target, const std::vector<KeyStroke>& strokes) override;

  std::string Title(WindowId window);
  // The window manager keeps the window above the others (_NET_WM_STATE_ABOVE).
  bool IsKeptAbove(WindowId window);
  // A window manager that announces itself (_NET_SUPPORTING_WM_CHECK) is running.
  bool HasWindowManager();

 private:
  explicit X11Desktop(_XDisplay* display);
  unsigned long AtomNamed(const char* name);
  std::vector<unsigned long> WindowListProperty(WindowId window, const char* name);
  bool HasWmState(WindowId window);
  bool IsShown(WindowId window);
  WindowId Parent(WindowId window);
  bool WmSupports(const char* atomName);
  void SendClientMessage(WindowId window, const char* type, long d0, long d1, long d2);
  bool PressStroke(const KeyStroke& stroke);
  unsigned char KeycodeFor(uint32_t keysym);
  void ReleaseScratchKeycodes();

  _XDisplay* display_;
  WindowId root_;
  std::map<std::string, unsigned long> atoms_;
  std::map<uint32_t, unsigned char> scratch_;  // keysyms bound to spare keycodes for now
};

}  // namespace lumetra
