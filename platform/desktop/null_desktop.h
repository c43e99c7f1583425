// The desktop where there is no display: no windows, nothing to activate, no keys.
#pragma once

#include "platform/desktop/desktop.h"

namespace lumetra {

class NullDesktop : public Desktop {
 public:
  bool Available() const override { return false; }
  std::vector<TopLevelWindow> Windows() override { return {}; }
  bool Activate(WindowId, std::chrono::milliseconds) override { return false; }
  void Minimise(WindowId) override {}
  void Restore(WindowId) override {}
  void KeepAbove(WindowId, bool) override {}
  WindowId FocusedWindow() override { return 0; }
  bool BelongsTo(WindowId window, WindowId owner) override { return window == owner; }
  bool SendKeys(WindowId, const std::vector<KeyStroke>& strokes) override {
    return strokes.empty();
  }
};

}  // namespace lumetra
