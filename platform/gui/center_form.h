// CenterTheFormFor: every tool window calls it when it loads.
#pragma once

class QWidget;

namespace lumetra {

// Centres the window on its screen and stretches its frame panel, the child
// named "panFrame", over the window's inner area at (0, 0). Gives the window the
// form font first.
void CenterTheFormFor(QWidget* form);

// The forms' twip layouts were made for an 8-point sans font (MS Sans Serif 8);
// the desktop's default is wider and cuts captions. Arial resolves to a font of
// the same widths (Liberation Sans) and to the default sans where there is none.
// Controls that set only a size of their own keep it.
void UseFormFont(QWidget* form);

// Centres window over the window `over` belongs to (the screen when there is none)
// and keeps it, title bar and frame included, wholly on that screen's free area.
void PlaceOver(QWidget* window, const QWidget* over);

}  // namespace lumetra
