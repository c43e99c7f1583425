// CenterTheFormFor: every tool window calls it when it loads.
#pragma once

class QWidget;

namespace lumetra {

// Centres the window on its screen and stretches its frame panel, the child
// named "panFrame", over the window's inner area at (0, 0).
void CenterTheFormFor(QWidget* form);

}  // namespace lumetra
