// The tool bar's pictures, one per command (0..19), drawn in code so that they
// scale with the screen.
#pragma once

#include <QIcon>

namespace lumetra {

constexpr int kToolBarPictureWidth = 24;  // pixels at 96 DPI
constexpr int kToolBarPictureHeight = 22;

// An empty icon for numbers outside 0..19.
QIcon ToolBarPicture(int command);

}  // namespace lumetra
