// The main window's three bars (tool bar, status bar, button bar) as the bar
// setup window sees them, and the layout rule that gives the trace grid the
// height the bars leave free. The main window implements BarHost.
#pragma once

#include <cstdint>

namespace lumetra {

enum class Bar { ToolBar = 0, StatusBar = 1, ButtonBar = 2 };

// Bar alignment codes as stored in CURPROJ.INI ("ToolBarAlignment" ...).
constexpr int16_t kBarAlignTop = 1;
constexpr int16_t kBarAlignBottom = 2;

// A bar docked at the bottom is given this top position; the window clamps it.
constexpr int32_t kBarBottomTopTwips = 10000;

// A bar's flag (-1 on, 0 off), its alignment (1 top, 2 bottom) and top position
// in twips. An "off" bar keeps its alignment, so switching it on again puts it
// back where it was.
struct BarSetting {
  int16_t on = -1;
  int16_t alignment = kBarAlignTop;
  int32_t top = 0;

  friend bool operator==(const BarSetting&, const BarSetting&) = default;
};

struct BarPlacement {
  BarSetting toolBar;
  BarSetting statusBar;
  BarSetting buttonBar;

  BarSetting& operator[](Bar bar) {
    return bar == Bar::ToolBar ? toolBar : bar == Bar::StatusBar ? statusBar : buttonBar;
  }
  const BarSetting& operator[](Bar bar) const {
    return bar == Bar::ToolBar ? toolBar : bar == Bar::StatusBar ? statusBar : buttonBar;
  }
  friend bool operator==(const BarPlacement&, const BarPlacement&) = default;
};

// What the bar setup window needs of the main window. Heights are twips.
class BarHost {
 public:
  virtual ~BarHost() = default;

  // The flags, alignments and top positions the bars have now.
  virtual BarPlacement Bars() const = 0;
  // Records the flags (in the preferences), docks each bar at its alignment and
  // shows or hides it by its flag. Does not touch the grid's height.
  virtual void ApplyBars(const BarPlacement& bars) = 0;

  virtual int32_t InnerHeightTwips() const = 0;       // the main window's client height
  virtual int32_t BarHeightTwips(Bar bar) const = 0;  // the bar's own height, shown or not
  virtual int32_t GridHeightTwips() const = 0;
  virtual void SetGridHeightTwips(int32_t height) = 0;

  // Applies the column table to the grid again (InitializeColumnProperties).
  virtual void InitializeColumnProperties() = 0;
};

// The grid's new height for the bars that are on, or -1 when it keeps its own:
// a grid only takes a height that differs from its own and exceeds 1000 twips.
inline int32_t GridHeightForBars(const BarHost& host, const BarPlacement& bars) {
  int32_t available = host.InnerHeightTwips();
  for (Bar bar : {Bar::ToolBar, Bar::StatusBar, Bar::ButtonBar}) {
    if (bars[bar].on != 0) available -= host.BarHeightTwips(bar);
  }
  if (available != host.GridHeightTwips() && available > 1000) return available;
  return -1;
}

// Reconfigure: each bar shown or hidden by its flag, then the grid fills what is left.
inline void Reconfigure(BarHost& host) {
  const BarPlacement bars = host.Bars();
  host.ApplyBars(bars);
  const int32_t height = GridHeightForBars(host, bars);
  if (height >= 0) host.SetGridHeightTwips(height);
}

}  // namespace lumetra
