#pragma once

// Centres a window on its screen or its owner and keeps it on the screen.

class QMargins;
class QPoint;
class QRect;
class QWidget;

namespace lumi {

// The left (or top) edge that centres a form of `form` pixels on a screen of
// `screen` pixels: 0 when the screen is narrower than the form, else half
// the difference with the remainder dropped.
int centeredEdge(int screen, int form);

// Moves the form (a top-level window) to the centre of its screen; its size
// is unchanged. Positions are in pixels.
void CenterForm(QWidget& form);

// The frame a window manager puts around `form`: its own once shown, else
// that of another shown window of the program, else the style's title bar.
QMargins frameMargins(const QWidget& form);

// Where to `move` a top-level window (its frame's top-left) whose inner area
// is `place` inside a frame of `frame`, so that the frame lies inside the
// available area of the screen nearest to it: wholly where it fits, its
// title bar always.
QPoint insideScreen(const QRect& place, const QMargins& frame);

// Centres the form (a top-level window) on its owner's window, on its
// screen when it has none, kept inside the screen's available area.
void CenterOnOwner(QWidget& form);
// The same on `owner` (a shown window other than the form), on the form's
// screen when there is none.
void CenterOn(QWidget& form, const QWidget* owner);

}  // namespace lumi
