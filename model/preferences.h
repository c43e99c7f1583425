// The user's preferences: section "User Preferences" of CURPROJ.INI.
#pragma once

#include <cstdint>
#include <string>

namespace lumetra {

// Flags are VB integers: -1 on, 0 off (any non-zero reads as on).
struct Preferences {
  // Twips. Width/height 0 mean "not stored": the screen's size is used.
  int32_t FormLeft = 0, FormTop = 0, FormWidth = 0, FormHeight = 0;
  int16_t ToolBar = -1, ToolBarAlignment = 1;
  int32_t ToolBarTop = 0;
  int16_t StatusBar = -1, StatusBarAlignment = 2;
  int32_t StatusBarTop = 0;  // default: the main window's height
  int16_t ButtonBar = 0, ButtonBarAlignment = 1;
  int32_t ButtonBarTop = 0;
  std::string GridFontName = "Courier New";
  double GridFontSize = 8.25;
  int16_t GridFontBold = -1;
  int32_t GridTextColor = 0;  // VB colour: r + 256 g + 65536 b
  int32_t GridBackgroundColor = 16777215;
  int16_t FixedColumns = 0;
  int16_t ConfirmOnExit = -1;
  int16_t AutoReload = -1;
  int16_t MultipleInstances = 0;
  int16_t WindowsSounds = -1;
  int16_t PromptForBackup = 0;
  int16_t BalloonHelp = -1;
};

}  // namespace lumetra
