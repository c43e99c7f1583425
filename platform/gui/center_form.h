// CenterTheFormFor: every tool window calls it when it loads.
#pragma once

#include <QMargins>
#include <QRect>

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
// and keeps it, title bar and frame included, wholly on that screen's free area;
// a resizable window larger than that area is cut down to it.
void PlaceOver(QWidget* window, const QWidget* over);

// The inner rectangle `client` moved, and cut down when it is larger, so that with
// its frame around it lies wholly in `area`: no title bar above the screen's top,
// whatever scale the rectangle was saved at.
QRect KeepOnScreen(const QRect& client, const QRect& area, const QMargins& frame);

// The window moved and, if need be, cut down by KeepOnScreen on its screen's free
// area.
void KeepFormOnScreen(QWidget* form);

// The window's frame: as the window manager drew it, or room for a title bar and
// a border while it has not been framed yet.
QMargins FrameMarginsOf(const QWidget* window);

// A window of fixed layout larger than its screen's free area (a large scale
// factor, a small screen): its controls move into a scroll area filling the
// window, which becomes as large as the area allows and resizable up to its full
// size. false, with nothing changed, when the window fits.
bool FitToScreen(QWidget* form);

}  // namespace lumetra
