// The desktop other programs' windows live on: top-level windows and their titles,
// activation, minimising, stacking and keystrokes to the focused window. The X11
// implementation drives a real display; NullDesktop stands in where there is none.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/desktop/send_keys.h"

namespace lumetra {

using WindowId = unsigned long;  // an X11 window id; 0 = none

struct TopLevelWindow {
  WindowId id = 0;
  std::string title;  // UTF-8
};

class Desktop {
 public:
  virtual ~Desktop() = default;

  // false for the stand-in without a display.
  virtual bool Available() const = 0;

  // The top-level windows that are shown or minimised and carry a title, top-most
  // first. Hidden helper windows (a Qt program's "Qt Selection Owner") are left out.
  virtual std::vector<TopLevelWindow> Windows() = 0;
  // The first listed window whose title is exactly title; 0 when there is none.
  WindowId FindWindow(std::string_view title);

  // Brings the window to the front with the keyboard focus, restoring it when it is
  // minimised, and waits at most timeout until the focus has arrived there.
  virtual bool Activate(WindowId window, std::chrono::milliseconds timeout) = 0;
  virtual void Minimise(WindowId window) = 0;
  virtual void Restore(WindowId window) = 0;
  // Keeps the window above all others (or lets it go back into the stack).
  virtual void KeepAbove(WindowId window, bool above) = 0;

  // The top-level window that holds the keyboard focus; 0 when none does.
  virtual WindowId FocusedWindow() = 0;
  // window is owner itself, one of its dialogs (transient for it) or another window
  // of the same process.
  virtual bool BelongsTo(WindowId window, WindowId owner) = 0;

  // Types the strokes into the focused window, each only while the focus is still
  // on target or a window that belongs to it. false when the focus left, or a key
  // could not be made, before all strokes were sent.
  virtual bool SendKeys(WindowId target, const std::vector<KeyStroke>& strokes) = 0;
};

// The X display named by $DISPLAY (or displayName), through the X11 module
// liblumetra_x11.so, loaded on the first call so that a program that never reaches
// a display starts without libX11. nullptr when the display cannot be opened, or
// when the module cannot be loaded (failure, when given, then says why).
std::unique_ptr<Desktop> OpenX11Desktop(const char* displayName = nullptr,
                                        std::string* failure = nullptr);

}  // namespace lumetra
