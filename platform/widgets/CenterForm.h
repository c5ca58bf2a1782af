#pragma once

// Centres a window on its screen.

class QWidget;

namespace lumi {

// The left (or top) edge that centres a form of `form` pixels on a screen of
// `screen` pixels: 0 when the screen is narrower than the form, else half
// the difference with the remainder dropped.
int centeredEdge(int screen, int form);

// Moves the form (a top-level window) to the centre of its screen; its size
// is unchanged. Positions are in pixels.
void CenterForm(QWidget& form);

}  // namespace lumi
